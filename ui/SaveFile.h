#pragma once

#include <QString>

#include <functional>

class QIODevice;

namespace rgbhist::ui {

// Writes a whole file: `write` fills a temporary beside it, which takes the
// file's place only once complete, so a failed save leaves what was there.
// Throws EFCreateError with the path when the file cannot be made, and
// EWriteError when `write` returns false or the bytes do not reach the disk.
void SaveFile(const QString& path, const std::function<bool(QIODevice&)>& write);

}  // namespace rgbhist::ui
