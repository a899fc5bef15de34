/*
 * Takes a drag's path by refusing in turn any URL count but one, non-local URLs, empty paths and
 * folders.
 */
#include "ui/DroppedFile.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace rgbhist::ui {

std::optional<QString> DroppedFile(const QMimeData& data) {
  const QList<QUrl> urls = data.urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
  const QString path = urls.front().toLocalFile();
  if (path.isEmpty() || QFileInfo(path).isDir()) return std::nullopt;
  return path;
}

}  // namespace rgbhist::ui
