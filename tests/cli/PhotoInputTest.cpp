// PNG and JPEG files through the tool: known by content or by extension,
// counted as their pixels say, refused whole when broken; and a picture on
// standard input.

#include <gtest/gtest.h>

#include <thread>

#include "base/Exception.h"
#include "cli/CountInput.h"
#include "cli/RunHelpers.h"
#include "support/GraphicsTestSupport.h"
#include "support/JsonParser.h"
#include "support/PhotoBuilder.h"
#include "support/TempDir.h"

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

// A header that claims 50,000 x 50,000 pixels, with an IDAT of a few bytes.
Bytes HugePng() {
  Bytes file = PngSignature();
  Append(file, PngChunk("IHDR", PngHeader(50000, 50000, 1, 0)));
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
                                {'G', 'I', 'F', '8', '9', 'a'},
                                "JPEG image is not valid: Not a JPEG file: starts with 0x47 0x49"},
                    // Refused on the header: more than 2,147,483,647 pixels.
                    RefusedCase{"TooManyPixels", "huge.png", HugePng(), "Picture has too many pixels to count"}),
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
                                         StdinCase{"Bitmap", StatsBmp()}),
                         CaseName());

TEST(StandardInput, HoldsNoMoreThanItsLimit) {
  const Bytes png = SixPixelPng();
  {
    FilledPipe pipe(png);
    EXPECT_EQ(CountStandardInput(pipe.ReadEnd(), png.size()).width, 3);
  }
  FilledPipe pipe(png);
  try {
    CountStandardInput(pipe.ReadEnd(), png.size() - 1);
    ADD_FAILURE() << "a picture past the limit was read";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "Standard input holds more than " + std::to_string(png.size() - 1) + " bytes, the most it may hold");
  }
}

}  // namespace
