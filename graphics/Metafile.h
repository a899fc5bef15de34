#pragma once

#include "graphics/Graphic.h"

// An enhanced or placeable Windows metafile, validated and parsed at load.
class TMetafile : public TGraphic {
 public:
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  bool Empty() const override { return width_ == 0 && height_ == 0; }
  void LoadFromStream(FileStream& file) override;

 private:
  int width_ = 0;
  int height_ = 0;
};
