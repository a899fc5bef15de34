#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>
#include <string>
#include <vector>

#include "picture/Metafile.h"
#include "player/MetafilePlayer.h"
#include "support/MetafileTestBuilder.h"

namespace rgbhist::player {

using namespace mftest;

// The figures a box bounds, played one to one (a 96 x 96 pixel frame onto
// 96 x 96 pixels): GDI draws them up to, not including, the box's right
// column and bottom row of device pixels, and a rectangle without a pen
// fills one pixel less each way again.
namespace {

enum : std::uint32_t { EMR_ELLIPSE = 42, EMR_ROUNDRECT = 44, EMR_CHORD = 46, EMR_PIE = 47 };
constexpr std::uint32_t kNullPen = 0x80000000 | 8;
constexpr std::uint32_t kRed = 0x0000FF;

// Red brush; a one-pixel solid red pen, or none.
EmfBuilder Red(bool pen) {
  EmfBuilder emf;
  emf.CreateBrush(1, kRed).SelectObject(1);
  if (pen) return emf.CreatePen(2, 0, 1, kRed).SelectObject(2);
  return emf.SelectObject(kNullPen);
}

struct Painted {
  int pixels = 0;
  QRect bounds;
};

Painted PaintedPixels(const std::vector<std::uint8_t>& file) {
  picture::TMetafile metafile;
  metafile.LoadFromMemory(file);
  QImage image(96, 96, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    PlayMetafile(painter, metafile, QRectF(0, 0, 96, 96));
  }
  Painted out;
  for (int y = 0; y < 96; ++y) {
    for (int x = 0; x < 96; ++x) {
      if (image.pixel(x, y) == qRgb(255, 255, 255)) continue;
      ++out.pixels;
      out.bounds |= QRect(x, y, 1, 1);
    }
  }
  return out;
}

// The box (10, 10)-(31, 21) for every figure.
Bytes Box() { return Bytes().RectL(10, 10, 31, 21); }
// A chord or pie whose two radials are the same: the whole ellipse.
Bytes WholeArc() { return Box().I32(31).I32(15).I32(31).I32(15); }

struct BoxCase {
  std::string name;
  std::function<EmfBuilder(EmfBuilder)> draw;  // onto the red pen or none
  bool pen;
  int pixels;  // 0: not counted (a curved figure's pixels are the rasteriser's)
  QRect bounds;
};

class MetafileBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MetafileBoxTest, LeavesOutTheRightColumnAndBottomRow) {
  const BoxCase& c = GetParam();
  const Painted painted = PaintedPixels(c.draw(Red(c.pen)).Build());
  EXPECT_EQ(painted.bounds, c.bounds);
  if (c.pixels > 0) {
    EXPECT_EQ(painted.pixels, c.pixels);
  }
}

const QRect kWithPen(10, 10, 21, 11);
const QRect kWithoutPen(10, 10, 20, 10);

INSTANTIATE_TEST_SUITE_P(
    Figures, MetafileBoxTest,
    ::testing::Values(
        BoxCase{"RectangleWithPen", [](EmfBuilder e) { return e.Rectangle(10, 10, 31, 21); }, true, 231, kWithPen},
        BoxCase{"RectangleWithoutPen", [](EmfBuilder e) { return e.Rectangle(10, 10, 31, 21); }, false, 200,
                kWithoutPen},
        // The rule holds on device pixels, whatever the mapping: here two
        // logical units a pixel, and the vertical turned upwards.
        BoxCase{"RectangleScaledWithPen",
                [](EmfBuilder e) {
                  return e.SetMapMode(8).SetWindowExt(192, 192).SetViewportExt(96, 96).Rectangle(20, 20, 62, 42);
                },
                true, 231, kWithPen},
        BoxCase{"RectangleUpwardsWithoutPen",
                [](EmfBuilder e) {
                  return e.SetMapMode(8).SetWindowExt(96, -96).SetViewportExt(96, 96).SetViewportOrg(0, 96).Rectangle(
                      10, 86, 31, 75);
                },
                false, 200, kWithoutPen},
        BoxCase{"EllipseWithPen", [](EmfBuilder e) { return e.Record(EMR_ELLIPSE, Box()); }, true, 0, kWithPen},
        BoxCase{"EllipseWithoutPen", [](EmfBuilder e) { return e.Record(EMR_ELLIPSE, Box()); }, false, 0, kWithoutPen},
        BoxCase{"RoundRectWithPen", [](EmfBuilder e) { return e.Record(EMR_ROUNDRECT, Box().I32(6).I32(6)); }, true, 0,
                kWithPen},
        BoxCase{"ChordWithPen", [](EmfBuilder e) { return e.Record(EMR_CHORD, WholeArc()); }, true, 0, kWithPen},
        BoxCase{"PieWithPen", [](EmfBuilder e) { return e.Record(EMR_PIE, WholeArc()); }, true, 0, kWithPen}),
    [](const auto& p) { return p.param.name; });

}  // namespace

}  // namespace rgbhist::player
