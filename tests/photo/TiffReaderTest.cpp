// TIFF files of every colour kind, depth, compression and layout the reader
// counts, read with the colours Pillow's conversion to RGB gives, and the
// files that must be refused.

#include <gtest/gtest.h>

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/FileStream.h"
#include "base/GraphicsErrors.h"
#include "photo/ReadTiffFile.h"
#include "photo/RecordingPhotoSink.h"
#include "support/GraphicsTestSupport.h"
#include "support/PhotoBuilder.h"
#include "support/TempDir.h"
#include "support/TiffBuilder.h"

namespace rgbhist::photo {

namespace {

struct TiffCase {
  const char* name;
  int photometric;
  int samples;
  int depth;
  int extraSample = -1;
  int compression = COMPRESSION_NONE;
  int tile = 0;
  int width = 37;
  int height = 23;
};

void PrintTo(const TiffCase& c, std::ostream* os) { *os << c.name; }

TiffFixture Fixture(const TiffCase& c, std::uint32_t seed = 5) {
  TiffFixture tiff;
  tiff.width = c.width;
  tiff.height = c.height;
  tiff.samples = c.samples;
  tiff.depth = c.depth;
  tiff.photometric = c.photometric;
  tiff.extraSample = c.extraSample;
  tiff.compression = c.compression;
  tiff.tile = c.tile;
  const auto count = static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height * c.samples);
  tiff.values = Samples(count, (1u << c.depth) - 1, seed);
  if (c.extraSample == EXTRASAMPLE_ASSOCALPHA) {
    // Premultiplied: no colour above its alpha.
    for (std::size_t i = 0; i < count; i += 4) {
      for (std::size_t k = 0; k < 3; ++k)
        tiff.values[i + k] = static_cast<std::uint16_t>(tiff.values[i + k] * tiff.values[i + 3] / 255);
    }
  }
  if (c.photometric == PHOTOMETRIC_PALETTE) tiff.colorMap = Samples(std::size_t{3} << c.depth, 65535, seed + 1);
  return tiff;
}

std::uint8_t MulDiv255(unsigned a, unsigned b) { return static_cast<std::uint8_t>(std::lround(a * b / 255.0)); }

// What Pillow's convert("RGB") makes of the fixture, blue, green, red.
Bytes Expected(const TiffFixture& t) {
  const auto high = [&](std::uint16_t v) { return static_cast<std::uint8_t>(t.depth == 16 ? v >> 8 : v); };
  const unsigned top = (1u << t.depth) - 1;
  const std::size_t entries = std::size_t{1} << t.depth;
  Bytes picture;
  for (std::size_t i = 0; i < t.values.size(); i += static_cast<std::size_t>(t.samples)) {
    const std::uint16_t* s = &t.values[i];
    switch (t.photometric) {
      case PHOTOMETRIC_MINISBLACK:
      case PHOTOMETRIC_MINISWHITE: {
        const unsigned level = t.depth == 16 ? high(s[0]) : s[0] * 255 / top;
        const auto grey = static_cast<std::uint8_t>(t.photometric == PHOTOMETRIC_MINISWHITE ? 255 - level : level);
        picture.insert(picture.end(), {grey, grey, grey});
        break;
      }
      case PHOTOMETRIC_PALETTE:
        for (std::size_t c = 3; c-- > 0;)
          picture.push_back(static_cast<std::uint8_t>(t.colorMap[c * entries + s[0]] >> 8));
        break;
      case PHOTOMETRIC_RGB:
        for (std::size_t c = 3; c-- > 0;) {
          if (t.extraSample == EXTRASAMPLE_ASSOCALPHA) {
            const unsigned alpha = s[3];
            picture.push_back(static_cast<std::uint8_t>(alpha == 0 ? 0 : std::min(255u, s[c] * 255u / alpha)));
          } else {
            picture.push_back(high(s[c]));
          }
        }
        break;
      case PHOTOMETRIC_SEPARATED:
        for (std::size_t c = 3; c-- > 0;) picture.push_back(MulDiv255(255u - high(s[c]), 255u - high(s[3])));
        break;
      default:
        ADD_FAILURE() << "no expectation for photometric " << t.photometric;
        return {};
    }
  }
  return picture;
}

RecordingPhotoSink Read(const Bytes& bytes) {
  TempDir dir;
  base::FileStream file(dir.Write("picture.tif", bytes));
  RecordingPhotoSink sink;
  ReadTiffFile(file, sink);
  return sink;
}

// The picture the parts make: one part as it is; bands of tiles side by
// side, each part `band` pixels wide but the last.
Bytes Joined(const RecordingPhotoSink& sink) {
  if (sink.parts.size() == 1) return sink.parts[0].bgr;
  Bytes picture(3 * static_cast<std::size_t>(sink.width) * static_cast<std::size_t>(sink.height));
  int left = 0;
  for (const RecordingPhotoSink::Part& part : sink.parts) {
    const auto w = static_cast<std::size_t>(part.layout.width);
    for (int y = 0; y < part.rows; ++y) {
      std::copy_n(part.bgr.begin() + static_cast<std::ptrdiff_t>(3 * w * static_cast<std::size_t>(y)), 3 * w,
                  picture.begin() + static_cast<std::ptrdiff_t>(
                                        3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(sink.width) +
                                             static_cast<std::size_t>(left))));
    }
    left += part.layout.width;
  }
  return picture;
}

class TiffReader : public testing::TestWithParam<TiffCase> {};

TEST_P(TiffReader, HandsWhatPillowMakesOfIt) {
  const TiffCase& c = GetParam();
  const TiffFixture tiff = Fixture(c);
  const RecordingPhotoSink sink = Read(TiffFile(tiff));
  EXPECT_EQ(sink.width, c.width);
  EXPECT_EQ(sink.height, c.height);
  ASSERT_FALSE(sink.parts.empty());
  EXPECT_EQ(sink.parts.back().rows, c.height);
  EXPECT_EQ(Joined(sink), Expected(tiff));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TiffReader,
    testing::Values(TiffCase{"Bilevel", PHOTOMETRIC_MINISBLACK, 1, 1}, TiffCase{"Grey2", PHOTOMETRIC_MINISBLACK, 1, 2},
                    TiffCase{"Grey4", PHOTOMETRIC_MINISBLACK, 1, 4}, TiffCase{"Grey8", PHOTOMETRIC_MINISBLACK, 1, 8},
                    TiffCase{"Grey16", PHOTOMETRIC_MINISBLACK, 1, 16},
                    TiffCase{"MinIsWhite1", PHOTOMETRIC_MINISWHITE, 1, 1},
                    TiffCase{"MinIsWhite8", PHOTOMETRIC_MINISWHITE, 1, 8},
                    TiffCase{"GreyWithAlpha8", PHOTOMETRIC_MINISBLACK, 2, 8, EXTRASAMPLE_UNASSALPHA},
                    TiffCase{"GreyWithAlpha16", PHOTOMETRIC_MINISBLACK, 2, 16, EXTRASAMPLE_UNASSALPHA},
                    TiffCase{"Palette1", PHOTOMETRIC_PALETTE, 1, 1}, TiffCase{"Palette4", PHOTOMETRIC_PALETTE, 1, 4},
                    TiffCase{"Palette8", PHOTOMETRIC_PALETTE, 1, 8}, TiffCase{"Rgb8", PHOTOMETRIC_RGB, 3, 8},
                    TiffCase{"Rgb16", PHOTOMETRIC_RGB, 3, 16},
                    TiffCase{"Rgba8", PHOTOMETRIC_RGB, 4, 8, EXTRASAMPLE_UNASSALPHA},
                    TiffCase{"Rgba16", PHOTOMETRIC_RGB, 4, 16, EXTRASAMPLE_UNASSALPHA},
                    TiffCase{"RgbaPremultiplied", PHOTOMETRIC_RGB, 4, 8, EXTRASAMPLE_ASSOCALPHA},
                    TiffCase{"Cmyk8", PHOTOMETRIC_SEPARATED, 4, 8}, TiffCase{"Cmyk16", PHOTOMETRIC_SEPARATED, 4, 16},
                    TiffCase{"Lzw", PHOTOMETRIC_RGB, 3, 8, -1, COMPRESSION_LZW},
                    TiffCase{"Deflate", PHOTOMETRIC_RGB, 3, 8, -1, COMPRESSION_ADOBE_DEFLATE},
                    TiffCase{"PackBits", PHOTOMETRIC_PALETTE, 1, 8, -1, COMPRESSION_PACKBITS},
                    TiffCase{"Tiled", PHOTOMETRIC_RGB, 3, 8, -1, COMPRESSION_NONE, 16},
                    TiffCase{"TiledLzw16", PHOTOMETRIC_RGB, 4, 16, EXTRASAMPLE_UNASSALPHA, COMPRESSION_LZW, 16},
                    TiffCase{"TiledGrey4", PHOTOMETRIC_MINISBLACK, 1, 4, -1, COMPRESSION_ADOBE_DEFLATE, 32},
                    TiffCase{"TiledPalette2", PHOTOMETRIC_PALETTE, 1, 2, -1, COMPRESSION_NONE, 16},
                    TiffCase{"OnePixel", PHOTOMETRIC_RGB, 3, 8, -1, COMPRESSION_NONE, 0, 1, 1}),
    CaseName());

TEST(TiffReader, WideTiledPictureComesInBandsOfBoundedSize) {
  // Tiles of 256 x 256 RGBA at 16 bits: 512 KiB each, so that a band of
  // 16 MiB holds 32 of them and 40 tiles take two bands.
  TiffCase c{"Wide", PHOTOMETRIC_RGB, 4, 16, EXTRASAMPLE_UNASSALPHA, COMPRESSION_ADOBE_DEFLATE, 256, 40 * 256 - 10, 20};
  const TiffFixture tiff = Fixture(c);
  const RecordingPhotoSink sink = Read(TiffFile(tiff));
  ASSERT_EQ(sink.parts.size(), 2u);
  EXPECT_EQ(sink.parts[0].layout.width, 32 * 256);
  EXPECT_EQ(Joined(sink), Expected(tiff));
}

TEST(TiffReader, OfSeveralPagesCountsTheFirst) {
  TiffFixture tiff = Fixture({"Pages", PHOTOMETRIC_RGB, 3, 8});
  tiff.pages = 3;
  const RecordingPhotoSink sink = Read(TiffFile(tiff));
  ASSERT_EQ(sink.parts.size(), 1u);
  EXPECT_EQ(sink.parts[0].rows, 23);
}

TEST(TiffReader, YcbcrJpegComesAsLibjpegMakesItRgb) {
  // A smooth picture at quality 95: every sample within a few levels.
  TiffFixture tiff = Fixture({"Jpeg", PHOTOMETRIC_YCBCR, 3, 8, -1, COMPRESSION_JPEG, 0, 64, 48});
  for (std::size_t i = 0; i < tiff.values.size(); ++i)
    tiff.values[i] = static_cast<std::uint16_t>(40 + (i / 3) % 64 * 2 + i % 3 * 30);
  const RecordingPhotoSink sink = Read(TiffFile(tiff));
  ASSERT_EQ(sink.parts.size(), 1u);
  ASSERT_EQ(sink.parts[0].rows, 48);
  const Bytes& bgr = sink.parts[0].bgr;
  ASSERT_EQ(bgr.size(), tiff.values.size());
  int worst = 0;
  for (std::size_t i = 0; i < bgr.size(); i += 3) {
    for (std::size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(bgr[i + 2 - c] - tiff.values[i + c]));
  }
  EXPECT_LE(worst, 12);
}

// A little-endian TIFF of one page, its entries written as given: (tag,
// type, values); pixel data of `dataBytes` zero bytes follow the header.
struct Entry {
  std::uint16_t tag;
  std::uint16_t type;  // 3 SHORT, 4 LONG
  std::vector<std::uint32_t> values;
};

Bytes HandMadeTiff(std::vector<Entry> entries, std::size_t dataBytes) {
  Bytes file{'I', 'I', 42, 0};
  const std::size_t ifd = 8 + dataBytes + dataBytes % 2;
  PutU32(file, static_cast<std::uint32_t>(ifd));
  file.resize(ifd, 0);
  std::ranges::sort(entries, {}, &Entry::tag);
  PutU16(file, static_cast<std::uint32_t>(entries.size()));
  Bytes overflow;
  const std::size_t overflowAt = ifd + 2 + 12 * entries.size() + 4;
  for (const Entry& e : entries) {
    PutU16(file, e.tag);
    PutU16(file, e.type);
    PutU32(file, static_cast<std::uint32_t>(e.values.size()));
    Bytes value;
    for (std::uint32_t v : e.values) (e.type == 3 ? PutU16 : PutU32)(value, v);
    if (value.size() <= 4) {
      value.resize(4, 0);
      file.insert(file.end(), value.begin(), value.end());
    } else {
      PutU32(file, static_cast<std::uint32_t>(overflowAt + overflow.size()));
      overflow.insert(overflow.end(), value.begin(), value.end());
    }
  }
  PutU32(file, 0);
  file.insert(file.end(), overflow.begin(), overflow.end());
  return file;
}

// Grey, one strip at offset 8 of `stripBytes` bytes, claiming that size.
Bytes GreyClaiming(std::uint32_t width, std::uint32_t height, std::uint32_t stripBytes, std::size_t dataBytes,
                   std::vector<Entry> more = {}) {
  std::vector<Entry> entries{{256, 4, {width}}, {257, 4, {height}}, {258, 3, {8}},
                             {259, 3, {1}},     {262, 3, {1}},      {273, 4, {8}},
                             {277, 3, {1}},     {278, 4, {height}}, {279, 4, {stripBytes}}};
  for (Entry& e : more) {
    std::erase_if(entries, [&](const Entry& old) { return old.tag == e.tag; });
    entries.push_back(std::move(e));
  }
  return HandMadeTiff(entries, dataBytes);
}

Bytes Cut(Bytes bytes, std::size_t kept) {
  bytes.resize(kept);
  return bytes;
}

struct BadTiffCase {
  const char* name;
  Bytes bytes;
  std::string message;
};

void PrintTo(const BadTiffCase& c, std::ostream* os) { *os << c.name; }

class BadTiff : public testing::TestWithParam<BadTiffCase> {};

TEST_P(BadTiff, IsRefusedWithItsMessage) {
  const BadTiffCase& c = GetParam();
  TempDir dir;
  base::FileStream file(dir.Write("bad.tif", c.bytes));
  RecordingPhotoSink sink;
  ExpectFailure<base::EInvalidGraphic>([&] { ReadTiffFile(file, sink); }, c.message);
  if (!sink.parts.empty()) {
    EXPECT_LT(sink.parts.back().rows, sink.height) << "refused only after the last row";
  }
}

const Bytes kStriped = TiffFile(Fixture({"Striped", PHOTOMETRIC_RGB, 3, 8}));

INSTANTIATE_TEST_SUITE_P(
    Files, BadTiff,
    testing::Values(
        BadTiffCase{"Empty", {}, "TIFF file is truncated"},
        BadTiffCase{"HeaderOnly", {'I', 'I', 42, 0}, "TIFF file is truncated"},
        BadTiffCase{"NotTiff",
                    {'I', 'I', 41, 0, 8, 0, 0, 0, 0, 0},
                    "TIFF image is not valid: Not a TIFF file, bad version number 41 (0x29)"},
        // The directory comes last: cut, it points past the end.
        BadTiffCase{"CutInDirectory", Cut(kStriped, kStriped.size() - 40), "TIFF file is truncated"},
        BadTiffCase{"StripPastTheEnd", GreyClaiming(100, 100, 10000, 100), "TIFF file is truncated"},
        // 400 million pixels in a file of some hundred bytes.
        BadTiffCase{"Bomb", GreyClaiming(20000, 20000, 20, 20, {{259, 3, {COMPRESSION_ADOBE_DEFLATE}}}),
                    "TIFF file is truncated"},
        BadTiffCase{"FloatingPoint", GreyClaiming(4, 4, 64, 64, {{258, 3, {32}}, {339, 3, {SAMPLEFORMAT_IEEEFP}}}),
                    "TIFF image is not supported: samples that are not unsigned integers"},
        BadTiffCase{"TwelveBits", GreyClaiming(4, 4, 24, 24, {{258, 3, {12}}}),
                    "TIFF image is not supported: photometric interpretation 1 with 1 samples of 12 bits"},
        BadTiffCase{"SeparatePlanes",
                    GreyClaiming(4, 4, 48, 48, {{258, 3, {8, 8, 8}}, {262, 3, {2}}, {277, 3, {3}}, {284, 3, {2}}}),
                    "TIFF image is not supported: samples in separate planes"},
        BadTiffCase{"HugeTiles",
                    GreyClaiming(4, 4, 16, 16, {{322, 4, {4096}}, {323, 4, {4096}}, {324, 4, {8}}, {325, 4, {16}}}),
                    "TIFF image is not supported: tiles of more than 4,194,304 pixels"},
        BadTiffCase{"TooManySamples",
                    GreyClaiming(4, 4, 144, 144,
                                 {{258, 3, std::vector<std::uint32_t>(9, 8)},
                                  {277, 3, {9}},
                                  {338, 3, std::vector<std::uint32_t>(8, 0)}}),
                    "TIFF image is not supported: more than 8 samples a pixel"},
        BadTiffCase{"TooWide", GreyClaiming(2000000, 1, 2000000, 2000000),
                    "TIFF image is not supported: wider than 1,000,000 pixels"}),
    CaseName());

}  // namespace

}  // namespace rgbhist::photo
