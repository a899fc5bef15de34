#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>

class QPainter;

namespace rgbhist::picture {
class TGraphic;
}

namespace rgbhist::ui {

// Draws a picture's graphic with QPainter and keeps the pixels it prepared,
// so that repainting the same graphic at the same place only copies them:
// scaling a large bitmap happens once per graphic and size, not per paint.
class TGraphicRenderer {
 public:
  // Forgets the prepared pixels; the graphic they came from has changed.
  void Reset();

  // Draws `graphic` so that it covers `placement` (logical pixels): a bitmap
  // opaque, an icon with its transparency, a metafile played into it; an
  // empty graphic draws nothing. Only the part inside `visible` is prepared.
  // Scaling is plain (nearest pixel), the crisp look of a stretched bitmap.
  // Throws when the pixels cannot be prepared.
  void Draw(QPainter& painter, const picture::TGraphic& graphic, const QRect& placement, const QRect& visible);

 private:
  // A bitmap or an icon, from the pixels prepared for it.
  void DrawPixels(QPainter& painter, const picture::TGraphic& graphic, const QRect& placement, const QRect& visible);
  void Prepare(const picture::TGraphic& graphic, const QRect& placement, const QRect& visible, qreal pixelRatio);

  // What the prepared pixels were made for.
  const picture::TGraphic* graphic_ = nullptr;
  QRect placement_;
  QRect visible_;
  qreal pixelRatio_ = 0;

  QPixmap pixels_;
  QPoint origin_;
};

}  // namespace rgbhist::ui
