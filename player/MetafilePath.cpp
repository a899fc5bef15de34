/*
 * Builds one path from figures already mapped to device points. The figureOpen_ flag carries over
 * between calls and decides whether the next connected figure extends the last one or starts anew,
 * so each method that adds or closes a figure must set it.
 */
#include "player/MetafilePath.h"

namespace rgbhist::player {

void MetafilePath::Begin() {
  defining_ = true;
  figureOpen_ = false;
  path_ = QPainterPath();
}

void MetafilePath::Abort() {
  defining_ = false;
  path_ = QPainterPath();
}

void MetafilePath::CloseFigure() {
  if (defining_) path_.closeSubpath();
  figureOpen_ = false;
}

void MetafilePath::Add(const QPainterPath& device) {
  path_.addPath(device);
  figureOpen_ = false;
}

void MetafilePath::MoveTo(QPointF device) {
  path_.moveTo(device);
  figureOpen_ = true;
}

void MetafilePath::ContinueAt(QPointF device) {
  // After CloseFigure or Add the flag is off, so a new figure starts even if the position matches.
  if (!figureOpen_ || path_.currentPosition() != device) path_.moveTo(device);
  figureOpen_ = true;
}

void MetafilePath::Connect(const QPainterPath& device) {
  // Element by element rather than QPainterPath::connectPath, which drops a
  // trailing moveTo and so would join this figure to the one before it.
  for (int i = 1; i < device.elementCount(); ++i) {
    const QPainterPath::Element& e = device.elementAt(i);
    if (e.isCurveTo() && i + 2 < device.elementCount()) {
      path_.cubicTo(e, device.elementAt(i + 1), device.elementAt(i + 2));
      i += 2;
    } else if (e.isLineTo()) {
      path_.lineTo(e);
    } else if (e.isMoveTo()) {
      path_.moveTo(e);
    }
  }
  figureOpen_ = true;
}

void MetafilePath::AddPolyline(const QPolygonF& device, bool closed) {
  path_.moveTo(device.first());
  for (qsizetype i = 1; i < device.size(); ++i) path_.lineTo(device[i]);
  if (closed) path_.closeSubpath();
  figureOpen_ = !closed;
}

}  // namespace rgbhist::player
