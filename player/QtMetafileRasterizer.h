#pragma once

#include "picture/MetafileRasterizer.h"

namespace rgbhist::player {

// Renders metafiles with the metafile player, onto a QImage over the
// caller's pixels. Needs a QGuiApplication, as any drawing of text does.
class QtMetafileRasterizer : public picture::MetafileRasterizer {
 public:
  void Render(const picture::TMetafile& metafile, int width, int height, std::span<std::uint8_t> bgra) const override;
  picture::MetafileRendering Rasterize(const picture::TMetafile& metafile, int width, int height,
                                       std::span<std::uint8_t> bgra) const override;
};

}  // namespace rgbhist::player
