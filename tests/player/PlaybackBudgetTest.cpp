#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "picture/Metafile.h"
#include "player/MetafilePlayback.h"
#include "player/PlaybackBudget.h"
#include "player/PlaybackPrices.h"
#include "support/HostileMetafiles.h"

namespace rgbhist::player {

using namespace mftest;
using namespace mftest::hostile;

// The player charges its budget for the work it hands QPainter, measured
// on what is drawn (pixels shaded, characters laid out, glyphs drawn,
// points transformed, line pixels), and stops cleanly once the budget is
// spent. Played as the image box plays: into its 329 x 241 pixels, without
// antialiasing.
namespace {

// Far more than any case here costs, yet small enough that what is charged
// stays exact in what is left.
constexpr double kUnlimited = 1e15;
const PlaybackPrices& kPrices = kAliasedPrices;
const QRgb kWhite = qRgb(255, 255, 255);

struct Played {
  QImage image;
  double charged = 0;
  double budget = 0;  // what the budget was
  bool spent = false;
};

Played PlayInBox(const std::vector<std::uint8_t>& file, std::optional<double> budget = std::nullopt,
                 QSize size = QSize(kBoxWidth, kBoxHeight)) {
  picture::TMetafile metafile;
  metafile.LoadFromMemory(file);
  Played out;
  out.image = QImage(size, QImage::Format_RGB32);
  out.image.fill(Qt::white);
  QPainter painter(&out.image);
  const QRectF box(QPointF(0, 0), QSizeF(size));
  std::optional<PlaybackBudget> given;
  if (budget) given = PlaybackBudget(*budget);
  {
    MetafilePlayback playback(painter, *metafile.Content(), box, given);
    playback.Play();
    out.charged = playback.Budget().Charged();
    out.budget = playback.Budget().Charged() + playback.Budget().Left();
    out.spent = playback.Budget().Spent();
  }
  // The painter is as the playing found it, however it ended.
  EXPECT_EQ(painter.transform(), QTransform());
  EXPECT_FALSE(painter.hasClipping());
  EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
  EXPECT_EQ(painter.pen(), QPen());
  return out;
}

int PaintedPixels(const QImage& image, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixel(x, y) != kWhite) ++count;
  return count;
}

// EMR_GRADIENTFILL of one triangle, grey at each corner.
Bytes Triangle(QPoint a, QPoint b, QPoint c) {
  Bytes params;
  params.RectL(0, 0, kBoxWidth, kBoxHeight).U32(3).U32(1).U32(2);  // GRADIENT_FILL_TRIANGLE
  for (QPoint p : {a, b, c}) params.I32(p.x()).I32(p.y()).U16(0x8000).U16(0x8000).U16(0x8000).U16(0);
  return params.U32(0).U32(1).U32(2);
}

// A text of `chars` characters on the box's top row, from x.
std::vector<std::uint8_t> OneText(std::int32_t x, int chars) {
  return TextEmf().TextOutW(x, 0, std::string(static_cast<std::size_t>(chars), 'H')).Build();
}

// A polyline of `points` points running to and fro along a row of the box,
// 300 pixels each way.
std::vector<std::uint8_t> ToAndFro(int points) {
  std::vector<std::int16_t> xy;
  for (int i = 0; i < points; ++i) {
    xy.push_back(static_cast<std::int16_t>(i % 2 == 0 ? 10 : 310));
    xy.push_back(100);
  }
  return TextEmf().Poly16(metafile::emf::EMR_POLYLINE16, xy).Build();
}

// What a case's work must be charged: between `low` and `high`, both from
// what the case measures of its drawing.
struct Charge {
  double low, high;
};

struct ChargeCase {
  std::string name;
  std::function<std::vector<std::uint8_t>()> make;
  std::function<Charge(const Played&)> expected;
};

// A few thousand units cover the records, the calls, the font made once
// and the like: far below what any case's own work costs.
constexpr double kOverhead = 2e6;

std::vector<ChargeCase> ChargeCases() {
  const double box = double(kBoxWidth) * kBoxHeight;
  return {
      // Triangles are charged the pixels they shade (and their box's,
      // cleared): half the box shaded costs about half a whole box's.
      {"TriangleByItsShadedPixels",
       [] {
         return BoxEmf().Record(metafile::emf::EMR_GRADIENTFILL, Triangle({0, 0}, {0, 241}, {329, 241})).Build();
       },
       [box](const Played& p) {
         const double shaded = PaintedPixels(p.image, p.image.rect());
         EXPECT_NEAR(shaded, box / 2, box / 50);
         return Charge{shaded * kPrices.shadedPixel, shaded * kPrices.shadedPixel + box * kPrices.fillPixel + 1e5};
       }},
      // Every character is laid out, but only the glyphs that can show
      // inside the box are drawn and charged as glyphs.
      {"TextByCharactersAndTheGlyphsShown", [] { return OneText(0, 6000); },
       [](const Played&) {
         const double laidOut = 6000 * kPrices.character;
         return Charge{laidOut, laidOut + 100 * (kPrices.glyph + 20 * 20 * kPrices.glyphPixel) + kOverhead};
       }},
      {"TextOutsideTheBoxDrawsNoGlyph", [] { return OneText(-100000, 6000); },
       [](const Played& p) {
         EXPECT_EQ(PaintedPixels(p.image, p.image.rect()), 0);
         const double laidOut = 6000 * kPrices.character;
         return Charge{laidOut, laidOut + kOverhead};
       }},
      // A glyph far larger than the box is charged for its size on the
      // device: here an em of 1,000,000 pixels.
      {"GlyphByItsSize", [] { return HugeFontText(-1000000, 0, 0, 1); },
       [](const Played&) {
         const double work = 1e6 * kPrices.glyphSize;
         return Charge{work, 1.3 * work + kOverhead};
       }},
      // A pen a pixel across and as tall as the box, under a mapping that
      // stretches one axis far more than the other: each of its 99 joins
      // crosses every row twice, though the line rises a fraction of a
      // row, and each row sorts all of them.
      {"WidePenByTheRowsItsJoinsCross",
       [] { return TallPenPolyline(100, 2000, 1, WithPen(metafile::gdi::PS_GEOMETRIC, 2000)); },
       [](const Played& p) {
         EXPECT_GT(PaintedPixels(p.image, QRect(0, 0, kBoxWidth, 1)), 0);
         EXPECT_GT(PaintedPixels(p.image, QRect(0, kBoxHeight - 1, kBoxWidth, 1)), 0);
         const double perRow = 2 * 99;
         const double raster = kBoxHeight * perRow * (kPrices.crossing + kPrices.crossingOrder * perRow);
         return Charge{raster, 1.1 * raster + 100 * kPrices.widePoint + kOverhead};
       }},
      // The same for the dashes of a pen dashed every 1,000 units along a
      // line of 32,571: 16 dashes and a part, each crossing every row.
      {"WidePenByTheRowsItsDashesCross",
       [] {
         return TallPenPolyline(2, 2, 0,
                                WithPen(metafile::gdi::PS_GEOMETRIC | metafile::gdi::PS_USERSTYLE, 2, {1000, 1000}));
       },
       [](const Played& p) {
         EXPECT_GT(PaintedPixels(p.image, QRect(0, 0, kBoxWidth, 1)), 0);
         const double dashes = 32571.0 / 2000;
         const double perRow = 2 * dashes;
         const double raster = kBoxHeight * perRow * (kPrices.crossing + kPrices.crossingOrder * perRow);
         return Charge{raster, 1.1 * raster + 2 * kPrices.widePoint + dashes * kPrices.wideDash + kOverhead};
       }},
      // A one-pixel line: each point transformed, each pixel along it set.
      {"PolylineByPointsAndPixels", [] { return ToAndFro(2000); },
       [](const Played&) {
         const double work = 2000 * kPrices.point + 1999 * 300 * kPrices.linePixel;
         return Charge{work, 1.05 * work + kOverhead};
       }},
  };
}

void PrintTo(const ChargeCase& c, std::ostream* os) { *os << c.name; }

class PlaybackChargeTest : public ::testing::TestWithParam<ChargeCase> {};

TEST_P(PlaybackChargeTest, ChargesTheWorkInItsMeasuredUnit) {
  const ChargeCase& c = GetParam();
  const Played played = PlayInBox(c.make(), kUnlimited);
  const Charge expected = c.expected(played);
  EXPECT_GE(played.charged, expected.low);
  EXPECT_LE(played.charged, expected.high);
}

INSTANTIATE_TEST_SUITE_P(Work, PlaybackChargeTest, ::testing::ValuesIn(ChargeCases()),
                         [](const auto& p) { return p.param.name; });

// Ten triangles side by side, one record each, then a green rectangle over
// the whole box.
std::vector<std::uint8_t> Columns(int triangles, bool green) {
  EmfBuilder emf = BoxEmf();
  for (int i = 0; i < triangles; ++i)
    emf.Record(metafile::emf::EMR_GRADIENTFILL, Triangle({30 * i, 0}, {30 * i, 200}, {30 * i + 25, 200}));
  if (green) emf.CreateBrush(1, Rgb(0, 255, 0)).SelectObject(1).Rectangle(0, 0, kBoxWidth, kBoxHeight);
  return emf.Build();
}

TEST(PlaybackBudgetTest, AMetafileOverItsBudgetStopsDrawingWhereTheBudgetEnds) {
  // What four columns cost, played alone, is the whole budget: the fifth
  // column and everything after it are not drawn.
  const double four = PlayInBox(Columns(4, false), kUnlimited).charged;
  const Played played = PlayInBox(Columns(10, true), four);
  EXPECT_TRUE(played.spent);
  EXPECT_LE(played.charged, four);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const int painted = PaintedPixels(played.image, QRect(30 * i, 0, 30, 200));
    if (i < 4) {
      EXPECT_GT(painted, 2000);
    } else {
      EXPECT_EQ(painted, 0);
    }
  }
  EXPECT_EQ(played.image.pixel(320, 230), kWhite);  // no green
}

TEST(PlaybackBudgetTest, GrowsWithTheFileUpToACap) {
  for (const auto& [fileBytes, units] :
       std::vector<std::pair<std::uint64_t, double>>{{0, 40e6},
                                                     {65536, 40e6 + 131072000},
                                                     {760000, 800e6},
                                                     {5600000, 800e6},
                                                     {std::uint64_t{100} << 20, 800e6}}) {
    SCOPED_TRACE(fileBytes);
    EXPECT_DOUBLE_EQ(PlaybackBudget::For(fileBytes, 0).Left(), units);
    EXPECT_DOUBLE_EQ(PlaybackBudget::For(fileBytes, 1000).Left(), units + 8000);
  }
}

// A pixel costs what the device does for it, on any target: played onto
// three times the box's width and height, a fill covers nine times the
// pixels at the same price, and so costs nine times as much; past the
// caches, at four times, each pixel costs twice that. A count's canvas of
// its own size gets no discount for its size, and a file's budget bounds
// its time there as in the box.
TEST(PlaybackBudgetTest, APixelCostsWhatTheDeviceDoesForIt) {
  EmfBuilder emf = BoxEmf();
  emf.CreateBrush(3, Rgb(200, 30, 30)).SelectObject(3).SelectObject(0x80000000 | 8);  // NULL_PEN
  for (int i = 0; i < 20; ++i) emf.Rectangle(0, 0, kBoxWidth + 1, kBoxHeight + 1);
  const std::vector<std::uint8_t> file = emf.Build();
  const double inBox = PlayInBox(file, kUnlimited).charged;
  const double larger = PlayInBox(file, kUnlimited, QSize(3 * kBoxWidth, 3 * kBoxHeight)).charged;
  const double uncached = PlayInBox(file, kUnlimited, QSize(4 * kBoxWidth, 4 * kBoxHeight)).charged;
  // Less the rows and calls, which grow less or not at all.
  EXPECT_GT(larger / inBox, 7);
  EXPECT_LE(larger / inBox, 9);
  EXPECT_GT(uncached / inBox, 24);
  EXPECT_LE(uncached / inBox, 32);
}

// What the drawing programs write stays far inside the budget at its own
// size, the size a count plays it at: a drawing of rectangles, a gradient,
// text and lines, played onto a canvas as large as a count takes.
TEST(PlaybackBudgetTest, ADrawingComesOutWholeOnTheLargestCanvas) {
  EmfBuilder emf = TextEmf();
  emf.CreateBrush(3, Rgb(200, 30, 30)).SelectObject(3).Rectangle(10, 10, 200, 150);
  emf.Record(metafile::emf::EMR_GRADIENTFILL, Triangle({0, 0}, {0, 241}, {329, 241}));
  emf.TextOutW(20, 180, "Histogram");
  emf.Poly16(metafile::emf::EMR_POLYLINE16, {0, 0, 300, 200, 10, 230, 320, 5});
  const std::vector<std::uint8_t> file = emf.Build();
  const Played played = PlayInBox(file, std::nullopt, QSize(4096, 4096));
  EXPECT_FALSE(played.spent);
  EXPECT_LT(played.charged, played.budget / 2);
}

// The cases the hostile-input campaign found, which played for seconds:
// the budget of their file's size now stops each of them.
struct FoundCase {
  std::string name;
  std::function<std::vector<std::uint8_t>()> make;
};

void PrintTo(const FoundCase& c, std::ostream* os) { *os << c.name; }

class FoundCaseTest : public ::testing::TestWithParam<FoundCase> {};

TEST_P(FoundCaseTest, StopsWithinTheBudgetOfItsSize) {
  const Played played = PlayInBox(GetParam().make());
  EXPECT_TRUE(played.spent);
  EXPECT_LE(played.charged, played.budget);
  EXPECT_LE(played.budget, PlaybackBudget::kMax + PlaybackBudget::kPerTargetPixel * kBoxWidth * kBoxHeight);
}

// A hundred strings of 6,000 characters (1.2 MB), which played for seconds
// when a byte bought a tenth of what it does now, play whole within the
// budget of their size, and so within its time.
TEST(PlaybackBudgetTest, LongStringsPlayWholeWithinTheirBudget) {
  const Played played = PlayInBox(LongStrings(100, 6000));
  EXPECT_FALSE(played.spent);
  EXPECT_LE(played.budget, PlaybackBudget::kMax + PlaybackBudget::kPerTargetPixel * kBoxWidth * kBoxHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Campaign, FoundCaseTest,
    ::testing::Values(FoundCase{"GradientTriangles64KB", [] { return GradientFills(5400, true); }},
                      FoundCase{"GradientTriangles12KB", [] { return GradientFills(1000, true); }},
                      FoundCase{"Polygon1MPoints", [] { return Zigzags(1, 1000000, true); }},
                      // Found by fuzzing the player: 0.7 s for 2.8 KB.
                      FoundCase{"HugeStretchedGlyphs", [] { return HugeFontText(-16777639, 64255, 200, 11); }},
                      // Found by fuzzing the window's road: 1.8 s and 364 MB for
                      // 1 KB, the dashes of a pen that a mapping made tall.
                      FoundCase{"TallPenDashes",
                                [] {
                                  return TallPenPolyline(
                                      2, 2, 0, WithPen(metafile::gdi::PS_GEOMETRIC | metafile::gdi::PS_DOT, 2));
                                }},
                      FoundCase{
                          "TallPenJoins",
                          [] { return TallPenPolyline(2000, 2000, 1, WithPen(metafile::gdi::PS_GEOMETRIC, 2000)); }}),
    [](const auto& p) { return p.param.name; });

}  // namespace

}  // namespace rgbhist::player
