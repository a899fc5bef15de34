#pragma once

// The entry point of the module that lets rgbhist play metafiles. The module
// holds the metafile player and Qt; rgbhist loads it only when it meets a
// metafile, so that counting bitmaps neither loads nor starts Qt.

namespace rgbhist::picture {
class MetafileRasterizer;
}

namespace rgbhist::cli {

// The name of the module's file, and of the function it exports. The
// function starts Qt's GUI module on the offscreen platform (no display is
// used, whatever the environment says) unless it already runs, and returns
// the module's rasterizer, which lives until the process ends.
inline constexpr const char* kMetafileModuleFile = "rgbhist-metafile.so";
inline constexpr const char* kMetafileModuleEntry = "rgbhist_metafile_rasterizer";
extern "C" {
using MetafileModuleEntry = const picture::MetafileRasterizer* (*)();
}

}  // namespace rgbhist::cli
