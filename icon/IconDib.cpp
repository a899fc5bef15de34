#include "icon/IconDib.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "base/ByteReader.h"
#include "base/GraphicsErrors.h"
#include "base/LittleEndian.h"
#include "dib/DibImageSink.h"
#include "dib/DibInfo.h"
#include "dib/DibPixels.h"
#include "dib/PixelConversion.h"

namespace rgbhist::icon {

namespace {

// A bitmap failure inside an icon is the icon's failure.
template <typename Step>
auto AsIconStep(Step step) {
  try {
    return step();
  } catch (const base::EInvalidGraphic&) {
    base::Invalid(base::messages::kIconInvalid);
  } catch (const base::EReadError&) {
    base::Invalid(base::messages::kIconInvalid);
  }
}

dib::DibInfo ReadColorBitmapInfo(base::ByteReader& reader, int maxDimension) {
  dib::DibInfo info = AsIconStep([&] {
    dib::DibInfo read = dib::ReadDibInfo(reader);
    reader.Skip(read.skippedTableBytes);
    // The header's height counts the AND mask's rows too.
    dib::SetDibRows(read, read.layout.height / 2);
    return read;
  });
  if (info.encoding != dib::DibEncoding::kUncompressed) base::Invalid(base::messages::kIconInvalid);
  if (info.layout.width > maxDimension || info.layout.height > maxDimension)
    base::Invalid(base::messages::kIconInvalid);
  return info;
}

IconImage ToOpaqueBgra(const dib::DibImage& color) {
  const dib::DibLayout& layout = color.layout;
  const auto width = static_cast<std::size_t>(layout.width);
  IconImage image;
  image.width = layout.width;
  image.height = layout.height;
  image.bgra.resize(width * 4 * static_cast<std::size_t>(layout.height));
  std::vector<std::uint8_t> bgr(width * 3);
  for (int y = 0; y < layout.height; ++y) {
    dib::ConvertRowToBgr24(layout, color.pixels.data() + static_cast<std::size_t>(y) * layout.stride, bgr.data());
    std::uint8_t* out = image.bgra.data() + static_cast<std::size_t>(y) * width * 4;
    for (std::size_t x = 0; x < width; ++x) {
      std::copy_n(bgr.data() + 3 * x, 3, out + 4 * x);
      out[4 * x + 3] = 0xFF;
    }
  }
  return image;
}

// Takes a 32-bit image's alpha: its fourth byte, or the field of its alpha
// mask. False, leaving the image alone, when there is no alpha or all of it
// is 0: such icons were written for the AND mask alone.
bool ApplyAlphaChannel(const dib::DibImage& color, IconImage& image) {
  const dib::DibLayout& layout = color.layout;
  if (layout.bitCount != 32) return false;
  const std::uint32_t mask = layout.masks ? layout.masks->alpha : 0xFF000000u;
  if (mask == 0) return false;
  const int shift = std::countr_zero(mask);
  const std::uint32_t maxValue = mask >> shift;
  std::vector<std::uint8_t> alpha(static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height));
  bool any = false;
  std::size_t i = 0;
  for (int y = 0; y < layout.height; ++y) {
    const std::uint8_t* row = color.pixels.data() + static_cast<std::size_t>(y) * layout.stride;
    for (int x = 0; x < layout.width; ++x, ++i) {
      const std::uint8_t* p = row + 4 * static_cast<std::size_t>(x);
      const std::uint32_t value = (base::LoadU32(p) & mask) >> shift;
      alpha[i] = static_cast<std::uint8_t>(std::uint64_t{value} * 255 / maxValue);
      any = any || alpha[i] != 0;
    }
  }
  if (!any) return false;
  for (std::size_t p = 0; p < alpha.size(); ++p) image.bgra[4 * p + 3] = alpha[p];
  return true;
}

// A set bit in the AND mask makes its pixel transparent. (Under a non-black
// colour pixel it would invert the screen; straight alpha cannot say that,
// so those pixels are transparent too.) The mask's rows are in the colour
// bitmap's order; rows or bytes the data do not hold stay opaque.
void ApplyAndMask(std::span<const std::uint8_t> mask, const dib::DibInfo& info, IconImage& image) {
  const std::size_t stride = *dib::DibStride(info.layout.width, 1);
  for (int row = 0; row < info.layout.height; ++row) {
    const std::size_t start = static_cast<std::size_t>(row) * stride;
    if (start >= mask.size()) break;
    const auto bits = mask.subspan(start, std::min(stride, mask.size() - start));
    const int y = info.topDown ? row : info.layout.height - 1 - row;
    std::uint8_t* out = image.bgra.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) * 4;
    const int covered = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(image.width), bits.size() * 8));
    for (int x = 0; x < covered; ++x) {
      if ((bits[static_cast<std::size_t>(x) / 8] >> (7 - x % 8)) & 1) out[4 * static_cast<std::size_t>(x) + 3] = 0;
    }
  }
}

}  // namespace

IconImage DecodeIconDib(std::span<const std::uint8_t> data, int maxDimension) {
  base::ByteReader reader(data);
  const dib::DibInfo info = ReadColorBitmapInfo(reader, maxDimension);
  const auto pixels = data.subspan(reader.Position());
  dib::MemoryPixelSource source(pixels);
  const dib::DibImage color = AsIconStep([&] {
    dib::DibImageSink sink;
    dib::DecodeDibPixels(info, data.size(), source, sink);
    return sink.Take();
  });
  IconImage image = ToOpaqueBgra(color);
  if (!ApplyAlphaChannel(color, image)) {
    ApplyAndMask(pixels.subspan(pixels.size() - static_cast<std::size_t>(source.Remaining())), info, image);
  }
  return image;
}

}  // namespace rgbhist::icon
