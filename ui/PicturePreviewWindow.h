#pragma once

#include <QDialog>
#include <QSize>

namespace rgbhist::picture {
class TPicture;
}

namespace rgbhist::ui {

// The modal "Preview" window: the picture at its own size, scaled down with
// its proportions kept only when it would not fit three quarters of the screen.
// The window is never smaller than 200 x 150, so that its title and close
// button can be reached; a smaller picture is centred in it.
class TPicturePreviewWindow : public QDialog {
  Q_OBJECT

 public:
  TPicturePreviewWindow(const picture::TPicture& picture, QWidget* parent = nullptr);

  // The size the picture is shown at on a screen of `screen` pixels.
  static QSize ShownSize(const QSize& picture, const QSize& screen);
  // The window's client size for it.
  static QSize ClientSize(const QSize& picture, const QSize& screen);

  static constexpr QSize kMinimumClientSize{200, 150};
};

}  // namespace rgbhist::ui
