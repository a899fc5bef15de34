#include "ui/Unit1.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMoveEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>

#include "base/EventGuard.h"
#include "chart/Chart.h"
#include "chart/LineSeries.h"
#include "picture/Picture.h"
#include "ui/BackgroundCount.h"
#include "ui/BusyCursor.h"
#include "ui/DroppedFile.h"
#include "ui/HistogramCharts.h"
#include "ui/Image.h"
#include "ui/OpenPictureDialog.h"
#include "ui_Unit1.h"

TForm1* Form1 = nullptr;

namespace {

constexpr QRgb kBlue = 0x0000FF;  // as QRgb: 0xRRGGBB
constexpr QRgb kGreen = 0x008000;
constexpr QRgb kRed = 0xFF0000;

void AddTable(TLineSeries& series, const TCountTable& table, QColor colour) {
  for (int i = 0; i < 256; ++i) series.AddY(table[static_cast<std::size_t>(i)], QString::number(i), colour);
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

void TForm1::Button1Click() {
  RunGuarded([this] {
    if (!OpenPictureDialog1->Execute()) return;
    Image1->SetStretch(true);
    const TBusyCursor busy;
    Image1->Picture().LoadFromFile(OpenPictureDialog1->FileName().toStdString());
  });
}

void TForm1::Button2Click() {
  RunGuarded([this] {
    const TBusyCursor busy;
    const GraphicCounts counted = CountShownPicture(Image1->Picture(), metafileRasterizer_);
    PlotChannelCounts(counted.counts);
    if (counted.cutShort) ShowCutShortNotice(*this);
  });
}

void TForm1::OpenPictureFile(const QString& path) {
  RunGuarded([this, &path] {
    // The dialog gives full paths; a name on the command line may be relative.
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    OpenPictureDialog1->SetFileName(fullPath);
    Image1->SetStretch(true);
    const TBusyCursor busy;
    Image1->Picture().LoadFromFile(fullPath.toStdString());
  });
}

void TForm1::PlotChannelCounts(const TChannelCounts& counts) {
  histograms_->RunAdded(counts);
  AddTable(*Series3, counts.Blue, QColor::fromRgb(kBlue));
  AddTable(*Series2, counts.Green, QColor::fromRgb(kGreen));
  AddTable(*Series1, counts.Red, QColor::fromRgb(kRed));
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

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (DroppedFile(*event->mimeData())) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const auto file = DroppedFile(*event->mimeData());
  if (!file) return;
  event->acceptProposedAction();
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
