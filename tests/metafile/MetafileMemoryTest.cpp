#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/FileStream.h"
#include "base/GraphicsErrors.h"
#include "metafile/MetafileLimits.h"
#include "metafile/MetafileMemory.h"
#include "metafile/ReadMetafile.h"
#include "picture/Metafile.h"
#include "support/HostileMetafiles.h"
#include "support/TempDir.h"

namespace rgbhist::metafile {

using namespace mftest;
using namespace mftest::hostile;

namespace {

constexpr std::uint64_t kBudget = limits::kMaxMetafileBytes;
constexpr std::uint64_t kMiB = 1u << 20;

// ---- The accounting itself.

TEST(MetafileMemoryTest, ChargesThePoolsStorageAndTheFile) {
  MetafileMemory memory(1000);
  EXPECT_EQ(memory.Held(), 1000u);
  std::vector<Rect> rects;
  memory.Grow(rects, 100);
  ASSERT_GE(rects.capacity(), 100u);
  EXPECT_EQ(memory.Held(), 1000 + rects.capacity() * sizeof(Rect));
  const std::size_t capacity = rects.capacity();
  rects.resize(100);
  memory.Grow(rects, 0);  // room enough: nothing more
  EXPECT_EQ(memory.Held(), 1000 + capacity * sizeof(Rect));
  EXPECT_EQ(memory.Left(), kBudget - memory.Held());
}

TEST(MetafileMemoryTest, AMovingPoolCountsTwiceAndGrowsOnlyAsFarAsItMust) {
  // 40 rectangles' worth left: 16 of them, then room for 24 more beside
  // them while they move, though 40 in all would fit once moved.
  MetafileMemory memory(kBudget - 40 * sizeof(Rect));
  std::vector<Rect> rects;
  memory.Grow(rects, 16);
  ASSERT_EQ(rects.capacity(), 16u);
  rects.resize(16);
  memory.Grow(rects, 1);
  EXPECT_EQ(rects.capacity(), 24u);  // not the 32 a doubling would take
  rects.resize(24);
  EXPECT_THROW(memory.Grow(rects, 1), base::EInvalidGraphic);
  EXPECT_EQ(rects.capacity(), 24u);
}

TEST(MetafileMemoryTest, NothingIsHeldPastTheBudget) {
  EXPECT_THROW(MetafileMemory(kBudget + 1), base::EInvalidGraphic);
  MetafileMemory memory(kBudget - 10);
  EXPECT_THROW(memory.Charge(11), base::EInvalidGraphic);
  memory.Charge(10);
  EXPECT_EQ(memory.Left(), 0u);
  memory.Release(10);
  EXPECT_EQ(memory.Left(), 10u);
}

// ---- Metafiles against the budget.

// A run-length bitmap takes 4 bytes a pixel once decoded, whatever the few
// bytes of its file; it is charged before it is decoded.
struct MemoryCase {
  std::string name;
  std::function<std::vector<std::uint8_t>()> make;
  bool loads;
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

// An 8 MiB bitmap, then one of 185.6 MiB that would fit alone.
std::vector<std::uint8_t> TwoBitmaps() {
  EmfBuilder emf = BoxEmf();
  for (const auto& [width, height] : {std::pair{2048, 1024}, std::pair{7000, 6950}}) {
    emf.Record(emf::EMR_STRETCHDIBITS,
               StretchDibits(DibHeader(width, height, 8, 1, 0), RleData(width, height), width, height));
  }
  return emf.Build();
}

std::vector<MemoryCase> MemoryCases() {
  return {
      {"BitmapWithin", [] { return RleDibs(1, 2048, 1024); }, true},
      {"BitmapPast", [] { return RleDibs(1, 7200, 7200); }, false},  // 198 MiB
      {"WmfBitmapPast", [] { return WmfRleDibs(1, 7200, 7200); }, false},
      {"BitmapsTogetherPast", TwoBitmaps, false},
  };
}

class MetafileMemoryBudgetTest : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(MetafileMemoryBudgetTest, LoadsWithinTheBudgetOnly) {
  const std::vector<std::uint8_t> file = GetParam().make();
  ASSERT_LT(file.size(), 1024u * 1024);
  if (GetParam().loads) {
    const MetafileContent content = ReadMetafile(file);
    EXPECT_EQ(content.bitmaps.size(), 1u);
    return;
  }
  try {
    ReadMetafile(file);
    FAIL() << "loaded";
  } catch (const base::EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "Metafile is not valid");
  }
}

INSTANTIATE_TEST_SUITE_P(Metafiles, MetafileMemoryBudgetTest, ::testing::ValuesIn(MemoryCases()),
                         [](const auto& p) { return p.param.name; });

// The file's own bytes count: the 8 MiB bitmap that loads alone does not
// after a comment that makes the file 186 MiB. The comment's bytes are
// mapped, never touched, so the test holds only what it writes.
TEST(MetafileMemoryBudgetTest, TheFilesBytesCountToo) {
  const std::vector<std::uint8_t> bitmap = RleDibs(1, 2048, 1024);
  const std::size_t header = EmfBuilder::kHeaderSize;
  const std::size_t comment = 186 * kMiB;
  const std::size_t size = bitmap.size() + comment;
  void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  auto* bytes = static_cast<std::uint8_t*>(mapped);
  Bytes head;
  head.Append(std::vector<std::uint8_t>(bitmap.begin(), bitmap.begin() + static_cast<std::ptrdiff_t>(header)));
  head.U32(emf::EMR_COMMENT).U32(static_cast<std::uint32_t>(comment)).U32(0);
  std::vector<std::uint8_t> start = head.Data();
  PutU32(start, EmfBuilder::kBytesOffset, static_cast<std::uint32_t>(size));
  std::memcpy(bytes, start.data(), start.size());
  std::memcpy(bytes + header + comment, bitmap.data() + header, bitmap.size() - header);
  EXPECT_THROW(ReadMetafile(std::span<const std::uint8_t>(bytes, size)), base::EInvalidGraphic);
  munmap(mapped, size);
}

// A file larger than the budget is refused before it is read.
TEST(MetafileMemoryBudgetTest, AFileLargerThanTheBudgetIsNotRead) {
  TempDir dir;
  const std::string path = dir.Write("large.emf", BoxEmf().Build());
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kBudget + 1)), 0);
  picture::TMetafile metafile;
  base::FileStream file(path);
  EXPECT_THROW(metafile.LoadFromStream(file), base::EInvalidGraphic);
}

// EMR_POLYTEXTOUT's strings may all point at the same bytes: those are
// decoded once, so a small record cannot fill the pools.
TEST(MetafileMemoryBudgetTest, SharedStringsAreDecodedOnce) {
  const MetafileContent content = ReadMetafile(SharedStrings(100, 50));
  EXPECT_EQ(content.text.size(), 50u);
  EXPECT_EQ(content.dx.size(), 50u);
  int texts = 0;
  for (const auto& record : content.records) {
    if (const auto* text = std::get_if<TextOut>(&record)) {
      EXPECT_EQ(text->text.count, 50u);
      EXPECT_EQ(text->dx.count, 50u);
      ++texts;
    }
  }
  EXPECT_EQ(texts, 100);
}

}  // namespace

}  // namespace rgbhist::metafile
