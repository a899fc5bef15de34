#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace rgbhist::ui {

class TFileTypeFilterModel;

// The picture-open dialog: a component that the window owns and runs on
// demand. Each run shows a file dialog with the picture file types and a
// preview pane, modal to the owner's window; a confirmed choice is kept for
// the next run, where the dialog starts from that file and that file type.
class TOpenPictureDialog : public QObject {
  Q_OBJECT

 public:
  // A file type of the registry's list: the text shown, and the masks a
  // listed file must match.
  struct FileType {
    QString text;
    QStringList masks;
  };

  explicit TOpenPictureDialog(QObject* parent = nullptr);

  // Runs the dialog; true when the user confirmed a file. Returns only once
  // the dialog has closed.
  bool Execute();

  // The full path of the last confirmed file; a proposal for the next run.
  QString FileName() const { return fileName_; }
  void SetFileName(const QString& fileName) { fileName_ = fileName; }

  // The number, from 1, of the file type selected at the last confirmation.
  int FilterIndex() const { return filterIndex_; }
  void SetFilterIndex(int filterIndex) { filterIndex_ = filterIndex; }

  // "shown|masks|..." from the picture-format registry: the system's own
  // text, kept as it is; the dialog itself takes the registry's list.
  QString Filter() const { return filter_; }

 private:
  QWidget* OwnerWindow() const;
  void Configure(QFileDialog& dialog, TFileTypeFilterModel& typeFilter) const;
  void UseSelectedType(const QFileDialog& dialog, TFileTypeFilterModel& typeFilter) const;
  int SelectedTypeNumber(const QFileDialog& dialog) const;

  const QString filter_;
  const QList<FileType> types_;
  QString fileName_;
  int filterIndex_ = 1;
};

}  // namespace rgbhist::ui
