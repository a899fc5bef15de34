#pragma once

#include "metafile/MetafileRecords.h"

namespace rgbhist::player {

class PlaybackContext;

// The records that change the device context without drawing: modes and
// colours, the mapping, saved states and selected objects.
void Play(PlaybackContext& c, const metafile::SetMode& r);
void Play(PlaybackContext& c, const metafile::SetOrigin& r);
void Play(PlaybackContext& c, const metafile::SetExtent& r);
void Play(PlaybackContext& c, const metafile::ScaleExtent& r);
void Play(PlaybackContext& c, const metafile::ModifyWorldTransform& r);
void Play(PlaybackContext& c, const metafile::SaveDC& r);
void Play(PlaybackContext& c, const metafile::RestoreDC& r);
void Play(PlaybackContext& c, const metafile::SelectObject& r);

}  // namespace rgbhist::player
