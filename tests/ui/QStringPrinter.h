#pragma once

#include <QString>
#include <ostream>

namespace rgbhist::ui {

// Lets GoogleTest print QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

}  // namespace rgbhist::ui
