#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dib/Dib.h"
#include "histogram/BlockPool.h"
#include "histogram/ChannelCounts.h"

namespace rgbhist::histogram {

// Accumulates channel counts row by row for any bitmap layout, with the
// counts a conversion to 24 bits per pixel would give, without converting
// whole rows where a cheaper road exists: 24- and plain 32-bit rows are
// counted in place, palette rows count their indices and map them through the
// colour table once at the end, 16-bit rows count pixel values and map each
// distinct value once.
class ChannelCounter {
 public:
  enum class Pixels {
    kAll,
    // Only the pixels a transparent picture paints: the layout's rows are
    // 32-bit blue, green, red and alpha (not premultiplied, no masks), and a
    // pixel counts where its alpha is above 0.
    kPainted,
  };

  explicit ChannelCounter(const dib::DibLayout& layout, Pixels pixels = Pixels::kAll);
  ~ChannelCounter();
  ChannelCounter(const ChannelCounter&) = delete;
  ChannelCounter& operator=(const ChannelCounter&) = delete;

  // Refuses, as the constructor does, a picture of more pixels than a
  // counter can hold: for readers that learn the size before the layout.
  static void CheckPixelCount(std::int64_t width, std::int64_t height);

  // Direct-colour pictures of at most this many pixels count each channel in
  // tables of 256: a third more work a pixel than the 65,536-entry table,
  // whose fold at the end costs more than that on so few pixels.
  static constexpr std::int64_t kSmallPicturePixels = 32768;

  // One row of the layout's width, laid out as the layout says.
  void AddRow(const std::uint8_t* row);
  // The counts of the rows added so far. The counter then starts again from
  // zero, as if just made.
  TChannelCounts Result();

 private:
  enum class Road { Bgr24, Bgrx32, PaintedBgra32, PaletteIndices, Values16, Convert };

  void AddBgr24(const std::uint8_t* pixels);
  void AddBgrx32(const std::uint8_t* pixels);
  void AddPaintedBgra32(const std::uint8_t* pixels);
  // The same, for a small picture, into all the lanes: 24- or 32-bit rows
  // (kBytesPerPixel 3 or 4), and the painted road.
  template <std::size_t kBytesPerPixel>
  void AddSmall(const std::uint8_t* pixels);
  void AddSmallPaintedBgra32(const std::uint8_t* pixels);
  void TakeTable();
  void AddPaletteRow(const std::uint8_t* row);
  void AddValues16(const std::uint8_t* row);

  // Result's stages: each road's counters folded into 64-bit channel totals
  // (blue, green, red), then checked and narrowed to the count tables.
  using Totals = std::array<std::array<std::uint64_t, 256>, 3>;
  static void AddColour(Totals& totals, const dib::RgbQuad& colour, std::uint64_t count);
  void AddPaletteTotals(Totals& totals) const;
  void AddValues16Totals(Totals& totals);
  void AddDirectTotals(Totals& totals);
  void AddSmallTotals(Totals& totals) const;
  static TChannelCounts Narrowed(const Totals& totals);

  dib::DibLayout layout_;
  Road road_;
  // 65,536 counters from the tables' pool, given back zeroed. On the
  // direct-colour roads, blue and green of a pixel counted as one 16-bit value
  // (blue in the low byte), so that a pixel costs two counter updates instead
  // of three (updates, not reads, bound the counting); on the 16-bit road,
  // the pixel values seen.
  PooledBlock tableBlock_;
  std::uint32_t* table_ = nullptr;
  // Red on the direct-colour roads, whole palette bytes on the palette road,
  // in the first kLanes. Neighbouring pixels go to different lanes so that
  // equal values do not wait on each other's stores. A small direct-colour
  // picture counts all three channels here instead, without the table: blue,
  // green and red of even pixels, then of odd ones.
  static constexpr std::size_t kLanes = 4;
  static constexpr std::size_t kSmallLanes = 2;
  std::array<std::array<std::uint32_t, 256>, std::max(kLanes, 3 * kSmallLanes)> lanes_{};
  std::array<std::uint64_t, 256> tailIndices_{};  // palette pixels outside whole bytes
  bool small_ = false;                            // a small direct-colour picture, counted in the lanes
  std::vector<std::uint8_t> scratch_;
  int rowsSeen_ = 0;
};

}  // namespace rgbhist::histogram
