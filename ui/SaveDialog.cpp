/*
 * Builds a save dialog from a list of kinds, runs it and remembers the folder of an accepted file
 * for later calls. The list must not be empty, because its first kind supplies the proposed
 * suffix.
 */
#include "ui/SaveDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace rgbhist::ui {

namespace {

// Empty until a save is accepted, and then the current directory is used instead.
QString& LastFolder() {
  static QString folder;
  return folder;
}

QString Filter(const SaveKind& kind) { return QStringLiteral("%1 (*.%2)").arg(kind.description, kind.suffix); }

}  // namespace

QString AskSaveFile(QWidget* parent, const QString& caption, const QString& pictureFile, const QString& fallbackName,
                    const QList<SaveKind>& kinds) {
  const QFileInfo picture(pictureFile);
  const QString folder = !pictureFile.isEmpty() ? picture.absolutePath() : LastFolder();
  // Only the last suffix is dropped: "a.b.png" with "csv" proposes "a.b.csv".
  const QString name =
      (!pictureFile.isEmpty() ? picture.completeBaseName() : fallbackName) + '.' + kinds.front().suffix;
  QFileDialog dialog(parent, caption, folder.isEmpty() ? QDir::currentPath() : folder);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  QStringList filters;
  for (const SaveKind& kind : kinds) filters << Filter(kind);
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(kinds.front().suffix);
  // Filter builds both the offered and the compared text, so they match exactly. Capturing by
  // reference holds because exec returns before the dialog and the list go away.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &kinds](const QString& filter) {
    for (const SaveKind& kind : kinds) {
      if (Filter(kind) == filter) dialog.setDefaultSuffix(kind.suffix);
    }
  });
  dialog.selectFile(name);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  QString chosen = dialog.selectedFiles().front();
  LastFolder() = QFileInfo(chosen).absolutePath();
  return chosen;
}

}  // namespace rgbhist::ui
