#pragma once

#include <QWidget>

#include <memory>
#include <optional>

#include "histogram/PictureRaster.h"
#include "histogram/RegionCounter.h"
#include "player/QtMetafileRasterizer.h"

class QComboBox;
class QGridLayout;
class QLabel;

namespace rgbhist::chart {
class THistogramChart;
}

namespace rgbhist::ui {

class THistogramCharts;
class TExplorerPicturePane;
class TImage;

// The Explorer: a window of its own beside the main window, with the shown
// picture (or a run of the designed charts), one large histogram of the
// chosen channel, its figures, and a value range and a region to look into.
// Keys: 1 to 6 choose the channel, Ctrl+L the logarithmic scale, Ctrl+C
// copies the histogram as CSV, Ctrl+S saves it (CSV, PNG or SVG),
// Shift+Left/Right move the range and Shift+Up/Down widen or narrow it,
// Escape clears the range, then the region, then closes the window.
class TExplorer : public QWidget {
  Q_OBJECT

 public:
  // `image` is the main window's image box, followed while "Shown picture"
  // is the source; `charts` names the runs. `owner` holds the window.
  TExplorer(TImage& image, THistogramCharts& charts, QWidget* owner);
  ~TExplorer() override;

  // The shown picture's file, for the picture's name in the CSV and the save
  // dialog; empty for none.
  void SetPictureFile(const QString& path);

  void SetView(int view);  // an index of kExplorerViews
  int View() const { return view_; }
  // -1 for the shown picture, else a run index.
  void SetSource(int run);
  void SetLogarithmic(bool logarithmic);

  QByteArray Csv() const;
  void CopyCsv() const;
  void SaveAs(const QString& path) const;  // by the suffix: .csv, .png or .svg
  QImage ChartImage() const;

  chart::THistogramChart& Chart() const { return *chart_; }
  TExplorerPicturePane& PicturePane() const { return *pane_; }
  const histogram::TPixelCounts& Counts() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Counted {
    histogram::TPictureRaster raster;
    std::unique_ptr<histogram::TRegionCounter> counter;
  };

  void AddShortcuts();
  void ReloadPicture();
  void FillSources();
  void RegionChanged(const std::optional<histogram::TPixelRect>& region);
  void MoveRange(int lowBy, int highBy);
  void Escape();
  void AskAndSave();
  void Update();
  void UpdateReadout(int value);
  histogram::TPixelRect Area() const;
  QString SourceFile() const;

  TImage& image_;
  THistogramCharts& charts_;
  player::QtMetafileRasterizer rasterizer_;
  QString pictureFile_;
  std::unique_ptr<Counted> picture_;
  bool stale_ = true;
  int source_ = -1;
  histogram::TPixelCounts runCounts_;
  int view_ = 3;

  TExplorerPicturePane* pane_ = nullptr;
  chart::THistogramChart* chart_ = nullptr;
  QComboBox* viewBox_ = nullptr;
  QComboBox* sourceBox_ = nullptr;
  QLabel* areaLabel_ = nullptr;
  QLabel* readout_ = nullptr;
  QLabel* rangeLabel_ = nullptr;
  QGridLayout* figures_ = nullptr;
  std::vector<std::vector<QLabel*>> figureCells_;  // [row][column], row 0 the channels
};

}  // namespace rgbhist::ui
