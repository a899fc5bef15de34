#pragma once

#include "metafile/MetafileRecords.h"

namespace rgbhist::player {

class PlaybackContext;

// Lines, polygons, curves and the other figures of GDI's drawing records,
// drawn with the selected pen and brush or, while a path is being defined,
// added to it; and the path records that draw the path.
void Play(PlaybackContext& c, const metafile::MoveTo& r);
void Play(PlaybackContext& c, const metafile::LineTo& r);
void Play(PlaybackContext& c, const metafile::Poly& r);
void Play(PlaybackContext& c, const metafile::PolyPoly& r);
void Play(PlaybackContext& c, const metafile::PolyDraw& r);
void Play(PlaybackContext& c, const metafile::Box& r);
void Play(PlaybackContext& c, const metafile::RoundRect& r);
void Play(PlaybackContext& c, const metafile::Arc& r);
void Play(PlaybackContext& c, const metafile::AngleArc& r);
void Play(PlaybackContext& c, const metafile::SetPixel& r);
void Play(PlaybackContext& c, const metafile::PathRecord& r);

}  // namespace rgbhist::player
