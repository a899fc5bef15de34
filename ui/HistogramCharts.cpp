/*
 * Ties three charts and a shared context menu to one list of runs. The constructor builds the
 * menu, gives each chart a point readout and watches it for double clicks. RunAdded and Clear
 * change the list, refresh which menu entries are enabled and then emit runsChanged, so listeners
 * see the new state. Saving goes from a menu entry through a file prompt to SaveCounts or
 * SaveCharts, which can also be called directly with a path.
 */
#include "ui/HistogramCharts.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMenu>
#include <QPainter>

#include <algorithm>

#include "base/EventGuard.h"
#include "chart/Chart.h"
#include "ui/HistogramTexts.h"
#include "ui/SaveDialog.h"
#include "ui/SaveFile.h"
#include "ui/StatisticsBox.h"

namespace rgbhist::ui {

namespace {

// The points each run adds to a series. The readout divides a point's index by it to find the run,
// so both must stay in step.
constexpr int kPointsPerRun = static_cast<int>(std::tuple_size_v<histogram::TCountTable>);
constexpr qreal kImageScale = 2;

}  // namespace

THistogramCharts::THistogramCharts(chart::TChart& red, chart::TChart& green, chart::TChart& blue, QWidget& window)
    : QObject(&window), charts_{&red, &green, &blue}, window_(window) {
  menu_ = new QMenu(&window);
  menu_->setObjectName("chartMenu");
  AddAction(tr("Explore\u2026"), [this] { emit exploreRequested(); });
  menu_->addSeparator();
  needRuns_.push_back(AddAction(tr("Copy Counts"), [this] { CopyCounts(); }));
  needRuns_.push_back(AddAction(tr("Save Counts As\u2026"), [this] { AskAndSaveCounts(); }));
  needRuns_.push_back(AddAction(tr("Save Charts As\u2026"), [this] { AskAndSaveCharts(); }));
  needRuns_.push_back(AddAction(tr("Statistics"), [this] { ShowStatistics(); }));
  menu_->addSeparator();
  logarithmic_ = menu_->addAction(tr("Logarithmic Scale"));
  logarithmic_->setCheckable(true);
  // Connected to toggled, not triggered, so a check mark set from code reaches the charts as well
  // as a click does.
  connect(logarithmic_, &QAction::toggled, this,
          [this](bool on) { base::RunGuarded([this, on] { SetLogarithmic(on); }); });
  menu_->addSeparator();
  needRuns_.push_back(AddAction(tr("Clear Charts"), [this] { Clear(); }));
  // There are no runs yet, so the entries that need one start out disabled.
  UpdateActions();

  for (chart::TChart* chart : charts_) {
    const chart::TLineSeries& series = chart->Series();
    chart->SetPointReadout([this, chart, &series](int index) {
      const auto at = static_cast<std::size_t>(index);
      // Runs lie one after another in the series: with 256 points per run, index 300 gives 300 /
      // 256 = 1, the second run, shown as run 2. An index beyond the recorded runs gets an empty
      // file name instead of reading past the list.
      const int run = index / kPointsPerRun;
      const QString file = run < static_cast<int>(runs_.size()) ? runs_[static_cast<std::size_t>(run)].file : QString();
      return PointReadoutText(series.Labels()[at], series.YValues()[at], run + 1, static_cast<int>(runs_.size()), file,
                              chart->locale());
    });
    chart->installEventFilter(this);
    chart->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(chart, &QWidget::customContextMenuRequested, menu_,
            [this, chart](QPoint at) { menu_->popup(chart->mapToGlobal(at)); });
  }
}

QAction* THistogramCharts::AddAction(const QString& text, std::function<void()> handler) {
  QAction* action = menu_->addAction(text);
  // Each handler runs inside RunGuarded, so menu entries added here need no exception handling of
  // their own.
  connect(action, &QAction::triggered, this, [handler = std::move(handler)] { base::RunGuarded(handler); });
  return action;
}

bool THistogramCharts::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) emit exploreRequested();
  // The base class returns false, so the chart still receives the double click and all its other
  // events.
  return QObject::eventFilter(watched, event);
}

void THistogramCharts::RunAdded(THistogramRun run) {
  runs_.push_back(std::move(run));
  UpdateActions();
  emit runsChanged();
}

QImage THistogramCharts::ChartsImage() const {
  QSize size(0, 0);
  // Widths add up and the tallest chart sets the height: three charts of 200 x 150 give 600 x 150,
  // and an image of 1200 x 300 pixels.
  for (const chart::TChart* chart : charts_)
    size = QSize(size.width() + chart->width(), std::max(size.height(), chart->height()));
  QImage image(size * kImageScale, QImage::Format_RGB32);
  // With this ratio the painter works in the charts' own units while drawing at double resolution,
  // so the offsets below stay unscaled: 0, 200 and 400 for charts 200 wide.
  image.setDevicePixelRatio(kImageScale);
  // Where a chart is lower than the others, the window's face shows.
  image.fill(window_.palette().button().color());
  QPainter painter(&image);
  int left = 0;
  for (chart::TChart* chart : charts_) {
    chart->render(&painter, QPoint(left, 0));
    left += chart->width();
  }
  painter.end();
  // Back to 1, so that whoever takes the image sees its full pixel size rather than half of it.
  image.setDevicePixelRatio(1);
  return image;
}

void THistogramCharts::CopyCounts() const {
  QGuiApplication::clipboard()->setText(QString::fromLatin1(CountsCsv(runs_)));
}

void THistogramCharts::SaveCounts(const QString& path) const {
  const QByteArray csv = CountsCsv(runs_);
  // A short write counts as a failure: the result is true only when every byte was accepted.
  SaveFile(path, [&csv](QIODevice& file) { return file.write(csv) == csv.size(); });
}

void THistogramCharts::SaveCharts(const QString& path) const {
  const QImage image = ChartsImage();
  SaveFile(path, [&image](QIODevice& file) {
    QImageWriter writer(&file, "png");
    return writer.write(image);
  });
}

void THistogramCharts::ShowStatistics() {
  // The menu entry is disabled without runs, but this method is public, and back() on an empty
  // list would be undefined.
  if (runs_.empty()) return;
  const int runs = static_cast<int>(runs_.size());
  TStatisticsBox box(runs_.back().counts, runs, runs, &window_);
  box.exec();
}

void THistogramCharts::SetLogarithmic(bool logarithmic) {
  for (chart::TChart* chart : charts_) chart->setLogarithmic(logarithmic);
  // setChecked emits toggled only on a change, which calls this method once more. By then the mark
  // already matches, so the recursion ends there.
  logarithmic_->setChecked(logarithmic);
}

void THistogramCharts::Clear() {
  // Series and runs must be emptied together, since the readout finds a point's run by its
  // position alone.
  for (chart::TChart* chart : charts_) chart->Series().Clear();
  runs_.clear();
  UpdateActions();
  emit runsChanged();
}

void THistogramCharts::AskAndSaveCounts() {
  const QString path = AskSaveFile(&window_, tr("Save Counts As"), pictureFile_, QStringLiteral("counts"),
                                   {{tr("CSV files"), QStringLiteral("csv")}});
  if (!path.isEmpty()) SaveCounts(path);
}

void THistogramCharts::AskAndSaveCharts() {
  const QString path = AskSaveFile(&window_, tr("Save Charts As"), pictureFile_, QStringLiteral("histograms"),
                                   {{tr("PNG images"), QStringLiteral("png")}});
  if (!path.isEmpty()) SaveCharts(path);
}

void THistogramCharts::UpdateActions() {
  for (QAction* action : needRuns_) action->setEnabled(!runs_.empty());
}

}  // namespace rgbhist::ui
