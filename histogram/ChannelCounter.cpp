#include "histogram/ChannelCounter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "base/GraphicsErrors.h"
#include "base/LittleEndian.h"
#include "dib/PixelConversion.h"

namespace rgbhist::histogram {

namespace {

constexpr std::uint32_t kPlainBgrxRed = 0x00FF0000;
constexpr std::uint32_t kPlainBgrxGreen = 0x0000FF00;
constexpr std::uint32_t kPlainBgrxBlue = 0x000000FF;

// Masks that pick the first three bytes give the same colours as no masks.
bool IsPlainBgrx(const dib::DibLayout& layout) {
  return !layout.masks || (layout.masks->red == kPlainBgrxRed && layout.masks->green == kPlainBgrxGreen &&
                           layout.masks->blue == kPlainBgrxBlue);
}

constexpr std::size_t kTableEntries = 65536;
static_assert(kTableEntries * sizeof(std::uint32_t) == BlockPool::kTableBytes);
// A table is one pooled block: a table of its own per picture would be
// allocated and zeroed for every picture, which for a small one costs a good
// part of its counting; a counter's result zeroes the table as it folds it,
// so that giving it back costs nothing.

[[noreturn]] void TooManyPixels() { throw base::EInvalidGraphicOperation("Picture has too many pixels to count"); }

}  // namespace

void ChannelCounter::CheckPixelCount(std::int64_t width, std::int64_t height) {
  if (width * height > dib::kMaxPicturePixels) TooManyPixels();
}

ChannelCounter::ChannelCounter(const dib::DibLayout& layout, Pixels pixels) : layout_(layout) {
  CheckPixelCount(layout.width, layout.height);
  if (pixels == Pixels::kPainted) {
    road_ = Road::PaintedBgra32;
  } else {
    switch (layout.bitCount) {
      case 24:
        road_ = Road::Bgr24;
        break;
      case 32:
        road_ = IsPlainBgrx(layout) ? Road::Bgrx32 : Road::Convert;
        break;
      case 1:
      case 2:
      case 4:
      case 8:
        road_ = Road::PaletteIndices;
        break;
      case 16:
        road_ = Road::Values16;
        break;
      default:
        road_ = Road::Convert;
        break;
    }
  }
  const bool direct = road_ != Road::PaletteIndices && road_ != Road::Values16;
  small_ = direct && std::int64_t{layout.width} * layout.height <= kSmallPicturePixels;
  if (road_ != Road::PaletteIndices && !small_) TakeTable();
  if (road_ == Road::Convert) scratch_.resize(static_cast<std::size_t>(layout.width) * 3);
}

ChannelCounter::~ChannelCounter() {
  // A count that ended without its result left the table as it was.
  if (table_ != nullptr && rowsSeen_ > 0) std::fill_n(table_, kTableEntries, 0);
}

void ChannelCounter::TakeTable() {
  tableBlock_ = PooledBlock(BlockPool::Tables());
  table_ = static_cast<std::uint32_t*>(tableBlock_.Data());
}

void ChannelCounter::AddRow(const std::uint8_t* row) {
  if (rowsSeen_ >= layout_.height) TooManyPixels();
  ++rowsSeen_;
  switch (road_) {
    case Road::Bgr24:
      small_ ? AddSmall<3>(row) : AddBgr24(row);
      break;
    case Road::Bgrx32:
      small_ ? AddSmall<4>(row) : AddBgrx32(row);
      break;
    case Road::PaintedBgra32:
      small_ ? AddSmallPaintedBgra32(row) : AddPaintedBgra32(row);
      break;
    case Road::PaletteIndices:
      AddPaletteRow(row);
      break;
    case Road::Values16:
      AddValues16(row);
      break;
    case Road::Convert:
      dib::ConvertRowToBgr24(layout_, row, scratch_.data());
      small_ ? AddSmall<3>(scratch_.data()) : AddBgr24(scratch_.data());
      break;
  }
}

void ChannelCounter::AddBgr24(const std::uint8_t* p) {
  std::uint32_t* blueGreen = table_;
  auto& red = lanes_;
  const int width = layout_.width;
  int x = 0;
  // Eight pixels are three words:
  //   a: b0 g0 r0 b1 g1 r1 b2 g2   b: r2 b3 g3 r3 b4 g4 r4 b5   c: g5 r5 b6 g6 r6 b7 g7 r7
  for (; x + 8 <= width; x += 8, p += 24) {
    const std::uint64_t a = base::LoadU64(p);
    const std::uint64_t b = base::LoadU64(p + 8);
    const std::uint64_t c = base::LoadU64(p + 16);
    ++blueGreen[a & 0xFFFF];
    ++red[0][(a >> 16) & 0xFF];
    ++blueGreen[(a >> 24) & 0xFFFF];
    ++red[1][(a >> 40) & 0xFF];
    ++blueGreen[a >> 48];
    ++red[2][b & 0xFF];
    ++blueGreen[(b >> 8) & 0xFFFF];
    ++red[3][(b >> 24) & 0xFF];
    ++blueGreen[(b >> 32) & 0xFFFF];
    ++red[0][(b >> 48) & 0xFF];
    ++blueGreen[(b >> 56) | ((c & 0xFF) << 8)];
    ++red[1][(c >> 8) & 0xFF];
    ++blueGreen[(c >> 16) & 0xFFFF];
    ++red[2][(c >> 32) & 0xFF];
    ++blueGreen[(c >> 40) & 0xFFFF];
    ++red[3][c >> 56];
  }
  for (; x < width; ++x, p += 3) {
    ++blueGreen[p[0] | (p[1] << 8)];
    ++red[0][p[2]];
  }
}

void ChannelCounter::AddBgrx32(const std::uint8_t* p) {
  std::uint32_t* blueGreen = table_;
  auto& red = lanes_;
  const int width = layout_.width;
  int x = 0;
  // Four pixels are two words: b0 g0 r0 x0 b1 g1 r1 x1, the fourth bytes unused.
  for (; x + 4 <= width; x += 4, p += 16) {
    const std::uint64_t a = base::LoadU64(p);
    const std::uint64_t b = base::LoadU64(p + 8);
    ++blueGreen[a & 0xFFFF];
    ++red[0][(a >> 16) & 0xFF];
    ++blueGreen[(a >> 32) & 0xFFFF];
    ++red[1][(a >> 48) & 0xFF];
    ++blueGreen[b & 0xFFFF];
    ++red[2][(b >> 16) & 0xFF];
    ++blueGreen[(b >> 32) & 0xFFFF];
    ++red[3][(b >> 48) & 0xFF];
  }
  for (; x < width; ++x, p += 4) {
    ++blueGreen[p[0] | (p[1] << 8)];
    ++red[0][p[2]];
  }
}

void ChannelCounter::AddPaintedBgra32(const std::uint8_t* p) {
  std::uint32_t* blueGreen = table_;
  auto& red = lanes_;
  // Transparent pixels come in large areas, so the test predicts well and
  // skipping them is cheaper than adding zeros to one hot counter.
  for (int x = 0; x < layout_.width; ++x, p += 4) {
    if (p[3] == 0) continue;
    ++blueGreen[p[0] | (p[1] << 8)];
    ++red[static_cast<std::size_t>(x) % kLanes][p[2]];
  }
}

template <std::size_t kBytesPerPixel>
void ChannelCounter::AddSmall(const std::uint8_t* p) {
  auto& c = lanes_;
  const int width = layout_.width;
  int x = 0;
  for (; x + 2 <= width; x += 2, p += 2 * kBytesPerPixel) {
    ++c[0][p[0]];
    ++c[1][p[1]];
    ++c[2][p[2]];
    ++c[3][p[kBytesPerPixel]];
    ++c[4][p[kBytesPerPixel + 1]];
    ++c[5][p[kBytesPerPixel + 2]];
  }
  if (x < width) {
    ++c[0][p[0]];
    ++c[1][p[1]];
    ++c[2][p[2]];
  }
}

void ChannelCounter::AddSmallPaintedBgra32(const std::uint8_t* p) {
  auto& c = lanes_;
  for (int x = 0; x < layout_.width; ++x, p += 4) {
    if (p[3] == 0) continue;
    const std::size_t lane = 3 * (static_cast<std::size_t>(x) % kSmallLanes);
    ++c[lane][p[0]];
    ++c[lane + 1][p[1]];
    ++c[lane + 2][p[2]];
  }
}

void ChannelCounter::AddPaletteRow(const std::uint8_t* row) {
  // Whole bytes are counted as byte values and split into indices at the end;
  // only the pixels of a last, partly used byte are taken one by one.
  const int perByte = 8 / layout_.bitCount;
  const int wholeBytes = layout_.width / perByte;
  auto& bytes = lanes_;
  int i = 0;
  for (; i + static_cast<int>(kLanes) <= wholeBytes; i += static_cast<int>(kLanes)) {
    for (std::size_t lane = 0; lane < kLanes; ++lane) ++bytes[lane][row[i + static_cast<int>(lane)]];
  }
  for (; i < wholeBytes; ++i) ++bytes[0][row[i]];
  const int tail = layout_.width - wholeBytes * perByte;
  if (tail > 0) {
    const unsigned last = row[wholeBytes];
    const unsigned mask = (1u << layout_.bitCount) - 1;
    for (int k = 0; k < tail; ++k) {
      const int shift = 8 - layout_.bitCount * (k + 1);
      ++tailIndices_[(last >> shift) & mask];
    }
  }
}

void ChannelCounter::AddValues16(const std::uint8_t* row) {
  std::uint32_t* values = table_;
  const auto width = static_cast<std::size_t>(layout_.width);
  for (std::size_t x = 0; x < width; ++x) ++values[row[2 * x] | (row[2 * x + 1] << 8)];
}

void ChannelCounter::AddColour(Totals& totals, const dib::RgbQuad& colour, std::uint64_t count) {
  totals[0][colour.blue] += count;
  totals[1][colour.green] += count;
  totals[2][colour.red] += count;
}

void ChannelCounter::AddPaletteTotals(Totals& totals) const {
  std::array<std::uint64_t, 256> indices = tailIndices_;
  const int perByte = 8 / layout_.bitCount;
  const unsigned mask = (1u << layout_.bitCount) - 1;
  for (unsigned byte = 0; byte < 256; ++byte) {
    std::uint64_t count = 0;
    for (std::size_t lane = 0; lane < kLanes; ++lane) count += lanes_[lane][byte];
    if (count == 0) continue;
    for (int k = 0; k < perByte; ++k) indices[(byte >> (8 - layout_.bitCount * (k + 1))) & mask] += count;
  }
  for (std::size_t index = 0; index < indices.size(); ++index) {
    if (indices[index] == 0) continue;
    // An index past the colour table reads as black, as in the conversion.
    AddColour(totals, index < layout_.colorTable.size() ? layout_.colorTable[index] : dib::RgbQuad{}, indices[index]);
  }
}

void ChannelCounter::AddValues16Totals(Totals& totals) {
  // Each value seen is converted once, by the same conversion as a row, and
  // its counter zeroed for the table's next user.
  std::vector<std::uint8_t> seen;
  std::vector<std::uint32_t> counts;
  for (std::size_t v = 0; v < kTableEntries; ++v) {
    if (table_[v] == 0) continue;
    seen.push_back(static_cast<std::uint8_t>(v));
    seen.push_back(static_cast<std::uint8_t>(v >> 8));
    counts.push_back(table_[v]);
    table_[v] = 0;
  }
  dib::DibLayout row = layout_;
  row.width = static_cast<int>(counts.size());
  std::vector<std::uint8_t> bgr(counts.size() * 3);
  dib::ConvertRowToBgr24(row, seen.data(), bgr.data());
  for (std::size_t i = 0; i < counts.size(); ++i)
    AddColour(totals, {bgr[3 * i], bgr[3 * i + 1], bgr[3 * i + 2], 0}, counts[i]);
}

void ChannelCounter::AddDirectTotals(Totals& totals) {
  // No sum of counters passes the pixel count, which fits 32 bits, so the
  // rows add up in 32-bit lanes that the compiler vectorises; for small
  // pictures this loop would otherwise cost as much as the counting. The
  // table is zeroed in the same pass, for the thread's next counter.
  std::array<std::uint32_t, 256> blues{};
  for (std::size_t green = 0; green < 256; ++green) {
    std::uint32_t* row = table_ + (green << 8);
    std::uint32_t greens = 0;
    for (std::size_t blue = 0; blue < 256; ++blue) {
      blues[blue] += row[blue];
      greens += row[blue];
      row[blue] = 0;
    }
    totals[1][green] = greens;
  }
  for (std::size_t blue = 0; blue < 256; ++blue) totals[0][blue] = blues[blue];
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    for (std::size_t v = 0; v < 256; ++v) totals[2][v] += lanes_[lane][v];
  }
}

void ChannelCounter::AddSmallTotals(Totals& totals) const {
  for (std::size_t channel = 0; channel < 3; ++channel) {
    for (std::size_t lane = 0; lane < kSmallLanes; ++lane) {
      for (std::size_t v = 0; v < 256; ++v) totals[channel][v] += lanes_[3 * lane + channel][v];
    }
  }
}

TChannelCounts ChannelCounter::Result() {
  Totals totals{};
  switch (road_) {
    case Road::PaletteIndices:
      AddPaletteTotals(totals);
      break;
    case Road::Values16:
      AddValues16Totals(totals);
      break;
    default:
      small_ ? AddSmallTotals(totals) : AddDirectTotals(totals);
      break;
  }
  // Everything else starts again from zero, as the table did.
  lanes_ = {};
  tailIndices_ = {};
  rowsSeen_ = 0;
  return Narrowed(totals);
}

TChannelCounts ChannelCounter::Narrowed(const Totals& totals) {
  TChannelCounts counts;
  TCountTable* tables[3] = {&counts.Blue, &counts.Green, &counts.Red};
  for (std::size_t channel = 0; channel < 3; ++channel) {
    for (std::size_t v = 0; v < 256; ++v) {
      if (totals[channel][v] > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) TooManyPixels();
      (*tables[channel])[v] = static_cast<std::int32_t>(totals[channel][v]);
    }
  }
  return counts;
}

}  // namespace rgbhist::histogram
