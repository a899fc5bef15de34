#include "dib/PixelConversion.h"

#include <bit>
#include <cstring>

#include "base/LittleEndian.h"

namespace rgbhist::dib {

namespace {

// One colour field of a direct-colour pixel: where it sits and how wide it is.
struct Field {
  int shift = 0;
  int bits = 0;
};

Field FieldOf(std::uint32_t mask) {
  if (mask == 0) return {};
  const int shift = std::countr_zero(mask);
  return {shift, static_cast<int>(std::bit_width(mask >> shift))};
}

// Widens a field to 8 bits by repeating its bits (0x1F -> 0xFF, 0x10 -> 0x84),
// so that full scale stays full scale; wider fields keep their top 8 bits.
std::uint8_t Widen(std::uint32_t value, int bits) {
  if (bits == 0) return 0;
  if (bits >= 8) return static_cast<std::uint8_t>(value >> (bits - 8));
  std::uint32_t wide = 0;
  for (int filled = 0; filled < 8; filled += bits) wide = (wide << bits) | value;
  // The loop filled a multiple of `bits` >= 8; keep the top 8 of them.
  const int total = (8 + bits - 1) / bits * bits;
  return static_cast<std::uint8_t>(wide >> (total - 8));
}

class DirectColor {
 public:
  explicit DirectColor(const BitMasks& masks)
      : masks_(masks), red_(FieldOf(masks.red)), green_(FieldOf(masks.green)), blue_(FieldOf(masks.blue)) {}

  void Put(std::uint32_t pixel, std::uint8_t* target) const {
    target[0] = Take(pixel, masks_.blue, blue_);
    target[1] = Take(pixel, masks_.green, green_);
    target[2] = Take(pixel, masks_.red, red_);
  }

 private:
  static std::uint8_t Take(std::uint32_t pixel, std::uint32_t mask, Field field) {
    return Widen((pixel & mask) >> field.shift, field.bits);
  }

  BitMasks masks_;
  Field red_, green_, blue_;
};

// 16 bits without masks: x1-r5-g5-b5.
constexpr BitMasks kDefault16Masks{0x7C00, 0x03E0, 0x001F, 0};

void ConvertIndexed(const DibLayout& layout, const std::uint8_t* source, std::uint8_t* target) {
  const int bits = layout.bitCount;
  const unsigned mask = (1u << bits) - 1;
  const std::size_t entries = layout.colorTable.size();
  for (int x = 0; x < layout.width; ++x) {
    // Pixels are packed from the most significant bits of each byte.
    const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bits);
    const unsigned index = (source[bit / 8] >> (8 - bits - static_cast<int>(bit % 8))) & mask;
    std::uint8_t* out = target + 3 * static_cast<std::size_t>(x);
    if (index < entries) {
      const RgbQuad& c = layout.colorTable[index];
      out[0] = c.blue;
      out[1] = c.green;
      out[2] = c.red;
    } else {
      out[0] = out[1] = out[2] = 0;
    }
  }
}

void Convert16(const DibLayout& layout, const std::uint8_t* source, std::uint8_t* target) {
  const DirectColor color(layout.masks.value_or(kDefault16Masks));
  for (int x = 0; x < layout.width; ++x) {
    const std::uint8_t* in = source + 2 * static_cast<std::size_t>(x);
    color.Put(base::LoadU16(in), target + 3 * static_cast<std::size_t>(x));
  }
}

void Convert32(const DibLayout& layout, const std::uint8_t* source, std::uint8_t* target) {
  if (!layout.masks) {
    for (int x = 0; x < layout.width; ++x)
      std::memcpy(target + 3 * static_cast<std::size_t>(x), source + 4 * static_cast<std::size_t>(x), 3);
    return;
  }
  const DirectColor color(*layout.masks);
  for (int x = 0; x < layout.width; ++x) {
    const std::uint8_t* in = source + 4 * static_cast<std::size_t>(x);
    color.Put(base::LoadU32(in), target + 3 * static_cast<std::size_t>(x));
  }
}

}  // namespace

void ConvertRowToBgr24(const DibLayout& layout, const std::uint8_t* source, std::uint8_t* target) {
  switch (layout.bitCount) {
    case 1:
    case 2:
    case 4:
    case 8:
      ConvertIndexed(layout, source, target);
      break;
    case 16:
      Convert16(layout, source, target);
      break;
    case 24:
      std::memcpy(target, source, 3 * static_cast<std::size_t>(layout.width));
      break;
    case 32:
      Convert32(layout, source, target);
      break;
    default:
      // No such layout comes out of a reader; black rather than stale bytes.
      std::memset(target, 0, 3 * static_cast<std::size_t>(layout.width));
      break;
  }
}

}  // namespace rgbhist::dib
