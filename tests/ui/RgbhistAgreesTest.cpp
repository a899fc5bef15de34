// rgbhist counts icons and metafiles with the window's own counting: the
// program's output equals a histogram run on the same file, and playing a
// metafile needs no display.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "histogram/CountChannels.h"
#include "picture/Picture.h"
#include "player/QtMetafileRasterizer.h"
#include "support/TempDir.h"
#include "ui/PictureFiles.h"

namespace rgbhist::ui {

namespace {

// The counts rgbhist's CSV gives for its one file.
histogram::TChannelCounts ParseCsv(const std::string& csv) {
  histogram::TChannelCounts counts;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);  // header
  for (std::size_t v = 0; v < 256 && std::getline(in, line); ++v) {
    // file,value,red,green,blue: the last three fields.
    std::istringstream fields(line.substr(line.rfind(',', line.rfind(',', line.rfind(',') - 1) - 1) + 1));
    char comma = 0;
    fields >> counts.Red[v] >> comma >> counts.Green[v] >> comma >> counts.Blue[v];
  }
  return counts;
}

TEST(RgbhistAgrees, WithTheWindowOnIconsAndMetafiles) {
  TempDir dir;
  const std::string icon = dir.Write("ring.ico", picture_files::Ico32(16, [](int x, int y) {
                                       const int d = (x - 8) * (x - 8) + (y - 8) * (y - 8);
                                       return d < 30 && d > 10 ? qRgba(x * 16, 200, y * 16, 255) : qRgba(0, 0, 0, 0);
                                     }));
  const std::string data = std::string(RGBHIST_TEST_DATA) + "/metafiles/";
  for (const std::string& file : {icon, data + "ink_shapes.emf", data + "lo_text.wmf"}) {
    SCOPED_TRACE(file);
    picture::TPicture picture;
    picture.LoadFromFile(file);
    const histogram::TChannelCounts window = histogram::CountChannels(picture, player::QtMetafileRasterizer());

    const std::string out = (dir.Path() / "out.csv").string();
    const std::string err = (dir.Path() / "err.txt").string();
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY '" RGBHIST_BINARY "' '" + file + "' >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadAll(err), "");
    const histogram::TChannelCounts tool = ParseCsv(ReadAll(out));
    EXPECT_EQ(tool.Blue, window.Blue);
    EXPECT_EQ(tool.Green, window.Green);
    EXPECT_EQ(tool.Red, window.Red);
  }
}

}  // namespace

}  // namespace rgbhist::ui
