#pragma once

namespace rgbhist::picture {
class MetafileRasterizer;
}

namespace rgbhist::python {

// Plays metafiles through rgbhist's metafile module, loaded on the first
// metafile from beside this Python module (the build tree links it there) or
// from its installed place relative to this module's folder.
const picture::MetafileRasterizer& ModuleRasterizer();

}  // namespace rgbhist::python
