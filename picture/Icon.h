#pragma once

#include <utility>

#include "icon/IconImage.h"
#include "picture/Graphic.h"

namespace rgbhist::picture {

class TIcon : public TGraphic {
 public:
  TIcon() = default;
  explicit TIcon(icon::IconImage image) : image_(std::move(image)) {}

  TGraphicKind Kind() const override { return TGraphicKind::Icon; }
  int Width() const override { return image_.width; }
  int Height() const override { return image_.height; }
  bool Empty() const override { return image_.bgra.empty(); }
  // Keeps the directory's image that best suits a 32 x 32 icon on a
  // true-colour display.
  void LoadFromStream(base::FileStream& file) override;

  const icon::IconImage& Image() const { return image_; }

 private:
  icon::IconImage image_;
};

}  // namespace rgbhist::picture
