#pragma once

class MetafileRasterizer;

// Plays metafiles through rgbhist's metafile module, loaded on the first
// metafile from beside this Python module (the build tree links it there) or
// from its installed place relative to this module's folder.
const MetafileRasterizer& ModuleRasterizer();
