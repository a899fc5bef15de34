#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>

namespace rgbhist::player {

// The path that BeginPath opens, built in device pixels (the mapping may
// change while it is defined) until EndPath closes it; then it waits to be
// filled, stroked or made the clip, which uses it up.
class MetafilePath {
 public:
  // The elements a path may hold (24 bytes each): far beyond any drawing's
  // path, and a bound on what one can make Qt build from it.
  static constexpr int kMaxElements = 1 << 20;

  // Whether `elements` more fit.
  bool Fits(double elements) const { return path_.elementCount() + elements <= kMaxElements; }
  // Between BeginPath and EndPath: figures go to the path, not the picture.
  bool Defining() const { return defining_; }
  bool Empty() const { return path_.isEmpty(); }
  const QPainterPath& Device() const { return path_; }

  void Begin();
  void End() { defining_ = false; }
  void Abort();
  void CloseFigure();
  // Uses the path up.
  void Clear() { path_ = QPainterPath(); }

  // A figure of its own.
  void Add(const QPainterPath& device);
  void MoveTo(QPointF device);
  // The *To records go on from the current position: that continues the
  // open figure if it ends there, and starts one otherwise.
  void ContinueAt(QPointF device);
  void LineTo(QPointF device) { path_.lineTo(device); }
  // Continues the open figure, which ends at `device`'s first point, with
  // the rest of `device`.
  void Connect(const QPainterPath& device);
  // A polyline (`closed`: a polygon) of device points.
  void AddPolyline(const QPolygonF& device, bool closed);

 private:
  QPainterPath path_;
  bool defining_ = false;
  bool figureOpen_ = false;  // the last figure may be continued
};

}  // namespace rgbhist::player
