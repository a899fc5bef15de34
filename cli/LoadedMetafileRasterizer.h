#pragma once

#include <filesystem>
#include <mutex>
#include <vector>

#include "picture/MetafileRasterizer.h"

namespace rgbhist::cli {

// Renders metafiles through the player module, which it loads on first use
// from beside the program, or from its installed place relative to the
// program. Until a metafile comes, nothing of Qt is loaded.
class LoadedMetafileRasterizer : public picture::MetafileRasterizer {
 public:
  LoadedMetafileRasterizer();
  // Looks for the module in `folders` alone, in order: for a library that
  // carries the counting into another program, such as the Python module,
  // and knows its own place.
  explicit LoadedMetafileRasterizer(std::vector<std::filesystem::path> folders);

  // Fails with a message naming the module when it cannot be loaded.
  void Render(const picture::TMetafile& metafile, int width, int height, std::span<std::uint8_t> bgra) const override;
  picture::MetafileRendering Rasterize(const picture::TMetafile& metafile, int width, int height,
                                       std::span<std::uint8_t> bgra) const override;

 private:
  const picture::MetafileRasterizer& Module() const;

  std::vector<std::filesystem::path> folders_;
  mutable std::mutex mutex_;
  mutable const picture::MetafileRasterizer* module_ = nullptr;
};

}  // namespace rgbhist::cli
