#pragma once

#include "metafile/MetafileRecords.h"

namespace rgbhist::player {

class PlaybackContext;

// The text records: a string in the selected font, laid out by the spacing
// array or the font's advances, drawn or added to the path being defined.
void Play(PlaybackContext& c, const metafile::TextOut& r);

}  // namespace rgbhist::player
