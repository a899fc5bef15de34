#pragma once

#include <cstdint>
#include <vector>

#include "graphics/Graphic.h"

// One image of an icon file, decoded: 32-bit pixels in the order blue, green,
// red, alpha (not premultiplied), rows from the top, width * 4 bytes a row.
struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgra;
};

class TIcon : public TGraphic {
 public:
  int Width() const override { return image_.width; }
  int Height() const override { return image_.height; }
  bool Empty() const override { return image_.bgra.empty(); }
  // Keeps the directory's image that best suits a 32 x 32 icon on a
  // true-colour display.
  void LoadFromStream(FileStream& file) override;

  const IconImage& Image() const { return image_; }

 private:
  IconImage image_;
};
