#pragma once

#include <QFrame>
#include <QString>

#include "ui/GraphicRenderer.h"

namespace rgbhist::picture {
class TPicture;
}

namespace rgbhist::ui {

// Shows a picture fitted into its contents with its proportions kept and
// centred, "(None)" when there is nothing to show and "Invalid image" when
// the picture cannot be drawn. It watches no picture itself: its owner calls
// PictureChanged.
class TPicturePreviewArea : public QFrame {
  Q_OBJECT

 public:
  explicit TPicturePreviewArea(const picture::TPicture& picture, QWidget* parent = nullptr);

  void PictureChanged();

  // Whether a picture smaller than the area grows to fill it (the default)
  // or keeps its own size.
  void SetEnlarging(bool enlarging);

  // The text the area shows instead of a picture: "(None)", "Invalid image"
  // after a failed paint, or nothing while a picture is drawn.
  QString Notice() const;

  // The largest rectangle of `picture`'s proportions inside `area`, centred;
  // without enlarging, never larger than the picture.
  static QRect FittedRect(const QSize& picture, const QRect& area, bool enlarging = true);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool HasPicture() const;

  const picture::TPicture& picture_;
  TGraphicRenderer renderer_;
  bool drawFailed_ = false;
  bool enlarging_ = true;
};

}  // namespace rgbhist::ui
