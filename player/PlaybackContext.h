#pragma once

#include <QBrush>
#include <QPainter>
#include <QPen>
#include <QRectF>
#include <QTransform>
#include <cstdint>
#include <optional>
#include <vector>

#include "metafile/MetafileRecords.h"
#include "player/MetafileClipper.h"
#include "player/MetafileDeviceContext.h"
#include "player/MetafilePath.h"
#include "player/OutlineCost.h"
#include "player/PainterStateCache.h"
#include "player/PlaybackBudget.h"
#include "player/PlaybackPrices.h"
#include "player/PlaybackWork.h"

namespace rgbhist::player {

// What the records of one playing share: the painter and the content, the
// device context with the states SaveDC kept, and the parts that turn it
// into QPainter's terms. The records were checked when the file was read;
// what the player checks is only what the drawing itself needs (a mapping
// that cannot be drawn with, the budget that keeps a hostile file from
// holding the window).
class PlaybackContext {
 public:
  enum class Paint { Stroke, Fill, FillAndStroke };

  // Saves the painter's state, which the destructor restores. Without a
  // budget, the one for the file's size and the target's pixels.
  PlaybackContext(QPainter& into, const metafile::MetafileContent& played, const QRectF& target,
                  std::optional<PlaybackBudget> given = std::nullopt);
  ~PlaybackContext();
  PlaybackContext(const PlaybackContext&) = delete;
  PlaybackContext& operator=(const PlaybackContext&) = delete;

  // False when the frame or the target is empty: nothing is drawn.
  bool Playable() const { return playable_; }

  QPainter& painter;
  const metafile::MetafileContent& content;
  const MetafileMapping mapping;
  MetafileDcState dc;
  std::vector<MetafileDcState> saved;
  PainterStateCache painterState;
  MetafileClipper clipper;
  MetafilePath path;
  std::vector<QPointF> points;  // scratch for the figure records
  OutlineCost::Rows rows;       // and for measuring them

  // Work at the prices of this playing (the caller's render hints, the
  // target's pixels), and its charge to the budget: false, and nothing is
  // to be drawn, when the budget does not cover it. Every drawing operation
  // is charged this way before it reaches the painter.
  PlaybackWork Work() const { return PlaybackWork(prices_); }
  bool Charge(const PlaybackWork& work) { return budget_.Afford(work.Cost()); }
  // Past what the player can hold (a path's elements): playing stops.
  void Stop() { budget_.Spend(); }
  const PlaybackBudget& Budget() const { return budget_; }

  // After a mapping record, and after RestoreDC, which brings back a whole
  // state.
  void MappingChanged();
  void StateChanged();

  // Logical units to the painter's device, and whether it can be drawn with
  // (finite and invertible).
  const QTransform& LogicalToPainter();
  bool Drawable();
  // Device pixels per logical unit (the square root of the area scale).
  double PixelsPerUnit();
  // The metafile's device units (its region data's) to the painter's device.
  const QTransform& DeviceToPainter() const { return deviceToPainter_; }

  // Brings the painter up to date for a figure; false: draw nothing.
  bool Prepare(Paint paint);
  // The same for pixels, bitmaps and regions, which ignore pen and brush;
  // the caller sets its own composition mode.
  bool PrepareRaster();
  // Hands the painter the current clip, if it has not got it; false when
  // the budget does not cover that.
  bool UseClip();
  // The current clip made `region` by a RegionMode.
  void CombineClip(const QRegion& region, std::uint32_t mode);
  // A region's rectangles: logical units (a WMF region object) or the
  // metafile's device units (EMF region data).
  QRegion RegionOfRects(metafile::Span rects, bool logical);

  // A brush object for filling under `logicalToDevice`, as SetROP2 draws it
  // (a fixed colour for R2_BLACK and R2_WHITE), or as it is.
  QBrush Brush(std::uint32_t object, const QTransform& logicalToDevice);
  QBrush BrushAsItIs(std::uint32_t object, const QTransform& logicalToDevice);
  Qt::FillRule FillRule() const;
  // The device area a logical rectangle covers inside the clip bounds.
  double DeviceArea(const QRectF& logical);

 private:
  struct Mapped {
    QTransform toPainter;
    double pixelsPerUnit;  // 0: not drawable
  };
  const Mapped& Map();
  QPen CurrentPen();

  const PlaybackPrices prices_;
  PlaybackBudget budget_;
  QTransform deviceToPainter_;
  bool playable_;
  bool antialiasing_;  // the caller's render hint
  std::optional<Mapped> mapped_;
};

}  // namespace rgbhist::player
