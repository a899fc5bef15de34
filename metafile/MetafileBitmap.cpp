#include "metafile/MetafileBitmap.h"

#include <algorithm>
#include <vector>

#include "base/Exception.h"
#include "base/ByteReader.h"
#include "dib/DibInfo.h"
#include "dib/DibDecode.h"
#include "metafile/GdiConstants.h"
#include "dib/PixelConversion.h"

namespace {

// What the header promises, checked against the budget before any pixel is
// decoded; nothing when the header itself is not valid.
std::optional<DibInfo> Promise(std::span<const std::uint8_t> info, std::uint32_t usage, std::uint64_t budgetBytes) {
  if (usage != gdi::DIB_RGB_COLORS) return std::nullopt;
  ByteReader reader(info);
  DibInfo promised = ReadDibInfo(reader);
  const std::uint64_t pixels = std::uint64_t(promised.layout.width > 0 ? promised.layout.width : 0) *
                               std::uint64_t(promised.layout.height > 0 ? promised.layout.height : 0);
  if (pixels == 0 || pixels > budgetBytes / 4) return std::nullopt;
  return promised;
}

MetafileDib ToArgb(const DibImage& image, bool topDown, bool keepAlpha) {
  const DibLayout& layout = image.layout;
  MetafileDib out;
  out.bottomUp = !topDown;
  auto& bitmap = out.bitmap;
  bitmap.width = layout.width;
  bitmap.height = layout.height;
  const auto width = static_cast<std::size_t>(layout.width);
  bitmap.pixels.resize(width * static_cast<std::size_t>(layout.height));
  bitmap.alpha = keepAlpha && layout.bitCount == 32 && !layout.masks;
  std::vector<std::uint8_t> bgr(width * 3);
  for (int y = 0; y < layout.height; ++y) {
    const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * layout.stride;
    ConvertRowToBgr24(layout, row, bgr.data());
    std::uint32_t* target = bitmap.pixels.data() + static_cast<std::size_t>(y) * width;
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint32_t alpha = bitmap.alpha ? row[4 * x + 3] : 0xFF;
      // Premultiplied colour never exceeds its alpha; a file's may.
      auto channel = [&](int i) { return std::min<std::uint32_t>(bgr[3 * x + static_cast<std::size_t>(i)], alpha); };
      target[x] = (alpha << 24) | (channel(2) << 16) | (channel(1) << 8) | channel(0);
    }
  }
  return out;
}

}  // namespace

std::optional<MetafileDib> DecodeMetafileDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                                             std::uint32_t usage, std::uint64_t budgetBytes, bool keepAlpha) {
  try {
    auto promised = Promise(info, usage, budgetBytes);
    if (!promised) return std::nullopt;
    return ToArgb(DecodeDib(info, bits), promised->topDown, keepAlpha);
  } catch (const Exception&) {
    return std::nullopt;  // not a valid DIB: the record or brush is dropped
  }
}

std::optional<MetafileDib> DecodeMetafilePackedDib(std::span<const std::uint8_t> packed, std::uint32_t usage,
                                                   std::uint64_t budgetBytes) {
  try {
    auto promised = Promise(packed, usage, budgetBytes);
    if (!promised) return std::nullopt;
    return ToArgb(DecodePackedDib(packed), promised->topDown, false);
  } catch (const Exception&) {
    return std::nullopt;
  }
}
