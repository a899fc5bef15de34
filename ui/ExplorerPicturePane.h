#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

#include "histogram/PixelRaster.h"

namespace rgbhist::ui {

// The Explorer's view of the picture, scaled to fit with its proportions
// kept. Dragging a rectangle selects a region of the picture's pixels, told
// at every step of the drag; a double click clears it.
class TExplorerPicturePane : public QWidget {
  Q_OBJECT

 public:
  explicit TExplorerPicturePane(QWidget* parent = nullptr);

  // The raster must outlive the pane or the next call; null shows `note`.
  void SetRaster(const histogram::TPixelRaster* raster, const QString& note = QString());
  const std::optional<histogram::TPixelRect>& Region() const { return region_; }
  void SetRegion(std::optional<histogram::TPixelRect> region);

  // Where the picture is drawn, in the pane's pixels.
  QRect PictureRect() const;
  // The picture pixel under a point of the pane, clamped to the picture.
  QPoint PicturePixelAt(QPoint position) const;

  QSize sizeHint() const override { return {320, 320}; }

 signals:
  void regionChanged(const std::optional<histogram::TPixelRect>& region);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void Resample();

  const histogram::TPixelRaster* raster_ = nullptr;
  QString note_;
  QImage shown_;  // the raster sampled to PictureRect's size
  std::optional<histogram::TPixelRect> region_;
  std::optional<QPoint> dragFrom_;  // in picture pixels
};

}  // namespace rgbhist::ui
