#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace rgbhist::ui {

// One kind of file a save dialog offers: "CSV files", "csv".
struct SaveKind {
  QString description;
  QString suffix;
};

// Asks where to save, in Qt's own dialog as the picture dialog is. It starts
// in the folder of `pictureFile` when there is one, else in the folder last
// saved to in this run; it proposes the picture's name (or `fallbackName`)
// with the suffix of the first kind, and adds the chosen kind's suffix to a
// name typed without one. Empty when cancelled.
QString AskSaveFile(QWidget* parent, const QString& caption, const QString& pictureFile, const QString& fallbackName,
                    const QList<SaveKind>& kinds);

}  // namespace rgbhist::ui
