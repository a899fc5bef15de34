#pragma once

#include "picture/MetafileRasterizer.h"

namespace rgbhist::player {

// Renders metafiles with the metafile player, onto a QImage over the
// caller's pixels, on a thread of Qt's global pool (OnQtPoolThread). Needs
// a QGuiApplication, as any drawing of text does.
class QtMetafileRasterizer : public picture::MetafileRasterizer {
 public:
  void Render(const picture::TMetafile& metafile, int width, int height, std::span<std::uint8_t> bgra) const override;
  picture::MetafileRendering Rasterize(const picture::TMetafile& metafile, int width, int height,
                                       std::span<std::uint8_t> bgra) const override;

 private:
  static picture::MetafileRendering Play(const picture::TMetafile& metafile, int width, int height,
                                         std::span<std::uint8_t> bgra);
};

}  // namespace rgbhist::player
