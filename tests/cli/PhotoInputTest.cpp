// PNG and JPEG files through the tool: known by content or by extension,
// counted as their pixels say, refused whole when broken; and a picture on
// standard input.

#include <gtest/gtest.h>

#include <thread>

#include "base/Exception.h"
#include "cli/CountInput.h"
#include "cli/RunHelpers.h"
#include "photo/PhotoFormat.h"
#include "support/GifBuilder.h"
#include "support/GraphicsTestSupport.h"
#include "support/JsonParser.h"
#include "support/PhotoBuilder.h"
#include "support/TempDir.h"
#include "support/TiffBuilder.h"
#include "support/WebpBuilder.h"

namespace rgbhist::cli {

namespace {

// A 3 x 2 RGB PNG: red 10, 20, 30, 40, 50, 60; green 7 throughout; blue 200
// and 100, three pixels each.
Bytes SixPixelPng() {
  PngFixture png;
  png.width = 3;
  png.height = 2;
  png.samples = {10, 7, 200, 20, 7, 200, 30, 7, 200, 40, 7, 100, 50, 7, 100, 60, 7, 100};
  return PngFile(png);
}

// The CSV lines a count of SixPixelPng gives under `name`, header first.
std::vector<std::string> SixPixelLines(const std::string& name) {
  std::vector<std::string> lines{"file,value,red,green,blue"};
  for (int v = 0; v < 256; ++v) {
    const int red = v >= 10 && v <= 60 && v % 10 == 0 ? 1 : 0;
    const int green = v == 7 ? 6 : 0;
    const int blue = v == 200 || v == 100 ? 3 : 0;
    lines.push_back(name + "," + std::to_string(v) + "," + std::to_string(red) + "," + std::to_string(green) + "," +
                    std::to_string(blue));
  }
  return lines;
}

// A flat grey JPEG: quality 100 keeps the level exactly.
Bytes GreyJpeg(int width, int height, std::uint8_t level) {
  JpegFixture jpeg;
  jpeg.width = width;
  jpeg.height = height;
  jpeg.components = 1;
  jpeg.quality = 100;
  jpeg.samples.assign(static_cast<std::size_t>(width * height), level);
  return JpegFile(jpeg);
}

struct NamedCase {
  const char* name;
  const char* fileName;
};

void PrintTo(const NamedCase& c, std::ostream* os) { *os << c.name; }

class PngByAnyName : public testing::TestWithParam<NamedCase> {};

TEST_P(PngByAnyName, IsCountedByItsContent) {
  TempDir dir;
  const std::string file = dir.Write(GetParam().fileName, SixPixelPng());
  const RunResult r = RunTool({file});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Lines(r.out), SixPixelLines(file));
}

INSTANTIATE_TEST_SUITE_P(Names, PngByAnyName,
                         testing::Values(NamedCase{"Png", "six.png"}, NamedCase{"UpperCase", "six.PNG"},
                                         NamedCase{"BitmapName", "six.bmp"}, NamedCase{"IconName", "six.ico"},
                                         NamedCase{"NoExtension", "six"}, NamedCase{"OtherExtension", "six.dat"}),
                         CaseName());

TEST(PhotoInput, JpegIsCountedByItsContentAndSize) {
  TempDir dir;
  const std::string file = dir.Write("grey.data", GreyJpeg(24, 10, 77));
  const RunResult r = RunTool({"--format=json", file});
  ASSERT_EQ(r.status, 0) << r.err;
  const JsonValue json = JsonParser::Parse(r.out);
  const JsonValue& entry = json.items.at(0);
  EXPECT_EQ(entry["width"].number, 24);
  EXPECT_EQ(entry["height"].number, 10);
  for (const char* channel : {"red", "green", "blue"}) {
    for (int v = 0; v < 256; ++v)
      EXPECT_EQ(entry[channel].items.at(static_cast<std::size_t>(v)).number, v == 77 ? 240 : 0);
  }
}

// SixPixelPng's pixels in the other formats rgbhist reads without loss.
Bytes SixPixelWebp() {
  WebpFixture webp;
  webp.width = 3;
  webp.height = 2;
  webp.lossless = true;
  webp.samples = {200, 7, 10, 200, 7, 20, 200, 7, 30, 100, 7, 40, 100, 7, 50, 100, 7, 60};
  return WebpFile(webp);
}

Bytes SixPixelTiff() {
  TiffFixture tiff;
  tiff.width = 3;
  tiff.height = 2;
  tiff.values = {10, 7, 200, 20, 7, 200, 30, 7, 200, 40, 7, 100, 50, 7, 100, 60, 7, 100};
  return TiffFile(tiff);
}

Bytes SixPixelGif() {
  GifFixture gif;
  gif.screenWidth = gif.width = 3;
  gif.screenHeight = gif.height = 2;
  gif.globalColours = {10, 7, 200, 20, 7, 200, 30, 7, 200, 40, 7, 100, 50, 7, 100, 60, 7, 100};
  gif.indices = {0, 1, 2, 3, 4, 5};
  return GifFile(gif);
}

// A GIF screen of that size with a frame of one pixel.
Bytes GifOfScreen(int width, int height) {
  GifFixture gif;
  gif.screenWidth = width;
  gif.screenHeight = height;
  gif.width = gif.height = 1;
  gif.indices = {0};
  return GifFile(gif);
}

TEST(PhotoInput, WebpTiffAndGifAreCountedByContentAndInFoldersByExtension) {
  TempDir dir;
  const std::string webp = dir.Write("a.webp", SixPixelWebp());
  const std::string tif = dir.Write("b.TIF", SixPixelTiff());
  const std::string tiff = dir.Write("c.tiff", SixPixelTiff());
  const std::string gif = dir.Write("d.gif", SixPixelGif());
  dir.Write("e.txt", SixPixelGif());  // not a picture's name: passed over in a folder
  const std::string unnamed = dir.Write("gif.data", SixPixelGif());
  const RunResult r = RunTool({dir.Path().string(), unnamed});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> expected{"file,value,red,green,blue"};
  for (const std::string& file : {webp, tif, tiff, gif, unnamed}) {
    const std::vector<std::string> lines = SixPixelLines(file);
    expected.insert(expected.end(), lines.begin() + 1, lines.end());
  }
  EXPECT_EQ(Lines(r.out), expected);
}

struct RefusedCase {
  const char* name;
  const char* fileName;
  Bytes bytes;
  std::string message;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

Bytes Shortened(Bytes bytes, std::size_t dropped) {
  bytes.resize(bytes.size() - dropped);
  return bytes;
}

// A header that claims `width` x `height` pixels, with an IDAT of a few bytes.
Bytes HugePng(std::uint32_t width = 50000, std::uint32_t height = 50000) {
  Bytes file = PngSignature();
  Append(file, PngChunk("IHDR", PngHeader(width, height, 1, 0)));
  Append(file, PngChunk("IDAT", {0x78, 0x9C, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01}));
  Append(file, PngChunk("IEND", {}));
  return file;
}

class RefusedPhoto : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedPhoto, FailsWithNoRowsAndTheOthersGoOn) {
  const RefusedCase& c = GetParam();
  TempDir dir;
  const std::string bad = dir.Write(c.fileName, c.bytes);
  const std::string good = dir.Write("good.png", SixPixelPng());
  for (const char* format : {"--format=csv", "--format=json"}) {
    const RunResult r = RunTool({format, bad, good});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "rgbhist: " + bad + ": " + c.message + "\n");
    EXPECT_EQ(r.out, RunTool({format, good}).out);  // nothing at all of the bad file
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedPhoto,
    testing::Values(RefusedCase{"TruncatedPng", "cut.png", Shortened(SixPixelPng(), 20), "PNG file is truncated"},
                    RefusedCase{"TruncatedJpeg", "cut.jpg", Shortened(GreyJpeg(64, 64, 9), 40),
                                "JPEG file is truncated"},
                    RefusedCase{"PngNameWithoutPng",
                                "fake.png",
                                {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'},
                                "PNG image is not valid: Not a PNG file"},
                    RefusedCase{"JpegNameWithoutJpeg",
                                "fake.JPEG",
                                {'G', 'I', 'F', '8', '9'},
                                "JPEG image is not valid: Not a JPEG file: starts with 0x47 0x49"},
                    // Known by its signature, whatever its name says.
                    RefusedCase{"GifNamedJpeg", "gif.jpg", {'G', 'I', 'F', '8', '9', 'a'}, "GIF file is truncated"},
                    // Refused on the header: more than 2,147,483,647 pixels.
                    RefusedCase{"TooManyPixels", "huge.png", HugePng(), "Picture has too many pixels to count"},
                    RefusedCase{"GifOfTooManyPixels", "huge.gif", GifOfScreen(65535, 65535),
                                "Picture has too many pixels to count"},
                    RefusedCase{"TooWide", "wide.png", HugePng(1000001, 1),
                                "PNG image is wider than 1,000,000 pixels, the most it may be"}),
    CaseName());

// A pipe whose far end a thread fills with `bytes`.
class FilledPipe {
 public:
  explicit FilledPipe(Bytes bytes) {
    if (::pipe(fds_) != 0) throw std::runtime_error("pipe");
    writer_ = std::thread([this, bytes = std::move(bytes)] {
      std::size_t done = 0;
      while (done < bytes.size()) {
        const ssize_t put = ::write(fds_[1], bytes.data() + done, bytes.size() - done);
        if (put <= 0) break;  // the reader closed its end
        done += static_cast<std::size_t>(put);
      }
      ::close(fds_[1]);
    });
  }
  ~FilledPipe() {
    ::close(fds_[0]);
    writer_.join();
  }
  FilledPipe(const FilledPipe&) = delete;
  FilledPipe& operator=(const FilledPipe&) = delete;
  int ReadEnd() const { return fds_[0]; }

 private:
  int fds_[2] = {-1, -1};
  std::thread writer_;
};

struct StdinCase {
  const char* name;
  Bytes bytes;
};

void PrintTo(const StdinCase& c, std::ostream* os) { *os << c.name; }

class StandardInput : public testing::TestWithParam<StdinCase> {};

TEST_P(StandardInput, CountsAsTheSameFileDoesNamedDash) {
  TempDir dir;
  // A bitmap's name needs its extension; PNG and JPEG would do without.
  const std::string file = dir.Write("picture.bmp", GetParam().bytes);
  const RunResult named = RunTool({"--format=json", file});
  ASSERT_EQ(named.status, 0) << named.err;
  std::string expected = named.out;
  expected.replace(expected.find('"' + file + '"'), file.size() + 2, "\"-\"");
  {
    FilledPipe pipe(GetParam().bytes);
    const RunResult piped = RunTool({"--format=json", "-"}, pipe.ReadEnd());
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, expected);
  }
  const int regular = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(regular, 0);
  const RunResult redirected = RunTool({"--format=json", "-"}, regular);
  ::close(regular);
  EXPECT_EQ(redirected.out, expected);
}

INSTANTIATE_TEST_SUITE_P(Pictures, StandardInput,
                         testing::Values(StdinCase{"Png", SixPixelPng()}, StdinCase{"Jpeg", GreyJpeg(9, 5, 200)},
                                         StdinCase{"Bitmap", StatsBmp()}, StdinCase{"Webp", SixPixelWebp()},
                                         StdinCase{"Tiff", SixPixelTiff()}, StdinCase{"Gif", SixPixelGif()}),
                         CaseName());

// Only a bitmap, whose reader seeks, is held, up to the limit; a PNG or JPEG
// is decoded as it comes, whatever the limit.
TEST(StandardInput, HoldsOnlyABitmapAndNoMoreThanItsLimit) {
  const Bytes bmp = StatsBmp();
  {
    FilledPipe pipe(bmp);
    EXPECT_EQ(CountStandardInput(pipe.ReadEnd(), bmp.size()).width, 4);
  }
  {
    FilledPipe pipe(bmp);
    try {
      CountStandardInput(pipe.ReadEnd(), bmp.size() - 1);
      ADD_FAILURE() << "a picture past the limit was read";
    } catch (const base::Exception& e) {
      EXPECT_EQ(e.Message(),
                "Standard input holds more than " + std::to_string(bmp.size() - 1) + " bytes, the most it may hold");
    }
  }
  for (const Bytes& streamed : {SixPixelPng(), GreyJpeg(9, 5, 200), SixPixelWebp()}) {
    FilledPipe pipe(streamed);
    EXPECT_GT(CountStandardInput(pipe.ReadEnd(), 1).width, 0);
  }
  // A TIFF's reader seeks, and a GIF's pixels are held to its size.
  for (const Bytes& held : {SixPixelTiff(), SixPixelGif()}) {
    FilledPipe pipe(held);
    EXPECT_THROW(CountStandardInput(pipe.ReadEnd(), held.size() - 1), base::Exception);
  }
}

// What is no picture fails on its first bytes, before the rest is read.
TEST(StandardInput, FailsAtOnceOnWhatIsNoPicture) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const Bytes zeros(64, 0);
  ASSERT_EQ(::write(fds[1], zeros.data(), zeros.size()), 64);
  // The writing end stays open: reading to the end would wait for ever.
  try {
    CountStandardInput(fds[0]);
    ADD_FAILURE() << "zeros were counted";
  } catch (const base::Exception& e) {
    EXPECT_EQ(e.Message(), "Standard input holds no picture of a kind rgbhist reads");
  }
  ::close(fds[1]);
  std::vector<char> rest(128);
  EXPECT_EQ(::read(fds[0], rest.data(), rest.size()), 64 - static_cast<ssize_t>(photo::kPhotoSignatureSize));
  ::close(fds[0]);
}

}  // namespace

}  // namespace rgbhist::cli
