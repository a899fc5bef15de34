#include "histogram/ChannelCounter.h"

#include <limits>

#include "graphics/GraphicsErrors.h"
#include "graphics/PixelConversion.h"

namespace {

constexpr std::uint32_t kPlainBgrxRed = 0x00FF0000;
constexpr std::uint32_t kPlainBgrxGreen = 0x0000FF00;
constexpr std::uint32_t kPlainBgrxBlue = 0x000000FF;

// Masks that pick the first three bytes give the same colours as no masks.
bool IsPlainBgrx(const DibLayout& layout) {
  return !layout.masks || (layout.masks->red == kPlainBgrxRed && layout.masks->green == kPlainBgrxGreen &&
                           layout.masks->blue == kPlainBgrxBlue);
}

[[noreturn]] void TooManyPixels() {
  throw EInvalidGraphicOperation("Picture has too many pixels to count");
}

}  // namespace

ChannelCounter::ChannelCounter(const DibLayout& layout) : layout_(layout) {
  if (static_cast<std::int64_t>(layout.width) * layout.height > kMaxPicturePixels) TooManyPixels();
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
      values_.assign(256, 0);
      break;
    case 16:
      road_ = Road::Values16;
      values_.assign(65536, 0);
      break;
    default:
      road_ = Road::Convert;
      break;
  }
  if (road_ == Road::Convert) scratch_.resize(static_cast<std::size_t>(layout.width) * 3);
}

void ChannelCounter::AddRow(const std::uint8_t* row) {
  if (rowsSeen_ >= layout_.height) TooManyPixels();
  ++rowsSeen_;
  switch (road_) {
    case Road::Bgr24:
      AddBgr(row, layout_.width, 3);
      break;
    case Road::Bgrx32:
      AddBgr(row, layout_.width, 4);
      break;
    case Road::PaletteIndices:
      AddPaletteRow(row);
      break;
    case Road::Values16:
      for (int x = 0; x < layout_.width; ++x) {
        ++values_[static_cast<std::size_t>(row[2 * x] | (row[2 * x + 1] << 8))];
      }
      break;
    case Road::Convert:
      ConvertRowToBgr24(layout_, row, scratch_.data());
      AddBgr(scratch_.data(), layout_.width, 3);
      break;
  }
}

void ChannelCounter::AddBgr(const std::uint8_t* pixels, int width, std::size_t step) {
  auto& blue = lanes_[0];
  auto& green = lanes_[1];
  auto& red = lanes_[2];
  const std::uint8_t* p = pixels;
  int x = 0;
  for (; x + kLanes <= width; x += kLanes) {
    for (int lane = 0; lane < kLanes; ++lane) {
      ++blue[lane][p[0]];
      ++green[lane][p[1]];
      ++red[lane][p[2]];
      p += step;
    }
  }
  for (; x < width; ++x, p += step) {
    ++blue[0][p[0]];
    ++green[0][p[1]];
    ++red[0][p[2]];
  }
}

void ChannelCounter::AddPaletteRow(const std::uint8_t* row) {
  // Whole bytes are counted as byte values and split into indices at the end;
  // only the pixels of a last, partly used byte are taken one by one.
  const int perByte = 8 / layout_.bitCount;
  const int wholeBytes = layout_.width / perByte;
  auto& bytes = lanes_[0];
  int i = 0;
  for (; i + kLanes <= wholeBytes; i += kLanes) {
    for (int lane = 0; lane < kLanes; ++lane) ++bytes[lane][row[i + lane]];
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

TChannelCounts ChannelCounter::Result() const {
  std::array<std::array<std::uint64_t, 256>, 3> totals{};
  auto addColour = [&totals](const RgbQuad& colour, std::uint64_t count) {
    totals[0][colour.blue] += count;
    totals[1][colour.green] += count;
    totals[2][colour.red] += count;
  };

  if (road_ == Road::PaletteIndices) {
    std::array<std::uint64_t, 256> indices = tailIndices_;
    const int perByte = 8 / layout_.bitCount;
    const unsigned mask = (1u << layout_.bitCount) - 1;
    for (unsigned byte = 0; byte < 256; ++byte) {
      std::uint64_t count = 0;
      for (const auto& lane : lanes_[0]) count += lane[byte];
      if (count == 0) continue;
      for (int k = 0; k < perByte; ++k) indices[(byte >> (8 - layout_.bitCount * (k + 1))) & mask] += count;
    }
    for (std::size_t index = 0; index < indices.size(); ++index) {
      if (indices[index] == 0) continue;
      // An index past the colour table reads as black, as in the conversion.
      addColour(index < layout_.colorTable.size() ? layout_.colorTable[index] : RgbQuad{}, indices[index]);
    }
  } else if (road_ == Road::Values16) {
    // Every possible value converted once, by the same conversion as a row.
    DibLayout all = layout_;
    all.width = 65536;
    std::vector<std::uint8_t> source(65536 * 2);
    for (std::size_t v = 0; v < 65536; ++v) {
      source[2 * v] = static_cast<std::uint8_t>(v);
      source[2 * v + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    std::vector<std::uint8_t> bgr(65536 * 3);
    ConvertRowToBgr24(all, source.data(), bgr.data());
    for (std::size_t v = 0; v < 65536; ++v) {
      if (values_[v] != 0) addColour(RgbQuad{bgr[3 * v], bgr[3 * v + 1], bgr[3 * v + 2], 0}, values_[v]);
    }
  } else {
    for (std::size_t channel = 0; channel < 3; ++channel) {
      for (const auto& lane : lanes_[channel]) {
        for (std::size_t v = 0; v < 256; ++v) totals[channel][v] += lane[v];
      }
    }
  }

  TChannelCounts counts;
  TCountTable* tables[3] = {&counts.Blue, &counts.Green, &counts.Red};
  for (std::size_t channel = 0; channel < 3; ++channel) {
    for (std::size_t v = 0; v < 256; ++v) {
      if (totals[channel][v] > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        TooManyPixels();
      (*tables[channel])[v] = static_cast<std::int32_t>(totals[channel][v]);
    }
  }
  return counts;
}
