#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "picture/Bitmap.h"
#include "picture/Icon.h"
#include "picture/Picture.h"
#include "ui/GraphicImage.h"
#include "support/TempDir.h"
#include "ui/PictureFiles.h"

namespace {

struct BitmapCase {
  const char* name;
  int bitCount;
  std::vector<RgbQuad> colorTable;
  std::optional<BitMasks> masks;
  std::vector<std::vector<std::uint8_t>> rows;  // unpadded, from the top
  std::vector<std::vector<QRgb>> expected;      // 3 x 2 pixels
};

TBitmap MakeBitmap(const BitmapCase& c) {
  DibImage dib;
  dib.layout.width = 3;
  dib.layout.height = 2;
  dib.layout.bitCount = c.bitCount;
  dib.layout.stride = *DibStride(3, c.bitCount);
  dib.layout.colorTable = c.colorTable;
  dib.layout.masks = c.masks;
  for (const auto& row : c.rows) {
    std::vector<std::uint8_t> padded = row;
    padded.resize(dib.layout.stride, 0xEE);
    dib.pixels.insert(dib.pixels.end(), padded.begin(), padded.end());
  }
  return TBitmap(std::move(dib));
}

const QRgb kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 255, 0), kBlue = qRgb(0, 0, 255);
const QRgb kWhite = qRgb(255, 255, 255), kBlack = qRgb(0, 0, 0);

TEST(GraphicImage, BitmapOfEveryLayoutGivesItsColoursOpaque) {
  const RgbQuad dark{30, 20, 10, 0}, light{50, 100, 200, 0};  // blue, green, red
  const std::vector<BitmapCase> cases = {
      {"1 bit", 1, {dark, light}, {}, {{0xA0}, {0x60}},
       {{qRgb(200, 100, 50), qRgb(10, 20, 30), qRgb(200, 100, 50)},
        {qRgb(10, 20, 30), qRgb(200, 100, 50), qRgb(200, 100, 50)}}},
      {"8 bits, an index past the table", 8, {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}}, {},
       {{0, 1, 2}, {3, 0, 7}}, {{kRed, kGreen, kBlue}, {kWhite, kRed, kBlack}}},
      {"16 bits 5-5-5", 16, {}, {},
       {{0x00, 0x7C, 0x86, 0x08, 0xFF, 0x7F}, {0x00, 0x00, 0xE0, 0x03, 0x1F, 0x00}},
       {{kRed, qRgb(16, 33, 49), kWhite}, {kBlack, kGreen, kBlue}}},
      {"24 bits", 24, {}, {},
       {{0, 0, 255, 0, 255, 0, 255, 0, 0}, {3, 2, 1, 6, 5, 4, 9, 8, 7}},
       {{kRed, kGreen, kBlue}, {qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9)}}},
      {"32 bits, fourth byte zero", 32, {}, {},
       {{0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0}, {3, 2, 1, 0, 6, 5, 4, 0, 9, 8, 7, 0}},
       {{kRed, kGreen, kBlue}, {qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9)}}},
      {"32 bits with masks", 32, {}, BitMasks{0x000000FF, 0x0000FF00, 0x00FF0000, 0},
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
  auto bitmap = std::make_unique<TBitmap>(
      MakeBitmap({"24 bits", 24, {}, {}, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 8, 7, 6, 5, 4, 3, 2, 1}}, {}}));
  const QImage image = ToQImage(*bitmap);
  EXPECT_EQ(image.constBits(), bitmap->Image()->pixels.data());
  bitmap.reset();
  EXPECT_EQ(image.pixel(2, 1), qRgb(1, 2, 3));
}

TEST(GraphicImage, EmptyGraphicsGiveANullImage) {
  EXPECT_TRUE(ToQImage(TBitmap()).isNull());
  EXPECT_TRUE(ToQImage(TIcon()).isNull());
}

TEST(GraphicImage, IconKeepsItsStraightAlpha) {
  const TempDir folder;
  const QRgb halfBlue = qRgba(0, 0, 255, 128);
  const std::string file = folder.Write("a.ico", picture_files::Ico32(16, [&](int x, int y) {
    if (x == 1 && y == 0) return qRgba(0, 0, 0, 0);
    if (x == 2 && y == 0) return halfBlue;
    return qRgba(255, 0, 0, 255);
  }));
  TPicture picture;
  picture.LoadFromFile(file);
  const auto* icon = dynamic_cast<const TIcon*>(picture.Graphic());
  ASSERT_NE(icon, nullptr);

  const QImage image = ToQImage(*icon);
  ASSERT_EQ(image.size(), QSize(16, 16));
  EXPECT_EQ(image.format(), QImage::Format_ARGB32);
  EXPECT_EQ(image.pixel(0, 0), qRgba(255, 0, 0, 255));
  EXPECT_EQ(qAlpha(image.pixel(1, 0)), 0);
  EXPECT_EQ(image.pixel(2, 0), halfBlue);
  EXPECT_EQ(image.pixel(15, 15), qRgba(255, 0, 0, 255));
}

}  // namespace
