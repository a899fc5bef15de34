#pragma once

// The entry point of the module that reads photos (PNG, JPEG, WebP, TIFF,
// GIF) for rgbhist. The module holds the readers and the libraries they
// decode with; rgbhist loads it only when it meets a photo, so that a run
// over bitmaps, and every start, maps none of them.

#include "histogram/StreamCounting.h"
#include "photo/PhotoFormat.h"
#include "photo/PhotoLimits.h"

namespace rgbhist::base {
class FileStream;
}

namespace rgbhist::cli {

// What the module gives: CountPhoto as the module has it.
struct PhotoModule {
  histogram::RasterCounts (*count)(base::FileStream& file, photo::PhotoFormat format, const photo::PhotoLimits& limits);
};

// The name of the module's file, and of the function it exports, which
// returns the module's table, valid until the process ends.
inline constexpr const char* kPhotoModuleFile = "rgbhist-photo.so";
inline constexpr const char* kPhotoModuleEntry = "rgbhist_photo_module";
extern "C" {
using PhotoModuleEntry = const PhotoModule* (*)();
}

}  // namespace rgbhist::cli
