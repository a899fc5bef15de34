#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <memory>

#include "histogram/ChannelCounts.h"
#include "player/QtMetafileRasterizer.h"

class QPushButton;

namespace Ui {
class TForm1;
}

namespace rgbhist::chart {
class TChart;
class TLineSeries;
}  // namespace rgbhist::chart

namespace rgbhist::ui {

class TExplorer;
class THistogramCharts;
class TImage;
class TOpenPictureDialog;

// The main window. Its layout and every control's settings come from its
// form; the code adds the two click handlers and the charting step, and hands
// the charts to the histogram tools.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* owner = nullptr);
  ~TForm1() override;

  QPushButton* Button1 = nullptr;
  TImage* Image1 = nullptr;
  chart::TChart* Chart1 = nullptr;
  chart::TChart* Chart2 = nullptr;
  chart::TChart* Chart3 = nullptr;
  TOpenPictureDialog* OpenPictureDialog1 = nullptr;
  QPushButton* Button2 = nullptr;
  chart::TLineSeries* Series1 = nullptr;
  chart::TLineSeries* Series2 = nullptr;
  chart::TLineSeries* Series3 = nullptr;

  // Appends the three tables to the charts: blue, then green, then red.
  void PlotChannelCounts(const histogram::TChannelCounts& counts);

  // The charts' readouts and context menu, and the runs they show.
  THistogramCharts& Histograms() const { return *histograms_; }

  // Opens a file named on the command line or dropped on the window as a
  // file confirmed in the picture dialog is opened: the box is stretched,
  // the dialog proposes the file next time, a failure goes to the error box.
  void OpenPictureFile(const QString& path);

  // The Explorer window, made on first use and shown, raised and activated.
  TExplorer& ShowExplorer();
  // The short help window of F1.
  void ShowHelp();
  // The file the shown picture was read from; empty when it came from none.
  const QString& PictureFile() const { return pictureFile_; }

 public slots:
  // Bound to the buttons by the form; each runs inside the event loop's guard.
  void Button1Click();
  void Button2Click();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void FitOuterFrame();
  void AddShortcuts();
  void LoadPicture(const QString& path);

  std::unique_ptr<Ui::TForm1> ui_;
  // How a histogram run turns a metafile into pixels: as the box plays it.
  player::QtMetafileRasterizer metafileRasterizer_;
  THistogramCharts* histograms_ = nullptr;
  TExplorer* explorer_ = nullptr;
  QWidget* help_ = nullptr;
  QString pictureFile_;
  QString loading_;  // the file being read into the picture
  QMetaObject::Connection focusWatch_;
  QRect designedFrame_;
  bool frameFitted_ = false;
  QElapsedTimer sinceShown_;  // the frame is waited for from the first showing
};

extern TForm1* Form1;

}  // namespace rgbhist::ui
