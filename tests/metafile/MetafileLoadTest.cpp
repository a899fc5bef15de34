/*
 * Loads metafiles from real files through TPicture, as opposed to bytes in memory. The tests show
 * that the content decides the kind of metafile whatever the extension says, and that a refused
 * file leaves the graphic already loaded in place. Each test writes its files to a TempDir of its
 * own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/GraphicsErrors.h"
#include "picture/Metafile.h"
#include "picture/Picture.h"
#include "support/MetafileTestBuilder.h"
#include "support/TempDir.h"

namespace rgbhist::metafile {

using namespace mftest;

namespace {

struct ExtensionCase {
  std::string fileName;
  bool enhanced;  // what the file holds, whatever its name says
};

class MetafileContentDecidesTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(MetafileContentDecidesTest, LoadsWhateverTheExtension) {
  TempDir dir;
  const auto& param = GetParam();
  // Both files come to 192 x 96 pixels, so the checks below serve either kind: 5080 * 96 / 2540 =
  // 192 for the enhanced one.
  const auto bytes = param.enhanced ? EmfBuilder(5080, 2540).Rectangle(0, 0, 5, 5).Build()
                                    : WmfBuilder(192, 96).Rectangle(0, 0, 5, 5).Build();
  picture::TPicture picture;
  picture.LoadFromFile(dir.Write(param.fileName, bytes));
  const auto* metafile = dynamic_cast<const picture::TMetafile*>(picture.Graphic());
  // The cast gives null for any other kind of graphic, and the test must stop before using it.
  ASSERT_NE(metafile, nullptr);
  EXPECT_EQ(metafile->Enhanced(), param.enhanced);
  EXPECT_EQ(metafile->Width(), 192);
  EXPECT_EQ(metafile->Height(), 96);
}

INSTANTIATE_TEST_SUITE_P(Extensions, MetafileContentDecidesTest,
                         ::testing::Values(ExtensionCase{"a.emf", true}, ExtensionCase{"a.wmf", true},
                                           ExtensionCase{"b.EMF", false}, ExtensionCase{"b.wmf", false}),
                         [](const auto& p) {
                           std::string name = p.param.fileName;
                           // Test names may not contain a dot. This replaces the one at index 1,
                           // so file names here need a stem of one letter.
                           name[1] = '_';
                           return name + (p.param.enhanced ? "_holding_emf" : "_holding_wmf");
                         });

TEST(MetafileLoadTest, PlainWmfIsRefusedUnderBothNamesAndThePictureKeepsItsGraphic) {
  TempDir dir;
  picture::TPicture picture;
  picture.LoadFromFile(dir.Write("good.emf", EmfBuilder().Build()));
  // Kept to compare addresses: after each refusal the picture must hold the very same object, not
  // an equal copy.
  const picture::TGraphic* before = picture.Graphic();
  auto plain = WmfBuilder().Rectangle(0, 0, 5, 5).Build();
  // Removes the placeable header, so the file starts at the plain WMF header.
  plain.erase(plain.begin(), plain.begin() + WmfBuilder::kMetaHeaderOffset);
  for (const char* name : {"plain.wmf", "plain.emf"}) {
    try {
      picture.LoadFromFile(dir.Write(name, plain));
      FAIL() << name << " loaded";
    } catch (const base::EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), "Metafile is not valid");
    }
    EXPECT_EQ(picture.Graphic(), before);
  }
}

TEST(MetafileLoadTest, CutShortFileIsAReadError) {
  TempDir dir;
  auto bytes = EmfBuilder().Build();
  // 50 bytes reach past the signature at offset 40 but not to the end of the header, so the file
  // is recognisable as an EMF and yet incomplete.
  bytes.resize(50);
  picture::TPicture picture;
  EXPECT_THROW(picture.LoadFromFile(dir.Write("cut.emf", bytes)), base::EReadError);
}

}  // namespace

}  // namespace rgbhist::metafile
