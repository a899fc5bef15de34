// A histogram run reads a bitmap picture where it lies: nothing it shows
// changes, and no private copy is taken.

#include <gtest/gtest.h>

#include <memory>

#include "histogram/CountChannels.h"
#include "histogram/CountsDiff.h"
#include "histogram/NoMetafiles.h"
#include "picture/Bitmap.h"
#include "picture/Picture.h"

namespace rgbhist::histogram {

namespace {

// A bitmap of the given layout whose pixel bytes run through every value, so
// that the counts are far from zero and any change to them shows.
dib::DibImage PatternImage(int width, int height, int bitCount) {
  dib::DibImage image;
  image.layout.width = width;
  image.layout.height = height;
  image.layout.bitCount = bitCount;
  image.layout.stride = *dib::DibStride(width, bitCount);
  if (bitCount <= 8) {
    for (int i = 0; i < (1 << bitCount); ++i) {
      const auto v = static_cast<std::uint8_t>(i);
      image.layout.colorTable.push_back({v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v / 2), 0});
    }
  }
  image.pixels.resize(image.layout.stride * static_cast<std::size_t>(height));
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 13);
  return image;
}

class PictureCounting : public testing::TestWithParam<int> {};

TEST_P(PictureCounting, LeavesABitmapUntouchedAndRepeatsExactly) {
  picture::TPicture picture;
  picture.SetGraphic(std::make_unique<picture::TBitmap>(PatternImage(21, 5, GetParam())));
  int notifications = 0;
  picture.SetOnChange([&notifications] { ++notifications; });
  const picture::TBitmap& bitmap = picture.Bitmap();
  const std::vector<std::uint8_t> before = bitmap.Image()->pixels;
  const std::uint8_t* firstRow = bitmap.ConstScanLine(0);

  const TChannelCounts first = CountChannels(picture, NoMetafiles());
  const TChannelCounts second = CountChannels(picture, NoMetafiles());

  EXPECT_EQ(CountsDiff(second, first), "");
  EXPECT_EQ(&picture.Bitmap(), &bitmap);
  EXPECT_EQ(bitmap.Layout().bitCount, GetParam());
  EXPECT_EQ(bitmap.Image()->pixels, before);
  // No private copy was taken: the picture still shows the same memory.
  EXPECT_EQ(bitmap.ConstScanLine(0), firstRow);
  EXPECT_EQ(notifications, 0);
}

INSTANTIATE_TEST_SUITE_P(BitDepths, PictureCounting, testing::Values(1, 4, 8, 16, 24, 32));

}  // namespace

}  // namespace rgbhist::histogram
