#pragma once

#include <cstdint>
#include <span>

class TMetafile;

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
};
