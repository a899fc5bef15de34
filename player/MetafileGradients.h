#pragma once

#include "metafile/MetafileRecords.h"

class PlaybackContext;

// EMR_GRADIENTFILL: rectangles shaded along one axis and triangles shaded
// from their corners.
void Play(PlaybackContext& c, const metafile::GradientFill& r);
