/*
 * Checks how bitmaps and icons become QImages, first unscaled, then scaled into a box and cut to a
 * part. The small cases build a 3 x 2 bitmap from literal bytes and compare it with colours worked
 * out by hand. The scaled cases fill bitmaps with seeded random bytes and compare ToQImage with
 * WholeConversionScaled, a slow reference that converts the full picture first; the match must be
 * exact. The last test draws through TGraphicRenderer while an allocation watch records the
 * largest request.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "dib/PixelConversion.h"
#include "picture/Bitmap.h"
#include "picture/Icon.h"
#include "picture/Picture.h"
#include "support/AllocationProbe.h"
#include "support/TempDir.h"
#include "ui/GraphicImage.h"
#include "ui/GraphicRenderer.h"
#include "ui/PictureFiles.h"

namespace rgbhist::ui {

namespace {

struct BitmapCase {
  const char* name;
  int bitCount;
  std::vector<dib::RgbQuad> colorTable;
  std::optional<dib::BitMasks> masks;
  std::vector<std::vector<std::uint8_t>> rows;  // unpadded, from the top
  std::vector<std::vector<QRgb>> expected;      // 3 x 2 pixels
};

// Builds the 3 x 2 bitmap of a case. Each row is filled up to the stride with 0xEE, so a
// conversion that took padding for pixels would show a wrong colour: a 24-bit row has 9 bytes of
// pixels and 3 of padding.
picture::TBitmap MakeBitmap(const BitmapCase& c) {
  dib::DibImage dib;
  dib.layout.width = 3;
  dib.layout.height = 2;
  dib.layout.bitCount = c.bitCount;
  dib.layout.stride = *dib::DibStride(3, c.bitCount);
  dib.layout.colorTable = c.colorTable;
  dib.layout.masks = c.masks;
  for (const auto& row : c.rows) {
    std::vector<std::uint8_t> padded = row;
    padded.resize(dib.layout.stride, 0xEE);
    dib.pixels.insert(dib.pixels.end(), padded.begin(), padded.end());
  }
  return picture::TBitmap(std::move(dib));
}

// qRgb sets the alpha to 255, so a comparison with these values also fails for a pixel that is not
// opaque.
const QRgb kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 255, 0), kBlue = qRgb(0, 0, 255);
const QRgb kWhite = qRgb(255, 255, 255), kBlack = qRgb(0, 0, 0);

TEST(GraphicImage, BitmapOfEveryLayoutGivesItsColoursOpaque) {
  const dib::RgbQuad dark{30, 20, 10, 0}, light{50, 100, 200, 0};  // blue, green, red
  // In the 1-bit case the highest bit is the leftmost pixel: 0xA0 is 1010 0000, which gives light,
  // dark, light. Index 7 in the 8-bit case has no entry in its table of four and must come out
  // black. The 16-bit pixels are little-endian: 0x86, 0x08 is 0x0886, which holds red 2, green 4
  // and blue 6, and these widen from 5 to 8 bits as 16, 33 and 49. A plain shift by three would
  // give 16, 32 and 48.
  const std::vector<BitmapCase> cases = {
      {"1 bit",
       1,
       {dark, light},
       {},
       {{0xA0}, {0x60}},
       {{qRgb(200, 100, 50), qRgb(10, 20, 30), qRgb(200, 100, 50)},
        {qRgb(10, 20, 30), qRgb(200, 100, 50), qRgb(200, 100, 50)}}},
      {"8 bits, an index past the table",
       8,
       {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}},
       {},
       {{0, 1, 2}, {3, 0, 7}},
       {{kRed, kGreen, kBlue}, {kWhite, kRed, kBlack}}},
      {"16 bits 5-5-5",
       16,
       {},
       {},
       {{0x00, 0x7C, 0x86, 0x08, 0xFF, 0x7F}, {0x00, 0x00, 0xE0, 0x03, 0x1F, 0x00}},
       {{kRed, qRgb(16, 33, 49), kWhite}, {kBlack, kGreen, kBlue}}},
      {"24 bits",
       24,
       {},
       {},
       {{0, 0, 255, 0, 255, 0, 255, 0, 0}, {3, 2, 1, 6, 5, 4, 9, 8, 7}},
       {{kRed, kGreen, kBlue}, {qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9)}}},
      {"32 bits, fourth byte zero",
       32,
       {},
       {},
       {{0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0}, {3, 2, 1, 0, 6, 5, 4, 0, 9, 8, 7, 0}},
       {{kRed, kGreen, kBlue}, {qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9)}}},
      {"32 bits with masks",
       32,
       {},
       dib::BitMasks{0x000000FF, 0x0000FF00, 0x00FF0000, 0},
       {{255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0}, {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0}},
       {{kRed, kGreen, kBlue}, {qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9)}}},
  };
  for (const BitmapCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage image = ToQImage(MakeBitmap(c));
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_FALSE(image.hasAlphaChannel());
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(image.pixel(x, y), c.expected[y][x]) << "at " << x << "," << y;
      }
    }
  }
}

TEST(GraphicImage, A24BitImageSharesTheBitmapsPixelsAndKeepsThemAlive) {
  auto bitmap = std::make_unique<picture::TBitmap>(
      MakeBitmap({"24 bits", 24, {}, {}, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 8, 7, 6, 5, 4, 3, 2, 1}}, {}}));
  const QImage image = ToQImage(*bitmap);
  // constBits does not detach, so it gives the address the image really uses.
  EXPECT_EQ(image.constBits(), bitmap->Image()->pixels.data());
  bitmap.reset();
  // The bitmap object is gone by now, so the image must hold its own share of the pixels. The last
  // three bytes of the bottom row, 3, 2, 1, are blue, green and red.
  EXPECT_EQ(image.pixel(2, 1), qRgb(1, 2, 3));
}

TEST(GraphicImage, EmptyGraphicsGiveANullImage) {
  EXPECT_TRUE(ToQImage(picture::TBitmap()).isNull());
  EXPECT_TRUE(ToQImage(picture::TIcon()).isNull());
}

TEST(GraphicImage, IconKeepsItsStraightAlpha) {
  const TempDir folder;
  // In straight alpha the blue stays 255 beside an alpha of 128; premultiplied storage would hold
  // about 128 for both.
  const QRgb halfBlue = qRgba(0, 0, 255, 128);
  const std::string file = folder.Write("a.ico", picture_files::Ico32(16, [&](int x, int y) {
                                          if (x == 1 && y == 0) return qRgba(0, 0, 0, 0);
                                          if (x == 2 && y == 0) return halfBlue;
                                          return qRgba(255, 0, 0, 255);
                                        }));
  picture::TPicture picture;
  picture.LoadFromFile(file);
  const auto* icon = dynamic_cast<const picture::TIcon*>(picture.Graphic());
  ASSERT_NE(icon, nullptr);

  const QImage image = ToQImage(*icon);
  ASSERT_EQ(image.size(), QSize(16, 16));
  EXPECT_EQ(image.format(), QImage::Format_ARGB32);
  EXPECT_EQ(image.pixel(0, 0), qRgba(255, 0, 0, 255));
  // A fully transparent pixel shows no colour, so its alpha alone is checked.
  EXPECT_EQ(qAlpha(image.pixel(1, 0)), 0);
  EXPECT_EQ(image.pixel(2, 0), halfBlue);
  EXPECT_EQ(image.pixel(15, 15), qRgba(255, 0, 0, 255));
}

// A bitmap of random bytes in the given layout; colour tables hold fewer
// entries than the indices reach, so that indices past them show too.
picture::TBitmap RandomBitmap(int width, int height, int bitCount, std::optional<dib::BitMasks> masks, unsigned seed) {
  std::mt19937 random(seed);
  dib::DibImage dib;
  dib.layout.width = width;
  dib.layout.height = height;
  dib.layout.bitCount = bitCount;
  dib.layout.stride = *dib::DibStride(width, bitCount);
  dib.layout.masks = masks;
  if (bitCount <= 8) {
    // Gives 2 entries for 1 bit, 13 of 16 for 4 bits and 193 of 256 for 8 bits. At 4 and 8 bits
    // some indices can therefore fall past the table; at 1 bit the table is full.
    dib.layout.colorTable.resize((std::size_t{1} << bitCount) * 3 / 4 + 1);
    for (dib::RgbQuad& c : dib.layout.colorTable) {
      c = {std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random()), 0};
    }
  }
  dib.pixels.resize(dib.layout.stride * static_cast<std::size_t>(height));
  // The padding bytes are random as well, so reading them as pixels would show.
  for (std::uint8_t& byte : dib.pixels) byte = static_cast<std::uint8_t>(random());
  return picture::TBitmap(std::move(dib));
}

// What drawing did before it converted only the part it shows: the whole
// picture converted (32 bits without masks to RGB32 with the fourth byte
// dropped, the rest to 24 bits), scaled by Qt and cut to the part.
QImage WholeConversionScaled(const picture::TBitmap& bitmap, const QSize& size, const QRect& part) {
  const dib::DibLayout& layout = bitmap.Layout();
  const bool rgb32 = layout.bitCount == 32 && !layout.masks;
  QImage whole(bitmap.Width(), bitmap.Height(), rgb32 ? QImage::Format_RGB32 : QImage::Format_BGR888);
  for (int y = 0; y < bitmap.Height(); ++y) {
    if (!rgb32) {
      dib::ConvertRowToBgr24(layout, bitmap.ConstScanLine(y), whole.scanLine(y));
      continue;
    }
    const std::uint8_t* p = bitmap.ConstScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x, p += 4) whole.setPixel(x, y, qRgb(p[2], p[1], p[0]));
  }
  // The scaling comes before the cut. Scaling a cut-out piece instead could choose source pixels
  // from other positions and shift the result.
  return whole.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation).copy(part);
}

// The first pixel at which two images differ, or "" when they do not.
std::string FirstDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return "sizes differ";
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) return "at " + std::to_string(x) + "," + std::to_string(y);
    }
  }
  return "";
}

// Pictures smaller than the box, larger, larger by more than half along one
// side only or both, each drawn whole and in part, in every layout that is
// converted.
TEST(GraphicImage, ScaledPartShowsThePixelsOfTheWholeConversionScaled) {
  // The last layout has 10 bits per channel, which must be narrowed to 8.
  const std::vector<std::pair<const char*, std::pair<int, std::optional<dib::BitMasks>>>> layouts = {
      {"1 bit", {1, {}}},
      {"4 bits", {4, {}}},
      {"8 bits", {8, {}}},
      {"16 bits 5-5-5", {16, {}}},
      {"16 bits 5-6-5", {16, dib::BitMasks{0xF800, 0x07E0, 0x001F, 0}}},
      {"32 bits", {32, {}}},
      {"32 bits with masks", {32, dib::BitMasks{0x000003FF, 0x000FFC00, 0x3FF00000, 0}}},
  };
  const std::vector<QSize> pictures = {{7, 5}, {640, 480}, {1000, 700}, {700, 100}, {50, 900}, {329, 241}};
  const std::vector<QSize> boxes = {{329, 241}, {160, 117}, {1000, 3}};
  unsigned seed = 1;
  for (const auto& [name, layout] : layouts) {
    for (const QSize& picture : pictures) {
      const picture::TBitmap bitmap =
          RandomBitmap(picture.width(), picture.height(), layout.first, layout.second, seed++);
      for (const QSize& box : boxes) {
        // The second part starts inside the box and reaches its bottom edge: for 329 x 241 it is
        // 164 x 121 at 109,120. Taking the height as the rest, not as half, covers odd heights; a
        // box 3 high gives rows 1 and 2.
        for (const QRect& part : {QRect(QPoint(), box), QRect(box.width() / 3, box.height() / 2, box.width() / 2,
                                                              box.height() - box.height() / 2)}) {
          SCOPED_TRACE(std::string(name) + ", " + std::to_string(picture.width()) + "x" +
                       std::to_string(picture.height()) + " into " + std::to_string(box.width()) + "x" +
                       std::to_string(box.height()) + " part at " + std::to_string(part.x()));
          EXPECT_EQ(FirstDifference(ToQImage(bitmap, box, part), WholeConversionScaled(bitmap, box, part)), "");
        }
      }
    }
  }
}

// The image box's drawing of a picture converts only what the box shows: a
// 8000 x 8000 1-bit picture, whose 24-bit copy took 192 MB, draws with no
// allocation larger than a few box images, and draws what the whole
// conversion scaled would show.
TEST(GraphicImage, DrawingMemoryFollowsTheBoxNotThePicture) {
  const picture::TBitmap bitmap = RandomBitmap(8000, 8000, 1, {}, 7);
  const QRect box(0, 0, 329, 241);
  QImage drawn(box.size(), QImage::Format_RGB32);
  drawn.fill(Qt::white);
  std::size_t largest = 0;
  {
    QPainter painter(&drawn);
    TGraphicRenderer renderer;
    // The watch starts once the bitmap, the target and the renderer exist, so their own
    // allocations are not counted.
    const allocation_probe::Watch watch;
    renderer.Draw(painter, bitmap, box, box);
    largest = watch.Largest();
  }
  // The limit is two box images at 4 bytes a pixel, 634,312 bytes.
  EXPECT_LE(largest, std::size_t{2} * 4 * 329 * 241);
  const QImage expected = WholeConversionScaled(bitmap, box.size(), box).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(FirstDifference(drawn, expected), "");
}

}  // namespace

}  // namespace rgbhist::ui
