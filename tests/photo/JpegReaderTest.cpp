// JPEG files in colour, grey and CMYK, baseline and progressive, read row by
// row as libjpeg decodes them with its defaults, and the files that must be
// refused.

#include <gtest/gtest.h>

#include "base/FileStream.h"
#include "base/GraphicsErrors.h"
#include "photo/ReadJpegFile.h"
#include "photo/RecordingPhotoSink.h"
#include "support/GraphicsTestSupport.h"
#include "support/PhotoBuilder.h"
#include "support/TempDir.h"

namespace rgbhist::photo {

namespace {

Bytes PhotoSamples(int width, int height, int components, std::uint32_t seed) {
  // Smooth ramps with noise: what JPEG is made for, with detail to lose.
  const std::vector<std::uint16_t> noise = Samples(static_cast<std::size_t>(width * height * components), 24, seed);
  Bytes samples;
  std::size_t i = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < components; ++c, ++i) {
        const int ramp = (c % 2 == 0 ? x * 200 / width : y * 200 / height) + 16;
        samples.push_back(static_cast<std::uint8_t>(ramp + noise[i]));
      }
    }
  }
  return samples;
}

struct JpegCase {
  const char* name;
  int components;
  int chromaFactor;
  bool progressive;
  int width = 45;
  int height = 27;
};

void PrintTo(const JpegCase& c, std::ostream* os) { *os << c.name; }

// libjpeg's own decode of the file, as 24-bit blue, green, red.
Bytes ReferenceBgr(const Bytes& file, int components) {
  const Bytes decoded = DecodeJpeg(file, components);
  Bytes bgr;
  for (std::size_t i = 0; i < decoded.size(); i += static_cast<std::size_t>(components)) {
    if (components == 1) {
      bgr.insert(bgr.end(), {decoded[i], decoded[i], decoded[i]});
    } else if (components == 3) {
      bgr.insert(bgr.end(), {decoded[i + 2], decoded[i + 1], decoded[i]});
    } else {
      // Stored inverted: each colour is (255 - C) (255 - K) / 255, rounded.
      const auto mix = [&](std::size_t c) {
        return static_cast<std::uint8_t>((decoded[i + c] * decoded[i + 3] + 127) / 255);
      };
      bgr.insert(bgr.end(), {mix(2), mix(1), mix(0)});
    }
  }
  return bgr;
}

class JpegReader : public testing::TestWithParam<JpegCase> {};

TEST_P(JpegReader, HandsWhatLibjpegDecodes) {
  const JpegCase& c = GetParam();
  JpegFixture jpeg;
  jpeg.width = c.width;
  jpeg.height = c.height;
  jpeg.components = c.components;
  jpeg.chromaFactor = c.chromaFactor;
  jpeg.progressive = c.progressive;
  jpeg.samples = PhotoSamples(c.width, c.height, c.components, 9);
  const Bytes bytes = JpegFile(jpeg);

  TempDir dir;
  base::FileStream file(dir.Write("photo.jpg", bytes));
  RecordingPhotoSink sink;
  ReadJpegFile(file, sink);
  EXPECT_EQ(sink.width, c.width);
  EXPECT_EQ(sink.height, c.height);
  ASSERT_EQ(sink.parts.size(), 1u);
  EXPECT_EQ(sink.parts[0].rows, c.height);
  EXPECT_EQ(sink.Picture(), ReferenceBgr(bytes, c.components));
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegReader,
                         testing::Values(JpegCase{"Colour420", 3, 2, false}, JpegCase{"Colour444", 3, 1, false},
                                         JpegCase{"Colour420Progressive", 3, 2, true}, JpegCase{"Grey", 1, 1, false},
                                         JpegCase{"GreyProgressive", 1, 1, true}, JpegCase{"Cmyk", 4, 1, false},
                                         JpegCase{"OnePixel", 3, 2, false, 1, 1},
                                         // More rows than one call of libjpeg hands over.
                                         JpegCase{"Tall", 3, 2, false, 3, 300}),
                         CaseName());

TEST(JpegReader, CmykBecomesWhatPillowMakesOfIt) {
  // Flat blocks at quality 100 decode to the very samples stored.
  JpegFixture jpeg;
  jpeg.width = 8;
  jpeg.height = 8;
  jpeg.components = 4;
  jpeg.quality = 100;
  jpeg.chromaFactor = 1;
  // Stored inverted, as Adobe does: C 55, M 155, Y 0, K 55.
  for (int i = 0; i < 64; ++i) jpeg.samples.insert(jpeg.samples.end(), {200, 100, 255, 200});
  TempDir dir;
  base::FileStream file(dir.Write("cmyk.jpg", JpegFile(jpeg)));
  RecordingPhotoSink sink;
  ReadJpegFile(file, sink);
  // Red (255 - 55) * 200 / 255 = 156.9, green 100 * 200 / 255 = 78.4, blue 200.
  Bytes expected;
  for (int i = 0; i < 64; ++i) expected.insert(expected.end(), {200, 78, 157});
  EXPECT_EQ(sink.Picture(), expected);
}

Bytes Colour(bool progressive, int width = 64, int height = 48) {
  JpegFixture jpeg;
  jpeg.width = width;
  jpeg.height = height;
  jpeg.progressive = progressive;
  jpeg.samples = PhotoSamples(width, height, 3, 4);
  return JpegFile(jpeg);
}

// A small file whose start of frame is patched to claim a picture of that
// size, ending after one byte of scan data: far too little for the picture.
Bytes ClaimingJpeg(std::uint16_t width, std::uint16_t height, bool arithmetic = false, bool progressive = false) {
  JpegFixture jpeg;
  jpeg.width = 8;
  jpeg.height = 8;
  jpeg.arithmetic = arithmetic;
  jpeg.progressive = progressive;
  jpeg.samples = PhotoSamples(8, 8, 3, 4);
  Bytes file = JpegFile(jpeg);
  // The start of frame: FFCn but for C4 (Huffman tables), C8 and CC
  // (arithmetic conditioning); length, precision, height, width.
  std::size_t frame = 0;
  for (std::size_t i = 0; i + 8 < file.size() && frame == 0; ++i) {
    const std::uint8_t marker = file[i + 1];
    if (file[i] == 0xFF && (marker & 0xF0) == 0xC0 && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) frame = i;
  }
  file[frame + 5] = static_cast<std::uint8_t>(height >> 8);
  file[frame + 6] = static_cast<std::uint8_t>(height);
  file[frame + 7] = static_cast<std::uint8_t>(width >> 8);
  file[frame + 8] = static_cast<std::uint8_t>(width);
  // Keep the first scan's header and one byte of its data, then end.
  std::size_t scan = frame;
  while (!(file[scan] == 0xFF && file[scan + 1] == 0xDA)) ++scan;
  file.resize(scan + 2 + ((file[scan + 2] << 8) | file[scan + 3]) + 1);
  file.insert(file.end(), {0xFF, 0xD9});
  return file;
}

struct BadJpegCase {
  const char* name;
  Bytes bytes;
  std::string message;
  PhotoLimits limits;
};

void PrintTo(const BadJpegCase& c, std::ostream* os) { *os << c.name; }

class BadJpeg : public testing::TestWithParam<BadJpegCase> {};

TEST_P(BadJpeg, IsRefusedWithItsMessage) {
  const BadJpegCase& c = GetParam();
  TempDir dir;
  base::FileStream file(dir.Write("bad.jpg", c.bytes));
  RecordingPhotoSink sink;
  ExpectFailure<base::EInvalidGraphic>([&] { ReadJpegFile(file, sink, c.limits); }, c.message);
  if (!sink.parts.empty()) {
    EXPECT_LT(sink.parts[0].rows, sink.height) << "refused only after the last row";
  }
}

Bytes CutJpeg(bool progressive, std::size_t kept) {
  Bytes bytes = Colour(progressive);
  bytes.resize(kept);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadJpeg,
    testing::Values(
        BadJpegCase{"Empty", {}, "JPEG file is truncated", {}},
        BadJpegCase{"NotJpeg",
                    {0x89, 'P', 'N', 'G', 0, 0},
                    "JPEG image is not valid: Not a JPEG file: starts with 0x89 0x50",
                    {}},
        BadJpegCase{"CutInHeader", CutJpeg(false, 100), "JPEG file is truncated", {}},
        BadJpegCase{"CutInScan", CutJpeg(false, Colour(false).size() - 300), "JPEG file is truncated", {}},
        BadJpegCase{"NoEndMarker", CutJpeg(false, Colour(false).size() - 2), "JPEG file is truncated", {}},
        BadJpegCase{"CutInProgressiveScans", CutJpeg(true, Colour(true).size() / 2), "JPEG file is truncated", {}},
        // 60000 x 60000 grey pixels need 56 million blocks, a bit each at least.
        BadJpegCase{"Bomb", ClaimingJpeg(60000, 60000), "JPEG file is truncated", {}},
        // Arithmetic-coded data read as zeros past the end marker, so these
        // would be decoded whole: 1.6 G pixels, and the progressive one into a
        // buffer of 430 MB.
        BadJpegCase{"ArithmeticBomb", ClaimingJpeg(40000, 40000, true), "JPEG file is truncated", {}},
        BadJpegCase{"ArithmeticProgressiveBomb", ClaimingJpeg(12000, 12000, true, true), "JPEG file is truncated", {}},
        BadJpegCase{"TooManyScans", Colour(true), "JPEG image has too many scans", {std::uint64_t{1} << 30, 3}},
        BadJpegCase{"CoefficientsPastTheLimit",
                    Colour(true),
                    "JPEG image needs more memory to decode than allowed",
                    {4096, 500}}),
    CaseName());

TEST(JpegReader, ArithmeticCodingMayTakeLessThanABitPerBlock) {
  // A flat grey picture of 65,536 blocks in far fewer bytes than a Huffman
  // code a block would take; it is no bomb, and counted.
  JpegFixture jpeg;
  jpeg.width = 2048;
  jpeg.height = 2048;
  jpeg.components = 1;
  jpeg.arithmetic = true;
  jpeg.samples.assign(2048 * 2048, 90);
  const Bytes bytes = JpegFile(jpeg);
  ASSERT_LT(bytes.size(), 2048u * 2048 / (8 * 64));
  TempDir dir;
  base::FileStream file(dir.Write("flat.jpg", bytes));
  RecordingPhotoSink sink;
  ReadJpegFile(file, sink);
  ASSERT_EQ(sink.parts.size(), 1u);
  EXPECT_EQ(sink.parts[0].rows, 2048);
}

// A flat grey progressive picture: its first scan codes the DC of each block
// in one bit, the others cost next to nothing. Coefficients for 128 bytes a
// block from an eighth of a byte: a thousand times the file's size.
Bytes FlatProgressiveGrey(int width, int height, std::vector<std::array<int, 4>> scans) {
  JpegFixture jpeg;
  jpeg.width = width;
  jpeg.height = height;
  jpeg.components = 1;
  jpeg.progressive = true;
  jpeg.scans = std::move(scans);
  jpeg.samples.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 128);
  return JpegFile(jpeg);
}

// The DC scan, then the AC coefficients one scan each up to `bands`, then
// the rest in one.
std::vector<std::array<int, 4>> ScansOfBands(int bands) {
  std::vector<std::array<int, 4>> scans{{0, 0, 0, 0}};
  for (int k = 1; k <= bands; ++k) scans.push_back({k, k, 0, 0});
  scans.push_back({bands + 1, 63, 0, 0});
  return scans;
}

TEST(JpegReader, ProgressiveCoefficientsAreHeldToTheFileSize) {
  // 22000 x 22000 at a bit per block passes every other limit in 945 KB, and
  // would take 968 MB of coefficients.
  const Bytes bomb = FlatProgressiveGrey(4096, 4096, ScansOfBands(0));
  ASSERT_LT(bomb.size() * 4, std::uint64_t{512} * 512) << "the picture's blocks exceed four per byte";
  TempDir dir;
  base::FileStream file(dir.Write("bomb.jpg", bomb));
  RecordingPhotoSink sink;
  ExpectFailure<base::EInvalidGraphic>([&] { ReadJpegFile(file, sink); },
                                       "JPEG image needs more memory to decode than allowed");
  EXPECT_TRUE(sink.parts.empty());
}

TEST(JpegReader, ProgressiveScansAreHeldToTheFileSize) {
  // 22 scans, each over all 16,384 blocks of a picture allowed to keep
  // them: more than the 16 passes over them its size allows.
  const Bytes bytes = FlatProgressiveGrey(1024, 1024, ScansOfBands(20));
  PhotoLimits limits;
  limits.jpegBlocksOfAnyFile = 16384;
  ASSERT_LT(bytes.size() * limits.jpegBlocksPerByte, 16384u) << "the file's size alone allows 16 passes or more";
  TempDir dir;
  const std::string path = dir.Write("scans.jpg", bytes);
  {
    base::FileStream file(path);
    RecordingPhotoSink sink;
    ExpectFailure<base::EInvalidGraphic>([&] { ReadJpegFile(file, sink, limits); }, "JPEG image has too many scans");
    EXPECT_TRUE(sink.parts.empty());
  }
  // Within a budget of 32 passes over the blocks, the same file counts.
  limits.jpegScanPasses = 32;
  base::FileStream file(path);
  RecordingPhotoSink sink;
  ReadJpegFile(file, sink, limits);
  EXPECT_EQ(sink.parts.at(0).rows, 1024);
}

TEST(JpegReader, ProgressivePhotoAtQuality90Counts) {
  // Made as Pillow makes it (libjpeg's progression, 4:2:0), and read with
  // no allowance for any file whatever its size, so that only its own size
  // lets it through.
  JpegFixture jpeg;
  jpeg.width = 640;
  jpeg.height = 480;
  jpeg.progressive = true;
  jpeg.samples = PhotoSamples(jpeg.width, jpeg.height, 3, 11);
  PhotoLimits limits;
  limits.jpegBlocksOfAnyFile = 0;
  TempDir dir;
  base::FileStream file(dir.Write("photo.jpg", JpegFile(jpeg)));
  RecordingPhotoSink sink;
  ReadJpegFile(file, sink, limits);
  EXPECT_EQ(sink.parts.at(0).rows, 480);
}

TEST(JpegReader, BaselineNeedsNoWholePictureMemory) {
  // A limit far below the coefficients of the whole picture does not matter
  // to a baseline file, which is decoded a row of blocks at a time.
  TempDir dir;
  base::FileStream file(dir.Write("baseline.jpg", Colour(false)));
  RecordingPhotoSink sink;
  ReadJpegFile(file, sink, {4096, 500});
  EXPECT_EQ(sink.parts.at(0).rows, 48);
}

}  // namespace

}  // namespace rgbhist::photo
