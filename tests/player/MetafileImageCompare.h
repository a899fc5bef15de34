#pragma once

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <vector>

namespace rgbhist::player {

// How far apart two renderings of one picture are, after a 3 x 3 box blur of
// both (so that antialiasing and a pixel's shift between renderers count
// little): the mean absolute difference per colour channel (0..255) over the
// picture, and the largest such mean over its 16 x 16 tiles, which a small
// lost or recoloured part (a line of text) cannot hide in.
struct ImageDifference {
  double mean = 255;
  double worstTile = 255;
};

inline ImageDifference CompareRenderings(const QImage& first, const QImage& second) {
  const QImage a = first.convertToFormat(QImage::Format_RGB32);
  const QImage b = second.convertToFormat(QImage::Format_RGB32);
  if (a.size() != b.size() || a.isNull()) return {};
  const int w = a.width(), h = a.height();
  auto blurred = [w, h](const QImage& image, int x, int y, int channel) {
    int sum = 0, count = 0;
    for (int py = std::max(0, y - 1); py <= std::min(h - 1, y + 1); ++py) {
      const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(py));
      for (int px = std::max(0, x - 1); px <= std::min(w - 1, x + 1); ++px) {
        sum += channel == 0 ? qRed(row[px]) : channel == 1 ? qGreen(row[px]) : qBlue(row[px]);
        ++count;
      }
    }
    return static_cast<double>(sum) / count;
  };
  constexpr int kTile = 16;
  const int tilesX = (w + kTile - 1) / kTile, tilesY = (h + kTile - 1) / kTile;
  std::vector<double> tileSum(static_cast<std::size_t>(tilesX * tilesY), 0);
  std::vector<int> tileCount(tileSum.size(), 0);
  double total = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double d = 0;
      for (int channel = 0; channel < 3; ++channel)
        d += std::fabs(blurred(a, x, y, channel) - blurred(b, x, y, channel));
      d /= 3;
      total += d;
      const auto tile = static_cast<std::size_t>((y / kTile) * tilesX + x / kTile);
      tileSum[tile] += d;
      ++tileCount[tile];
    }
  }
  ImageDifference out;
  out.mean = total / (double(w) * h);
  out.worstTile = 0;
  for (std::size_t i = 0; i < tileSum.size(); ++i) out.worstTile = std::max(out.worstTile, tileSum[i] / tileCount[i]);
  return out;
}

}  // namespace rgbhist::player
