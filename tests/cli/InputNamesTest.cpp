#include <gtest/gtest.h>

#include "cli/InputList.h"

namespace rgbhist::cli {

namespace {

// Which names are pictures, and which of them are counted as metafiles, in
// the report's thread: the window's formats by the registry, PNG and JPEG
// by their own extensions, any case.
TEST(InputNames, PicturesAndMetafilesGoByTheirExtension) {
  struct Case {
    const char* name;
    bool picture;
    bool metafile;
  };
  const Case cases[] = {
      {"a.emf", true, true},  {"a.WMF", true, true},     {"dir.d/a.Emf", true, true}, {"a.bmp", true, false},
      {"a.ico", true, false}, {"a.PNG", true, false},    {"a.jpeg", true, false},     {"a.txt", false, false},
      {"emf", false, false},  {"a.emf/b", false, false}, {"a.wmf.bak", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPictureName(c.name), c.picture) << c.name;
    EXPECT_EQ(IsMetafileName(c.name), c.metafile) << c.name;
  }
}

}  // namespace

}  // namespace rgbhist::cli
