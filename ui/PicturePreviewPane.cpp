/*
 * Keeps a picture of its own and mirrors its state in a caption, a drawing area and a button.
 * ShowFile changes the picture, whose change callback runs PictureChanged; that refreshes all
 * three, so loading code never touches the widgets. OpenPreview lends the same picture to a modal
 * window.
 */
#include "ui/PicturePreviewPane.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "ui/BusyCursor.h"
#include "ui/PicturePreviewArea.h"
#include "ui/PicturePreviewWindow.h"

namespace rgbhist::ui {

namespace {

bool Shows(const picture::TPicture& picture) {
  const picture::TGraphic* graphic = picture.Graphic();
  return graphic != nullptr && !graphic->Empty();
}

}  // namespace

TPicturePreviewPane::TPicturePreviewPane(QWidget* parent) : QWidget(parent) {
  caption_ = new QLabel(this);
  caption_->setObjectName("pictureCaption");
  area_ = new TPicturePreviewArea(picture_, this);
  area_->setObjectName("pictureArea");
  previewButton_ = new QPushButton(tr("Preview"), this);
  previewButton_->setObjectName("previewButton");
  // Inside a dialog an auto-default button could take Enter from the dialog's own default button.
  previewButton_->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(caption_);
  layout->addWidget(area_, 1);
  layout->addWidget(previewButton_, 0, Qt::AlignRight);

  connect(previewButton_, &QPushButton::clicked, this, &TPicturePreviewPane::OpenPreview);
  picture_.SetOnChange([this] { PictureChanged(); });
  // Sets the caption and disables the button for the empty picture, before any change is
  // signalled.
  PictureChanged();
}

QString TPicturePreviewPane::Caption() const { return caption_->text(); }

bool TPicturePreviewPane::PreviewEnabled() const { return previewButton_->isEnabled(); }

void TPicturePreviewPane::ShowFile(const QString& path) {
  if (path == shownPath_) return;
  // Recorded before the load, so a file that failed is not tried again while the same path is
  // repeated.
  shownPath_ = path;
  picture_.SetGraphic(nullptr);
  const QFileInfo file(path);
  if (path.isEmpty() || !file.isFile()) return;
  try {
    const TBusyCursor busy;
    picture_.LoadFromFile(file.absoluteFilePath().toStdString());
  } catch (const std::exception&) {
    // The pane shows "(None)" for a file it cannot read; the picture was
    // left empty before the load.
  }
}

void TPicturePreviewPane::OpenPreview() {
  // The slot is public and can be called while the button is disabled.
  if (!Shows(picture_)) return;
  TPicturePreviewWindow window(picture_, this);
  window.exec();
}

void TPicturePreviewPane::PictureChanged() {
  const bool shows = Shows(picture_);
  QString caption = tr("Picture:");
  // The graphic is dereferenced only when Shows found one, giving for example "Picture:
  // (640x480)".
  if (shows) caption += QStringLiteral(" (%1x%2)").arg(picture_.Graphic()->Width()).arg(picture_.Graphic()->Height());
  caption_->setText(caption);
  previewButton_->setEnabled(shows);
  area_->PictureChanged();
}

}  // namespace rgbhist::ui
