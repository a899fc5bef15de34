#pragma once

#include <QString>
#include <QWidget>

#include "picture/Picture.h"

class QLabel;
class QPushButton;

namespace rgbhist::ui {

class TPicturePreviewArea;

// The picture dialog's preview: a caption "Picture:" with the size of the
// picture shown, the picture fitted into an area, and a "Preview" button
// that opens it at its own size. It loads the files it is shown into a
// picture of its own and never reports a failure: whatever cannot be shown
// shows "(None)".
class TPicturePreviewPane : public QWidget {
  Q_OBJECT

 public:
  explicit TPicturePreviewPane(QWidget* parent = nullptr);

  const picture::TPicture& Picture() const { return picture_; }
  QString Caption() const;
  bool PreviewEnabled() const;
  const TPicturePreviewArea& Area() const { return *area_; }

 public slots:
  // Loads and shows the file at `path` when it is an existing regular file,
  // and shows nothing otherwise. Telling the same path again does nothing:
  // the dialog tells of a selection more than once.
  void ShowFile(const QString& path);
  // Opens the modal "Preview" window with the picture shown.
  void OpenPreview();

 private:
  void PictureChanged();

  picture::TPicture picture_;
  QString shownPath_;
  QLabel* caption_ = nullptr;
  TPicturePreviewArea* area_ = nullptr;
  QPushButton* previewButton_ = nullptr;
};

}  // namespace rgbhist::ui
