/*
 * Shows one source at a time, the picture in the image box (source_ is -1) or a stored run (its
 * index). Signals and shortcuts change the source, view, region or range, and Update() then
 * redraws from Counts() and Area(), which answer for either kind of source. Counting a changed
 * picture is put off through stale_ until the window is visible with the picture as its source.
 * The CSV export reads the same getters as the display, so it matches what is on show.
 */
#include "ui/Explorer.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStandardItemModel>
#include <QSvgGenerator>
#include <QVBoxLayout>

#include "base/EventGuard.h"
#include "chart/HistogramChart.h"
#include "ui/BusyCursor.h"
#include "ui/ExplorerPicturePane.h"
#include "ui/ExplorerTexts.h"
#include "ui/ExplorerViews.h"
#include "ui/HistogramCharts.h"
#include "ui/Image.h"
#include "ui/SaveDialog.h"
#include "ui/SaveFile.h"

namespace rgbhist::ui {

namespace {

constexpr qreal kImageScale = 2;

// Brings a run's counts into the form that the picture's counter gives, so that Update() treats
// both alike. The channel's enum value indexes kPixelChannels, so the two must agree in order.
// Members for which a run has no table keep their initial value; views without fromRunsToo are
// disabled while a run is shown.
histogram::TPixelCounts FromRun(const histogram::TChannelCounts& counts) {
  histogram::TPixelCounts result;
  for (const histogram::ChannelInfo& channel : histogram::kChannels) {
    result.*histogram::kPixelChannels[static_cast<std::size_t>(channel.channel)].total =
        histogram::Widen(counts.*channel.table);
  }
  return result;
}

}  // namespace

TExplorer::TExplorer(TImage& image, THistogramCharts& charts, QWidget* owner)
    : QWidget(owner, Qt::Window), image_(image), charts_(charts) {
  setObjectName("explorer");
  setWindowTitle(tr("Explorer"));
  resize(900, 600);

  pane_ = new TExplorerPicturePane(this);
  chart_ = new chart::THistogramChart(this);
  viewBox_ = new QComboBox(this);
  viewBox_->setObjectName("channel");
  for (std::size_t v = 0; v < kExplorerViews.size(); ++v) {
    // The number in brackets is the view's key in AddShortcuts(): view 0 reads (1) and answers to
    // key 1.
    viewBox_->addItem(QStringLiteral("%1  (%2)").arg(tr(kExplorerViews[v].title)).arg(v + 1));
  }
  sourceBox_ = new QComboBox(this);
  sourceBox_->setObjectName("source");
  areaLabel_ = new QLabel(this);
  areaLabel_->setObjectName("area");
  readout_ = new QLabel(this);
  readout_->setObjectName("readout");
  rangeLabel_ = new QLabel(this);
  rangeLabel_->setObjectName("range");
  rangeLabel_->setWordWrap(true);
  auto* logarithmic = new QCheckBox(tr("Logarithmic (Ctrl+L)"), this);
  logarithmic->setObjectName("logarithmic");
  auto* copy = new QPushButton(tr("Copy CSV"), this);
  auto* save = new QPushButton(tr("Save As\u2026"), this);

  figures_ = new QGridLayout;
  figures_->setHorizontalSpacing(14);
  figures_->setVerticalSpacing(1);
  const auto figures = ExplorerFigures();
  // One row more than there are figures: row 0 holds the channel titles, and figure n stands in
  // row n + 1.
  for (std::size_t row = 0; row <= figures.size(); ++row) {
    std::vector<QLabel*> cells;
    for (int column = 0; column < 4; ++column) {
      auto* cell = new QLabel(this);
      cell->setTextInteractionFlags(Qt::TextSelectableByMouse);
      if (column == 0 && row > 0) cell->setText(tr(figures[row - 1].title));
      figures_->addWidget(cell, static_cast<int>(row), column, column == 0 ? Qt::AlignLeft : Qt::AlignRight);
      cells.push_back(cell);
    }
    figureCells_.push_back(cells);
  }
  figureCells_[0][0]->setText(tr("Figures"));

  auto* controls = new QHBoxLayout;
  controls->addWidget(new QLabel(tr("Source:"), this));
  controls->addWidget(sourceBox_, 1);
  controls->addWidget(new QLabel(tr("Channel:"), this));
  controls->addWidget(viewBox_);
  controls->addWidget(logarithmic);
  controls->addWidget(copy);
  controls->addWidget(save);

  auto* left = new QWidget(this);
  left->setMinimumWidth(400);  // room for three columns of figures, so the chart does not jump
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(pane_, 1);
  leftLayout->addWidget(areaLabel_);
  leftLayout->addLayout(figures_);

  auto* right = new QWidget(this);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addWidget(chart_, 1);
  rightLayout->addWidget(readout_);
  rightLayout->addWidget(rangeLabel_);

  auto* split = new QSplitter(this);
  split->addWidget(left);
  split->addWidget(right);
  split->setStretchFactor(0, 2);
  split->setStretchFactor(1, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(controls);
  layout->addWidget(split, 1);

  viewBox_->setCurrentIndex(view_);
  connect(viewBox_, &QComboBox::currentIndexChanged, this, [this](int view) { SetView(view); });
  // activated comes only from the user's choice, so the setCurrentIndex() calls in FillSources()
  // and SetSource() do not lead back here. Item 0 is the picture, source -1; item 3 is run index
  // 2.
  connect(sourceBox_, &QComboBox::activated, this, [this](int item) { SetSource(item - 1); });
  connect(logarithmic, &QCheckBox::toggled, this, [this](bool on) { SetLogarithmic(on); });
  connect(copy, &QPushButton::clicked, this, [this] { base::RunGuarded([this] { CopyCsv(); }); });
  connect(save, &QPushButton::clicked, this, [this] { base::RunGuarded([this] { AskAndSave(); }); });
  connect(pane_, &TExplorerPicturePane::regionChanged, this,
          [this](const std::optional<histogram::TPixelRect>& region) { RegionChanged(region); });
  connect(chart_, &chart::THistogramChart::rangeChanged, this, [this] { Update(); });
  connect(chart_, &chart::THistogramChart::hovered, this, [this](int value) { UpdateReadout(value); });
  // Only a visible window showing the picture counts at once; otherwise stale_ waits for
  // showEvent() or for SetSource(-1).
  connect(&image_, &TImage::pictureChanged, this, [this] {
    stale_ = true;
    if (isVisible() && source_ < 0) base::RunGuarded([this] { ReloadPicture(); });
  });
  connect(&charts_, &THistogramCharts::runsChanged, this, [this] { FillSources(); });
  AddShortcuts();
  FillSources();
}

TExplorer::~TExplorer() = default;

void TExplorer::AddShortcuts() {
  const auto add = [this](const QKeySequence& keys, std::function<void()> action) {
    auto* shortcut = new QShortcut(keys, this);
    connect(shortcut, &QShortcut::activated, this, [action = std::move(action)] { base::RunGuarded(action); });
  };
  for (int v = 0; v < static_cast<int>(kExplorerViews.size()); ++v) {
    add(QKeySequence(Qt::Key_1 + v), [this, v] { SetView(v); });
  }
  add(QKeySequence(Qt::CTRL | Qt::Key_L), [this] { SetLogarithmic(!chart_->Logarithmic()); });
  add(QKeySequence::Copy, [this] { CopyCsv(); });
  add(QKeySequence::Save, [this] { AskAndSave(); });
  add(QKeySequence(Qt::SHIFT | Qt::Key_Left), [this] { MoveRange(-1, -1); });
  add(QKeySequence(Qt::SHIFT | Qt::Key_Right), [this] { MoveRange(1, 1); });
  add(QKeySequence(Qt::SHIFT | Qt::Key_Up), [this] { MoveRange(-1, 1); });
  add(QKeySequence(Qt::SHIFT | Qt::Key_Down), [this] { MoveRange(1, -1); });
  add(QKeySequence(Qt::Key_Escape), [this] { Escape(); });
}

// The title changes only while the picture is the source. During a run the path is just kept, and
// SetSource(-1) calls this again with it to bring the title back.
void TExplorer::SetPictureFile(const QString& path) {
  pictureFile_ = path;
  if (source_ < 0)
    setWindowTitle(tr("Explorer") + (path.isEmpty() ? QString() : " \u2013 " + QFileInfo(path).fileName()));
}

void TExplorer::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (stale_ && source_ < 0) base::RunGuarded([this] { ReloadPicture(); });
}

void TExplorer::ReloadPicture() {
  stale_ = false;
  const TBusyCursor busy;
  picture_.reset();
  if (const picture::TGraphic* graphic = image_.Picture().Graphic()) {
    auto counted = std::make_unique<Counted>();
    // The raster is in its final place before the counter is built from it and the pane is given
    // its address; moving the unique_ptr does not move the Counted it points to.
    counted->raster = histogram::TPictureRaster::FromGraphic(*graphic, rasterizer_);
    counted->counter = std::make_unique<histogram::TRegionCounter>(counted->raster.Raster());
    picture_ = std::move(counted);
  }
  if (source_ < 0) {
    pane_->SetRaster(picture_ ? &picture_->raster.Raster() : nullptr, tr("No picture is shown."));
  }
  Update();
}

// Rebuilds the list after the runs have changed. An index past the new end falls back to the
// picture: with source_ 2 and two runs left, it becomes -1. SetSource() is called even when the
// index stays the same, as the run behind it may be another.
void TExplorer::FillSources() {
  const std::vector<THistogramRun>& runs = charts_.Runs();
  if (source_ >= static_cast<int>(runs.size())) source_ = -1;
  sourceBox_->clear();
  sourceBox_->addItem(tr("Shown picture"));
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const THistogramRun& run = runs[r];
    sourceBox_->addItem(tr("Run %1: %2, %3 \u00D7 %4")
                            .arg(r + 1)
                            .arg(run.file.isEmpty() ? tr("(no file)") : run.file)
                            .arg(run.size.width())
                            .arg(run.size.height()));
  }
  sourceBox_->setCurrentIndex(source_ + 1);
  SetSource(source_);
}

// Switches the source and what hangs on it: counts, pane, title and the views on offer. The caller
// must pass -1 or an index within Runs().
void TExplorer::SetSource(int run) {
  source_ = run;
  sourceBox_->setCurrentIndex(run + 1);
  auto* model = qobject_cast<QStandardItemModel*>(viewBox_->model());
  if (run >= 0) {
    const THistogramRun& shown = charts_.Runs()[static_cast<std::size_t>(run)];
    runCounts_ = FromRun(shown.counts);
    pane_->SetRaster(nullptr, tr("Run %1 holds counts only: no region can be selected.").arg(run + 1));
    setWindowTitle(tr("Explorer \u2013 run %1").arg(run + 1));
    if (!kExplorerViews[static_cast<std::size_t>(view_)].fromRunsToo) view_ = 3;
  } else {
    // While the window is hidden a stale picture stays uncounted, and showEvent() reloads it
    // later.
    if (stale_ && isVisible()) {
      ReloadPicture();
    } else {
      pane_->SetRaster(picture_ ? &picture_->raster.Raster() : nullptr, tr("No picture is shown."));
    }
    SetPictureFile(pictureFile_);
  }
  for (std::size_t v = 0; v < kExplorerViews.size(); ++v) {
    if (model != nullptr) model->item(static_cast<int>(v))->setEnabled(run < 0 || kExplorerViews[v].fromRunsToo);
  }
  viewBox_->setCurrentIndex(view_);
  Update();
}

void TExplorer::SetView(int view) {
  if (view < 0 || view >= static_cast<int>(kExplorerViews.size())) return;
  // Disabled items in the box do not stop the number keys, so the check is made here too.
  if (source_ >= 0 && !kExplorerViews[static_cast<std::size_t>(view)].fromRunsToo) return;
  view_ = view;
  // After a number key this changes the box, whose signal calls SetView() again with the same
  // view; the index is then unchanged, no signal follows and the recursion ends.
  viewBox_->setCurrentIndex(view);
  Update();
}

void TExplorer::SetLogarithmic(bool logarithmic) {
  chart_->SetLogarithmic(logarithmic);
  if (auto* box = findChild<QCheckBox*>("logarithmic")) box->setChecked(logarithmic);
}

// Returns a reference, so the empty table is static and outlives the call. What the reference
// shows holds only until the source, region or picture changes.
const histogram::TPixelCounts& TExplorer::Counts() const {
  static const histogram::TPixelCounts kNothing;
  if (source_ >= 0) return runCounts_;
  return picture_ ? picture_->counter->Counts() : kNothing;
}

histogram::TPixelRect TExplorer::Area() const {
  if (source_ >= 0) {
    const QSize size = charts_.Runs()[static_cast<std::size_t>(source_)].size;
    return {0, 0, size.width(), size.height()};
  }
  if (!picture_) return {};
  const auto& region = picture_->counter->Region();
  return region ? *region : histogram::WholeRaster(picture_->raster.Raster());
}

QString TExplorer::SourceFile() const {
  if (source_ >= 0) return charts_.Runs()[static_cast<std::size_t>(source_)].file;
  return QFileInfo(pictureFile_).fileName();
}

// Also reached when Escape or a double click clears the region, with an empty optional. A run has
// no pixels to recount, so the call is ignored while one is shown.
void TExplorer::RegionChanged(const std::optional<histogram::TPixelRect>& region) {
  if (!picture_ || source_ >= 0) return;
  if (region) {
    picture_->counter->SetRegion(*region);
  } else {
    picture_->counter->ClearRegion();
  }
  Update();
}

// Moves each end by its own step, kept within 0 to 255. With no range yet, the first key only
// places 128 to 128 and ignores the steps. A step that would cross the ends is dropped: 40 to 41
// narrowed by Shift+Down would become 41 to 40, so the range stays.
void TExplorer::MoveRange(int lowBy, int highBy) {
  histogram::ValueRange range = chart_->Range().value_or(histogram::ValueRange{128, 128});
  if (chart_->Range()) {
    range.low = std::clamp(range.low + lowBy, 0, 255);
    range.high = std::clamp(range.high + highBy, 0, 255);
    if (range.low > range.high) return;
  }
  chart_->SetRange(range);
  Update();
}

void TExplorer::Escape() {
  if (chart_->Range()) {
    chart_->SetRange(std::nullopt);
    Update();
  } else if (pane_->Region()) {
    // No Update() is needed here: SetRegion() emits regionChanged, and RegionChanged() clears the
    // counter's region and updates.
    pane_->SetRegion(std::nullopt);
  } else {
    close();
  }
}

// Redraws the chart, area line, figures and range text from the current state. It changes neither
// source, view, region nor range, so handlers call it last, once their change is made.
void TExplorer::Update() {
  const ExplorerView& view = kExplorerViews[static_cast<std::size_t>(view_)];
  const histogram::TPixelCounts& counts = Counts();
  std::vector<chart::HistogramLayer> layers;
  for (const histogram::PixelChannel channel : view.Channels()) {
    const histogram::PixelChannelInfo& info = histogram::PixelChannelOf(channel);
    chart::HistogramLayer layer;
    const histogram::TCountTotal& table = counts.*info.total;
    for (std::size_t v = 0; v < 256; ++v) layer.counts[v] = static_cast<double>(table[v]);
    // With several channels each layer takes its channel's full colour and the ramp is white; a
    // single channel is drawn in rgb and its ramp takes full.
    layer.color = QColor::fromRgb(view.count > 1 ? info.full : info.rgb);
    layers.push_back(layer);
  }
  const QColor ramp = QColor::fromRgb(view.count > 1 ? 0xFFFFFF : histogram::PixelChannelOf(view.channels[0]).full);
  chart_->SetLayers(std::move(layers), ramp);

  const bool region = source_ < 0 && picture_ && picture_->counter->Region();
  areaLabel_->setText(source_ < 0 && !picture_ ? QString() : AreaText(Area(), region));

  for (std::size_t column = 0; column < 3; ++column) {
    // Cells for three channels exist from the start, so a view with fewer hides the columns it
    // does not use.
    const bool used = column < view.count;
    for (auto& row : figureCells_) row[column + 1]->setVisible(used);
    if (!used) continue;
    const histogram::PixelChannelInfo& info = histogram::PixelChannelOf(view.channels[column]);
    figureCells_[0][column + 1]->setText(tr(info.title));
    const histogram::ChannelStats stats = histogram::ComputeStats(counts.*info.total);
    const auto figures = ExplorerFigures();
    for (std::size_t row = 0; row < figures.size(); ++row) {
      figureCells_[row + 1][column + 1]->setText(figures[row].text(stats, locale()));
    }
  }

  QStringList range;
  if (const auto& chosen = chart_->Range()) {
    for (const histogram::PixelChannel channel : view.Channels()) {
      const histogram::PixelChannelInfo& info = histogram::PixelChannelOf(channel);
      const QString text = RangeText(*chosen, histogram::ComputeRangeStats(counts.*info.total, *chosen), locale());
      range << (view.count > 1 ? QStringLiteral("%1 %2").arg(tr(info.title), text) : tr("Range %1").arg(text));
    }
  }
  rangeLabel_->setText(range.isEmpty() ? tr("Drag across the chart to choose a range of values.") : range.join('\n'));
  // The readout was worked out from the counts before this change, so it stays empty until the
  // chart next reports a value.
  readout_->clear();
}

void TExplorer::UpdateReadout(int value) {
  if (value < 0) {
    readout_->clear();
    return;
  }
  const ExplorerView& view = kExplorerViews[static_cast<std::size_t>(view_)];
  readout_->setText(ValueReadoutText(value, Counts(), view.Channels(), locale()));
}

QByteArray TExplorer::Csv() const {
  return ExplorerCsv(Counts(), kExplorerViews[static_cast<std::size_t>(view_)].Channels(), SourceFile(), Area());
}

void TExplorer::CopyCsv() const { QGuiApplication::clipboard()->setText(QString::fromUtf8(Csv())); }

// Paints at twice the widget's size: a 500 by 300 chart gives 1000 by 600 pixels. The pixel ratio
// of 2 lets Paint() work in the widget's own coordinates; it is set back to 1 at the end, so that
// the image's users see plain pixels.
QImage TExplorer::ChartImage() const {
  QImage image(chart_->size() * kImageScale, QImage::Format_RGB32);
  image.setDevicePixelRatio(kImageScale);
  QPainter painter(&image);
  chart_->Paint(painter, chart_->size());
  painter.end();
  image.setDevicePixelRatio(1);
  return image;
}

// The suffix is compared in lower case, so .PNG works as well. Any suffix other than png or svg,
// or none at all, gives CSV. Each writer returns whether it succeeded.
void TExplorer::SaveAs(const QString& path) const {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("png")) {
    const QImage image = ChartImage();
    SaveFile(path, [&image](QIODevice& file) { return QImageWriter(&file, "png").write(image); });
  } else if (suffix == QLatin1String("svg")) {
    SaveFile(path, [this](QIODevice& file) {
      QSvgGenerator svg;
      svg.setOutputDevice(&file);
      svg.setSize(chart_->size());
      svg.setViewBox(QRect(QPoint(0, 0), chart_->size()));
      svg.setTitle(windowTitle());
      QPainter painter;
      if (!painter.begin(&svg)) return false;
      chart_->Paint(painter, chart_->size());
      // The painter must end while the generator and the file still exist, as that is when the SVG
      // document is completed.
      return painter.end();
    });
  } else {
    const QByteArray csv = Csv();
    SaveFile(path, [&csv](QIODevice& file) { return file.write(csv) == csv.size(); });
  }
}

void TExplorer::AskAndSave() {
  // The suggested name counts runs from one, as the source list does: source_ 2 offers run-3. An
  // empty path means that nothing is to be saved.
  const QString path =
      AskSaveFile(this, tr("Save Histogram As"), source_ < 0 ? pictureFile_ : QString(),
                  source_ < 0 ? QStringLiteral("histogram") : QStringLiteral("run-%1").arg(source_ + 1),
                  {{tr("CSV files"), QStringLiteral("csv")},
                   {tr("PNG images"), QStringLiteral("png")},
                   {tr("SVG images"), QStringLiteral("svg")}});
  if (!path.isEmpty()) SaveAs(path);
}

}  // namespace rgbhist::ui
