/*
 * Writes through QSaveFile and turns a failed open, write or commit into an exception, so a normal
 * return means the commit succeeded.
 */
#include "ui/SaveFile.h"

#include <QSaveFile>

#include "base/GraphicsErrors.h"

namespace rgbhist::ui {

void SaveFile(const QString& path, const std::function<bool(QIODevice&)>& write) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw base::EFCreateError(path.toStdString());
  if (!write(file)) {
    file.cancelWriting();
    throw base::EWriteError();
  }
  if (!file.commit()) throw base::EWriteError();
}

}  // namespace rgbhist::ui
