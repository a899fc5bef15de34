#pragma once

#include <QWidget>

#include "picture/Picture.h"
#include "ui/GraphicRenderer.h"

namespace rgbhist::ui {

// The image box: shows its picture, either at the picture's own size in the
// top-left corner or, with Stretch on, scaled to fill the whole box. It
// paints nothing of its own, so an empty box shows its parent's face.
class TImage : public QWidget {
  Q_OBJECT

 public:
  explicit TImage(QWidget* parent = nullptr);
  ~TImage() override;

  picture::TPicture& Picture() { return picture_; }
  const picture::TPicture& Picture() const { return picture_; }

  bool Stretch() const { return stretch_; }
  void SetStretch(bool stretch);

  QSize sizeHint() const override;

 signals:
  // The picture's graphic was replaced.
  void pictureChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void PictureChanged();
  // Where the whole graphic lands: an icon is never scaled, a bitmap or a
  // metafile fills the box when stretched.
  QRect Placement(const picture::TGraphic& graphic) const;

  picture::TPicture picture_;
  bool stretch_ = false;
  TGraphicRenderer renderer_;
  bool paintFailureShown_ = false;  // until a paint succeeds or the picture changes
};

}  // namespace rgbhist::ui
