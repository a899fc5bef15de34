// GIF files' first frames, with their colour tables, on screens larger and
// smaller than the frame, and the files that must be refused.

#include <gtest/gtest.h>

#include "base/FileStream.h"
#include "base/GraphicsErrors.h"
#include "photo/ReadGifFile.h"
#include "photo/RecordingPhotoSink.h"
#include "support/GifBuilder.h"
#include "support/GraphicsTestSupport.h"
#include "support/PhotoBuilder.h"
#include "support/TempDir.h"

namespace rgbhist::photo {

namespace {

// Three bytes an entry, so 256 entries make 768 bytes; a top of 255 suits the narrowing to bytes.
Bytes Colours(std::size_t entries, std::uint32_t seed) {
  const std::vector<std::uint16_t> values = Samples(3 * entries, 255, seed);
  return Bytes(values.begin(), values.end());
}

// Frame passes a top of 255 whatever the table holds, so a short table can meet indices past its
// end.
Bytes Indices(std::size_t count, std::uint32_t top, std::uint32_t seed) {
  const std::vector<std::uint16_t> values = Samples(count, top, seed);
  return Bytes(values.begin(), values.end());
}

RecordingPhotoSink Read(const Bytes& bytes) {
  // Declared before the file, so that the directory is destroyed after the stream reading from it.
  TempDir dir;
  base::FileStream file(dir.Write("picture.gif", bytes));
  RecordingPhotoSink sink;
  ReadGifFile(file, sink);
  return sink;
}

struct GifCase {
  const char* name;
  GifFixture gif;
};

void PrintTo(const GifCase& c, std::ostream* os) { *os << c.name; }

// What Pillow makes of the fixture: the screen grown to hold the frame,
// filled with the transparent index or 0, each index the colour of the
// frame's table, the global one or grey; grey past a short table.
Bytes Expected(const GifFixture& gif) {
  // A frame reaching past the screen enlarges it: an 11 x 9 frame at 3, 2 on an 8 x 8 screen makes
  // a picture of 14 x 11.
  const int width = std::max(gif.screenWidth, gif.left + gif.width);
  const int height = std::max(gif.screenHeight, gif.top + gif.height);
  // A local table replaces the global one whole; entries it lacks are not looked up there.
  const Bytes& table = !gif.localColours.empty() ? gif.localColours : gif.globalColours;
  const auto colour = [&](std::uint8_t index, std::size_t c) {
    // Tables hold red, green, blue and the picture blue, green, red, so component 0 reads byte 2
    // of the entry. With 16 entries, 48 bytes, index 15 ends at byte 47 and is found; index 16
    // would need byte 50 and becomes grey 16.
    return 3u * index + 2 < table.size() ? table[3u * index + 2 - c] : index;
  };
  Bytes picture;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool inside = x >= gif.left && x < gif.left + gif.width && y >= gif.top && y < gif.top + gif.height;
      // Indices run row by row from the frame's own corner: in an 11-wide frame at 5, 4, pixel 6,
      // 5 is number 1 * 11 + 1 = 12. The fill index goes through the table too.
      const std::uint8_t index = inside
                                     ? gif.indices[static_cast<std::size_t>((y - gif.top) * gif.width + (x - gif.left))]
                                     : static_cast<std::uint8_t>(gif.transparent.value_or(0));
      for (std::size_t c = 0; c < 3; ++c) picture.push_back(colour(index, c));
    }
  }
  return picture;
}

GifFixture Frame(int screenWidth, int screenHeight, int left, int top, int width, int height) {
  GifFixture gif;
  gif.screenWidth = screenWidth;
  gif.screenHeight = screenHeight;
  gif.left = left;
  gif.top = top;
  gif.width = width;
  gif.height = height;
  gif.globalColours = Colours(256, 1);
  gif.indices = Indices(static_cast<std::size_t>(width * height), 255, 2);
  return gif;
}

// Takes the fixture by value, so the change touches this copy and a case stays one expression.
GifFixture With(GifFixture gif, const std::function<void(GifFixture&)>& change) {
  change(gif);
  return gif;
}

class GifReader : public testing::TestWithParam<GifCase> {};

TEST_P(GifReader, HandsTheFirstFrameAsPillowShowsIt) {
  const GifFixture& gif = GetParam().gif;
  const RecordingPhotoSink sink = Read(GifFile(gif));
  EXPECT_EQ(sink.width, std::max(gif.screenWidth, gif.left + gif.width));
  EXPECT_EQ(sink.height, std::max(gif.screenHeight, gif.top + gif.height));
  ASSERT_EQ(sink.parts.size(), 1u);
  EXPECT_EQ(sink.parts[0].rows, sink.height);
  EXPECT_EQ(sink.Picture(), Expected(gif));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, GifReader,
    testing::Values(
        GifCase{"GlobalTable", Frame(13, 7, 0, 0, 13, 7)},
        GifCase{"LocalTable", With(Frame(13, 7, 0, 0, 13, 7), [](GifFixture& g) { g.localColours = Colours(256, 9); })},
        GifCase{"NoTable", With(Frame(13, 7, 0, 0, 13, 7), [](GifFixture& g) { g.globalColours.clear(); })},
        GifCase{"ShortTable", With(Frame(13, 7, 0, 0, 13, 7), [](GifFixture& g) { g.globalColours = Colours(16, 4); })},
        GifCase{"Inset", Frame(30, 20, 5, 4, 11, 9)},
        GifCase{"InsetTransparent", With(Frame(30, 20, 5, 4, 11, 9), [](GifFixture& g) { g.transparent = 200; })},
        GifCase{"PastTheScreen", Frame(8, 8, 3, 2, 11, 9)}, GifCase{"OnePixel", Frame(1, 1, 0, 0, 1, 1)},
        // More than one sub-block and one clear code of data.
        GifCase{"Large", Frame(300, 200, 0, 0, 300, 200)}),
    CaseName());

TEST(GifReader, InterlacedFrameCountsTheSamePixels) {
  // The frame fills the screen, so no background mixes in. Putting the rows back in display order
  // would fail the comparison, though the pixels would be the same.
  GifFixture gif = Frame(13, 9, 0, 0, 13, 9);
  gif.interlaced = true;
  const RecordingPhotoSink sink = Read(GifFile(gif));
  ASSERT_EQ(sink.parts.size(), 1u);
  // The rows come as stored, which is the order the fixture gives.
  EXPECT_EQ(sink.Picture(), Expected(gif));
}

TEST(GifReader, FileEndingAfterTheLastPixelIsCounted) {
  // The pixel data stays whole, so the missing end must not count as truncation once the 7 rows
  // are there.
  Bytes bytes = GifFile(Frame(13, 7, 0, 0, 13, 7));
  bytes.resize(bytes.size() - 2);  // the empty sub-block and the trailer
  const RecordingPhotoSink sink = Read(bytes);
  EXPECT_EQ(sink.parts.at(0).rows, 7);
}

// kept must not exceed the size, or resize would add zeros instead of cutting.
Bytes Cut(Bytes bytes, std::size_t kept) {
  bytes.resize(kept);
  return bytes;
}

struct BadGifCase {
  const char* name;
  Bytes bytes;
  std::string message;
};

void PrintTo(const BadGifCase& c, std::ostream* os) { *os << c.name; }

class BadGif : public testing::TestWithParam<BadGifCase> {};

TEST_P(BadGif, IsRefusedWithItsMessage) {
  const BadGifCase& c = GetParam();
  TempDir dir;
  base::FileStream file(dir.Write("bad.gif", c.bytes));
  RecordingPhotoSink sink;
  ExpectFailure<base::EInvalidGraphic>([&] { ReadGifFile(file, sink); }, c.message);
  // A bad header fails before any part, bad data perhaps after some rows. The last row must not
  // have been handed over, or a refused file would look complete.
  if (!sink.parts.empty()) {
    EXPECT_LT(sink.parts[0].rows, sink.height) << "refused only after the last row";
  }
}

// A screen of that size, a frame of one pixel.
Bytes Claiming(int width, int height) { return GifFile(Frame(width, height, 0, 0, 1, 1)); }

// The cut cases shorten copies of this. A 13-byte screen header and a 768-byte table come first,
// so a cut at 100 falls inside the table.
const Bytes kWhole = GifFile(Frame(40, 30, 0, 0, 40, 30));

// NotGif has the 13 bytes of a complete screen header, so its signature decides and not its
// length. NoFrame goes from such a header straight to the trailer, a semicolon.
INSTANTIATE_TEST_SUITE_P(
    Files, BadGif,
    testing::Values(BadGifCase{"Empty", {}, "GIF file is truncated"},
                    BadGifCase{"SignatureOnly", {'G', 'I', 'F', '8', '9', 'a'}, "GIF file is truncated"},
                    BadGifCase{"NotGif",
                               {'J', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0},
                               "GIF image is not valid: Data is not in GIF format"},
                    BadGifCase{"CutInTable", Cut(kWhole, 100), "GIF file is truncated"},
                    BadGifCase{"CutInData", Cut(kWhole, kWhole.size() / 2), "GIF file is truncated"},
                    BadGifCase{"NoFrame",
                               {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'},
                               "GIF image is not valid: it holds no frame"},
                    // 400 million pixels from some fifty bytes.
                    BadGifCase{"Bomb", Claiming(20000, 20000), "GIF file is truncated"}),
    CaseName());

}  // namespace

}  // namespace rgbhist::photo
