/*
 * Builds small EMF and WMF files in memory, reads them with ReadMetafile and checks the records,
 * objects and saved states that come out. A record whose stated size cannot be true must fail the
 * whole file, while one whose contents do not fit, or which names an object or state that is not
 * there, is dropped and reading goes on. The tests pick one type of record with RecordsOf, then
 * follow its offsets and object numbers into the pools of the same MetafileContent.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/GraphicsErrors.h"
#include "metafile/MetafileLimits.h"
#include "metafile/ReadMetafile.h"
#include "picture/Metafile.h"
#include "support/MetafileTestBuilder.h"

namespace rgbhist::metafile {

using namespace mftest;

namespace {

MetafileContent Read(const std::vector<std::uint8_t>& data) { return ReadMetafile(data); }

// Copies the records of one type in file order. Offsets and object numbers in the copies still
// refer to the pools of this content.
template <typename Record>
std::vector<Record> RecordsOf(const MetafileContent& content) {
  std::vector<Record> out;
  for (const auto& record : content.records)
    if (const auto* r = std::get_if<Record>(&record)) out.push_back(*r);
  return out;
}

// The object a SelectObject names, as the brush it must be.
ColorRef SelectedBrushColor(const MetafileContent& content, const SelectObject& select) {
  return std::get<LogBrush>(content.objects.at(select.object)).color;
}

// ---- Records whose Size lies make the whole metafile invalid.

struct LyingSize {
  std::string name;
  std::vector<std::uint8_t> data;
};

std::vector<LyingSize> LyingSizes() {
  // Sixteen bytes, so an honest rectangle record is 8 + 16 = 24 bytes long. EMF sizes count bytes,
  // WMF sizes 16-bit words, both with the record's header. RawRecord takes type then size for EMF,
  // but size then function for WMF.
  const Bytes rect = Bytes().RectL(0, 0, 5, 5);
  // A size of 0 must be refused as well, since a reader stepping by it would never leave the
  // record.
  return {
      {"EmfBelow8", EmfBuilder().RawRecord(43, 4).Build()},
      {"EmfNotMultipleOf4", EmfBuilder().RawRecord(43, 26, rect).Build()},
      {"EmfPastTheEnd", EmfBuilder().RawRecord(43, 400, rect).Build(false)},
      {"EmfZeroAfterGoodRecord", EmfBuilder().Rectangle(0, 0, 1, 1).RawRecord(43, 0).Build()},
      {"WmfBelow3Words", WmfBuilder().RawRecord(2, 0x041B).Build()},
      {"WmfPastTheEnd", WmfBuilder().RawRecord(400, 0x041B, Bytes().I16(5).I16(5).I16(0).I16(0)).Build(false)},
  };
}

void PrintTo(const LyingSize& c, std::ostream* os) { *os << c.name; }

class MetafileLyingSizeTest : public ::testing::TestWithParam<LyingSize> {};

TEST_P(MetafileLyingSizeTest, IsNotValid) {
  // A try block and not EXPECT_THROW, because the message is checked too. An exception of another
  // type escapes and fails the test.
  try {
    Read(GetParam().data);
    FAIL() << "loaded";
  } catch (const base::EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "Metafile is not valid");
  }
}

INSTANTIATE_TEST_SUITE_P(Records, MetafileLyingSizeTest, ::testing::ValuesIn(LyingSizes()),
                         [](const auto& p) { return p.param.name; });

// ---- Records whose contents do not fit their size are dropped, the rest kept.

TEST(MetafileRecordsTest, DropsRecordsWhoseCountsOverrunThem) {
  // The sizes of these records are honest, so the reader can step over the bad ones; the rectangle
  // at the end shows that it still lands on the next record.
  const auto content = Read(
      EmfBuilder()
          .Record(86, Bytes().RectL(0, 0, 0, 0).U32(1000).I16(1).I16(2).I16(3).I16(4))  // EMR_POLYGON16, 2 of 1000
          .Record(8, Bytes().RectL(0, 0, 0, 0).U32(2).U32(6).U32(3).U32(4))             // EMR_POLYPOLYGON: 3 + 4 != 6
          .Record(43, Bytes().I32(1).I32(2))  // EMR_RECTANGLE without its bottom
          .Record(84, Bytes().RectL(0, 0, 0, 0).U32(1).F32(0).F32(0).I32(0).I32(0).U32(50).U32(4000))  // text outside
          .Rectangle(1, 2, 3, 4)
          .Build());
  ASSERT_EQ(content.records.size(), 1u);
  const auto boxes = RecordsOf<Box>(content);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.bottom, 4);
}

TEST(MetafileRecordsTest, SkipsUnknownRecordsAndEmfPlusComments) {
  // The comment's data size of 8 covers the signature and the four bytes after it, so it is
  // skipped for its kind, not for an error.
  const auto content = Read(EmfBuilder()
                                .Record(0x7777, Bytes().U32(1).U32(2))
                                .Record(70, Bytes().U32(8).Ansi("EMF+").U32(0x4001))  // EMR_COMMENT
                                .Rectangle(0, 0, 2, 2)
                                .Build());
  EXPECT_EQ(content.records.size(), 1u);
  EXPECT_EQ(RecordsOf<Box>(content).size(), 1u);
}

TEST(MetafileRecordsTest, ReadsSixteenBitPointsAndKeepsThemInThePool) {
  const auto content = Read(EmfBuilder().Poly16(86, {1, 2, -3, 4, 5, -6}).Build());
  const auto polys = RecordsOf<Poly>(content);
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0].kind, PolyKind::Polygon);
  ASSERT_EQ(polys[0].points.count, 3u);
  // The record gives the start and count of its points in the pool, so the third is at offset + 2.
  // Read without its sign, -6 would be 65530.
  const Point& third = content.points.at(polys[0].points.offset + 2);
  EXPECT_EQ(third.x, 5);
  EXPECT_EQ(third.y, -6);
}

TEST(MetafileRecordsTest, StopsAtEofAndIgnoresWhatFollows) {
  auto data = EmfBuilder().Rectangle(0, 0, 1, 1).Build();
  // A record with a lying size after EMR_EOF, inside the header's Bytes.
  const auto after = Bytes().U32(43).U32(3).Data();
  data.insert(data.end(), after.begin(), after.end());
  // With the header's Bytes raised, the eight added bytes belong to the metafile, and stopping at
  // EMR_EOF is what keeps them unread. Their size of 3 would make the file invalid.
  PutU32(data, EmfBuilder::kBytesOffset, static_cast<std::uint32_t>(data.size()));
  const auto content = Read(data);
  EXPECT_EQ(content.records.size(), 1u);
}

TEST(MetafileRecordsTest, TextKeepsItsSpacingArray) {
  const auto content = Read(EmfBuilder().TextOutW(10, 20, "Hi!", {7, 8, 9}).Build());
  const auto texts = RecordsOf<TextOut>(content);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(std::u16string(content.text.begin() + texts[0].text.offset,
                           content.text.begin() + texts[0].text.offset + texts[0].text.count),
            u"Hi!");
  ASSERT_EQ(texts[0].dx.count, 3u);
  EXPECT_EQ(content.dx.at(texts[0].dx.offset + 2), 9);
}

TEST(MetafileRecordsTest, WmfParametersComeInReverseOrder) {
  // WMF stores a rectangle as bottom, right, top, left and an origin as y, x. The values all
  // differ, so a swap shows.
  const auto content = Read(WmfBuilder().Rectangle(1, 2, 30, 40).SetWindowOrg(-5, 7).Build());
  const auto boxes = RecordsOf<Box>(content);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.left, 1);
  EXPECT_EQ(boxes[0].box.top, 2);
  EXPECT_EQ(boxes[0].box.right, 30);
  EXPECT_EQ(boxes[0].box.bottom, 40);
  const auto origins = RecordsOf<SetOrigin>(content);
  ASSERT_EQ(origins.size(), 1u);
  EXPECT_EQ(origins[0].point.x, -5);
  EXPECT_EQ(origins[0].point.y, 7);
}

// ---- The object table.

TEST(MetafileObjectsTest, EmfIgnoresIndicesOutsideTheTableAndEmptySlots) {
  // With 4 handles, a file can create objects 1 to 3. A set top bit asks for a stock object,
  // numbered by the lower bits.
  const auto content = Read(EmfBuilder(2540, 2540, 4)
                                .CreateBrush(1, 0x0000FF)
                                .CreateBrush(4, 0x00FF00)  // past nHandles
                                .CreateBrush(0, 0xFF0000)  // the metafile's own slot
                                .SelectObject(1)
                                .SelectObject(4)
                                .SelectObject(2)                // never created
                                .SelectObject(0x80000000 | 4)   // BLACK_BRUSH
                                .SelectObject(0x80000000 | 99)  // no such stock object
                                .DeleteObject(1)
                                .SelectObject(1)  // deleted
                                .Build());
  const auto selects = RecordsOf<SelectObject>(content);
  // The first select still finds its brush although handle 1 is deleted later: deleting empties
  // the slot, not the object pool.
  ASSERT_EQ(selects.size(), 2u);
  EXPECT_EQ(SelectedBrushColor(content, selects[0]), 0x0000FFu);
  EXPECT_EQ(SelectedBrushColor(content, selects[1]), 0x000000u);
  EXPECT_EQ(selects[1].object, 4u);
}

// EMR_CREATEMONOBRUSH of a 2 x 1 DIB of `bitCount` bits, pixels 0 then 1,
// without colour table (DIB_PAL_INDICES, as gnuplot writes it).
std::vector<std::uint8_t> MonoBrushEmf(std::uint16_t bitCount) {
  // A 40-byte header, then one row padded to 4 bytes. In the record, 8 bytes of type and size and
  // six 4-byte fields come first, so the header is at 32 and the bits at 32 + 40 = 72.
  Bytes dib;
  dib.U32(40).I32(2).I32(1).U16(1).U16(bitCount).U32(0).U32(4).U32(0).U32(0).U32(0).U32(0);
  // At one bit a pixel the highest bit is leftmost: 0x40 is 01000000, so 0 and then 1.
  dib.U8(bitCount == 1 ? 0x40 : 0x01).U8(0).U16(0);
  return EmfBuilder()
      .Record(93, Bytes().U32(1).U32(2).U32(32).U32(40).U32(72).U32(4).Append(dib))
      .SelectObject(1)
      .Build();
}

TEST(MetafileObjectsTest, MonochromeBrushKeepsItsBitsForTheContextsColours) {
  const auto content = Read(MonoBrushEmf(1));
  const auto selects = RecordsOf<SelectObject>(content);
  ASSERT_EQ(selects.size(), 1u);
  const auto& brush = std::get<LogBrush>(content.objects.at(selects[0].object));
  EXPECT_EQ(brush.style, 9u);  // BS_MONOPATTERN
  // The index is signed, and a negative one would become a huge number in the cast below.
  ASSERT_GE(brush.bitmap, 0);
  const MetafileBitmap& bitmap = content.bitmaps.at(static_cast<std::size_t>(brush.bitmap));
  ASSERT_EQ(bitmap.pixels.size(), 2u);
  EXPECT_EQ(bitmap.pixels[0], 0xFF000000u);  // a 0 bit: the text colour
  EXPECT_EQ(bitmap.pixels[1], 0xFFFFFFFFu);  // a 1 bit: the background colour
}

TEST(MetafileObjectsTest, MonochromeBrushOfMoreBitsWithoutColourTableIsDropped) {
  // The create record is dropped and slot 1 stays empty, so the select goes too, and no bitmap is
  // left in the pool.
  const auto content = Read(MonoBrushEmf(8));
  EXPECT_TRUE(RecordsOf<SelectObject>(content).empty());
  EXPECT_TRUE(content.bitmaps.empty());
}

TEST(MetafileObjectsTest, WmfPutsEachNewObjectInTheLowestFreeSlot) {
  // WMF create records name no slot, so the reader must choose by the same rule as the file's
  // writer, or later selects would pick the wrong objects.
  const auto content = Read(WmfBuilder(96, 96, 96, 3)
                                .CreateBrush(0x000001)  // slot 0
                                .CreateBrush(0x000002)  // slot 1
                                .DeleteObject(0)
                                .CreateBrush(0x000003)  // slot 0 again
                                .CreateBrush(0x000004)  // slot 2
                                .CreateBrush(0x000005)  // table full: dropped
                                .SelectObject(0)
                                .SelectObject(1)
                                .SelectObject(2)
                                .SelectObject(3)  // outside the table
                                .Build());
  const auto selects = RecordsOf<SelectObject>(content);
  ASSERT_EQ(selects.size(), 3u);
  EXPECT_EQ(SelectedBrushColor(content, selects[0]), 0x000003u);
  EXPECT_EQ(SelectedBrushColor(content, selects[1]), 0x000002u);
  EXPECT_EQ(SelectedBrushColor(content, selects[2]), 0x000004u);
}

TEST(MetafileObjectsTest, WmfRegionsKeepTheirRectanglesAndABadOneStillTakesItsSlot) {
  // A region whose second scan is cut short, one with an odd coordinate count,
  // one of the wrong object type; then a good one.
  const Bytes good = WmfBuilder::Region({{1, 2, 3, 4}, {5, 6, 7, 8}});
  // After the 22-byte header comes one whole scan, y 2 to 4 and x 1 to 3 between its two counts.
  // The second ends after its count and its top, 6.
  Bytes cutShort;  // two scans said, one and a half there
  cutShort.U16(0).U16(6).U32(0).U16(0).U16(2).U16(2).I16(0).I16(0).I16(0).I16(0);
  cutShort.U16(2).I16(2).I16(4).I16(1).I16(3).U16(2).U16(2).I16(6);
  // Coordinates come in pairs of left and right; with three of them, the left edge 2 has no right
  // edge.
  Bytes oddCount;
  oddCount.U16(0).U16(6).U32(0).U16(30).U16(1).U16(3).I16(0).I16(0).I16(0).I16(0);
  oddCount.U16(3).I16(0).I16(1).I16(0).I16(1).I16(2).U16(3);
  const Bytes wrongType = WmfBuilder::Region({{1, 2, 3, 4}}, 7);
  // If the bad regions took no slots, the good one would be in 0 and the brush in 1, and selecting
  // 4 would find nothing.
  const auto content = Read(WmfBuilder()
                                .Record(0x06FF, cutShort)   // slot 0
                                .Record(0x06FF, oddCount)   // slot 1
                                .Record(0x06FF, wrongType)  // slot 2
                                .Record(0x06FF, good)       // slot 3
                                .Record(0x012C, Bytes().U16(0))
                                .Record(0x012C, Bytes().U16(1))
                                .Record(0x012C, Bytes().U16(2))
                                .Record(0x012C, Bytes().U16(3))
                                .CreateBrush(0x123456)  // slot 4, after all four
                                .SelectObject(4)
                                .Build());
  const auto selects = RecordsOf<SelectObject>(content);
  ASSERT_EQ(selects.size(), 1u);
  EXPECT_EQ(SelectedBrushColor(content, selects[0]), 0x123456u);
  const auto clips = RecordsOf<SelectClipRegion>(content);
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_TRUE(clips[0].logical);
  ASSERT_EQ(clips[0].rects.count, 2u);
  const Rect& second = content.rects.at(clips[0].rects.offset + 1);
  EXPECT_EQ((std::vector{second.left, second.top, second.right, second.bottom}), (std::vector{5, 6, 7, 8}));
}

// ---- Saved states.

std::vector<std::uint32_t> Pops(const MetafileContent& content) {
  // A kept RestoreDC holds the number of states to pop, whichever form the file used, so both
  // forms compare as counts.
  std::vector<std::uint32_t> pops;
  for (const auto& r : RecordsOf<RestoreDC>(content)) pops.push_back(r.count);
  return pops;
}

TEST(MetafileSaveTest, RestoresRelativeAndAbsoluteAndDropsWhatNamesNoState) {
  // A negative number counts back from the current depth, a positive one names a state from the
  // bottom. The four saves are matched by pops of 1 and 3.
  const auto content = Read(EmfBuilder()
                                .SaveDC()
                                .SaveDC()
                                .SaveDC()
                                .RestoreDC(-1)  // pops 1: depth 2
                                .RestoreDC(-3)  // no such state
                                .RestoreDC(0)   // no such state
                                .SaveDC()       // depth 3
                                .RestoreDC(1)   // back to before the first: pops 3
                                .RestoreDC(-1)  // nothing left
                                .Build());
  EXPECT_EQ(RecordsOf<SaveDC>(content).size(), 4u);
  EXPECT_EQ(Pops(content), (std::vector<std::uint32_t>{1, 3}));
}

TEST(MetafileSaveTest, DeepSavesAreCountedButOnlyTheCapIsKept) {
  // The counts below need a cap above 50. With a cap of 100, say, 200 saves are read and 100 kept:
  // -50 leaves 150 and gives no record, -100 leaves 50 and pops 50, and 1 pops the last 50.
  constexpr std::uint32_t cap = limits::kMaxSaveDepth;
  EmfBuilder builder;
  for (std::uint32_t i = 0; i < cap + 100; ++i) builder.SaveDC();
  builder.RestoreDC(-50);   // to cap + 50: still above what is kept
  builder.RestoreDC(-100);  // to cap - 50: pops 50 kept states
  builder.RestoreDC(1);     // to 0: pops the rest
  const auto content = Read(builder.Build());
  EXPECT_EQ(RecordsOf<SaveDC>(content).size(), cap);
  EXPECT_EQ(Pops(content), (std::vector<std::uint32_t>{50, cap - 50}));
}

TEST(MetafileSaveTest, WmfRestoreUsesTheSameRules) {
  const auto content = Read(WmfBuilder()
                                .Record(0x001E)  // META_SAVEDC
                                .Record(0x001E)
                                .Record(0x0127, Bytes().I16(-2))  // META_RESTOREDC: pops 2
                                .Record(0x0127, Bytes().I16(-1))  // nothing saved
                                .Build());
  EXPECT_EQ(Pops(content), (std::vector<std::uint32_t>{2}));
}

}  // namespace

}  // namespace rgbhist::metafile
