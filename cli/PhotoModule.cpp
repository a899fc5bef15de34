/*
 * Exports, under an unmangled C name, a constant table holding the address of CountPhoto.
 */
#include "cli/PhotoModule.h"

#include "cli/PhotoCounting.h"

namespace rgbhist::cli {

extern "C" __attribute__((visibility("default"))) const PhotoModule* rgbhist_photo_module() {
  static constexpr PhotoModule module{&CountPhoto};
  return &module;
}

}  // namespace rgbhist::cli
