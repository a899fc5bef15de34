#pragma once

#include <gtest/gtest.h>

#include "picture/MetafileRasterizer.h"

namespace rgbhist::histogram {

// For counting what holds no metafile: a test fails if one is rendered.
class NoMetafiles : public picture::MetafileRasterizer {
 public:
  void Render(const picture::TMetafile&, int, int, std::span<std::uint8_t>) const override {
    ADD_FAILURE() << "a metafile was rendered";
  }
};

}  // namespace rgbhist::histogram
