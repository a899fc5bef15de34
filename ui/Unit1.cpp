#include "ui/Unit1.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMoveEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QTimer>

#include "base/EventGuard.h"
#include "chart/Chart.h"
#include "chart/LineSeries.h"
#include "histogram/Channels.h"
#include "histogram/CountChannels.h"
#include "histogram/GraphicCounting.h"
#include "picture/Picture.h"
#include "ui/BackgroundCount.h"
#include "ui/BusyCursor.h"
#include "ui/DroppedFile.h"
#include "ui/Explorer.h"
#include "ui/HelpWindow.h"
#include "ui/HistogramCharts.h"
#include "ui/Image.h"
#include "ui/OpenPictureDialog.h"
#include "ui_Unit1.h"

namespace rgbhist::ui {

TForm1* Form1 = nullptr;

namespace {

void AddTable(chart::TLineSeries& series, const histogram::TCountTable& table, QColor colour) {
  for (int i = 0; i < 256; ++i) series.AddY(table[static_cast<std::size_t>(i)], QString::number(i), colour);
}

// The pixels a run counts the graphic on: its own size, or for a metafile
// the raster it is rendered to.
QSize CountedSize(const picture::TGraphic* graphic) {
  if (graphic == nullptr) return {};
  if (graphic->Kind() == picture::TGraphicKind::Metafile) {
    const histogram::RasterSize size = histogram::MetafileRasterSize(graphic->Width(), graphic->Height());
    return {size.width, size.height};
  }
  return {graphic->Width(), graphic->Height()};
}

}  // namespace

TForm1::TForm1(QWidget* owner) : QWidget(owner), ui_(std::make_unique<Ui::TForm1>()) {
  ui_->setupUi(this);
  Button1 = ui_->Button1;
  Image1 = ui_->Image1;
  Chart1 = ui_->Chart1;
  Chart2 = ui_->Chart2;
  Chart3 = ui_->Chart3;
  OpenPictureDialog1 = new TOpenPictureDialog(this);
  Button2 = ui_->Button2;
  Series1 = &Chart1->Series();
  Series2 = &Chart2->Series();
  Series3 = &Chart3->Series();
  histograms_ = new THistogramCharts(*Chart1, *Chart2, *Chart3, *this);
  connect(histograms_, &THistogramCharts::exploreRequested, this,
          [this] { base::RunGuarded([this] { ShowExplorer(); }); });
  // The file a picture came from, known once it has been read completely.
  connect(Image1, &TImage::pictureChanged, this, [this] {
    pictureFile_ = loading_;
    histograms_->SetPictureFile(pictureFile_);
    if (explorer_ != nullptr) explorer_->SetPictureFile(pictureFile_);
  });
  AddShortcuts();

  // The form's geometry is the outer frame; the client area is what the
  // window manager leaves inside it, known once the window is shown.
  designedFrame_ = QRect(property("designedPosition").toPoint(), size());
  move(designedFrame_.topLeft());
  setBackgroundRole(QPalette::Button);
  setAcceptDrops(true);  // one file from a file manager opens like a chosen one

  // The focused button is drawn as the default one, and Enter clicks it.
  focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    for (QPushButton* button : {Button1, Button2}) button->setDefault(button == now);
  });
}

// The focus moves while the controls are torn down; by then the buttons must
// no longer be touched.
TForm1::~TForm1() { disconnect(focusWatch_); }

void TForm1::AddShortcuts() {
  // Additions a user asks for by key; the designed keys (Tab, Enter, Space)
  // are the buttons' own, and Escape still does nothing.
  const auto add = [this](const QKeySequence& keys, std::function<void()> action) {
    auto* shortcut = new QShortcut(keys, this);
    connect(shortcut, &QShortcut::activated, this, [action = std::move(action)] { base::RunGuarded(action); });
  };
  add(QKeySequence::Open, [this] { Button1Click(); });
  add(QKeySequence(Qt::CTRL | Qt::Key_E), [this] { ShowExplorer(); });
  add(QKeySequence::Copy, [this] {
    if (!histograms_->Runs().empty()) histograms_->CopyCounts();
  });
  add(QKeySequence::Save, [this] {
    if (!histograms_->Runs().empty()) histograms_->AskAndSaveCounts();
  });
  add(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); });
  add(QKeySequence(Qt::CTRL | Qt::Key_W), [this] { close(); });
  add(QKeySequence(Qt::Key_F1), [this] { ShowHelp(); });
  for (const QKeySequence& keys : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
    add(keys,
        [this] { histograms_->Menu().popup(Chart1->mapToGlobal(QPoint(Chart1->width() / 2, Chart1->height() / 2))); });
  }
}

TExplorer& TForm1::ShowExplorer() {
  if (explorer_ == nullptr) {
    explorer_ = new TExplorer(*Image1, *histograms_, this);
    explorer_->SetPictureFile(pictureFile_);
  }
  explorer_->show();
  explorer_->raise();
  explorer_->activateWindow();
  return *explorer_;
}

void TForm1::ShowHelp() {
  if (help_ == nullptr) help_ = new THelpWindow(this);
  help_->show();
  help_->raise();
  help_->activateWindow();
}

void TForm1::LoadPicture(const QString& path) {
  const TBusyCursor busy;
  loading_ = path;
  // A failed load leaves the picture, and so its file, as they were.
  const std::unique_ptr<QString, void (*)(QString*)> done(&loading_, [](QString* loading) { loading->clear(); });
  Image1->Picture().LoadFromFile(path.toStdString());
}

void TForm1::Button1Click() {
  base::RunGuarded([this] {
    if (!OpenPictureDialog1->Execute()) return;
    Image1->SetStretch(true);
    LoadPicture(OpenPictureDialog1->FileName());
  });
}

void TForm1::Button2Click() {
  base::RunGuarded([this] {
    const TBusyCursor busy;
    const histogram::RasterCounts counted = CountShownPicture(Image1->Picture(), metafileRasterizer_);
    PlotChannelCounts(counted.counts);
    if (counted.cutShort) ShowCutShortNotice(*this);
  });
}

void TForm1::OpenPictureFile(const QString& path) {
  base::RunGuarded([this, &path] {
    // The dialog gives full paths; a name on the command line may be relative.
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    OpenPictureDialog1->SetFileName(fullPath);
    Image1->SetStretch(true);
    LoadPicture(fullPath);
  });
}

void TForm1::PlotChannelCounts(const histogram::TChannelCounts& counts) {
  histograms_->RunAdded({counts, QFileInfo(pictureFile_).fileName(), CountedSize(Image1->Picture().Graphic())});
  // Blue first, then green, then red: kChannels backwards.
  const std::array<chart::TLineSeries*, histogram::kChannels.size()> series{Series1, Series2, Series3};
  for (std::size_t c = histogram::kChannels.size(); c-- > 0;) {
    AddTable(*series[c], counts.*histogram::kChannels[c].table, QColor::fromRgb(histogram::kChannels[c].rgb));
  }
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  // Outside a dialog a push button does not take Enter itself.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
      button->click();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

// A dropped file is read, never taken: the drop is always a copy, so that
// the file manager never deletes what it offered as a move.
void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFile(*event->mimeData())) return;
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
  if (!DroppedFile(*event->mimeData())) return;
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void TForm1::dropEvent(QDropEvent* event) {
  const auto file = DroppedFile(*event->mimeData());
  if (!file) return;
  event->setDropAction(Qt::CopyAction);
  event->accept();
  // Opened after the drop has ended, so that an error box does not hold up
  // the program the file came from.
  QTimer::singleShot(0, this, [this, path = *file] { OpenPictureFile(path); });
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!frameFitted_) {
    sinceShown_.start();
    FitOuterFrame();
  }
}

// The window manager frames the window after it is mapped: the window moves
// into its frame, and that move is the first moment the frame is known.
void TForm1::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  FitOuterFrame();
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitOuterFrame();
}

void TForm1::FitOuterFrame() {
  // A window manager that draws no frame never reports one; after a while
  // the window is the user's to move and size.
  constexpr qint64 kFrameWaitMs = 2000;
  if (frameFitted_ || !sinceShown_.isValid() || sinceShown_.hasExpired(kFrameWaitMs)) return;
  if (isMaximized() || isMinimized()) return;
  const QSize frameExtra = frameGeometry().size() - geometry().size();
  frameFitted_ = !frameExtra.isEmpty() || windowHandle() == nullptr;
  resize(designedFrame_.size() - frameExtra);
  move(designedFrame_.topLeft());
}

}  // namespace rgbhist::ui
