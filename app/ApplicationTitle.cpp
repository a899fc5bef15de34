#include "app/ApplicationTitle.h"

#include <QString>

namespace rgbhist::app {

std::string ApplicationTitleFromPath(const std::string& programPath) {
  const auto slash = programPath.find_last_of('/');
  std::string name = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
  name = name.substr(0, name.find('.'));
  // Lower-cased by characters, not bytes, so a name outside the basic Latin
  // range keeps its characters whole.
  const QString text = QString::fromStdString(name);
  if (text.isEmpty()) return {};
  const qsizetype firstLength = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
  return (text.left(firstLength) + text.mid(firstLength).toLower()).toStdString();
}

}  // namespace rgbhist::app
