// What a histogram run does to the picture it counts: nothing to a bitmap,
// an empty bitmap in place of anything else.

#include <gtest/gtest.h>

#include <memory>

#include "picture/Bitmap.h"
#include "picture/Icon.h"
#include "picture/Metafile.h"
#include "picture/Picture.h"
#include "histogram/CountChannels.h"
#include "histogram/CountsDiff.h"

namespace {

// A bitmap of the given layout whose pixel bytes run through every value, so
// that the counts are far from zero and any change to them shows.
DibImage PatternImage(int width, int height, int bitCount) {
  DibImage image;
  image.layout.width = width;
  image.layout.height = height;
  image.layout.bitCount = bitCount;
  image.layout.stride = *DibStride(width, bitCount);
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
  TPicture picture;
  picture.SetGraphic(std::make_unique<TBitmap>(PatternImage(21, 5, GetParam())));
  int notifications = 0;
  picture.SetOnChange([&notifications] { ++notifications; });
  const TBitmap& bitmap = picture.Bitmap();
  const std::vector<std::uint8_t> before = bitmap.Image()->pixels;
  const std::uint8_t* firstRow = bitmap.ConstScanLine(0);

  const TChannelCounts first = CountChannels(picture);
  const TChannelCounts second = CountChannels(picture);

  EXPECT_EQ(CountsDiff(second, first), "");
  EXPECT_EQ(&picture.Bitmap(), &bitmap);
  EXPECT_EQ(bitmap.Layout().bitCount, GetParam());
  EXPECT_EQ(bitmap.Image()->pixels, before);
  // No private copy was taken: the picture still shows the same memory.
  EXPECT_EQ(bitmap.ConstScanLine(0), firstRow);
  EXPECT_EQ(notifications, 0);
}

INSTANTIATE_TEST_SUITE_P(BitDepths, PictureCounting, testing::Values(1, 4, 8, 16, 24, 32));

struct NonBitmapCase {
  const char* name;
  std::unique_ptr<TGraphic> (*make)();
};

void PrintTo(const NonBitmapCase& c, std::ostream* os) { *os << c.name; }

class NonBitmapCounting : public testing::TestWithParam<NonBitmapCase> {};

TEST_P(NonBitmapCounting, CountsZerosAndLeavesAnEmptyBitmap) {
  TPicture picture;
  picture.SetGraphic(GetParam().make());
  int notifications = 0;
  picture.SetOnChange([&notifications] { ++notifications; });

  EXPECT_EQ(CountsDiff(CountChannels(picture), TChannelCounts{}), "");
  const auto* bitmap = dynamic_cast<const TBitmap*>(picture.Graphic());
  ASSERT_NE(bitmap, nullptr);
  EXPECT_TRUE(bitmap->Empty());
  EXPECT_EQ(notifications, 1);

  // A second run finds the empty bitmap and changes nothing.
  EXPECT_EQ(CountsDiff(CountChannels(picture), TChannelCounts{}), "");
  EXPECT_EQ(picture.Graphic(), bitmap);
  EXPECT_EQ(notifications, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Graphics, NonBitmapCounting,
    testing::Values(NonBitmapCase{"NoGraphic", [] { return std::unique_ptr<TGraphic>(); }},
                    NonBitmapCase{"Icon", [] { return std::unique_ptr<TGraphic>(std::make_unique<TIcon>()); }},
                    NonBitmapCase{"Metafile",
                                  [] { return std::unique_ptr<TGraphic>(std::make_unique<TMetafile>()); }}),
    [](const testing::TestParamInfo<NonBitmapCase>& param) { return std::string(param.param.name); });

}  // namespace
