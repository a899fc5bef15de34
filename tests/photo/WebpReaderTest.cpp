// WebP files, lossy and lossless, with and without alpha, still and
// animated, read row by row as libwebp decodes them, and the files that must
// be refused.

#include <gtest/gtest.h>

#include "base/FileStream.h"
#include "base/GraphicsErrors.h"
#include "photo/ReadWebpFile.h"
#include "photo/RecordingPhotoSink.h"
#include "support/GraphicsTestSupport.h"
#include "support/PhotoBuilder.h"
#include "support/TempDir.h"
#include "support/WebpBuilder.h"

namespace rgbhist::photo {

namespace {

// Smooth ramps with noise, `channels` bytes a pixel.
Bytes Pixels(int width, int height, int channels, std::uint32_t seed) {
  const std::vector<std::uint16_t> noise =
      Samples(static_cast<std::size_t>(width) * static_cast<std::size_t>(height * channels), 40, seed);
  Bytes pixels;
  std::size_t i = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c, ++i) {
        const int ramp = c == 3 ? 100 : (c % 2 == 0 ? x * 200 / width : y * 200 / height);
        pixels.push_back(static_cast<std::uint8_t>(ramp + noise[i]));
      }
    }
  }
  return pixels;
}

Bytes Still(int width, int height, bool lossless, bool alpha, std::uint32_t seed = 3) {
  WebpFixture webp;
  webp.width = width;
  webp.height = height;
  webp.lossless = lossless;
  webp.alpha = alpha;
  webp.samples = Pixels(width, height, alpha ? 4 : 3, seed);
  return WebpFile(webp);
}

RecordingPhotoSink Read(const Bytes& bytes, const PhotoLimits& limits = {}) {
  TempDir dir;
  base::FileStream file(dir.Write("picture.webp", bytes));
  RecordingPhotoSink sink;
  ReadWebpFile(file, sink, limits);
  return sink;
}

struct WebpCase {
  const char* name;
  bool lossless;
  bool alpha;
  int width = 45;
  int height = 27;
};

void PrintTo(const WebpCase& c, std::ostream* os) { *os << c.name; }

class WebpReader : public testing::TestWithParam<WebpCase> {};

TEST_P(WebpReader, HandsWhatLibwebpDecodes) {
  const WebpCase& c = GetParam();
  const Bytes bytes = Still(c.width, c.height, c.lossless, c.alpha);
  const RecordingPhotoSink sink = Read(bytes);
  EXPECT_EQ(sink.width, c.width);
  EXPECT_EQ(sink.height, c.height);
  ASSERT_EQ(sink.parts.size(), 1u);
  EXPECT_EQ(sink.parts[0].rows, c.height);
  EXPECT_EQ(sink.Picture(), DecodeWebp(bytes));
}

INSTANTIATE_TEST_SUITE_P(Kinds, WebpReader,
                         testing::Values(WebpCase{"Lossy", false, false}, WebpCase{"LossyWithAlpha", false, true},
                                         WebpCase{"Lossless", true, false}, WebpCase{"LosslessWithAlpha", true, true},
                                         WebpCase{"OnePixel", false, false, 1, 1},
                                         // A file of several of the reader's steps of 64 KiB.
                                         WebpCase{"LosslessInSteps", true, false, 300, 300},
                                         WebpCase{"LossyInSteps", false, false, 700, 500}),
                         CaseName());

TEST(WebpReader, OfAnAnimationCountsTheFirstFrameOnItsBlackCanvas) {
  const Bytes first = Still(20, 10, true, false, 5);
  const Bytes second = Still(30, 16, false, false, 6);
  const Bytes animation = WebpAnimation(30, 16, {{6, 4, first}, {0, 0, second}});
  const RecordingPhotoSink sink = Read(animation);
  ASSERT_EQ(sink.width, 30);
  ASSERT_EQ(sink.height, 16);
  const Bytes frame = DecodeWebp(first);
  Bytes expected(3 * 30 * 16, 0);
  for (int y = 0; y < 10; ++y) {
    std::copy_n(frame.begin() + 3 * 20 * y, 3 * 20, expected.begin() + 3 * (30 * (y + 4) + 6));
  }
  EXPECT_EQ(sink.Picture(), expected);
}

// A lossy file that claims `width` x `height` in its frame header.
Bytes Claiming(int width, int height) {
  Bytes bytes = Still(16, 16, false, false);
  // RIFF header, "VP8 " chunk header, frame tag and start code: then the
  // 14-bit width and height, little-endian.
  bytes[26] = static_cast<std::uint8_t>(width);
  bytes[27] = static_cast<std::uint8_t>(width >> 8);
  bytes[28] = static_cast<std::uint8_t>(height);
  bytes[29] = static_cast<std::uint8_t>(height >> 8);
  return bytes;
}

Bytes Cut(Bytes bytes, std::size_t kept) {
  bytes.resize(kept);
  return bytes;
}

struct BadWebpCase {
  const char* name;
  Bytes bytes;
  std::string message;
};

void PrintTo(const BadWebpCase& c, std::ostream* os) { *os << c.name; }

class BadWebp : public testing::TestWithParam<BadWebpCase> {};

TEST_P(BadWebp, IsRefusedWithItsMessage) {
  const BadWebpCase& c = GetParam();
  TempDir dir;
  base::FileStream file(dir.Write("bad.webp", c.bytes));
  RecordingPhotoSink sink;
  ExpectFailure<base::EInvalidGraphic>([&] { ReadWebpFile(file, sink); }, c.message);
  if (!sink.parts.empty()) {
    EXPECT_LT(sink.parts[0].rows, sink.height) << "refused only after the last row";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadWebp,
    testing::Values(
        BadWebpCase{"Empty", {}, "WebP file is truncated"},
        BadWebpCase{"NotWebp",
                    {'R', 'I', 'F', 'F', 20, 0, 0, 0, 'W', 'E', 'B', 'X', 'V', 'P', '8', ' ', 0, 0, 0, 0, 0, 0, 0, 0},
                    "WebP image is not valid: no RIFF WEBP header"},
        BadWebpCase{"CutInHeader", Cut(Still(45, 27, false, false), 24), "WebP file is truncated"},
        BadWebpCase{"CutInLossyData", Cut(Still(45, 27, false, false), Still(45, 27, false, false).size() / 2),
                    "WebP file is truncated"},
        BadWebpCase{"CutInLosslessData", Cut(Still(45, 27, true, false), Still(45, 27, true, false).size() / 2),
                    "WebP file is truncated"},
        // 16383 x 16383 pixels from a couple of hundred bytes: refused before
        // anything is decoded.
        BadWebpCase{"Bomb", Claiming(16383, 16383), "WebP file is truncated"},
        BadWebpCase{"AnimationWithoutFrames", WebpAnimation(30, 16, {}),
                    "WebP image is not valid: its chunks do not parse"},
        BadWebpCase{"CutInFirstFrame", Cut(WebpAnimation(30, 16, {{0, 0, Still(30, 16, true, false)}}), 60),
                    "WebP file is truncated"}),
    CaseName());

TEST(WebpReader, BombIsRefusedBeforeAnyPart) {
  TempDir dir;
  base::FileStream file(dir.Write("bomb.webp", Claiming(16383, 16383)));
  RecordingPhotoSink sink;
  EXPECT_THROW(ReadWebpFile(file, sink), base::EInvalidGraphic);
  EXPECT_EQ(sink.width, 16383);
  EXPECT_TRUE(sink.parts.empty());
}

TEST(WebpReader, LosslessIsHeldToItsOwnAllowance) {
  // libwebp keeps a lossless picture whole, so it is allowed fewer pixels
  // per byte than a lossy one.
  PhotoLimits limits;
  limits.pixelsOfAnyFile = 0;
  limits.pixelsPerByte = 4;
  limits.webpLosslessPixelsPerByte = 0;
  const Bytes lossy = Still(45, 27, false, false);
  const Bytes lossless = Still(45, 27, true, false);
  ASSERT_GE(lossy.size() * limits.pixelsPerByte, 45u * 27);
  ASSERT_GE(lossless.size() * limits.pixelsPerByte, 45u * 27);
  EXPECT_EQ(Read(lossy, limits).parts.at(0).rows, 27);
  TempDir dir;
  base::FileStream file(dir.Write("lossless.webp", lossless));
  RecordingPhotoSink sink;
  ExpectFailure<base::EInvalidGraphic>([&] { ReadWebpFile(file, sink, limits); }, "WebP file is truncated");
  EXPECT_TRUE(sink.parts.empty());
}

TEST(WebpReader, ReadsNoFurtherThanItsRiffHeaderSays) {
  // Bytes after the RIFF chunk are not the picture's.
  Bytes bytes = Still(45, 27, true, false);
  const Bytes picture = DecodeWebp(bytes);
  bytes.resize(bytes.size() + 100000, 0xAB);
  EXPECT_EQ(Read(bytes).Picture(), picture);
}

TEST(WebpReader, APictureWithinItsFileSizeIsCounted) {
  // The same claim passes when the limits allow that many pixels for the
  // file's size; libwebp then finds the data too short.
  PhotoLimits generous;
  generous.pixelsPerByte = std::uint64_t{1} << 40;
  TempDir dir;
  base::FileStream file(dir.Write("claim.webp", Claiming(16383, 16383)));
  RecordingPhotoSink sink;
  EXPECT_THROW(ReadWebpFile(file, sink, generous), base::EInvalidGraphic);
  EXPECT_EQ(sink.parts.size(), 1u);
}

}  // namespace

}  // namespace rgbhist::photo
