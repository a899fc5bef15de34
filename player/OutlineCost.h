#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <cstdint>
#include <span>
#include <vector>

#include "metafile/MetafileRecords.h"
#include "player/PlaybackPrices.h"

// What QPainter's work on a figure will cost, measured on the figure's
// points in device pixels before it is drawn, so that the budget is charged
// first: the pixels its bounds cover within the clip, the length its edges
// run there, and the crossings of its edges with the clip's pixel rows,
// which the rasteriser handles one by one. A curve counts by its control
// polygon, which bounds it.
class OutlineCost {
 public:
  // Counts of the clip's rows, kept at zero between uses: a figure touches
  // few rows, and is measured for every drawing.
  class Rows {
   public:
    explicit Rows(const QRectF& clip);

   private:
    friend class OutlineCost;
    std::vector<std::int32_t> steps_;  // crossings starting (+) and ending (-) at each row
  };

  // `clip`: the clip's bounds in device pixels, for which `rows` was made.
  OutlineCost(const QRectF& clip, Rows& rows);
  ~OutlineCost();
  OutlineCost(const OutlineCost&) = delete;
  OutlineCost& operator=(const OutlineCost&) = delete;

  // A polygon of logical points drawn under `toDevice` (after `first`, when
  // given); a fill closes it, and so does a stroke when `strokeCloses`.
  void AddPolygon(std::span<const QPointF> logical, const QTransform& toDevice, bool strokeCloses = false);
  void AddPolygon(std::span<const metafile::Point> logical, const QPointF* first, const QTransform& toDevice,
                  bool strokeCloses);
  // A path's elements under `toDevice`; a fill closes each subpath.
  void AddPath(const QPainterPath& path, const QTransform& toDevice);

  std::size_t Points() const { return points_; }
  // The pixels of the points' bounds within the clip.
  double BoundsPixels() const;
  // The length of the edges inside the clip, in pixels along the longer
  // axis: what a one-pixel line sets. Closing edges do not count.
  double LineLength() const { return length_; }
  // The crossings of the filled outline's edges with the clip's rows.
  double Crossings() const;
  // The rasteriser's work on the filled outline.
  double Raster(const PlaybackPrices& prices) const;

 private:
  void MoveTo(QPointF device);
  void LineTo(QPointF device);
  void Close(bool stroked = false);
  // A point more, within the bounds.
  void Count(QPointF device);
  void Edge(QPointF a, QPointF b);
  void AddLength(QPointF a, QPointF b);

  QRectF clip_;
  int top_;
  std::vector<std::int32_t>& rowSteps_;
  std::size_t firstRow_, lastRow_ = 0;  // the steps set, at most
  std::size_t points_ = 0;
  double length_ = 0;
  double minX_, maxX_, minY_, maxY_;
  QPointF start_, last_;
  bool open_ = false;  // a subpath waits to be closed
};
