#include "ui/Image.h"

#include <QPainter>
#include <QTimer>
#include <exception>

#include "base/EventGuard.h"
#include "picture/Graphic.h"

namespace rgbhist::ui {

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
  paintFailureShown_ = false;
  update();
  emit pictureChanged();
}

QRect TImage::Placement(const picture::TGraphic& graphic) const {
  const bool scaled = stretch_ && graphic.Kind() != picture::TGraphicKind::Icon;
  return scaled ? rect() : QRect(0, 0, graphic.Width(), graphic.Height());
}

void TImage::paintEvent(QPaintEvent*) {
  const picture::TGraphic* graphic = picture_.Graphic();
  if (graphic == nullptr || graphic->Empty()) return;
  QPainter painter(this);
  try {
    renderer_.Draw(painter, *graphic, Placement(*graphic), rect());
    paintFailureShown_ = false;
  } catch (...) {
    // A paint has no caller to fail to: the box stays blank, the failure goes
    // to the error box once the paint is over, and the next paint tries
    // again. Paints go on while the box is up; until one succeeds or the
    // picture changes, their failures are not shown again.
    if (paintFailureShown_) return;
    paintFailureShown_ = true;
    QTimer::singleShot(0, this, [failure = std::current_exception()] {
      base::RunGuarded([&failure] { std::rethrow_exception(failure); });
    });
  }
}

}  // namespace rgbhist::ui
