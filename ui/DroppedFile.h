#pragma once

#include <QString>
#include <optional>

class QMimeData;

namespace rgbhist::ui {

// The one local file that a drag carries, as a file manager offers it;
// nothing when it carries several, something that is not a local file, or a
// folder.
std::optional<QString> DroppedFile(const QMimeData& data);

}  // namespace rgbhist::ui
