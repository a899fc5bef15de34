#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace rgbhist::histogram {

// Rows of pixels as a picture holds them, read in place: 24-bit blue, green,
// red, or 32-bit blue, green, red and alpha of which only the pixels with
// alpha above 0 count (an icon's image, a rendered metafile).
struct TPixelRaster {
  enum class Layout { Bgr24, PaintedBgra32 };

  Layout layout = Layout::Bgr24;
  int width = 0;
  int height = 0;
  const std::uint8_t* top = nullptr;  // the first row from the top
  std::size_t stride = 0;             // bytes from one row to the next below

  int BytesPerPixel() const { return layout == Layout::Bgr24 ? 3 : 4; }
  const std::uint8_t* Row(int y) const { return top + static_cast<std::size_t>(y) * stride; }
};

// A rectangle of pixels; right and bottom lie just outside it.
struct TPixelRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  bool Empty() const { return width <= 0 || height <= 0; }
  std::int64_t Area() const { return Empty() ? 0 : std::int64_t{width} * height; }
  TPixelRect Intersected(const TPixelRect& other) const {
    const int l = std::max(left, other.left);
    const int t = std::max(top, other.top);
    const int r = std::min(Right(), other.Right());
    const int b = std::min(Bottom(), other.Bottom());
    if (r <= l || b <= t) return {};
    return {l, t, r - l, b - t};
  }
  friend bool operator==(const TPixelRect&, const TPixelRect&) = default;
};

inline TPixelRect WholeRaster(const TPixelRaster& raster) { return {0, 0, raster.width, raster.height}; }

}  // namespace rgbhist::histogram
