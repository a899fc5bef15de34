#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "picture/Metafile.h"
#include "player/BrokenContent.h"
#include "player/FaceSubstitute.h"
#include "player/MetafileImageCompare.h"
#include "player/MetafilePlayback.h"
#include "player/MetafilePlayer.h"
#include "player/MetafileText.h"

namespace rgbhist::player {

// Each fixture was made by Inkscape or LibreOffice from a drawing in
// data/metafiles/src (make_fixtures.sh); its reference is the drawing
// rendered by rsvg-convert or by LibreOffice itself, at the fixture's size.
// The figures are printed for the record.
namespace {

// Beyond these the renderings differ in substance: every broken rendering
// below passes one of them, every fixture's own rendering stays within both.
constexpr double kMaxMean = 6.0;
constexpr double kMaxWorstTile = 34.0;

bool Similar(const ImageDifference& d) { return d.mean < kMaxMean && d.worstTile < kMaxWorstTile; }

void Print(const std::string& fixture, const char* what, const ImageDifference& d) {
  std::printf("  %-16s %-22s mean %5.2f  worst tile %6.2f\n", fixture.c_str(), what, d.mean, d.worstTile);
}

const std::string kDir = std::string(RGBHIST_TEST_DATA) + "/metafiles/";

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

metafile::MetafileContent Load(const std::string& name, int& width, int& height) {
  picture::TMetafile metafile;
  metafile.LoadFromMemory(ReadFile(kDir + name));
  width = metafile.Width();
  height = metafile.Height();
  return *metafile.Content();
}

// The faces the fixtures' text asks for, with the Debian package of each. The
// references were drawn with these faces; without one Qt draws another face,
// or slants or emboldens the regular one, and a comparison would measure that
// face instead of the player.
struct StatedFace {
  const char* family;
  bool bold;
  bool italic;
  const char* package;
};
constexpr StatedFace kFixtureFaces[] = {
    {"DejaVu Sans", false, false, "fonts-dejavu-core"},
    {"DejaVu Sans", true, false, "fonts-dejavu-core"},
    {"DejaVu Sans", false, true, "fonts-dejavu-extra"},
    {"DejaVu Serif", true, false, "fonts-dejavu-core"},
};

std::string FaceName(const std::string& family, bool bold, bool italic) {
  return family + (bold ? " bold" : "") + (italic ? " italic" : "") + (bold || italic ? "" : " regular");
}

// Whether Qt has every face the fixture's text names; if not, which are
// missing, a line for each font. A font without a face name asks for none in
// particular.
::testing::AssertionResult HasItsFaces(const metafile::MetafileContent& content) {
  std::string missing;
  for (const auto& object : content.objects) {
    const auto* font = std::get_if<metafile::LogFont>(&object);
    if (!font || font->faceName.empty()) continue;
    const std::string family = QString::fromStdU16String(font->faceName).toStdString();
    const bool bold = font->weight >= 600, italic = font->italic;
    const auto* stated = std::find_if(std::begin(kFixtureFaces), std::end(kFixtureFaces), [&](const StatedFace& f) {
      return f.family == family && f.bold == bold && f.italic == italic;
    });
    if (stated == std::end(kFixtureFaces)) {
      missing += "\n  uses " + FaceName(family, bold, italic) + ", which the test does not state";
      continue;
    }
    // The face Qt resolves the player's font to, and that face's own style:
    // a slant or weight Qt synthesises shows only in the request.
    const QFontInfo resolved(MetafileFont(*font, InstalledFace(QString::fromStdString(family))));
    const QFont face = QFontDatabase::font(resolved.family(), resolved.styleName(), 12);
    if (resolved.family().toStdString() == family && (face.weight() >= QFont::DemiBold) == bold &&
        (face.style() != QFont::StyleNormal) == italic)
      continue;
    missing += "\n  " + FaceName(family, bold, italic) + " is not installed (Debian package " + stated->package +
               "): Qt would draw " + resolved.family().toStdString() + " " + resolved.styleName().toStdString() +
               " instead";
  }
  if (missing.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << missing;
}

QImage Render(const metafile::MetafileContent& content, int width, int height, const QRectF& target) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  PlayMetafile(painter, content, target);
  painter.end();
  return image;
}

QImage Render(const metafile::MetafileContent& content, int width, int height) {
  return Render(content, width, height, QRectF(0, 0, width, height));
}

QImage Reference(const std::string& name) { return QImage(QString::fromStdString(kDir + name + ".png")); }

QImage SwapRedBlue(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32).rgbSwapped(); }

class MetafileFixtureTest : public ::testing::TestWithParam<std::string> {};

TEST_P(MetafileFixtureTest, RendersLikeItsReference) {
  int width = 0, height = 0;
  const auto content = Load(GetParam(), width, height);
  ASSERT_TRUE(HasItsFaces(content)) << GetParam();
  const QImage reference = Reference(GetParam());
  ASSERT_EQ(reference.size(), QSize(width, height)) << "reference of another size";
  const ImageDifference d = CompareRenderings(Render(content, width, height), reference);
  RecordProperty("mean", std::to_string(d.mean));
  RecordProperty("worst_tile", std::to_string(d.worstTile));
  Print(GetParam(), "as played", d);
  EXPECT_TRUE(Similar(d)) << d.mean << " " << d.worstTile;
}

// What drawing programs write costs the player a small part of its budget,
// in the box as it paints and antialiased, and at the picture's own size:
// the budget stops only what no drawing asks for.
TEST_P(MetafileFixtureTest, CostsATenthOfItsBudgetOrLess) {
  int width = 0, height = 0;
  const auto content = Load(GetParam(), width, height);
  for (const QSize size : {QSize(329, 241), QSize(width, height)}) {
    for (const bool antialiased : {false, true}) {
      SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height() << (antialiased ? " antialiased" : ""));
      QImage image(size, QImage::Format_ARGB32_Premultiplied);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing, antialiased);
      MetafilePlayback playback(painter, content, QRectF(QPointF(0, 0), QSizeF(size)));
      playback.Play();
      const PlaybackBudget& budget = playback.Budget();
      EXPECT_FALSE(budget.Spent());
      EXPECT_GT(budget.Charged(), 0);
      EXPECT_LT(budget.Charged(), (budget.Charged() + budget.Left()) / 10);
    }
  }
}

TEST_P(MetafileFixtureTest, BrokenRenderingsAreTold) {
  int width = 0, height = 0;
  const auto content = Load(GetParam(), width, height);
  ASSERT_TRUE(HasItsFaces(content)) << GetParam();
  const QImage reference = Reference(GetParam());
  const QImage good = Render(content, width, height);
  const struct {
    const char* what;
    QImage image;
  } broken[] = {
      {"flipped", good.mirrored(false, true)},
      {"red and blue swapped", SwapRedBlue(good)},
      {"shifted by a tenth", Render(content, width, height, QRectF(width / 10.0, height / 10.0, width, height))},
      {"shrunk to two thirds", Render(content, width, height, QRectF(0, 0, width * 2 / 3.0, height * 2 / 3.0))},
      {"fills lost", Render(WithoutFills(content), width, height)},
  };
  for (const auto& b : broken) {
    if (b.image == good) continue;  // a picture with nothing of the kind to lose
    const ImageDifference d = CompareRenderings(b.image, reference);
    Print(GetParam(), b.what, d);
    EXPECT_FALSE(Similar(d)) << b.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MetafileFixtureTest,
                         ::testing::Values("ink_shapes.emf", "ink_shapes.wmf", "ink_strokes.emf", "ink_strokes.wmf",
                                           "ink_gradient.emf", "ink_text.emf", "ink_text.wmf", "ink_bitmap.emf",
                                           "ink_bitmap.wmf", "lo_drawing.emf", "lo_drawing.wmf", "lo_text.emf",
                                           "lo_text.wmf"),
                         [](const auto& p) {
                           std::string name = p.param;
                           for (char& c : name)
                             if (c == '.') c = '_';
                           return name;
                         });

// Inkscape writes text as outlines; LibreOffice as text records.
TEST(MetafileFixtureTextTest, LostTextIsTold) {
  for (const char* name : {"lo_text.emf", "lo_text.wmf", "lo_drawing.emf", "lo_drawing.wmf"}) {
    int width = 0, height = 0;
    const auto content = Load(name, width, height);
    ASSERT_TRUE(HasItsFaces(content)) << name;
    const ImageDifference d =
        CompareRenderings(Render(Without<metafile::TextOut>(content), width, height), Reference(name));
    Print(name, "text lost", d);
    EXPECT_FALSE(Similar(d)) << name;
  }
}

}  // namespace

}  // namespace rgbhist::player
