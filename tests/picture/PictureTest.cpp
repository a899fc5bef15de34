// The picture and the format registry: which files load as what, the
// file-type list, and what a load or the bitmap accessor does to the
// picture's graphic and its watcher.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>

#include "base/GraphicsErrors.h"
#include "picture/FileFormats.h"
#include "picture/Icon.h"
#include "picture/Metafile.h"
#include "picture/Picture.h"
#include "support/GraphicsTestSupport.h"
#include "support/TempDir.h"

namespace rgbhist::picture {

namespace {

// One name and the extension expected of it, written without the dot and in the name's own case.
struct ExtensionCase {
  const char* name;
  const char* extension;
};

class Extension : public ::testing::TestWithParam<ExtensionCase> {};

// The comparison is case-sensitive, so an extension folded to lower case would fail on
// "photo.Bmp".
TEST_P(Extension, IsWhatFollowsTheLastDotAfterTheLastSeparator) {
  EXPECT_EQ(FileExtension(GetParam().name), GetParam().extension);
}

// In "/pics.old/photo" the only dot belongs to the directory, so the result is empty. A name
// ending in a dot gives the same empty result as a name with no dot at all.
INSTANTIATE_TEST_SUITE_P(Cases, Extension,
                         ::testing::Values(ExtensionCase{"/p/a.b.BMP", "BMP"}, ExtensionCase{"photo.Bmp", "Bmp"},
                                           ExtensionCase{"/pics.old/photo", ""}, ExtensionCase{"photo.", ""},
                                           ExtensionCase{"photo", ""}, ExtensionCase{"c:photo", ""},
                                           ExtensionCase{"archive.bmp.txt", "txt"},
                                           ExtensionCase{"archive.txt.bmp", "bmp"}));

// Registration order is wmf, emf, ico, bmp. The filter walks it backwards, so a newly registered
// format would come first in the list and change both expectations.
TEST(FileFormats, RegisteredInOrderAndListedFromLastToFirst) {
  const auto& entries = TFileFormatsList::Instance().Entries();
  // Fatal on purpose: the indexing below would read past the end of a shorter list.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].extension, "wmf");
  EXPECT_EQ(entries[1].extension, "emf");
  EXPECT_EQ(entries[2].extension, "ico");
  EXPECT_EQ(entries[3].extension, "bmp");
  // Descriptions and patterns alternate between bars, and the first pair gathers the patterns of
  // all four formats.
  EXPECT_EQ(TFileFormatsList::Instance().Filter(),
            "All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|"
            "Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf");
}

TEST(FileFormats, KindFollowsTheExtensionWhateverItsCase) {
  // The lambdas capture nothing, so they convert to this plain function pointer.
  struct Case {
    const char* name;
    bool (*isKind)(const TGraphic&);
  };
  // Both emf and wmf must give a TMetafile, so these checks tell the class made, not which of the
  // two entries was picked.
  const std::vector<Case> cases{
      {"a.BMP", [](const TGraphic& g) { return dynamic_cast<const TBitmap*>(&g) != nullptr; }},
      {"a.Ico", [](const TGraphic& g) { return dynamic_cast<const TIcon*>(&g) != nullptr; }},
      {"a.emf", [](const TGraphic& g) { return dynamic_cast<const TMetafile*>(&g) != nullptr; }},
      {"a.WMF", [](const TGraphic& g) { return dynamic_cast<const TMetafile*>(&g) != nullptr; }},
  };
  for (const auto& c : cases) {
    // None of these files exists: the format is chosen from the name alone.
    EXPECT_TRUE(c.isKind(*TFileFormatsList::Instance().ForFile(c.name).create())) << c.name;
  }
}

TEST(FileFormats, EachEntryNamesTheKindOfGraphicItMakes) {
  for (const TFileFormat& format : TFileFormatsList::Instance().Entries()) {
    EXPECT_EQ(format.create()->Kind(), format.kind) << format.extension;
  }
}

// A picture that counts its change notifications.
struct WatchedPicture {
  // The callback holds this object's address, so a WatchedPicture must stay where it was built;
  // the tests use it only as a local.
  WatchedPicture() {
    picture.SetOnChange([this] { ++changes; });
  }
  TPicture picture;
  int changes = 0;
};

TEST(Picture, FailedLoadsKeepThePreviousGraphicAndNotifyNobody) {
  TempDir dir;
  DibFixture dib;
  dib.pixels = {1, 2, 3, 0};
  const std::string good = dir.Write("good.bmp", BmpFile(dib));
  // Fourteen bytes, as long as a BMP file header but without its "BM" signature, so the failure
  // comes from the content and not from the name or the opening.
  dir.Write("text.bmp", {'n', 'o', 't', ' ', 'a', ' ', 'b', 'm', 'p', '!', '!', '!', '!', '!'});
  // A directory has a known extension and does exist, yet must be reported as a file that cannot
  // be opened.
  std::filesystem::create_directory(dir.Path() / "folder.bmp");
  const std::string unreadable = dir.Write("locked.bmp", BmpFile(dib));
  ::chmod(unreadable.c_str(), 0);

  WatchedPicture watched;
  watched.picture.LoadFromFile(good);
  EXPECT_EQ(watched.changes, 1);
  TGraphic* first = watched.picture.Graphic();
  // Also rules out null, so the pointer comparisons in the loop are against a real graphic.
  ASSERT_NE(dynamic_cast<TBitmap*>(first), nullptr);

  const std::string in = dir.Path().string() + "/";
  struct Case {
    std::string name;
    std::string message;
  };
  // No .jpg or .gif file is created, so their messages show that the extension is judged before
  // the file is opened. The message keeps the case of the name, and "photo." leaves just the dot
  // in the brackets.
  std::vector<Case> cases{
      {in + "photo.jpg", "Unknown picture file extension (.jpg)"},
      {in + "PHOTO.JPG", "Unknown picture file extension (.JPG)"},
      {in + "photo.", "Unknown picture file extension (.)"},
      {in + "missing.bmp", "Cannot open file " + in + "missing.bmp"},
      {in + "missing.gif", "Unknown picture file extension (.gif)"},
      {in + "folder.bmp", "Cannot open file " + in + "folder.bmp"},
      {in + "text.bmp", "Bitmap image is not valid"},
  };
  // Root reads any file, so the unreadable case only means something below it.
  if (::geteuid() != 0) cases.push_back({unreadable, "Cannot open file " + unreadable});
  for (const auto& c : cases) {
    try {
      watched.picture.LoadFromFile(c.name);
      ADD_FAILURE() << c.name << " loaded";
    } catch (const base::Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_EQ(watched.picture.Graphic(), first) << c.name;
  }
  // Still the one notification of the good load.
  EXPECT_EQ(watched.changes, 1);
}

TEST(Picture, BitmapAccessorReplacesAnythingButABitmapAndNotifies) {
  WatchedPicture empty;
  // The accessor gives even a picture without a graphic an empty bitmap, and that counts as a
  // change.
  EXPECT_TRUE(empty.picture.Bitmap().Empty());
  EXPECT_EQ(empty.changes, 1);

  // The unary plus turns each lambda into a function pointer; without it the two would have
  // different types and could not share one braced list.
  for (auto make : {+[]() -> std::unique_ptr<TGraphic> { return std::make_unique<TIcon>(); },
                    +[]() -> std::unique_ptr<TGraphic> { return std::make_unique<TMetafile>(); }}) {
    WatchedPicture watched;
    watched.picture.SetGraphic(make());
    TBitmap& bitmap = watched.picture.Bitmap();
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(watched.picture.Graphic(), &bitmap);
    // One change from SetGraphic and one from the accessor's replacement.
    EXPECT_EQ(watched.changes, 2);
  }

  WatchedPicture holding;
  holding.picture.SetGraphic(std::make_unique<TBitmap>());
  TGraphic* held = holding.picture.Graphic();
  EXPECT_EQ(&holding.picture.Bitmap(), held);
  // Only SetGraphic notified: a bitmap already held is returned as it is.
  EXPECT_EQ(holding.changes, 1);
}

}  // namespace

}  // namespace rgbhist::picture
