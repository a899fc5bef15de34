#pragma once

#include <gtest/gtest.h>

#include "picture/MetafileRasterizer.h"

// For counting what holds no metafile: a test fails if one is rendered.
class NoMetafiles : public MetafileRasterizer {
 public:
  void Render(const TMetafile&, int, int, std::span<std::uint8_t>) const override {
    ADD_FAILURE() << "a metafile was rendered";
  }
};
