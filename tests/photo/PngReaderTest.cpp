// PNG files of every colour type, bit depth and interlacing, read row by row
// with the colours Pillow's conversion to RGB gives, and the files that must
// be refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <tuple>

#include "base/FileStream.h"
#include "base/GraphicsErrors.h"
#include "photo/ReadPngFile.h"
#include "photo/RecordingPhotoSink.h"
#include "support/GraphicsTestSupport.h"
#include "support/PhotoBuilder.h"
#include "support/TempDir.h"

namespace rgbhist::photo {

namespace {

struct PngCase {
  const char* name;
  int depth;
  int colorType;
  bool interlaced;
  int width = 13;
  int height = 11;
  int paletteEntries = 0;  // for palette pictures: how many PLTE holds
  Bytes filters{};         // row filter types in turn; 0 alone when empty
  std::size_t idatChunkBytes = 0;
};

void PrintTo(const PngCase& c, std::ostream* os) { *os << c.name; }

// What Pillow's convert("RGB") makes of one pixel's samples.
dib::RgbQuad Expected(const PngCase& c, const std::uint16_t* s, const Bytes& palette) {
  const auto byte = [&](std::uint16_t v) { return static_cast<std::uint8_t>(c.depth == 16 ? v >> 8 : v); };
  switch (c.colorType) {
    case 0:
    case 4: {
      // Grey levels of fewer bits are scaled up; 16-bit ones lose their low byte.
      const auto level = c.depth >= 8 ? byte(s[0]) : static_cast<std::uint8_t>(s[0] * 255 / ((1 << c.depth) - 1));
      return Rgb(level, level, level);
    }
    case 3: {
      const std::size_t i = s[0];
      if (3 * i + 2 < palette.size()) return Rgb(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
      const auto grey = static_cast<std::uint8_t>(i);  // past the palette: grey of the index
      return Rgb(grey, grey, grey);
    }
    default:
      return Rgb(byte(s[0]), byte(s[1]), byte(s[2]));
  }
}

class PngReader : public testing::TestWithParam<PngCase> {};

TEST_P(PngReader, HandsEveryPixelWithPillowsColours) {
  const PngCase& c = GetParam();
  PngFixture png;
  png.width = c.width;
  png.height = c.height;
  png.depth = c.depth;
  png.colorType = c.colorType;
  png.interlaced = c.interlaced;
  png.filters = c.filters;
  png.idatChunkBytes = c.idatChunkBytes;
  const auto channels = static_cast<std::size_t>(PngChannels(c.colorType));
  const std::size_t pixels = static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height);
  png.samples = Samples(pixels * channels, (1u << c.depth) - 1, 17);
  if (c.colorType == 3) {
    for (const auto v : Samples(3 * static_cast<std::size_t>(c.paletteEntries), 255, 5)) {
      png.palette.push_back(static_cast<std::uint8_t>(v));
    }
  }

  TempDir dir;
  base::FileStream file(dir.Write("picture.png", PngFile(png)));
  RecordingPhotoSink sink;
  ReadPngFile(file, sink);

  EXPECT_EQ(sink.width, c.width);
  EXPECT_EQ(sink.height, c.height);
  std::size_t handed = 0;
  for (const auto& part : sink.parts) handed += static_cast<std::size_t>(part.layout.width * part.layout.height);
  EXPECT_EQ(handed, pixels);
  // Adam7 passes start at these columns and rows; one that starts outside
  // the picture holds no pixels and is left out.
  constexpr int kPassStart[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};
  std::size_t passes = 0;
  for (const auto& [x, y] : kPassStart) passes += x < c.width && y < c.height ? 1 : 0;
  EXPECT_EQ(sink.parts.size(), c.interlaced ? passes : 1u);
  Bytes expected;
  for (std::size_t i = 0; i < pixels; ++i) {
    const dib::RgbQuad colour = Expected(c, &png.samples[i * channels], png.palette);
    expected.insert(expected.end(), {colour.blue, colour.green, colour.red});
  }
  EXPECT_EQ(sink.Picture(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PngReader,
    testing::Values(PngCase{"Grey1", 1, 0, false}, PngCase{"Grey2", 2, 0, false}, PngCase{"Grey4", 4, 0, true},
                    PngCase{"Grey8", 8, 0, false}, PngCase{"Grey16", 16, 0, true}, PngCase{"GreyAlpha8", 8, 4, false},
                    PngCase{"GreyAlpha16", 16, 4, true}, PngCase{"Rgb8", 8, 2, false},
                    PngCase{"Rgb8Interlaced", 8, 2, true}, PngCase{"Rgb16", 16, 2, false}, PngCase{"Rgba8", 8, 6, true},
                    PngCase{"Rgba16", 16, 6, false}, PngCase{"Palette1", 1, 3, false, 13, 11, 2},
                    PngCase{"Palette2", 2, 3, true, 13, 11, 4}, PngCase{"Palette4ShortTable", 4, 3, false, 13, 11, 5},
                    PngCase{"Palette8ShortTable", 8, 3, true, 13, 11, 100},
                    // Adam7 passes without pixels are left out: one pixel is one pass.
                    PngCase{"Rgb8OnePixelInterlaced", 8, 2, true, 1, 1},
                    // Every filter type, and the data cut into IDAT chunks of a few
                    // bytes, which also splits the zlib header; each row's filter
                    // differs from the one above.
                    PngCase{"Rgb8EveryFilter", 8, 2, false, 37, 9, 0, {0, 1, 2, 3, 4}, 7},
                    PngCase{"Rgba8EveryFilter", 8, 6, false, 21, 10, 0, {4, 3, 2, 1, 0}, 5},
                    PngCase{"Grey8EveryFilter", 8, 0, false, 17, 10, 0, {1, 2, 3, 4, 0}, 3},
                    PngCase{"Palette8EveryFilter", 8, 3, false, 19, 10, 256, {3, 4, 0, 1, 2}, 1},
                    PngCase{"Rgb8InterlacedEveryFilter", 8, 2, true, 37, 19, 0, {0, 1, 2, 3, 4}, 7},
                    PngCase{"Rgb8Paeth", 8, 2, false, 37, 9, 0, {4}}, PngCase{"Rgba8Paeth", 8, 6, false, 5, 8, 0, {4}},
                    PngCase{"Rgb16EveryFilter", 16, 2, false, 9, 10, 0, {4, 3, 2, 1, 0}},
                    PngCase{"Grey2EveryFilter", 2, 0, false, 13, 10, 0, {4, 1, 3, 2}},
                    // Rows inflated in batches of many, and of one row each.
                    PngCase{"Rgb8ManyBatches", 8, 2, false, 5, 20000, 0, {4, 1}, 65536},
                    PngCase{"Rgb8RowsWiderThanABatch", 8, 2, false, 50000, 3, 0, {4, 2, 3}}),
    CaseName());

TEST(PngReader, TransparencyIsIgnored) {
  PngFixture png;
  png.width = 2;
  png.colorType = 3;
  png.samples = {0, 1};
  png.palette = {10, 20, 30, 40, 50, 60};
  png.transparency = {0, 0};  // both entries fully transparent
  TempDir dir;
  base::FileStream file(dir.Write("clear.png", PngFile(png)));
  RecordingPhotoSink sink;
  ReadPngFile(file, sink);
  EXPECT_EQ(sink.Picture(), (Bytes{30, 20, 10, 60, 50, 40}));
}

// Rows are inflated in batches of 131,072 bytes at most. When a batch ends
// within a match, the inflater keeps the rest of it for the next batch,
// and may have taken all of its input by then: here the rows after the
// first hundred are all black, and the last batch is one row.
TEST(PngReader, ReadsWhatTheInflaterHoldsAtTheEndOfItsInput) {
  PngFixture png;
  png.width = 5;
  png.height = 131072 / 16 + 1;
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < 3 * png.width; ++x)
      png.samples.push_back(static_cast<std::uint16_t>(y < 100 ? (y * 7 + x) % 256 : 0));
  }
  TempDir dir;
  base::FileStream file(dir.Write("flat.png", PngFile(png)));
  RecordingPhotoSink sink;
  ReadPngFile(file, sink);
  Bytes bgr;
  for (std::size_t i = 0; i < png.samples.size(); i += 3) {
    for (std::size_t k : {2, 1, 0}) bgr.push_back(static_cast<std::uint8_t>(png.samples[i + k]));
  }
  EXPECT_EQ(sink.Picture(), bgr);
}

struct BadPngCase {
  const char* name;
  Bytes bytes;
  std::string message;
  bool begun;  // the sink heard of the size before the refusal
};

void PrintTo(const BadPngCase& c, std::ostream* os) { *os << c.name; }

Bytes SmallPng() {
  PngFixture png;
  png.width = 40;
  png.height = 30;
  png.samples = Samples(40 * 30 * 3, 255, 3);
  return PngFile(png);
}

Bytes Cut(Bytes bytes, std::size_t dropped) {
  bytes.resize(bytes.size() - dropped);
  return bytes;
}

Bytes WithByte(Bytes bytes, std::size_t at, std::uint8_t value) {
  bytes[at] = value;
  return bytes;
}

// A header and a little compressed data that claim a large picture.
Bytes ClaimingPng(std::uint32_t width, std::uint32_t height, int depth, int colorType) {
  Bytes file = PngSignature();
  Append(file, PngChunk("IHDR", PngHeader(width, height, depth, colorType)));
  Append(file, PngChunk("IDAT", {0x78, 0x9C, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01}));
  Append(file, PngChunk("IEND", {}));
  return file;
}

class BadPng : public testing::TestWithParam<BadPngCase> {};

TEST_P(BadPng, IsRefusedWithItsMessage) {
  const BadPngCase& c = GetParam();
  TempDir dir;
  base::FileStream file(dir.Write("bad.png", c.bytes));
  RecordingPhotoSink sink;
  ExpectFailure<base::EInvalidGraphic>([&] { ReadPngFile(file, sink); }, c.message);
  EXPECT_EQ(sink.begins, c.begun ? 1 : 0);
}

const std::size_t kIdatData = 8 + 25 + 8;  // signature, IHDR chunk, IDAT's length and type

INSTANTIATE_TEST_SUITE_P(
    Files, BadPng,
    testing::Values(
        BadPngCase{"Empty", {}, "PNG file is truncated", false},
        BadPngCase{"NotPng", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, "PNG image is not valid: Not a PNG file", false},
        BadPngCase{"CutInHeader", Cut(SmallPng(), SmallPng().size() - 20), "PNG file is truncated", false},
        BadPngCase{"CutInPixels", Cut(SmallPng(), 200), "PNG file is truncated", true},
        BadPngCase{"NoEndChunk", Cut(SmallPng(), 12), "PNG file is truncated", true},
        BadPngCase{"BadHeaderCrc", WithByte(SmallPng(), 29, 0x55), "PNG image is not valid: IHDR: CRC error", false},
        BadPngCase{"BadPixelData", WithByte(SmallPng(), kIdatData + 1, 0xFF),
                   "PNG image is not valid: IDAT: incorrect header check", true},
        BadPngCase{"TooWide", ClaimingPng(1000001, 1, 8, 0),
                   "PNG image is wider than 1,000,000 pixels, the most it may be", false},
        // 2,000,000,000 pixels from a file of 70 bytes: no deflate stream is that dense.
        BadPngCase{"Bomb", ClaimingPng(1000000, 2000, 1, 0), "PNG file is truncated", true}),
    CaseName());

// Faults in the pixel data and in the chunks after it. Each is checked in a
// file that is not interlaced and in one that is: this reader reads the
// first's data itself and hands the second's to libpng, and both must
// refuse or accept alike.
struct DataCase {
  const char* name;
  std::function<Bytes(PngFixture&)> make;  // the file, from a 24 x 6 RGB fixture
  std::string message;                     // empty: the file is read whole
};

void PrintTo(const DataCase& c, std::ostream* os) { *os << c.name; }

// The offset of the last byte of the file's first chunk of `type`'s CRC.
std::size_t LastCrcByte(const Bytes& file, const std::string& type) {
  for (std::size_t at = 8; at + 8 <= file.size();) {
    const std::size_t length =
        std::size_t{file[at]} << 24 | std::size_t{file[at + 1]} << 16 | std::size_t{file[at + 2]} << 8 | file[at + 3];
    if (std::equal(type.begin(), type.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 4))) {
      return at + 8 + length + 3;
    }
    at += 12 + length;
  }
  throw std::runtime_error("no such chunk");
}

Bytes FlipLastCrcByte(Bytes file, const std::string& type) {
  file[LastCrcByte(file, type)] ^= 0x01;
  return file;
}

// The fixture's header over `stream`.
Bytes WithStream(const PngFixture& png, const Bytes& stream) {
  Bytes file = PngSignature();
  Append(file, PngChunk("IHDR", PngHeader(static_cast<std::uint32_t>(png.width), static_cast<std::uint32_t>(png.height),
                                          png.depth, png.colorType, png.interlaced)));
  Append(file, PngChunk("IDAT", stream));
  Append(file, PngChunk("IEND", {}));
  return file;
}

class PngData : public testing::TestWithParam<std::tuple<DataCase, bool>> {};

TEST_P(PngData, FaultsAreFoundAsLibpngFindsThem) {
  const auto& [c, interlaced] = GetParam();
  PngFixture png;
  png.width = 24;
  png.height = 6;
  png.interlaced = interlaced;
  png.samples = Samples(24 * 6 * 3, 255, 9);
  png.filters = {4, 1, 3, 2};
  TempDir dir;
  base::FileStream file(dir.Write("data.png", c.make(png)));
  RecordingPhotoSink sink;
  if (c.message.empty()) {
    ReadPngFile(file, sink);
    Bytes bgr;
    for (std::size_t i = 0; i < png.samples.size(); i += 3) {
      for (std::size_t k : {2, 1, 0}) bgr.push_back(static_cast<std::uint8_t>(png.samples[i + k]));
    }
    EXPECT_EQ(sink.Picture(), bgr);
  } else {
    ExpectFailure<base::EInvalidGraphic>([&] { ReadPngFile(file, sink); }, c.message);
  }
}

Bytes ChunkClaiming(const std::string& type, std::uint32_t length) {
  Bytes chunk = PngChunk(type, {});
  for (int i = 0; i < 4; ++i) chunk[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
  return chunk;
}

const DataCase kDataCases[] = {
    {"Whole", [](PngFixture& png) { return PngFile(png); }, ""},
    {"BadIdatCrc", [](PngFixture& png) { return FlipLastCrcByte(PngFile(png), "IDAT"); },
     "PNG image is not valid: IDAT: CRC error"},
    {"BadCrcOfALaterIdat",
     [](PngFixture& png) {
       png.idatChunkBytes = 10;
       Bytes file = PngFile(png);
       file[8 + 25 + 22 + 21] ^= 0x01;  // the second IDAT chunk's CRC
       return file;
     },
     "PNG image is not valid: IDAT: CRC error"},
    {"FilterTypeFive",
     [](PngFixture& png) {
       png.filters = {0, 5};
       return PngFile(png);
     },
     "PNG image is not valid: bad adaptive filter value"},
    {"StreamEndsBeforeTheLastRow",
     [](PngFixture& png) {
       png.rawBytesDropped = 10;
       return PngFile(png);
     },
     "PNG image is not valid: Not enough image data"},
    {"StreamCutShort",
     [](PngFixture& png) {
       Bytes stream = PngImageStream(png);
       stream.resize(stream.size() / 2);
       return WithStream(png, stream);
     },
     "PNG image is not valid: Not enough image data"},
    {"BadAdler",
     [](PngFixture& png) {
       Bytes stream = PngImageStream(png);
       stream.back() ^= 0x01;
       return WithStream(png, stream);
     },
     "PNG image is not valid: IDAT: incorrect data check"},
    {"PresetDictionary",
     [](PngFixture& png) {
       Bytes stream = PngImageStream(png);
       stream[1] = 0xBB;  // 0x78BB: FDICT set, and a header check that holds
       return WithStream(png, stream);
     },
     "PNG image is not valid: IDAT: missing LZ dictionary"},
    {"HeaderAfterData",
     [](PngFixture& png) {
       png.afterData = PngChunk("IHDR", PngHeader(24, 6, 8, 2));
       return PngFile(png);
     },
     "PNG image is not valid: IHDR: out of place"},
    {"HugeIdatChunk",
     [](PngFixture& png) {
       png.idatChunkBytes = 10;
       Bytes file = PngFile(png);
       file[8 + 25 + 22 + 2] = 0x10;  // the second IDAT chunk claims 1 MiB more
       return file;
     },
     "PNG file is truncated"},
    {"ChunkNameNotLetters",
     [](PngFixture& png) {
       png.afterData = PngChunk("a1cd", {});
       return PngFile(png);
     },
     "PNG image is not valid: a[31]cd: invalid chunk type"},
    // After the data, libpng passes over any chunk, the longest too.
    {"HugeChunkAfterData",
     [](PngFixture& png) {
       png.afterData = ChunkClaiming("teXt", 0x7FFFFFFF);
       return PngFile(png);
     },
     "PNG file is truncated"},
    {"BadEndCrc", [](PngFixture& png) { return FlipLastCrcByte(PngFile(png), "IEND"); },
     "PNG image is not valid: IEND: CRC error"},
    {"CutAfterData",
     [](PngFixture& png) {
       Bytes file = PngFile(png);
       file.resize(file.size() - 12);
       return file;
     },
     "PNG file is truncated"},
    // What libpng only warns of.
    {"AncillaryChunkWithBadCrcAfterData",
     [](PngFixture& png) {
       png.afterData = PngChunk("tIME", {7, 230, 1, 2, 3, 4, 5});
       png.afterData.back() ^= 0x01;
       return PngFile(png);
     },
     ""},
    {"UnknownCriticalChunkAfterData",
     [](PngFixture& png) {
       png.afterData = PngChunk("ABCD", {1, 2, 3});
       return PngFile(png);
     },
     ""},
    {"EmptyIdatAfterOthers",
     [](PngFixture& png) {
       png.afterData = PngChunk("tEXt", {'a', 0, 'b'});
       Append(png.afterData, PngChunk("IDAT", {}));
       return PngFile(png);
     },
     ""},
};

INSTANTIATE_TEST_SUITE_P(Faults, PngData, testing::Combine(testing::ValuesIn(kDataCases), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<DataCase, bool>>& param) {
                           return std::string(std::get<0>(param.param).name) +
                                  (std::get<1>(param.param) ? "Interlaced" : "");
                         });

}  // namespace

}  // namespace rgbhist::photo
