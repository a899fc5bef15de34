#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include "graphics/Picture.h"

class QLabel;
class QPushButton;
class TPicturePreviewArea;

// The picture dialog's preview: a caption "Picture:" with the size of the
// picture shown, the picture fitted into an area, and a "Preview" button
// that opens it at its own size. It loads the files it is shown into a
// picture of its own and never reports a failure: whatever cannot be shown
// shows "(None)".
class TPicturePreviewPane : public QWidget {
  Q_OBJECT

 public:
  // Files larger than this are not loaded: they would stall the dialog.
  static constexpr qint64 kMaxPreviewBytes = qint64{64} * 1024 * 1024;
  // Loading waits this long after the last change of file, so that moving
  // quickly through a folder does not load every file on the way.
  static constexpr int kLoadDelayMs = 100;

  explicit TPicturePreviewPane(QWidget* parent = nullptr);

  const TPicture& Picture() const { return picture_; }
  QString Caption() const;
  bool PreviewEnabled() const;
  const TPicturePreviewArea& Area() const { return *area_; }

 public slots:
  // Shows the file at `path` soon when it is an existing regular file of a
  // previewable size; shows nothing right away in every case.
  void ShowFile(const QString& path);
  // Opens the modal "Preview" window with the picture shown.
  void OpenPreview();

 private:
  void LoadPending();
  void PictureChanged();

  TPicture picture_;
  QString pendingFile_;
  QTimer loadTimer_;
  QLabel* caption_ = nullptr;
  TPicturePreviewArea* area_ = nullptr;
  QPushButton* previewButton_ = nullptr;
};
