#pragma once

#include "picture/MetafileRasterizer.h"

// Renders metafiles with the metafile player, onto a QImage over the
// caller's pixels, on a thread of Qt's global pool (OnQtPoolThread). Needs
// a QGuiApplication, as any drawing of text does.
class QtMetafileRasterizer : public MetafileRasterizer {
 public:
  void Render(const TMetafile& metafile, int width, int height, std::span<std::uint8_t> bgra) const override;
  MetafileRendering Rasterize(const TMetafile& metafile, int width, int height,
                              std::span<std::uint8_t> bgra) const override;

 private:
  static MetafileRendering Play(const TMetafile& metafile, int width, int height, std::span<std::uint8_t> bgra);
};
