/*
 * Wraps a preview area in a dialog and sizes the dialog once, at construction, from the graphic
 * and the screen. ShownSize limits the picture, then ClientSize raises the result to the minimum.
 */
#include "ui/PicturePreviewWindow.h"

#include <QScreen>
#include <QVBoxLayout>

#include "picture/Picture.h"
#include "ui/PicturePreviewArea.h"

namespace rgbhist::ui {

TPicturePreviewWindow::TPicturePreviewWindow(const picture::TPicture& picture, QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Preview"));
  auto* area = new TPicturePreviewArea(picture, this);
  area->setFrameStyle(QFrame::NoFrame);
  area->setMinimumSize(1, 1);
  area->SetEnlarging(false);
  setMinimumSize(kMinimumClientSize);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(area);

  const picture::TGraphic* graphic = picture.Graphic();
  // The dialog has not been placed yet, so the parent's screen is used when there is a parent.
  const QScreen* shownOn = parent != nullptr ? parent->screen() : screen();
  if (graphic != nullptr && shownOn != nullptr)
    resize(ClientSize({graphic->Width(), graphic->Height()}, shownOn->geometry().size()));
}

QSize TPicturePreviewWindow::ShownSize(const QSize& picture, const QSize& screen) {
  // A 1920x1080 screen gives a limit of 1440x810, so a 2000x1000 picture is shown at 1440x720.
  const QSize limit(screen.width() * 3 / 4, screen.height() * 3 / 4);
  if (picture.width() <= limit.width() && picture.height() <= limit.height()) return picture;
  return picture.scaled(limit, Qt::KeepAspectRatio);
}

QSize TPicturePreviewWindow::ClientSize(const QSize& picture, const QSize& screen) {
  // Each dimension is raised separately: 300x20 becomes 300x150.
  return ShownSize(picture, screen).expandedTo(kMinimumClientSize);
}

}  // namespace rgbhist::ui
