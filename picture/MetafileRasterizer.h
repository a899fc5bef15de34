#pragma once

#include <cstdint>
#include <span>

namespace rgbhist::picture {

class TMetafile;

// How a rendering ended: the metafile played to its end, or stopped where
// its work budget ran out (the bound that keeps a hostile file's cost in
// proportion to its size), the canvas holding what was drawn until then.
enum class MetafileRendering { kWhole, kCutShort };

// Turns a metafile into pixels. The picture model cannot draw; whoever can
// play metafiles supplies this, so that code free of any drawing library can
// still count what a metafile shows.
class MetafileRasterizer {
 public:
  virtual ~MetafileRasterizer() = default;

  // Plays the whole metafile into a width x height canvas that starts fully
  // transparent, without antialiasing, as the image box draws it. `bgra`
  // holds width * height pixels, rows from the top, 4 bytes each: blue,
  // green, red and alpha, not premultiplied. Pixels the metafile does not
  // paint keep alpha 0. Failures are of the graphics failure family.
  virtual void Render(const TMetafile& metafile, int width, int height, std::span<std::uint8_t> bgra) const = 0;
  // Renders as Render does, and tells how the rendering ended. A rasterizer
  // without a work budget plays every metafile whole.
  virtual MetafileRendering Rasterize(const TMetafile& metafile, int width, int height,
                                      std::span<std::uint8_t> bgra) const {
    Render(metafile, width, height, bgra);
    return MetafileRendering::kWhole;
  }
};

}  // namespace rgbhist::picture
