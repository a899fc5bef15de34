#pragma once

#include "photo/PhotoLimits.h"
#include "photo/PhotoRowSink.h"

namespace rgbhist::base {
class FileStream;
}

namespace rgbhist::photo {

// A GIF file from its current position, decoded by giflib, its first frame
// handed to `sink` row by row as Pillow's convert("RGB") gives it: indices
// into the frame's colour table (its own, else the global one, else a grey
// ramp; an index past a short table reads as grey of its own value), the
// canvas grown to hold the frame, and filled where the frame does not reach
// with the index of the frame's transparent colour, or else with index 0.
// Transparency is otherwise ignored. An interlaced frame's rows come in the
// order they are stored. One part.
//
// Fails with EInvalidGraphic: "GIF file is truncated" when the file ends
// before the frame's last pixel, or holds too few bytes for its pixels by
// `limits` (AllowedForFile); "GIF image is not valid: " and giflib's
// description for anything else giflib refuses. A failure of the sink or of
// the file passes through unchanged.
void ReadGifFile(base::FileStream& file, PhotoRowSink& sink, const PhotoLimits& limits = {});

}  // namespace rgbhist::photo
