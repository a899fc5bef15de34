#include "ui/Image.h"

#include <QPainter>
#include <exception>

#include "picture/Graphic.h"

TImage::TImage(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  picture_.SetOnChange([this] { PictureChanged(); });
}

TImage::~TImage() = default;

void TImage::SetStretch(bool stretch) {
  if (stretch == stretch_) return;
  stretch_ = stretch;
  renderer_.Reset();
  update();
}

// The box has no natural size of its own: the window places it.
QSize TImage::sizeHint() const { return {105, 105}; }

void TImage::PictureChanged() {
  renderer_.Reset();
  update();
}

QRect TImage::Placement(const TGraphic& graphic) const {
  const bool scaled = stretch_ && graphic.Kind() != TGraphicKind::Icon;
  return scaled ? rect() : QRect(0, 0, graphic.Width(), graphic.Height());
}

void TImage::paintEvent(QPaintEvent*) {
  const TGraphic* graphic = picture_.Graphic();
  if (graphic == nullptr || graphic->Empty()) return;
  QPainter painter(this);
  try {
    renderer_.Draw(painter, *graphic, Placement(*graphic), rect());
  } catch (const std::exception&) {
    // A paint event has no one to report to: the box stays blank, and the
    // next paint tries again.
  }
}
