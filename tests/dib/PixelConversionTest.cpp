#include <gtest/gtest.h>

#include "dib/PixelConversion.h"
#include "support/DibBuilder.h"
#include "support/GraphicsTestSupport.h"

namespace rgbhist::dib {

namespace {

struct ConversionCase {
  const char* name;
  DibLayout layout;
  Bytes row;
  Bytes bgr;
};
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

DibLayout Layout(int width, int bitCount, std::vector<RgbQuad> table = {}, std::optional<BitMasks> masks = {}) {
  DibLayout layout;
  layout.width = width;
  layout.height = 1;
  layout.bitCount = bitCount;
  layout.stride = *DibStride(width, bitCount);
  layout.colorTable = std::move(table);
  layout.masks = masks;
  return layout;
}

const std::vector<RgbQuad> kTable = {Rgb(10, 20, 30), Rgb(40, 50, 60), Rgb(70, 80, 90), Rgb(100, 110, 120)};

class ConvertRow : public testing::TestWithParam<ConversionCase> {};

TEST_P(ConvertRow, GivesBlueGreenRed) {
  const ConversionCase& c = GetParam();
  Bytes out(3 * static_cast<std::size_t>(c.layout.width), 0xCC);
  ConvertRowToBgr24(c.layout, c.row.data(), out.data());
  EXPECT_EQ(out, c.bgr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConvertRow,
    testing::Values(
        // Through the colour table, high bits first; index 2 is past a
        // two-entry table and reads black.
        ConversionCase{
            "bpp1", Layout(3, 1, {kTable[0], kTable[1]}), {0b01000000}, {30, 20, 10, 60, 50, 40, 30, 20, 10}},
        ConversionCase{"bpp2", Layout(3, 2, {kTable[0], kTable[1]}), {0b01100000}, {60, 50, 40, 0, 0, 0, 30, 20, 10}},
        ConversionCase{"bpp4", Layout(3, 4, kTable), {0x31, 0x20}, {120, 110, 100, 60, 50, 40, 90, 80, 70}},
        ConversionCase{"bpp8", Layout(3, 8, kTable), {3, 0, 200}, {120, 110, 100, 30, 20, 10, 0, 0, 0}},
        // 5-5-5 without masks, widened by bit replication: 0x1F -> 0xFF,
        // 0x10 -> 0x84, 0x01 -> 0x08.
        ConversionCase{
            "bpp16Default555", Layout(2, 16), {0x1F, 0x7C, 0x01, 0x40}, {0xFF, 0x00, 0xFF, 0x08, 0x00, 0x84}},
        // 5-6-5 masks: the 6-bit green 0x20 -> 0x82.
        ConversionCase{
            "bpp16Masks565", Layout(1, 16, {}, BitMasks{0xF800, 0x07E0, 0x001F, 0}), {0x00, 0x04}, {0x00, 0x82, 0x00}},
        ConversionCase{"bpp24Unchanged", Layout(2, 24), {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
        // Without masks the fourth byte is dropped, whatever it holds.
        ConversionCase{"bpp32NoMasks", Layout(2, 32), {1, 2, 3, 0xFF, 4, 5, 6, 0x80}, {1, 2, 3, 4, 5, 6}},
        ConversionCase{
            "bpp32Masks", Layout(1, 32, {}, BitMasks{0x000000FF, 0x0000FF00, 0x00FF0000, 0}), {1, 2, 3, 4}, {3, 2, 1}},
        // A 1-bit field is all or nothing; a missing field is 0.
        ConversionCase{
            "bpp32NarrowMasks", Layout(1, 32, {}, BitMasks{0x1, 0x2, 0, 0}), {0x03, 0, 0, 0}, {0x00, 0xFF, 0xFF}}),
    CaseName());

}  // namespace

}  // namespace rgbhist::dib
