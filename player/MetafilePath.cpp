#include "player/MetafilePath.h"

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
  if (!figureOpen_ || path_.currentPosition() != device) path_.moveTo(device);
  figureOpen_ = true;
}

void MetafilePath::Connect(const QPainterPath& device) {
  path_.connectPath(device);
  figureOpen_ = true;
}

void MetafilePath::AddPolyline(const QPolygonF& device, bool closed) {
  path_.moveTo(device.first());
  for (qsizetype i = 1; i < device.size(); ++i) path_.lineTo(device[i]);
  if (closed) path_.closeSubpath();
  figureOpen_ = !closed;
}
