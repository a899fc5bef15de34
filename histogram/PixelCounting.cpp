/*
 * Counts the five pixel channels over a rectangle of a raster, and cuts rectangles apart so that a
 * changed region can be recounted in pieces. CountPixels clips the rectangle, splits it into bands
 * of rows and runs CountBand on each. CountBand feeds rows through AddSpan and AddPixel into
 * tables of its own, then adds these to the band's 64-bit counts. Bands share only the raster,
 * which they read, so they need no locks.
 */
#include "histogram/PixelCounting.h"

#include <algorithm>
#include <future>
#include <thread>

namespace rgbhist::histogram {

namespace {

// 32-bit counters for one band: a band never holds more than 2^31 pixels.
// Neighbouring pixels go to different lanes, so that runs of equal values
// do not wait on each other's stores.
struct BandTables {
  static constexpr std::size_t kLanes = 2;
  std::array<std::array<std::array<std::uint32_t, 256>, kPixelChannels.size()>, kLanes> lanes{};

  // Folds both lanes into the 64-bit counts, adding to what is there.
  void AddTo(TPixelCounts& counts) const {
    for (const auto& lane : lanes) {
      for (std::size_t c = 0; c < kPixelChannels.size(); ++c) {
        TCountTotal& total = counts.*kPixelChannels[c].total;
        for (std::size_t v = 0; v < 256; ++v) total[v] += lane[c][v];
      }
    }
  }
};

// These index the tables by enum value, while AddTo indexes them by position in kPixelChannels;
// the two orders must stay the same.
constexpr std::size_t kRed = static_cast<std::size_t>(PixelChannel::Red);
constexpr std::size_t kGreen = static_cast<std::size_t>(PixelChannel::Green);
constexpr std::size_t kBlue = static_cast<std::size_t>(PixelChannel::Blue);
constexpr std::size_t kLuminance = static_cast<std::size_t>(PixelChannel::Luminance);
constexpr std::size_t kValue = static_cast<std::size_t>(PixelChannel::Value);

// Each pixel adds one to all five tables, so every channel sums to the same number of pixels.
// Bytes 0, 0, 255 are pure red: blue 0, green 0, red 255, luminance 5029493 >> 16 = 76, value 255.
inline void AddPixel(std::array<std::array<std::uint32_t, 256>, kPixelChannels.size()>& t, const std::uint8_t* p) {
  const std::uint8_t blue = p[0];
  const std::uint8_t green = p[1];
  const std::uint8_t red = p[2];
  ++t[kBlue][blue];
  ++t[kGreen][green];
  ++t[kRed][red];
  ++t[kLuminance][LuminanceOf(red, green, blue)];
  ++t[kValue][ValueOf(red, green, blue)];
}

// The layout is a template parameter so that it is tested once a row, not once a pixel.
template <TPixelRaster::Layout kLayout>
void AddSpan(BandTables& tables, const std::uint8_t* p, int count) {
  auto& first = tables.lanes[0];
  auto& second = tables.lanes[1];
  if constexpr (kLayout == TPixelRaster::Layout::Bgr24) {
    int x = 0;
    for (; x + 2 <= count; x += 2, p += 6) {
      AddPixel(first, p);
      AddPixel(second, p + 3);
    }
    // An odd width leaves one pixel over: of five, the loop takes four and the last goes to the
    // first lane.
    if (x < count) AddPixel(first, p);
  } else {
    for (int x = 0; x < count; ++x, p += 4) {
      if (p[3] != 0) AddPixel(tables.lanes[static_cast<std::size_t>(x) % BandTables::kLanes], p);
    }
  }
}

// The rectangle must already lie inside the raster; nothing here checks it.
void CountBand(const TPixelRaster& raster, TPixelRect rect, TPixelCounts& counts) {
  BandTables tables;
  const std::size_t offset = static_cast<std::size_t>(rect.left) * static_cast<std::size_t>(raster.BytesPerPixel());
  for (int y = rect.top; y < rect.Bottom(); ++y) {
    const std::uint8_t* p = raster.Row(y) + offset;
    if (raster.layout == TPixelRaster::Layout::Bgr24) {
      AddSpan<TPixelRaster::Layout::Bgr24>(tables, p, rect.width);
    } else {
      AddSpan<TPixelRaster::Layout::PaintedBgra32>(tables, p, rect.width);
    }
  }
  tables.AddTo(counts);
}

// Below this many pixels a band of its own costs more than it saves.
constexpr std::int64_t kBandPixels = std::int64_t{1} << 19;

}  // namespace

TPixelCounts CountPixels(const TPixelRaster& raster, TPixelRect rect) {
  rect = rect.Intersected(WholeRaster(raster));
  TPixelCounts counts;
  if (rect.Empty()) return counts;
  const auto processors = static_cast<std::int64_t>(std::max(1u, std::thread::hardware_concurrency()));
  // Both limits are at least 1, as clamp needs: hardware_concurrency may return 0, and the
  // rectangle is not empty here. At most one band a row means no band is without rows.
  const std::int64_t bands =
      std::clamp<std::int64_t>(rect.Area() / kBandPixels, 1, std::min<std::int64_t>(processors, rect.height));
  if (bands == 1) {
    CountBand(raster, rect, counts);
    return counts;
  }
  std::vector<TPixelCounts> bandCounts(static_cast<std::size_t>(bands));
  // Declared after bandCounts so that it is destroyed first: if starting a band or get() throws,
  // the futures wait for their threads while the counts they write to still exist.
  std::vector<std::future<void>> running;
  running.reserve(bandCounts.size());
  for (std::int64_t band = 0; band < bands; ++band) {
    // Each band ends where the next begins, so no row is lost or counted twice: 1000 rows in 3
    // bands split at 333 and 666, the last taking 334.
    const auto top = static_cast<int>(rect.top + rect.height * band / bands);
    const auto bottom = static_cast<int>(rect.top + rect.height * (band + 1) / bands);
    const TPixelRect rows{rect.left, top, rect.width, bottom - top};
    TPixelCounts& into = bandCounts[static_cast<std::size_t>(band)];
    running.push_back(std::async(std::launch::async, [&raster, rows, &into] { CountBand(raster, rows, into); }));
  }
  for (std::size_t band = 0; band < running.size(); ++band) {
    running[band].get();
    counts += bandCounts[band];
  }
  return counts;
}

std::vector<TPixelRect> RectDifference(const TPixelRect& from, const TPixelRect& cut) {
  if (from.Empty()) return {};
  const TPixelRect inside = from.Intersected(cut);
  if (inside.Empty()) return {from};
  std::vector<TPixelRect> parts;
  const auto add = [&parts](TPixelRect part) {
    if (!part.Empty()) parts.push_back(part);
  };
  // With `from` 10 x 10 at 0,0 and `cut` 4 x 5 at 2,3, the parts hold 30, 20, 10 and 20 pixels:
  // 100 less the 20 cut out.
  add({from.left, from.top, from.width, inside.top - from.top});
  add({from.left, inside.Bottom(), from.width, from.Bottom() - inside.Bottom()});
  add({from.left, inside.top, inside.left - from.left, inside.height});
  add({inside.Right(), inside.top, from.Right() - inside.Right(), inside.height});
  return parts;
}

}  // namespace rgbhist::histogram
