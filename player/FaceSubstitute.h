#pragma once

#include <QString>

namespace rgbhist::player {

// The installed family that draws a metafile's face: the face itself, or
// else the first installed family that the system's font configuration
// (fontconfig) names for it in particular, such as the metric-compatible
// Liberation Sans for Arial or Nimbus Sans for Helvetica. Empty when the
// face is empty or has no installed substitute of its own; the caller then
// falls back to a generic family.
QString InstalledFace(const QString& face);

}  // namespace rgbhist::player
