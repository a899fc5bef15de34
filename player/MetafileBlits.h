#pragma once

#include "metafile/MetafileRecords.h"

namespace rgbhist::player {

class PlaybackContext;

// Bit-block transfers: a bitmap's part, or the brush alone, onto a
// rectangle (or parallelogram) of logical units.
void Play(PlaybackContext& c, const metafile::StretchBlt& r);
void Play(PlaybackContext& c, const metafile::AlphaBlend& r);
void Play(PlaybackContext& c, const metafile::TransparentBlt& r);
void Play(PlaybackContext& c, const metafile::MaskedBlt& r);

}  // namespace rgbhist::player
