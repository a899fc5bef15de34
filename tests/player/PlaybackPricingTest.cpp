/*
 * Plays one small metafile for each alternative of MetafileRecord and checks both what it paints
 * and what it is charged. The overloads of Make fill a Sample, MakeCases turns each alternative
 * into a KindCase, and PlayOn plays that onto a plain image and counts the pixels that changed.
 * Each case is played twice, first on an ample budget to prove that the sample draws as it claims,
 * then on one too small for any drawing. The last tests work out the cost of a PlaybackWork
 * directly, without playing anything.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cstddef>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "metafile/GdiConstants.h"
#include "metafile/MetafileContentBuilder.h"
#include "metafile/MetafileRecords.h"
#include "player/MetafilePlayback.h"
#include "player/PlaybackBudget.h"
#include "player/PlaybackPrices.h"
#include "player/PlaybackWork.h"

namespace rgbhist::player {

using namespace metafile;

// Every kind of record is played through one pricing: whatever it draws is
// charged first. Each kind has a sample here, built record by record; a
// kind added to the record model without a sample does not compile, and one
// whose drawing is not charged draws on a budget that covers only the
// visits of its records.
namespace {

constexpr int kSide = 100;
// Differs from black, white and the pure colours of the samples, so whatever they paint shows up
// as a changed pixel.
const QRgb kGround = qRgb(0x12, 0x34, 0x56);

// A metafile of kSide x kSide device units onto as many pixels, its logical
// units those pixels.
struct Sample {
  MetafileContentBuilder builder{MetafileKind::Enhanced, 16, 4096};
  bool draws = false;

  Sample() {
    MetafileContent& content = builder.Content();
    content.frame = {0, 0, kSide, kSide};
    // The frame of 100 hundredths is 1 mm wide, and 100 device units per mm make that 100 units,
    // one for each pixel of the image.
    content.deviceUnitsPerMmX = content.deviceUnitsPerMmY = 100;  // the frame is in 0.01 mm
  }
  MetafileContent& Content() { return builder.Content(); }
  // Appends to the pool that all records of the content share and returns where the new points
  // lie. The start has to be read before the insert: after a first call with 3 points, a second
  // with 2 gives {3, 2}. A span holds indices, so it stays valid when the pool grows.
  Span Points(const std::vector<Point>& points) {
    auto& pool = Content().points;
    const Span span{static_cast<std::uint32_t>(pool.size()), static_cast<std::uint32_t>(points.size())};
    pool.insert(pool.end(), points.begin(), points.end());
    return span;
  }
  Span Rects(const std::vector<Rect>& rects) {
    auto& pool = Content().rects;
    const Span span{static_cast<std::uint32_t>(pool.size()), static_cast<std::uint32_t>(rects.size())};
    pool.insert(pool.end(), rects.begin(), rects.end());
    return span;
  }
  // Returns the index of the bitmap just added, 0 for the first. None of its four colours is the
  // ground's, so each of its pixels shows wherever it is copied.
  std::int32_t Bitmap() {
    auto& bitmaps = Content().bitmaps;
    bitmaps.push_back(MetafileBitmap{2, 2, false, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}});
    return static_cast<std::int32_t>(bitmaps.size() - 1);
  }
  Sample& Add(const MetafileRecord& record) {
    builder.Add(record);
    return *this;
  }
  // Adds a record that must change pixels when played. State records go through Add instead, since
  // both tests take draws as the truth about the whole sample.
  Sample& Drawing(const MetafileRecord& record) {
    draws = true;
    return Add(record);
  }
  Sample& Path(PathOp op) { return Add(PathRecord{op}); }
  // Leaves a finished path that nothing has painted yet, for the next record to use. The lines
  // have to come after Begin: outside a path LineTo paints at once, and a sample that only clips
  // would then draw.
  Sample& Triangle() {
    return Path(PathOp::Begin)
        .Add(MoveTo{{10, 10}})
        .Add(LineTo{{90, 10}})
        .Add(LineTo{{50, 90}})
        .Path(PathOp::CloseFigure)
        .Path(PathOp::End);
  }
};

// One sample of each kind of record, with what it needs before it: the
// record last, and `draws` when it paints.
void Make(Sample& s, std::type_identity<SetMode>) { s.Add(SetMode{ModeKind::BkColor, 0x00FF00}); }
void Make(Sample& s, std::type_identity<SetOrigin>) { s.Add(SetOrigin{OriginKind::SetWindow, {1, 1}}); }
void Make(Sample& s, std::type_identity<SetExtent>) { s.Add(SetExtent{ExtentKind::Window, {kSide, kSide}}); }
void Make(Sample& s, std::type_identity<ScaleExtent>) { s.Add(ScaleExtent{ExtentKind::Viewport, 2, 1, 2, 1}); }
void Make(Sample& s, std::type_identity<ModifyWorldTransform>) {
  s.Add(ModifyWorldTransform{XForm{}, gdi::MWT_IDENTITY});
}
void Make(Sample& s, std::type_identity<SaveDC>) { s.Add(SaveDC{}); }
// The save gives the restore a state to go back to.
void Make(Sample& s, std::type_identity<RestoreDC>) { s.Add(SaveDC{}).Add(RestoreDC{1}); }
// The object is a region, whose selection only affects clipping, so the sample paints nothing.
void Make(Sample& s, std::type_identity<SelectObject>) {
  const Span rects = s.Rects({{10, 10, 50, 50}});
  s.Add(SelectObject{s.builder.AddObject(RegionObject{rects})});
}
void Make(Sample& s, std::type_identity<MoveTo>) { s.Add(MoveTo{{40, 40}}); }
void Make(Sample& s, std::type_identity<LineTo>) { s.Add(MoveTo{{5, 5}}).Drawing(LineTo{{90, 90}}); }
void Make(Sample& s, std::type_identity<Poly>) {
  s.Drawing(Poly{PolyKind::Polygon, s.Points({{10, 10}, {90, 10}, {50, 90}})});
}
// The first span points at the single count just pushed, hence size less one, and that count of 3
// takes up all the points of the second span.
void Make(Sample& s, std::type_identity<PolyPoly>) {
  const Span points = s.Points({{10, 10}, {90, 10}, {50, 90}});
  auto& counts = s.Content().polyCounts;
  counts.push_back(3);
  s.Drawing(PolyPoly{PolyPolyKind::PolyPolygon, {static_cast<std::uint32_t>(counts.size() - 1), 1}, points});
}
// The types run parallel to the points, one for each, but lie in a pool of their own and so need
// their own start.
void Make(Sample& s, std::type_identity<PolyDraw>) {
  const Span points = s.Points({{10, 10}, {90, 10}, {50, 90}});
  auto& types = s.Content().pointTypes;
  const auto first = static_cast<std::uint32_t>(types.size());
  types.insert(types.end(), {gdi::PT_MOVETO, gdi::PT_LINETO, gdi::PT_LINETO});
  s.Drawing(PolyDraw{points, {first, 3}});
}
void Make(Sample& s, std::type_identity<Box>) { s.Drawing(Box{BoxKind::Ellipse, {10, 10, 90, 90}}); }
void Make(Sample& s, std::type_identity<RoundRect>) { s.Drawing(RoundRect{{10, 10, 90, 90}, {20, 20}}); }
void Make(Sample& s, std::type_identity<Arc>) { s.Drawing(Arc{ArcKind::Pie, {10, 10, 90, 90}, {90, 50}, {50, 10}}); }
void Make(Sample& s, std::type_identity<AngleArc>) { s.Drawing(AngleArc{{50, 50}, 30, 0, 270}); }
void Make(Sample& s, std::type_identity<SetPixel>) { s.Drawing(SetPixel{{50, 50}, 0x0000FF}); }
void Make(Sample& s, std::type_identity<PathRecord>) { s.Triangle().Drawing(PathRecord{PathOp::StrokeAndFill}); }
void Make(Sample& s, std::type_identity<SelectClipPath>) { s.Triangle().Add(SelectClipPath{gdi::RGN_COPY}); }
void Make(Sample& s, std::type_identity<ClipRect>) { s.Add(ClipRect{ClipRectKind::Exclude, {10, 10, 50, 50}}); }
void Make(Sample& s, std::type_identity<SelectClipRegion>) {
  s.Add(SelectClipRegion{gdi::RGN_AND, s.Rects({{10, 10, 50, 50}}), false});
}
// An offset moves a clip region that is already there, so one is set first.
void Make(Sample& s, std::type_identity<OffsetClipRegion>) {
  s.Add(SelectClipRegion{gdi::RGN_COPY, s.Rects({{10, 10, 50, 50}}), false}).Add(OffsetClipRegion{{5, 5}});
}
void Make(Sample& s, std::type_identity<FillRegion>) { s.Drawing(FillRegion{s.Rects({{10, 10, 90, 90}}), -1, false}); }
// The font is selected before the text so that the glyphs are large: a negative height asks for an
// em of 40 units. The span's length of 2 must match the characters pushed.
void Make(Sample& s, std::type_identity<TextOut>) {
  LogFont font;
  font.height = -40;
  font.faceName = u"DejaVu Sans";
  s.Add(SelectObject{s.builder.AddObject(font)});
  auto& text = s.Content().text;
  const auto first = static_cast<std::uint32_t>(text.size());
  for (char16_t ch : std::u16string(u"Wm")) text.push_back(ch);
  s.Drawing(TextOut{{10, 10}, 0, {}, {first, 2}, {}});
}
void Make(Sample& s, std::type_identity<StretchBlt>) {
  s.Drawing(StretchBlt{{10, 10, 80, 80}, {0, 0, 2, 2}, gdi::SRCCOPY, s.Bitmap()});
}
void Make(Sample& s, std::type_identity<AlphaBlend>) {
  s.Drawing(AlphaBlend{{10, 10, 80, 80}, {0, 0, 2, 2}, 0xFFu << 16, s.Bitmap()});
}
// No pixel of the bitmap has the transparent colour, so none is left out of the copy.
void Make(Sample& s, std::type_identity<TransparentBlt>) {
  s.Drawing(TransparentBlt{{10, 10, 80, 80}, {0, 0, 2, 2}, 0x123456, s.Bitmap()});
}
// The target is given by three corners, with the fourth, {90, 90}, implied. Both raster operations
// copy the source, so the result is the same whichever applies to a pixel.
void Make(Sample& s, std::type_identity<MaskedBlt>) {
  s.Drawing(MaskedBlt{{{10, 10}, {90, 10}, {10, 90}}, {0, 0, 2, 2}, gdi::SRCCOPY, gdi::SRCCOPY, s.Bitmap(), -1, {}});
}
// Both starts are read before anything is pushed. The two vertices are opposite corners of one
// rectangle, named by the index pair, and the colour runs from red at x = 10 to blue at x = 90.
void Make(Sample& s, std::type_identity<GradientFill>) {
  auto& vertices = s.Content().vertices;
  auto& indices = s.Content().vertexIndices;
  const auto firstVertex = static_cast<std::uint32_t>(vertices.size());
  const auto firstIndex = static_cast<std::uint32_t>(indices.size());
  vertices.push_back(TriVertex{{10, 10}, 0xFF00, 0, 0});
  vertices.push_back(TriVertex{{90, 90}, 0, 0, 0xFF00});
  indices.insert(indices.end(), {0, 1});
  s.Drawing(GradientFill{GradientMode::RectH, {firstVertex, 2}, {firstIndex, 2}});
}

// Holds the finished content by value, because the Sample that built it is gone by the time the
// tests run.
struct KindCase {
  std::size_t index;  // in MetafileRecord
  MetafileContent content;
  bool draws;
};

// Lets a failing test name its kind; googletest would otherwise print the raw bytes of the case.
std::ostream& operator<<(std::ostream& out, const KindCase& c) { return out << "kind " << c.index; }

// The empty tag selects the overload of Make by type alone, without a record having to be
// constructed. No tag converts to another, so a sample cannot silently stand in for a different
// kind.
template <std::size_t I>
KindCase MakeCase() {
  Sample sample;
  Make(sample, std::type_identity<std::variant_alternative_t<I, MetafileRecord>>{});
  return KindCase{I, sample.builder.Finish(), sample.draws};
}

template <std::size_t... I>
std::vector<KindCase> MakeCases(std::index_sequence<I...>) {
  return {MakeCase<I>()...};
}

std::vector<KindCase> EveryKind() { return MakeCases(std::make_index_sequence<std::variant_size_v<MetafileRecord>>{}); }

struct Played {
  int changed = 0;  // pixels unlike the ground
  bool spent = false;
};

Played PlayOn(const MetafileContent& content, const PlaybackBudget& budget) {
  QImage image(kSide, kSide, QImage::Format_ARGB32);
  image.fill(kGround);
  Played out;
  {
    // The inner block ends the painter before the image is read. The budget passed in is const, so
    // what was spent is asked of the playback, while it still exists.
    QPainter painter(&image);
    MetafilePlayback playback(painter, content, QRectF(0, 0, kSide, kSide), budget);
    playback.Play();
    out.spent = playback.Budget().Spent();
  }
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) out.changed += image.pixel(x, y) != kGround;
  return out;
}

class EveryKindOfRecord : public testing::TestWithParam<KindCase> {};

TEST_P(EveryKindOfRecord, SampleIsOfItsKindAndDrawsAsItSays) {
  const KindCase& c = GetParam();
  // Calling back() on an empty vector is undefined, so this has to stop the test rather than
  // merely record a failure.
  ASSERT_FALSE(c.content.records.empty());
  EXPECT_EQ(c.content.records.back().index(), c.index);
  const Played played = PlayOn(c.content, PlaybackBudget(1e12));
  EXPECT_FALSE(played.spent);
  // Checks both directions. A drawing sample that painted nothing here would also pass the next
  // test, and prove nothing there.
  EXPECT_EQ(played.changed > 0, c.draws) << played.changed << " pixels changed";
}

// A budget that covers visiting the records and handing the painter its
// clip (the target, one rectangle), and nothing else: every drawing asks
// for more, so nothing is drawn and the playing says it was cut short.
TEST_P(EveryKindOfRecord, DrawsNothingUncharged) {
  const KindCase& c = GetParam();
  // The RestoreDC sample, for example, has two records, so it gets twice the record price plus one
  // clip rectangle.
  const double visits = kAliasedPrices.record * static_cast<double>(c.content.records.size());
  const Played played = PlayOn(c.content, PlaybackBudget(visits + kAliasedPrices.clipRect));
  EXPECT_EQ(played.changed, 0);
  // A kind that draws nothing may stay within this budget or ask for more, so spent is checked
  // only for those that draw.
  if (c.draws) {
    EXPECT_TRUE(played.spent);
  }
}

// Without a name generator the tests are numbered by position, which here is also the index in
// MetafileRecord.
INSTANTIATE_TEST_SUITE_P(Player, EveryKindOfRecord, testing::ValuesIn(EveryKind()));

// A work's cost is each item's quantity at its price, whatever the order
// the items come in, and a fill's pixels go by what fills them.
TEST(PlaybackWork, CostsEachItemAtItsPrice) {
  const PlaybackPrices& prices = kAliasedPrices;
  PlaybackWork work(prices);
  // An item added without a quantity counts once, as the call does in the expected sum.
  work.Add(&PlaybackPrices::call).Add(&PlaybackPrices::point, 7).Add(&PlaybackPrices::fillPixel, 1000);
  EXPECT_DOUBLE_EQ(work.Cost(), prices.call + 7 * prices.point + 1000 * prices.fillPixel);

  PlaybackWork twice(prices);
  // Adding a whole work with a factor multiplies all its items: 2 calls, 14 points and 2000
  // pixels, before the 3 glyphs.
  twice.Add(work, 2).Add(&PlaybackPrices::glyph, 3);
  EXPECT_DOUBLE_EQ(twice.Cost(), 2 * work.Cost() + 3 * prices.glyph);

  struct FillCase {
    QBrush brush;
    double price;
  };
  // One brush for each price a fill can take here; with no brush, 50 pixels cost nothing.
  const FillCase fills[] = {
      {QBrush(Qt::NoBrush), 0},
      {QBrush(Qt::red), prices.fillPixel},
      {QBrush(Qt::red, Qt::DiagCrossPattern), prices.patternPixel},
      {QBrush(QLinearGradient(0, 0, 1, 1)), prices.gradientPixel},
  };
  for (const FillCase& fill : fills) {
    EXPECT_DOUBLE_EQ(PlaybackWork(prices).Fill(fill.brush, 50).Cost(), 50 * fill.price) << fill.brush.style();
  }
}

// The prices of a large target double what a pixel costs, and only that.
TEST(PlaybackWork, TakesThePricesOfItsTarget) {
  // The same quantity of 10 is priced twice: the pixels come to 20 times the base price, the
  // points stay at 10.
  const PlaybackPrices large = PricesForTarget(kAliasedPrices, 4096.0 * 4096);
  EXPECT_DOUBLE_EQ(PlaybackWork(large).Add(&PlaybackPrices::fillPixel, 10).Cost(), 20 * kAliasedPrices.fillPixel);
  EXPECT_DOUBLE_EQ(PlaybackWork(large).Add(&PlaybackPrices::point, 10).Cost(), 10 * kAliasedPrices.point);
}

}  // namespace

}  // namespace rgbhist::player
