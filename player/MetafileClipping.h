#pragma once

#include "metafile/MetafileRecords.h"

namespace rgbhist::player {

class PlaybackContext;

// The clipping records, which combine regions into the clip, and the
// records that paint a region.
void Play(PlaybackContext& c, const metafile::ClipRect& r);
void Play(PlaybackContext& c, const metafile::SelectClipRegion& r);
void Play(PlaybackContext& c, const metafile::OffsetClipRegion& r);
void Play(PlaybackContext& c, const metafile::SelectClipPath& r);
void Play(PlaybackContext& c, const metafile::FillRegion& r);

}  // namespace rgbhist::player
