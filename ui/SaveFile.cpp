#include "ui/SaveFile.h"

#include <QSaveFile>

#include "base/GraphicsErrors.h"

void SaveFile(const QString& path, const std::function<bool(QIODevice&)>& write) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw EFCreateError(path.toStdString());
  if (!write(file)) {
    file.cancelWriting();
    throw EWriteError();
  }
  if (!file.commit()) throw EWriteError();
}
