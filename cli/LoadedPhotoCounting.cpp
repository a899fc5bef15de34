// CountPhoto for the rgbhist program: through the photo module, loaded when
// the first photo comes. The Python module and the tests link the readers
// themselves (PhotoCounting.cpp) instead.

#include "cli/ModuleLoading.h"
#include "cli/PhotoCounting.h"
#include "cli/PhotoModule.h"

namespace rgbhist::cli {

namespace {

const PhotoModule& TheModule() {
  // Loaded once for all threads; a failed load throws, and the next photo
  // tries again.
  static const PhotoModule* module = reinterpret_cast<PhotoModuleEntry>(
      LoadModuleEntry(ProgramModuleFolders(), kPhotoModuleFile, kPhotoModuleEntry, "read photos"))();
  return *module;
}

}  // namespace

histogram::RasterCounts CountPhoto(base::FileStream& file, photo::PhotoFormat format,
                                   const photo::PhotoLimits& limits) {
  return TheModule().count(file, format, limits);
}

}  // namespace rgbhist::cli
