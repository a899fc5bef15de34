#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

#include "picture/Metafile.h"
#include "player/FaceSubstitute.h"
#include "player/MetafilePlayer.h"
#include "support/MetafileTestBuilder.h"

namespace rgbhist::player {

using namespace mftest;

namespace {

// Faces that Windows producers name and Debian does not ship, each with the
// metric-compatible family that fontconfig's rules give it and the package
// that brings that family.
struct Substitute {
  const char* face;
  const char* family;
  const char* package;
};
constexpr Substitute kSubstitutes[] = {
    {"Arial", "Liberation Sans", "fonts-liberation2"},
    {"Times New Roman", "Liberation Serif", "fonts-liberation2"},
    {"Courier New", "Liberation Mono", "fonts-liberation2"},
    {"Helvetica", "Nimbus Sans", "fonts-urw-base35"},
    {"Symbol", "Standard Symbols PS", "fonts-urw-base35"},
};

class FaceSubstituteTest : public ::testing::TestWithParam<Substitute> {};

TEST_P(FaceSubstituteTest, MissingFaceTakesItsMetricCompatibleFamily) {
  const Substitute& s = GetParam();
  ASSERT_FALSE(QFontDatabase::hasFamily(s.face)) << s.face << " is installed here: nothing to substitute";
  ASSERT_TRUE(QFontDatabase::hasFamily(s.family))
      << s.family << " is not installed (Debian package " << s.package << ")";
  EXPECT_EQ(InstalledFace(s.face).toStdString(), s.family);
}

INSTANTIATE_TEST_SUITE_P(Faces, FaceSubstituteTest, ::testing::ValuesIn(kSubstitutes), [](const auto& p) {
  std::string name = p.param.face;
  std::erase(name, ' ');
  return name;
});

TEST(FaceSubstituteTest, InstalledFaceIsItself) {
  EXPECT_EQ(InstalledFace("DejaVu Serif").toStdString(), "DejaVu Serif");
}

// A face with no rule of its own gets nothing from the rules' generic tail:
// the player's own generic family then follows the font's name and
// PitchAndFamily.
TEST(FaceSubstituteTest, FaceWithoutRulesHasNoSubstitute) {
  EXPECT_TRUE(InstalledFace("No Such Face Anywhere").isEmpty());
  EXPECT_TRUE(InstalledFace("").isEmpty());
}

// The columns a line of text drawn with `face` covers, at 40 pixels, without
// a spacing array: the font's own advances place the characters.
int InkWidth(const std::string& face) {
  picture::TMetafile metafile;
  metafile.LoadFromMemory(EmfBuilder(25400, 2540)
                              .CreateFont(1, -40, face)
                              .SelectObject(1)
                              .Record(18, Bytes().U32(1))  // EMR_SETBKMODE TRANSPARENT
                              .TextOutW(0, 10, "Histogram of the red channel")
                              .Build());
  QImage image(960, 96, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  PlayMetafile(painter, metafile, QRectF(0, 0, 960, 96));
  painter.end();
  int left = image.width(), right = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return right - left + 1;
}

// Arial's text runs as wide as in Liberation Sans, which shares its
// metrics, and not as in the generic sans (DejaVu Sans, about a tenth
// wider).
TEST(FaceSubstituteTest, MissingArialRunsAsWideAsLiberationSans) {
  ASSERT_TRUE(QFontDatabase::hasFamily("Liberation Sans")) << "install fonts-liberation2";
  const int arial = InkWidth("Arial");
  EXPECT_EQ(arial, InkWidth("Liberation Sans"));
  EXPECT_LT(arial * 1.05, InkWidth("DejaVu Sans"));
}

}  // namespace

}  // namespace rgbhist::player
