/*
 * Paints a picture owned elsewhere, or a notice in its place. Each paint reads the graphic afresh
 * through the reference, fits it with FittedRect and hands it to the renderer; an exception there
 * sets drawFailed_. That flag keeps later paints on the notice until PictureChanged or a resize
 * clears it. The picture must outlive the widget.
 */
#include "ui/PicturePreviewArea.h"

#include <QPainter>
#include <exception>

#include "picture/Picture.h"

namespace rgbhist::ui {

TPicturePreviewArea::TPicturePreviewArea(const picture::TPicture& picture, QWidget* parent)
    : QFrame(parent), picture_(picture) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setMinimumSize(100, 100);
}

void TPicturePreviewArea::PictureChanged() {
  renderer_.Reset();
  drawFailed_ = false;
  update();
}

QString TPicturePreviewArea::Notice() const {
  // Tested before the flag, so a picture emptied after a failed paint reads "(None)".
  if (!HasPicture()) return tr("(None)");
  return drawFailed_ ? tr("Invalid image") : QString();
}

void TPicturePreviewArea::SetEnlarging(bool enlarging) {
  enlarging_ = enlarging;
  update();
}

QRect TPicturePreviewArea::FittedRect(const QSize& picture, const QRect& area, bool enlarging) {
  if (picture.isEmpty() || area.isEmpty()) return {};
  const bool fits = picture.width() <= area.width() && picture.height() <= area.height();
  // In a 100x100 area a 400x200 picture becomes 100x50; a 50x50 one grows to 100x100 when
  // enlarging and stays 50x50 otherwise.
  QRect fitted(QPoint(), !enlarging && fits ? picture : picture.scaled(area.size(), Qt::KeepAspectRatio));
  fitted.moveCenter(area.center());
  return fitted;
}

QSize TPicturePreviewArea::sizeHint() const { return {160, 160}; }

bool TPicturePreviewArea::HasPicture() const {
  const picture::TGraphic* graphic = picture_.Graphic();
  return graphic != nullptr && !graphic->Empty();
}

void TPicturePreviewArea::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  if (HasPicture() && !drawFailed_) {
    const picture::TGraphic& graphic = *picture_.Graphic();
    try {
      renderer_.Draw(painter, graphic, FittedRect({graphic.Width(), graphic.Height()}, contentsRect(), enlarging_),
                     contentsRect());
      // A drawn picture skips the notice; a throw falls through to it within the same paint.
      return;
    } catch (const std::exception&) {
      // Shown, never reported: the text below says it.
      drawFailed_ = true;
    }
  }
  painter.drawText(contentsRect(), Qt::AlignCenter, Notice());
}

void TPicturePreviewArea::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // A new size may fit where the old one failed.
  drawFailed_ = false;
}

}  // namespace rgbhist::ui
