#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "metafile/MetafileRecords.h"
#include "player/PlaybackWork.h"

namespace rgbhist::player {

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
    std::vector<double> strokeSteps_;  // the same for a wide pen's outline, by the row
  };

  // A pen wider than a pixel, whose stroke QPainter makes an outline of its
  // own: one piece for each edge with its join, or one for each dash, and
  // each piece crosses every row the pen reaches around it, however short
  // the edge. Under a mapping that stretches one axis far more than the
  // other, a pen thinner than a pixel across reaches across the whole clip
  // the other way, and a row can hold thousands of such pieces.
  struct WidePen {
    double halfWidth;        // how far the pen reaches from a point, in device columns
    double halfHeight;       // and in device rows
    QTransform deviceToPen;  // device vectors to the pen's own units, in which it dashes
    double dashPeriod = 0;   // one round of the dash pattern, in pen units; 0 for a solid pen
    double dashesPerPeriod = 0;
  };

  // `clip`: the clip's bounds in device pixels, for which `rows` was made;
  // `pen`: the wide pen that strokes the figure, if one does.
  OutlineCost(const QRectF& clip, Rows& rows, const std::optional<WidePen>& pen = std::nullopt);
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
  // The rasteriser's work on the filled outline, `times` over.
  void AddRaster(PlaybackWork& work, double times = 1) const;

  // With a wide pen: whether there is one, the dashes it makes where they
  // can reach the clip, and the rasteriser's work on its outline there.
  bool HasWidePen() const { return pen_.has_value(); }
  const WidePen& Pen() const { return *pen_; }
  double Dashes() const { return dashes_; }
  void AddStrokeRaster(PlaybackWork& work) const;

 private:
  void MoveTo(QPointF device);
  void LineTo(QPointF device);
  void Close(bool stroked = false);
  // A point more, within the bounds.
  void Count(QPointF device);
  void Edge(QPointF a, QPointF b);
  void AddLength(QPointF a, QPointF b);
  void StrokeEdge(QPointF a, QPointF b);
  // The rows whose centres lie between y0 and y1, as [low, high) of the
  // steps; empty when none of the clip's do.
  void RowsBetween(double y0, double y1, int& low, int& high) const;

  QRectF clip_;
  int top_;
  std::vector<std::int32_t>& rowSteps_;
  std::size_t firstRow_, lastRow_ = 0;  // the steps set, at most
  std::optional<WidePen> pen_;
  std::vector<double>& strokeSteps_;
  std::size_t strokeFirst_, strokeLast_ = 0;
  double dashes_ = 0;
  std::size_t points_ = 0;
  double length_ = 0;
  double minX_, maxX_, minY_, maxY_;
  QPointF start_, last_;
  bool open_ = false;  // a subpath waits to be closed
};

}  // namespace rgbhist::player
