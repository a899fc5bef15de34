// Loading a bitmap into the picture when its file ends early, claims more
// than it holds, or memory runs out: the load fails with the failure the code
// names, takes memory in proportion to the file, and leaves the picture as it
// was.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/Exception.h"
#include "base/GraphicsErrors.h"
#include "picture/Picture.h"
#include "support/AllocationProbe.h"
#include "support/GraphicsTestSupport.h"
#include "support/TempDir.h"
#include "support/TruncatedBitmaps.h"

namespace rgbhist::picture {

namespace {

// A picture that already shows something and counts its notifications.
struct ShownPicture {
  ShownPicture() {
    DibFixture dib;
    dib.pixels = {1, 2, 3, 0};
    picture.LoadFromFile(dir.Write("shown.bmp", BmpFile(dib)));
    shown = picture.Graphic();
    picture.SetOnChange([this] { ++changes; });
  }
  TempDir dir;
  TPicture picture;
  const TGraphic* shown = nullptr;
  int changes = 0;
};

std::string FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (...) {
    return base::FailureMessage(std::current_exception());
  }
  return {};
}

class TruncatedLoad : public testing::TestWithParam<TruncatedBitmap> {};

TEST_P(TruncatedLoad, FailsAsCutShortOrGivesTheseExactPixels) {
  const TruncatedBitmap& c = GetParam();
  ShownPicture shown;
  const std::string file = shown.dir.Write("cut.bmp", c.file);
  if (!c.bgr24) {
    EXPECT_THROW(shown.picture.LoadFromFile(file), base::EReadError);
    EXPECT_EQ(FailureOf([&] { shown.picture.LoadFromFile(file); }), "Stream read error");
    EXPECT_EQ(shown.picture.Graphic(), shown.shown);
    EXPECT_EQ(shown.changes, 0);
    return;
  }
  shown.picture.LoadFromFile(file);
  EXPECT_EQ(shown.changes, 1);
  const auto* bitmap = dynamic_cast<const TBitmap*>(shown.picture.Graphic());
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Width(), c.width);
  EXPECT_EQ(bitmap->Height(), c.height);
  EXPECT_EQ(Bgr24(*bitmap), *c.bgr24);
}

INSTANTIATE_TEST_SUITE_P(Cases, TruncatedLoad, testing::ValuesIn(TruncatedBitmaps()), CaseName());

// Headers plus a sparse stretch of `pixelBytes` zeros, so that a file can be
// far larger than what the test writes.
std::string WriteSparse(const TempDir& dir, const char* name, const DibFixture& headers, std::uint64_t pixelBytes) {
  const std::string path = dir.Write(name, BmpFile(headers));
  const int fd = ::open(path.c_str(), O_WRONLY);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(BmpFile(headers).size() + pixelBytes)), 0);
  ::close(fd);
  return path;
}

struct ClaimCase {
  const char* name;
  DibFixture headers;
  std::uint64_t pixelBytes;          // what the file holds after its headers
  const char* message;               // empty: the file loads
  std::uint64_t picturePerFileByte;  // the most picture bytes a file byte may give
};
void PrintTo(const ClaimCase& c, std::ostream* os) { *os << c.name; }

DibFixture Header(int width, int height, std::uint16_t bitCount, std::uint32_t compression = 0) {
  DibFixture headers;
  headers.width = width;
  headers.height = height;
  headers.bitCount = bitCount;
  headers.compression = compression;
  if (bitCount <= 8) headers.colors = {Rgb(0, 0, 0), Rgb(255, 255, 255)};
  headers.clrUsed = static_cast<std::uint32_t>(headers.colors.size());
  return headers;
}

class HeaderClaim : public testing::TestWithParam<ClaimCase> {};

// Whatever the header claims, no allocation of the load is larger than what
// the file can justify: its own size for uncompressed data, the stated
// multiple of it for run-length data.
TEST_P(HeaderClaim, AllocationFollowsTheFileNotTheHeader) {
  const ClaimCase& c = GetParam();
  TempDir dir;
  const std::string path = WriteSparse(dir, "claim.bmp", c.headers, c.pixelBytes);
  const std::uint64_t fileBytes = BmpFile(c.headers).size() + c.pixelBytes;
  std::string message;
  std::size_t largest = 0;
  {
    TPicture picture;
    const allocation_probe::Watch watch;
    message = FailureOf([&] { picture.LoadFromFile(path); });
    largest = watch.Largest();
  }
  EXPECT_EQ(message, c.message);
  EXPECT_GT(largest, 0u);
  EXPECT_LE(largest, fileBytes * c.picturePerFileByte);
}

// 40,000 x 40,000 at 24 bits claims 4.8 GB.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderClaim,
    testing::Values(ClaimCase{"hugeUncompressedInATinyFile", Header(40000, 40000, 24), 4096, "Stream read error", 1},
                    ClaimCase{"hugeUncompressedInAHalfFile", Header(4000, 4000, 24), 24'000'000, "Stream read error",
                              1},
                    ClaimCase{"hugeTopDownInATinyFile", Header(46340, -46340, 24), 4096, "Stream read error", 1},
                    ClaimCase{"wholeUncompressedFileLoads", Header(2000, 1000, 24), 6'000'000, "", 1},
                    // 46,340 x 46,340 indices from 8 MB: 256 picture bytes per file byte.
                    ClaimCase{"rle8PastItsCap", Header(46340, 46340, 8, 1), 8'388'608, "Bitmap image is not valid", 1},
                    ClaimCase{"rle4PastItsCap", Header(46340, 46340, 4, 2), 2'000'000, "Bitmap image is not valid", 1},
                    // Zeros are end-of-line escapes: every row ends at once.
                    ClaimCase{"rle8WithinItsCapLoads", Header(4000, 4000, 8, 1), 125'000, "", 128}),
    CaseName());

// Every allocation the load of a bitmap makes may be the one that fails. The
// load then fails with "Out of memory" and the picture keeps what it showed;
// once memory is back, the same load succeeds.
TEST(BitmapLoad, EveryAllocationThatFailsGivesOutOfMemoryAndKeepsThePicture) {
  DibFixture rgb = Header(3, 2, 24);
  rgb.pixels = Bytes(24, 7);
  DibFixture rle = Header(6, 2, 8, 1);
  rle.pixels = {6, 1, 0, 0, 6, 0, 0, 1};
  struct Case {
    const char* name;
    Bytes file;
    int width;
  };
  for (const Case& c : {Case{"24 bits", BmpFile(rgb), 3}, Case{"8-bit RLE", BmpFile(rle), 6}}) {
    SCOPED_TRACE(c.name);
    ShownPicture shown;
    const std::string path = shown.dir.Write("file.bmp", c.file);
    std::size_t served = 0;
    for (;; ++served) {
      const allocation_probe::FailOnce failing(served);
      const std::string message = FailureOf([&] { shown.picture.LoadFromFile(path); });
      if (!failing.Failed()) {
        EXPECT_EQ(message, "");
        break;
      }
      EXPECT_EQ(message, "Out of memory") << "allocation " << served;
      EXPECT_EQ(shown.picture.Graphic(), shown.shown);
      EXPECT_EQ(shown.changes, 0);
    }
    // The file stream, the graphic, its pixels and their keeper at least.
    EXPECT_GE(served, 4u);
    EXPECT_EQ(shown.changes, 1);
    EXPECT_EQ(shown.picture.Graphic()->Width(), c.width);
  }
}

}  // namespace

}  // namespace rgbhist::picture
