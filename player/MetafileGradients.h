#pragma once

#include "metafile/MetafileRecords.h"

namespace rgbhist::player {

class PlaybackContext;

// EMR_GRADIENTFILL: rectangles shaded along one axis and triangles shaded
// from their corners.
void Play(PlaybackContext& c, const metafile::GradientFill& r);

}  // namespace rgbhist::player
