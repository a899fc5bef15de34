/*
 * Builds icon files in memory, byte by byte, and checks what LoadIcon and DecodeIcon make of them.
 * The tests cover which image is chosen from several, how transparency comes from the alpha bytes
 * or the AND mask, PNG images, and which error a damaged file gives. Most good files come from
 * SolidIconImage, whose blue byte shows up again in the decoded BGRA pixels. The damaged ones are
 * mostly GoodIcon with one field or length changed, so the byte offsets used there depend on its
 * layout of a single image.
 */
#include <gtest/gtest.h>

#include "base/GraphicsErrors.h"
#include "icon/IconReader.h"
#include "support/AllocationProbe.h"
#include "support/DibBuilder.h"
#include "support/GraphicsTestSupport.h"

namespace rgbhist::icon {

namespace {

// A square DIB icon image of one colour; `tag` goes into the blue byte so a
// test can tell which image was chosen.
Bytes SolidIconImage(int size, std::uint16_t bitCount, std::uint8_t tag) {
  DibFixture layout;
  layout.width = size;
  layout.height = size;
  layout.bitCount = bitCount;
  const std::size_t stride = *dib::DibStride(size, bitCount);
  // Up to 8 bits the colour sits in palette entry 1, and the fill byte makes every pixel index 1:
  // one pixel per byte in 0x01, two in 0x11, eight in 0xFF.
  if (bitCount <= 8) {
    layout.colors = {Rgb(0, 0, 0), Rgb(0, 0, tag)};
    layout.clrUsed = 2;
    layout.pixels.assign(stride * static_cast<std::size_t>(size), bitCount == 8 ? 0x01 : bitCount == 4 ? 0x11 : 0xFF);
  } else {
    // Only the first byte of each pixel, its blue, is set. At 32 bits the alpha bytes therefore
    // stay 0, and the image is opaque only because the decoder then turns to the AND mask.
    layout.pixels.assign(stride * static_cast<std::size_t>(size), 0);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x)
        layout.pixels[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * (bitCount / 8u)] = tag;
    }
  }
  // The mask has one bit per pixel in rows padded to the DIB stride. All its bits are 0, which
  // makes the whole image opaque.
  return IconDib(layout, Bytes(*dib::DibStride(size, 1) * static_cast<std::size_t>(size), 0));
}

std::uint8_t BlueOfFirstPixel(const picture::TIcon& icon) { return icon.Image().bgra.at(0); }

// A square image on offer. The size is cast to a byte for the directory, so it has to stay below
// 256 to be stored as it is.
struct Offer {
  int size;
  std::uint16_t bitCount;
};

struct SelectionCase {
  const char* name;
  std::vector<Offer> offers;
  // Index into offers of the image that must win.
  std::size_t chosen;
};
void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }

class IconSelection : public testing::TestWithParam<SelectionCase> {};

TEST_P(IconSelection, ChoosesTheImageThatSuits32x32OnTrueColour) {
  std::vector<IconEntrySpec> entries;
  for (std::size_t i = 0; i < GetParam().offers.size(); ++i) {
    const Offer& o = GetParam().offers[i];
    // Image i carries blue 10 + i, so the pixel read back identifies the winner even among images
    // of equal size and depth: index 3 comes back as 13.
    entries.push_back({static_cast<std::uint8_t>(o.size), static_cast<std::uint8_t>(o.size),
                       SolidIconImage(o.size, o.bitCount, static_cast<std::uint8_t>(10 + i))});
  }
  const picture::TIcon icon = LoadIcon(IconFile(entries));
  const Offer& expected = GetParam().offers[GetParam().chosen];
  EXPECT_EQ(icon.Width(), expected.size);
  EXPECT_EQ(icon.Height(), expected.size);
  EXPECT_EQ(BlueOfFirstPixel(icon), 10 + GetParam().chosen);
}

// Size is weighed before colours: a 32 x 32 image at 4 bits beats 32-bit images of other sizes. In
// "nearestSize" the distances from 32 are 16, 32 and 8, so the third wins; in "largerOnATie" 16
// and 48 are both 16 away.
INSTANTIATE_TEST_SUITE_P(All, IconSelection,
                         testing::Values(SelectionCase{"exactSizeWins", {{16, 32}, {32, 4}, {48, 32}}, 1},
                                         SelectionCase{
                                             "mostColoursAtExactSize", {{32, 4}, {32, 24}, {32, 8}, {32, 32}}, 3},
                                         SelectionCase{"nearestSize", {{16, 32}, {64, 32}, {24, 32}}, 2},
                                         SelectionCase{"largerOnATie", {{16, 24}, {48, 24}}, 1},
                                         SelectionCase{"firstOfEquals", {{32, 8}, {32, 8}}, 0}),
                         CaseName());

// An AND-mask bit of 1 is a transparent pixel; mask rows run bottom-up like
// the colour rows.
TEST(Icon, AndMaskGivesTransparency) {
  for (const int depth : {1, 4, 8, 24}) {
    const auto bitCount = static_cast<std::uint16_t>(depth);
    SCOPED_TRACE(bitCount);
    DibFixture layout;
    layout.width = 2;
    layout.height = 2;
    layout.bitCount = bitCount;
    if (bitCount <= 8) {
      layout.colors = {Rgb(0, 0, 0), Rgb(200, 100, 50)};
      layout.clrUsed = 2;
    }
    const std::size_t stride = *dib::DibStride(2, bitCount);
    layout.pixels.assign(2 * stride, 0);
    if (bitCount == 24) {
      layout.pixels[0] = 50;  // bottom-left blue
    } else {
      // Pixels are packed from the high bits down, so the left pixel is the upper half of the byte
      // at 4 bits and the top bit at 1 bit.
      layout.pixels[0] = bitCount == 8 ? 1 : bitCount == 4 ? 0x10 : 0x80;  // bottom-left is entry 1
    }
    // Bottom row: right pixel transparent; top row: left pixel transparent.
    const Bytes mask = {0x40, 0, 0, 0, 0x80, 0, 0, 0};
    // Each mask row takes 4 bytes, the bottom row first: 0x40 is the bit of the second pixel, 0x80
    // that of the first. The decoded pixels run top-down, so the first stored row ends up at p[8]
    // to p[15].
    const picture::TIcon icon = LoadIcon(IconFile({{2, 2, IconDib(layout, mask)}}));
    const Bytes& p = icon.Image().bgra;
    ASSERT_EQ(p.size(), 16u);
    EXPECT_EQ(p[3], 0);     // top-left
    EXPECT_EQ(p[7], 255);   // top-right
    EXPECT_EQ(p[11], 255);  // bottom-left
    EXPECT_EQ(p[15], 0);    // bottom-right
    EXPECT_EQ(p[8], 50);
  }
}

TEST(Icon, MissingOrShortAndMaskIsOpaque) {
  DibFixture layout;
  layout.width = 2;
  layout.height = 2;
  layout.pixels.assign(16, 7);
  // Three bytes are less than one padded mask row, but the first byte already holds the bits of
  // both pixels. 0xC0 must still clear the bottom row, and the absent top row must count as
  // opaque.
  for (const Bytes& mask : {Bytes{}, Bytes{0xC0, 0, 0}}) {
    const picture::TIcon icon = LoadIcon(IconFile({{2, 2, IconDib(layout, mask)}}));
    const Bytes& p = icon.Image().bgra;
    // The short mask covers the bottom row only.
    EXPECT_EQ(p[3], 255);
    EXPECT_EQ(p[7], 255);
    EXPECT_EQ(p[11], mask.empty() ? 255 : 0);
    EXPECT_EQ(p[15], mask.empty() ? 255 : 0);
  }
}

TEST(Icon, ThirtyTwoBitsUseTheirAlpha) {
  DibFixture layout;
  layout.width = 2;
  layout.height = 1;
  layout.bitCount = 32;
  layout.pixels = {1, 2, 3, 0x80, 4, 5, 6, 0x00};
  // The mask calls both pixels transparent, yet the first keeps its alpha of 0x80: one alpha byte
  // that is not 0 is enough for the mask to be ignored.
  const picture::TIcon icon = LoadIcon(IconFile({{2, 1, IconDib(layout, {0xC0, 0, 0, 0})}}));
  EXPECT_EQ(icon.Image().bgra, (Bytes{1, 2, 3, 0x80, 4, 5, 6, 0x00}));
}

// Icons written for the AND mask alone leave every alpha byte 0.
TEST(Icon, ThirtyTwoBitsWithoutAlphaFallBackToTheMask) {
  DibFixture layout;
  layout.width = 2;
  layout.height = 1;
  layout.bitCount = 32;
  layout.pixels = {1, 2, 3, 0, 4, 5, 6, 0};
  // The mask bit of the second pixel alone is set, so the first gets alpha 0xFF and the second
  // stays 0. The colour bytes are kept in both.
  const picture::TIcon icon = LoadIcon(IconFile({{2, 1, IconDib(layout, {0x40, 0, 0, 0})}}));
  EXPECT_EQ(icon.Image().bgra, (Bytes{1, 2, 3, 0xFF, 4, 5, 6, 0x00}));
}

TEST(Icon, PngImageIsDecoded) {
  const Bytes rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40};
  const picture::TIcon icon = LoadIcon(IconFile({{2, 2, MakePng(2, 2, rgba)}}));
  EXPECT_EQ(icon.Width(), 2);
  EXPECT_EQ(icon.Height(), 2);
  // Red and blue change places, the rows stay top-down, and colours are not multiplied by alpha:
  // the third pixel keeps its blue of 255 at alpha 0.
  EXPECT_EQ(icon.Image().bgra, (Bytes{0, 0, 255, 255, 0, 255, 0, 128, 255, 0, 0, 0, 30, 20, 10, 40}));
}

TEST(Icon, PngCountsAsTrueColourInTheChoice) {
  const Bytes png = MakePng(32, 32, Bytes(32 * 32 * 4, 9));
  // The PNG comes second on purpose. Were it ranked no higher than the 8-bit image, the first of
  // equals would win and the blue would be 1.
  const picture::TIcon icon = LoadIcon(IconFile({{32, 32, SolidIconImage(32, 8, 1)}, {32, 32, png}}));
  EXPECT_EQ(BlueOfFirstPixel(icon), 9);
}

// Entries say 0 for 256: read as 0, that entry would be the nearer one.
TEST(Icon, ZeroInTheDirectoryMeans256) {
  // Read as 0, the first entry would be 32 away from the wanted size and beat 96, which is 64
  // away. As 256 it is 224 away and loses.
  const picture::TIcon icon =
      LoadIcon(IconFile({{0, 0, SolidIconImage(256, 1, 3)}, {96, 96, SolidIconImage(96, 1, 4)}}));
  EXPECT_EQ(icon.Width(), 96);
  EXPECT_EQ(LoadIcon(IconFile({{0, 0, SolidIconImage(256, 1, 3)}})).Width(), 256);
}

TEST(Icon, CursorFilesAreReadLikeIcons) {
  const picture::TIcon icon = LoadIcon(IconFile({{32, 32, SolidIconImage(32, 24, 5)}}, 2));
  EXPECT_EQ(BlueOfFirstPixel(icon), 5);
}

// The bytes come from a function, so a file is built only when its own test runs.
struct BadIcon {
  const char* name;
  std::function<Bytes()> make;
};
void PrintTo(const BadIcon& c, std::ostream* os) { *os << c.name; }

class InvalidIcon : public testing::TestWithParam<BadIcon> {};

TEST_P(InvalidIcon, IsRefused) {
  // Built outside the checked call, so that an exception from the builder cannot pass for the
  // decoder's refusal.
  const Bytes file = GetParam().make();
  ExpectFailure<base::EInvalidGraphic>([&] { LoadIcon(file); }, "Icon image is not valid");
}

Bytes GoodIcon() { return IconFile({{4, 4, SolidIconImage(4, 24, 1)}}); }

// Works on its own copy of the file and does not check the offset, which must lie inside it.
Bytes WithByte(Bytes file, std::size_t offset, std::uint8_t value) {
  file[offset] = value;
  return file;
}

// Writes the value in little-endian order, lowest byte first, as icon files store it.
Bytes WithU32(Bytes file, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) file[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  return file;
}

constexpr std::size_t kEntrySize = 6 + 8;     // ICONDIR + offset of dwBytesInRes
constexpr std::size_t kEntryOffset = 6 + 12;  // dwImageOffset
// 6 bytes of ICONDIR and one entry of 16. These offsets fit files with a single image, such as
// GoodIcon.
constexpr std::size_t kImage = 22;            // the only image's header

// Bytes 0, 2 and 4 are the low bytes of the reserved word, the type and the image count. In
// "offsetPlusSizeWraps", 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, which looks like a position inside
// the file, so the sum must not be tested in that width.
INSTANTIATE_TEST_SUITE_P(
    All, InvalidIcon,
    testing::Values(
        BadIcon{"text",
                [] {
                  const std::string text = "not an icon at all";
                  return Bytes(text.begin(), text.end());
                }},
        BadIcon{"reservedNotZero", [] { return WithByte(GoodIcon(), 0, 1); }},
        BadIcon{"typeThree", [] { return WithByte(GoodIcon(), 2, 3); }},
        BadIcon{"noImages", [] { return WithByte(GoodIcon(), 4, 0); }},
        BadIcon{"offsetPastEnd", [] { return WithU32(GoodIcon(), kEntryOffset, 100000); }},
        BadIcon{"sizePastEnd", [] { return WithU32(GoodIcon(), kEntrySize, 100000); }},
        BadIcon{"offsetPlusSizeWraps",
                [] { return WithU32(WithU32(GoodIcon(), kEntryOffset, 0xFFFFFFF0), kEntrySize, 0x20); }},
        BadIcon{"emptyImage", [] { return WithU32(GoodIcon(), kEntrySize, 0); }},
        BadIcon{"badDibHeader", [] { return WithU32(GoodIcon(), kImage, 41); }},
        BadIcon{"dibCutInsideHeader",
                [] {
                  // The header gives its size as 40 bytes, but the image ends halfway through the
                  // width field.
                  return IconFile({{4, 4, Bytes{40, 0, 0, 0, 4, 0}}});
                }},
        BadIcon{"colourBitsMostlyMissing",
                [] {
                  Bytes image = SolidIconImage(4, 24, 1);
                  image.resize(40 + 10);
                  return IconFile({{4, 4, image}});
                }},
        // 4 x 4 at 24 bits: 48 bytes of colour rows without padding.
        BadIcon{"colourBitsOneByteShort",
                [] {
                  Bytes image = SolidIconImage(4, 24, 1);
                  // At 24 bits there is no colour table, so the rows start right after the 40-byte
                  // header. This cut removes the mask as well, but a missing mask alone is
                  // accepted; the missing colour byte is what counts.
                  image.resize(40 + 47);
                  return IconFile({{4, 4, image}});
                }},
        BadIcon{"rleImage",
                [] {
                  DibFixture layout;
                  layout.bitCount = 8;
                  // 1 is run-length coding at 8 bits. The four bytes are a proper stream, a run of
                  // one pixel and the end mark, so the compression itself is what gets refused.
                  layout.compression = 1;
                  layout.pixels = {1, 0, 0, 1};
                  return IconFile({{1, 1, IconDib(layout, {})}});
                }},
        BadIcon{"tooWide",
                [] {
                  DibFixture layout;
                  layout.width = kMaxIconDimension + 1;
                  layout.bitCount = 1;
                  layout.colors = {Rgb(0, 0, 0), Rgb(1, 1, 1)};
                  // One whole row is supplied, so the image is not refused for lack of pixels.
                  layout.pixels.assign(*dib::DibStride(layout.width, 1), 0);
                  return IconFile({{0, 1, IconDib(layout, {})}});
                }},
        BadIcon{"pngCorrupt",
                [] {
                  Bytes png = MakePng(2, 2, Bytes(16, 1));
                  // Damage in the middle leaves the signature at the front intact, so the image is
                  // still taken for a PNG.
                  png[png.size() / 2] ^= 0xFF;
                  return IconFile({{2, 2, png}});
                }},
        BadIcon{"pngCut",
                [] {
                  Bytes noise(16 * 16 * 4);
                  // Varied bytes keep the compressed data from shrinking to almost nothing, so
                  // that cutting the file in half takes pixel data away.
                  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 37 % 251);
                  Bytes png = MakePng(16, 16, noise);
                  png.resize(png.size() / 2);
                  return IconFile({{16, 16, png}});
                }},
        BadIcon{"pngTooLarge",
                [] {
                  return IconFile({{0, 1, MakePng(kMaxIconDimension + 1, 1, Bytes(4 * (kMaxIconDimension + 1), 1))}});
                }}),
    CaseName());

// The file ends inside ICONDIR or the entries: a header that must be read
// whole.
TEST(Icon, DirectoryCutShortIsAReadError) {
  const Bytes file = GoodIcon();
  // 0 and 5 end inside the 6-byte ICONDIR, 6 ends before the first entry, and 21 is one byte short
  // of the end of that entry at 22.
  for (const std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{6}, std::size_t{21}}) {
    SCOPED_TRACE(size);
    ExpectFailure<base::EReadError>(
        [&] { LoadIcon(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size))); }, "Stream read error");
  }
}

TEST(Icon, DirectoryIsNotSizedByItsClaim) {
  // A 6-byte header claiming 65,535 entries, 2.6 MB of them once listed.
  const Bytes header{0, 0, 1, 0, 0xFF, 0xFF};
  // The error alone would prove little, since reserving the whole list first and then failing to
  // read gives the same message. The largest allocation shows that memory is not taken on the
  // strength of the count.
  const allocation_probe::Watch watch;
  ExpectFailure<base::EReadError>([&] { DecodeIcon(header); }, "Stream read error");
  EXPECT_LT(watch.Largest(), 1024u);
}

TEST(Icon, DecodeIconWorksFromMemory) {
  const IconImage image = DecodeIcon(GoodIcon());
  EXPECT_EQ(image.width, 4);
  // 4 x 4 pixels of 4 bytes each. The source has no alpha at 24 bits; the 255 below comes from the
  // zero mask.
  EXPECT_EQ(image.bgra.size(), 64u);
  EXPECT_EQ(image.bgra[0], 1);
  EXPECT_EQ(image.bgra[3], 255);
}

}  // namespace

}  // namespace rgbhist::icon
