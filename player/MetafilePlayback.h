#pragma once

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QTransform>
#include <optional>
#include <span>
#include <vector>

#include "metafile/MetafileRecords.h"
#include "player/MetafileDeviceContext.h"

// One playing of a metafile's records through a painter: the device context
// the records change, and each record drawn with QPainter. The records were
// checked when the file was read; what the player checks is only what the
// drawing itself needs (a mapping that cannot be drawn with, a budget of
// painted pixels that keeps a hostile file from holding the window).
class MetafilePlayback {
 public:
  MetafilePlayback(QPainter& painter, const metafile::MetafileContent& content, const QRectF& target);
  ~MetafilePlayback();
  MetafilePlayback(const MetafilePlayback&) = delete;
  MetafilePlayback& operator=(const MetafilePlayback&) = delete;

  void Play();

  // One per record kind, for std::visit.
  void operator()(const metafile::SetMode& r);
  void operator()(const metafile::SetOrigin& r);
  void operator()(const metafile::SetExtent& r);
  void operator()(const metafile::ScaleExtent& r);
  void operator()(const metafile::ModifyWorldTransform& r);
  void operator()(const metafile::SaveDC& r);
  void operator()(const metafile::RestoreDC& r);
  void operator()(const metafile::SelectObject& r);
  void operator()(const metafile::MoveTo& r);
  void operator()(const metafile::LineTo& r);
  void operator()(const metafile::Poly& r);
  void operator()(const metafile::PolyPoly& r);
  void operator()(const metafile::PolyDraw& r);
  void operator()(const metafile::Box& r);
  void operator()(const metafile::RoundRect& r);
  void operator()(const metafile::Arc& r);
  void operator()(const metafile::AngleArc& r);
  void operator()(const metafile::SetPixel& r);
  void operator()(const metafile::PathRecord& r);
  void operator()(const metafile::SelectClipPath& r);
  void operator()(const metafile::ClipRect& r);
  void operator()(const metafile::SelectClipRegion& r);
  void operator()(const metafile::OffsetClipRegion& r);
  void operator()(const metafile::FillRegion& r);
  void operator()(const metafile::TextOut& r);
  void operator()(const metafile::StretchBlt& r);
  void operator()(const metafile::AlphaBlend& r);
  void operator()(const metafile::TransparentBlt& r);
  void operator()(const metafile::MaskedBlt& r);
  void operator()(const metafile::GradientFill& r);

 private:
  enum class Paint { Stroke, Fill, FillAndStroke };

  // ---- State to painter.
  void MappingChanged();
  void StateChanged();
  const QTransform& Full();  // logical units to the painter's device
  // Brings the painter up to date for a figure; false: draw nothing.
  bool Prepare(Paint paint);
  // The same for pixels, bitmaps and regions, which ignore pen and brush.
  bool PrepareRaster();
  void UseTransform(const QTransform& transform);
  void ApplyClip();
  QPen CurrentPen();
  QBrush Brush(std::uint32_t object, const QTransform& logicalToDevice);
  Qt::FillRule FillRule() const;

  // ---- Figures.
  // Draws a figure given in logical units, or adds it to the open path.
  void Figure(const QPainterPath& logical, Paint paint);
  // The points of a slice as QPointF, with their bounds and outline length.
  std::span<const QPointF> Points(metafile::Span span, const QPointF* first = nullptr);
  void AddToPath(const QPainterPath& logical);
  void ContinueFigureAt(QPointF logical);
  bool DrawPath(Paint paint);

  // ---- Clipping, in device pixels.
  void CombineClip(const QRegion& region, std::uint32_t mode);
  QRegion RegionOfRects(metafile::Span rects, bool logical);
  // Source pixels, the ones to leave out transparent, through a transform.
  void DrawLeavingOut(const QImage& image, QPoint at, const QTransform& sourceToPainter);
  QSize FrameInPixels(metafile::Size frame);
  static QRegion Inside(const QRegion& region, QSize border);
  // Rectangles mapped to device pixels, cut to the target.
  QRegion MappedRegion(std::span<const metafile::Rect> rects, const QTransform& map) const;

  // ---- The painting budget: pixels covered by fills, strokes, glyphs and
  // images, as many times over the target's area, plus an allowance. Real
  // drawings stay far below it; a file that would paint for minutes stops.
  static constexpr double kBudgetPerTargetPixel = 2000;
  static constexpr double kBudgetAllowance = 100e6;
  // What one point or one glyph costs beyond the pixels it covers.
  static constexpr double kCostPerPoint = 2;
  static constexpr double kCostPerGlyph = 500;
  bool Afford(double cost);
  double DeviceArea(const QRectF& logical);
  double StrokeCost();

  QPainter& painter_;
  const metafile::MetafileContent& content_;
  MetafileMapping mapping_;
  QTransform deviceToPainter_;  // the metafile's device units to the painter's device
  QRegion defaultClip_;         // the target rectangle, within the painter's own clip
  QRectF clipBounds_;
  bool playable_ = true;
  bool antialiasing_ = false;  // the caller's render hint

  MetafileDcState dc_;
  std::vector<MetafileDcState> saved_;
  bool inPath_ = false;
  bool figureOpen_ = false;
  QPainterPath path_;  // the path being defined, in device pixels

  QTransform full_;
  bool fullValid_ = false;
  bool drawable_ = false;
  double pixelsPerUnit_ = 1;
  bool transformApplied_ = false;
  bool clipApplied_ = false;
  bool penApplied_ = false;
  bool brushApplied_ = false;
  bool modeApplied_ = false;
  std::vector<std::optional<QFont>> fonts_;  // by object id

  std::vector<QPointF> points_;  // scratch for Points()
  QRectF pointBounds_;
  double pointLength_ = 0;
  double budget_ = 0;
};
