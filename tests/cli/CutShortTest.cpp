// A metafile whose playing stopped at its work budget is counted with a
// mark: a notice naming the file on standard error, "cut_short" in JSON,
// and exit status 1, never a silent success.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "cli/RunHelpers.h"
#include "support/HostileMetafiles.h"
#include "support/TempDir.h"

namespace rgbhist::cli {

namespace {

// Paints the top-left pixel as CornerRasterizer does, and says the playing
// was cut short.
class CutShortRasterizer : public CornerRasterizer {
 public:
  picture::MetafileRendering Rasterize(const picture::TMetafile& metafile, int width, int height,
                                       std::span<std::uint8_t> bgra) const override {
    Render(metafile, width, height, bgra);
    return picture::MetafileRendering::kCutShort;
  }
};

RunResult RunCuttingShort(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const int none = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const CutShortRasterizer rasterizer;
  const int status = RunRgbhist(args, out, err, rasterizer, none);
  ::close(none);
  return {status, out.str(), err.str()};
}

const std::string kNotice =
    ": The metafile was cut short at its work budget: only what it drew until then is counted\n";

TEST(CutShort, IsCountedWithANoticeAndFailsTheRun) {
  TempDir dir;
  const std::string metafile = dir.Write("drawing.emf", mftest::EmfBuilder().Build());
  const std::string bitmap = dir.Write("one.bmp", OneByOneBmp());
  for (const char* format : {"--format=csv", "--format=json"}) {
    SCOPED_TRACE(format);
    const RunResult cut = RunCuttingShort({format, bitmap, metafile});
    const RunResult whole = RunTool({format, bitmap, metafile});
    EXPECT_EQ(whole.status, 0);
    EXPECT_EQ(whole.err, "");
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.err, "rgbhist: " + metafile + kNotice);
    if (std::string(format) == "--format=csv") {
      EXPECT_EQ(cut.out, whole.out);  // the counts are kept
    } else {
      // The mark stands after the size, on the metafile's object only.
      std::string marked = whole.out;
      const std::string size = "\"width\":96,\"height\":96";
      const std::size_t at = marked.find(size);
      ASSERT_NE(at, std::string::npos);
      marked.insert(at + size.size(), ",\"cut_short\":true");
      EXPECT_EQ(cut.out, marked);
    }
  }
}

// The program with its own player: a thousand gradient triangles over the
// whole picture in 12 KB spend the budget of their size.
TEST(CutShort, TheProgramSaysWhichMetafileItCutShort) {
  TempDir dir;
  const std::string hostile = dir.Write("triangles.emf", mftest::hostile::GradientFills(1000, true));
  const std::string drawing = dir.Write(
      "drawing.emf", mftest::EmfBuilder().CreateBrush(1, 0xFF).SelectObject(1).Rectangle(0, 0, 50, 50).Build());
  const std::string out = (dir.Path() / "out.json").string();
  const std::string err = (dir.Path() / "err.txt").string();
  EXPECT_EQ(Shell(std::string(RGBHIST_BINARY) + " --format=json '" + drawing + "' '" + hostile + "' >'" + out +
                  "' 2>'" + err + "'"),
            1);
  EXPECT_EQ(ReadAll(err), "rgbhist: " + hostile + kNotice);
  const std::string json = ReadAll(out);
  EXPECT_EQ(json.find("\"cut_short\""), json.rfind("\"cut_short\""));  // once, for the hostile file
  EXPECT_GT(json.find("\"cut_short\""), json.find("triangles.emf"));
}

}  // namespace

}  // namespace rgbhist::cli
