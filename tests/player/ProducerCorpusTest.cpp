// Metafiles as real producers write them (data/producers, made by make.sh
// there with Inkscape, matplotlib, gnuplot and LibreOffice), each played as
// a count plays it and compared with another renderer's rendering of it.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "picture/Metafile.h"
#include "player/BrokenContent.h"
#include "player/MetafileImageCompare.h"
#include "player/MetafilePlayback.h"
#include "player/QtMetafileRasterizer.h"
#include "support/TempDir.h"

namespace rgbhist::player {
namespace {

const std::string kDir = std::string(RGBHIST_TEST_DATA) + "/producers/";

// Within these a rendering draws what its reference draws, up to
// antialiasing, font metrics and a renderer's rounding of coordinates (the
// corpus's renderings stay below a mean of 3.4 and 0.75 % of their pixels far
// apart); beyond either, a fill or a stroke is wrong in substance (fills lost
// or figures joined pass a mean of 4.5, or 1.3 % far apart).
constexpr double kMaxNearMean = 4.0;
constexpr double kMaxFarShare = 0.01;

bool Similar(const ImageDifference& d) { return d.nearMean < kMaxNearMean && d.farShare < kMaxFarShare; }

void Print(const std::string& file, const char* what, const ImageDifference& d) {
  std::printf("  %-20s %-14s near mean %5.2f  far %6.3f %%   (mean %5.2f  worst tile %6.2f)\n", file.c_str(), what,
              d.nearMean, 100 * d.farShare, d.mean, d.worstTile);
}

picture::TMetafile Load(const std::string& file) {
  const std::string bytes = ReadAll(kDir + file);
  picture::TMetafile metafile;
  metafile.LoadFromMemory(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  return metafile;
}

QImage Reference(const std::string& file) { return QImage(QString::fromStdString(kDir + file + ".png")); }

// What the box shows where the metafile paints nothing: the references are
// drawn on white.
QImage OnWhite(const QImage& played) {
  QImage shown(played.size(), QImage::Format_RGB32);
  shown.fill(Qt::white);
  QPainter(&shown).drawImage(0, 0, played);
  return shown;
}

struct Played {
  QImage image;
  bool cutShort = false;
};

// The counting road: the rasterizer a histogram run calls, at the picture's
// own size.
Played Rasterized(const picture::TMetafile& metafile) {
  QImage image(metafile.Width(), metafile.Height(), QImage::Format_ARGB32);
  const auto rendering = QtMetafileRasterizer().Rasterize(
      metafile, image.width(), image.height(),
      std::span<std::uint8_t>(image.bits(), static_cast<std::size_t>(image.sizeInBytes())));
  return {OnWhite(image), rendering == picture::MetafileRendering::kCutShort};
}

// The same, for content the test has changed.
Played PlayContent(const metafile::MetafileContent& content, int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  MetafilePlayback playback(painter, content, QRectF(0, 0, width, height));
  playback.Play();
  painter.end();
  return {OnWhite(image), playback.Budget().Spent()};
}

// Saved beside the test's other output, so that a failure can be looked at.
std::string Save(const QImage& image, const std::string& file) {
  const std::string path = ::testing::TempDir() + file + ".played.png";
  image.save(QString::fromStdString(path));
  return path;
}

class ProducerCorpusTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ProducerCorpusTest, CountedRenderingLooksLikeTheReference) {
  const picture::TMetafile metafile = Load(GetParam());
  const QImage reference = Reference(GetParam());
  ASSERT_FALSE(reference.isNull()) << "no reference for " << GetParam();
  ASSERT_EQ(reference.size(), QSize(metafile.Width(), metafile.Height())) << "reference of another size";
  const Played played = Rasterized(metafile);
  EXPECT_FALSE(played.cutShort) << "a real drawing is counted whole";
  const ImageDifference d = CompareRenderings(played.image, reference);
  Print(GetParam(), "as counted", d);
  RecordProperty("near_mean", std::to_string(d.nearMean));
  RecordProperty("far_share", std::to_string(d.farShare));
  EXPECT_TRUE(Similar(d)) << "near mean " << d.nearMean << ", far " << d.farShare
                          << "; played: " << Save(played.image, GetParam());
}

std::int64_t BlackPixels(const QImage& image) {
  std::int64_t black = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) black += (image.pixel(x, y) & 0xffffff) == 0;
  return black;
}

// Inkscape writes each figure of a path as MoveToEx and PolyBezierTo: joined,
// the icon's light fills turn into a dark mountain (with as many black
// pixels as the player that joined them counted, 1,687).
TEST(ProducerCorpusJoinTest, FiguresJoinedAreTold) {
  const std::string file = "ink_icon.emf";
  const picture::TMetafile metafile = Load(file);
  const QImage reference = Reference(file);
  const metafile::MetafileContent& content = *metafile.Content();
  const Played apart = PlayContent(content, metafile.Width(), metafile.Height());
  const Played joined = PlayContent(WithFiguresJoined(content), metafile.Width(), metafile.Height());
  const ImageDifference good = CompareRenderings(apart.image, reference);
  const ImageDifference bad = CompareRenderings(joined.image, reference);
  Print(file, "apart", good);
  Print(file, "joined", bad);
  std::printf("  black pixels: reference %lld, apart %lld, joined %lld\n",
              static_cast<long long>(BlackPixels(reference)), static_cast<long long>(BlackPixels(apart.image)),
              static_cast<long long>(BlackPixels(joined.image)));
  EXPECT_TRUE(Similar(good)) << "played: " << Save(apart.image, file + ".apart");
  EXPECT_FALSE(Similar(bad)) << "played: " << Save(joined.image, file + ".joined");
}

// Each filled file's rendering with its fills lost is told from its
// reference.
class ProducerFillsTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ProducerFillsTest, FillsLostAreTold) {
  const picture::TMetafile metafile = Load(GetParam());
  const Played whole = PlayContent(*metafile.Content(), metafile.Width(), metafile.Height());
  const Played hollow = PlayContent(WithoutFills(*metafile.Content()), metafile.Width(), metafile.Height());
  ASSERT_NE(whole.image, hollow.image) << "nothing filled";
  const ImageDifference d = CompareRenderings(hollow.image, Reference(GetParam()));
  Print(GetParam(), "fills lost", d);
  EXPECT_FALSE(Similar(d));
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name)
    if (c == '.') c = '_';
  return name;
}

const std::vector<std::string> kFilled = {"ink_icon.emf",    "ink_tiger.emf",   "ink_tesselation.emf",
                                          "mpl_scatter.emf", "mpl_scatter.wmf", "mpl_lines.emf",
                                          "gp_hatched.emf",  "lo_features.emf", "lo_features.wmf"};
// gp_enhanced fills nothing but its background.
std::vector<std::string> All() {
  std::vector<std::string> all = kFilled;
  all.emplace_back("gp_enhanced.emf");
  return all;
}

INSTANTIATE_TEST_SUITE_P(Producers, ProducerCorpusTest, ::testing::ValuesIn(All()), TestName);
INSTANTIATE_TEST_SUITE_P(Producers, ProducerFillsTest, ::testing::ValuesIn(kFilled), TestName);

}  // namespace

}  // namespace rgbhist::player
