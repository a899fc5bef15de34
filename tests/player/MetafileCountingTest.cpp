// A histogram run on a metafile counts the pixels the metafile paints when
// the player renders it at its own size onto a transparent canvas: checked
// here against a rendering made and counted by the test itself.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <memory>
#include <string>

#include "histogram/CountChannels.h"
#include "picture/Metafile.h"
#include "picture/Picture.h"
#include "player/MetafilePlayer.h"
#include "player/QtMetafileRasterizer.h"
#include "support/HostileMetafiles.h"

namespace rgbhist::player {

namespace {

const std::string kDir = std::string(RGBHIST_TEST_DATA) + "/metafiles/";

struct Rendered {
  histogram::TChannelCounts counts;
  std::int64_t painted = 0;
};

Rendered RenderAndCount(const picture::TMetafile& metafile) {
  QImage image(metafile.Width(), metafile.Height(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    PlayMetafile(painter, metafile, QRectF(image.rect()));
  }
  Rendered rendered;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (qAlpha(pixel) == 0) continue;
      ++rendered.painted;
      ++rendered.counts.Blue[static_cast<std::size_t>(qBlue(pixel))];
      ++rendered.counts.Green[static_cast<std::size_t>(qGreen(pixel))];
      ++rendered.counts.Red[static_cast<std::size_t>(qRed(pixel))];
    }
  }
  return rendered;
}

std::int64_t Sum(const histogram::TCountTable& table) {
  std::int64_t sum = 0;
  for (const std::int32_t count : table) sum += count;
  return sum;
}

struct Fixture {
  const char* file;
  bool paintsItAll;  // a background fills the whole frame
};

void PrintTo(const Fixture& f, std::ostream* os) { *os << f.file; }

class MetafileCounting : public testing::TestWithParam<Fixture> {};

TEST_P(MetafileCounting, CountsWhatThePlayerPaintsOnATransparentCanvas) {
  picture::TPicture picture;
  picture.LoadFromFile(kDir + GetParam().file);
  const auto& metafile = static_cast<const picture::TMetafile&>(*picture.Graphic());
  const Rendered expected = RenderAndCount(metafile);
  const std::int64_t canvas = std::int64_t{metafile.Width()} * metafile.Height();
  ASSERT_GT(expected.painted, 0);
  ASSERT_EQ(expected.painted == canvas, GetParam().paintsItAll);

  const histogram::RasterCounts counted = histogram::CountPicture(picture, QtMetafileRasterizer());
  EXPECT_FALSE(counted.cutShort);
  const histogram::TChannelCounts& counts = counted.counts;

  EXPECT_EQ(counts.Blue, expected.counts.Blue);
  EXPECT_EQ(counts.Green, expected.counts.Green);
  EXPECT_EQ(counts.Red, expected.counts.Red);
  EXPECT_EQ(Sum(counts.Red), expected.painted);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MetafileCounting,
                         testing::Values(Fixture{"ink_shapes.emf", false}, Fixture{"lo_drawing.wmf", true}),
                         [](const testing::TestParamInfo<Fixture>& param) {
                           std::string name = param.param.file;
                           for (char& c : name) {
                             if (c == '.') c = '_';
                           }
                           return name;
                         });

// A metafile that spends its work budget is counted as far as it was drawn,
// and marked: a thousand gradient triangles over the picture in 12 KB.
TEST(MetafileCountingBudget, ACountCutShortSaysSo) {
  picture::TMetafile metafile;
  metafile.LoadFromMemory(mftest::hostile::GradientFills(1000, true));
  const histogram::RasterCounts counted = histogram::CountGraphic(metafile, QtMetafileRasterizer());
  EXPECT_TRUE(counted.cutShort);
  EXPECT_EQ(Sum(counted.counts.Red), std::int64_t{counted.width} * counted.height);  // what was drawn
}

}  // namespace

}  // namespace rgbhist::player
