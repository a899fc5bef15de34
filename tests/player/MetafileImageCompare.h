#pragma once

#include <QColor>
#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rgbhist::player {

// How far apart two renderings of one picture are, after a 3 x 3 box blur of
// both (so that antialiasing counts little), by the absolute difference per
// colour channel (0..255), averaged over the three channels:
// - `mean`, over the picture, and `worstTile`, the largest such mean over its
//   16 x 16 tiles, which a small lost or recoloured part (a line of text)
//   cannot hide in;
// - `nearMean` and `farShare` forgive a shift of up to kShift pixels in any
//   direction, which is how far two renderers' rounding and mapping of one
//   coordinate part, and which moves every thin line of a hatch: a pixel's
//   difference is the least one to the other rendering's neighbourhood
//   around it, taken both ways, the larger of the two. `nearMean` is its mean, `farShare` the share
//   of the pixels where it passes kFarApart, which a wrong fill, a lost line
//   or a stray one raises however little of the picture it covers.
struct ImageDifference {
  static constexpr double kFarApart = 64;
  static constexpr int kShift = 2;
  double mean = 255;
  double worstTile = 255;
  double nearMean = 255;
  double farShare = 1;
};

namespace image_compare {

// The image's red, green and blue, each blurred over the 3 x 3 pixels
// around it that lie in the image.
inline std::vector<std::array<float, 3>> Blurred(const QImage& image) {
  const int w = image.width(), h = image.height();
  std::vector<std::array<float, 3>> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::array<int, 3> sum{};
      int count = 0;
      for (int py = std::max(0, y - 1); py <= std::min(h - 1, y + 1); ++py) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(py));
        for (int px = std::max(0, x - 1); px <= std::min(w - 1, x + 1); ++px) {
          sum[0] += qRed(row[px]);
          sum[1] += qGreen(row[px]);
          sum[2] += qBlue(row[px]);
          ++count;
        }
      }
      auto& pixel = out[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
      for (int c = 0; c < 3; ++c)
        pixel[static_cast<std::size_t>(c)] = static_cast<float>(sum[c]) / static_cast<float>(count);
    }
  }
  return out;
}

inline double Distance(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  return (std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2])) / 3.0;
}

}  // namespace image_compare

inline ImageDifference CompareRenderings(const QImage& first, const QImage& second) {
  using image_compare::Distance;
  constexpr int kShift = ImageDifference::kShift;
  const QImage a = first.convertToFormat(QImage::Format_RGB32);
  const QImage b = second.convertToFormat(QImage::Format_RGB32);
  if (a.size() != b.size() || a.isNull()) return {};
  const int w = a.width(), h = a.height();
  const auto blurredA = image_compare::Blurred(a), blurredB = image_compare::Blurred(b);
  auto at = [w](const std::vector<std::array<float, 3>>& plane, int x, int y) -> const std::array<float, 3>& {
    return plane[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
  };
  // The least distance from `from`'s pixel to `to`'s neighbourhood around it.
  auto nearest = [&](const std::vector<std::array<float, 3>>& from, const std::vector<std::array<float, 3>>& to, int x,
                     int y) {
    double least = 255;
    for (int py = std::max(0, y - kShift); py <= std::min(h - 1, y + kShift) && least > 0; ++py)
      for (int px = std::max(0, x - kShift); px <= std::min(w - 1, x + kShift) && least > 0; ++px)
        least = std::min(least, Distance(at(from, x, y), at(to, px, py)));
    return least;
  };
  constexpr int kTile = 16;
  const int tilesX = (w + kTile - 1) / kTile, tilesY = (h + kTile - 1) / kTile;
  std::vector<double> tileSum(static_cast<std::size_t>(tilesX * tilesY), 0);
  std::vector<int> tileCount(tileSum.size(), 0);
  double total = 0, nearTotal = 0;
  std::int64_t far = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double d = Distance(at(blurredA, x, y), at(blurredB, x, y));
      total += d;
      const auto tile = static_cast<std::size_t>((y / kTile) * tilesX + x / kTile);
      tileSum[tile] += d;
      ++tileCount[tile];
      // Where the two agree in place, no neighbour can agree better.
      const double near = d == 0 ? 0 : std::max(nearest(blurredA, blurredB, x, y), nearest(blurredB, blurredA, x, y));
      nearTotal += near;
      if (near > ImageDifference::kFarApart) ++far;
    }
  }
  const double pixels = double(w) * h;
  ImageDifference out;
  out.mean = total / pixels;
  out.nearMean = nearTotal / pixels;
  out.farShare = static_cast<double>(far) / pixels;
  out.worstTile = 0;
  for (std::size_t i = 0; i < tileSum.size(); ++i) out.worstTile = std::max(out.worstTile, tileSum[i] / tileCount[i]);
  return out;
}

}  // namespace rgbhist::player
