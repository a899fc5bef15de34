#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/Rgbhist.h"
#include "histogram/BmpFixtures.h"
#include "picture/MetafileRasterizer.h"
#include "support/MetafileTestBuilder.h"

namespace rgbhist::cli {

struct RunResult {
  int status = 0;
  std::string out;
  std::string err;
};

// Paints the canvas' top-left pixel grey 40, and leaves the rest transparent:
// the tool's own metafile player is a module beside the installed program.
class CornerRasterizer : public picture::MetafileRasterizer {
 public:
  void Render(const picture::TMetafile&, int width, int height, std::span<std::uint8_t> bgra) const override {
    asked = {width, height};
    bgra[0] = bgra[1] = bgra[2] = 40;
    bgra[3] = 255;
  }
  mutable std::pair<int, int> asked;
};

// Runs the tool with standard input on `input`; by default an empty one, so
// that no test waits on the terminal. Metafiles are played by a
// CornerRasterizer. `errIsTerminal` tells the tool its standard error is one.
inline RunResult RunTool(const std::vector<std::string>& args, int input = -1, bool errIsTerminal = false) {
  std::ostringstream out;
  std::ostringstream err;
  const int none = input < 0 ? ::open("/dev/null", O_RDONLY | O_CLOEXEC) : -1;
  const CornerRasterizer rasterizer;
  const int status = RunRgbhist(args, out, err, rasterizer, input < 0 ? none : input, errIsTerminal);
  if (none >= 0) ::close(none);
  return {status, out.str(), err.str()};
}

// Runs `command` with the shell; its exit status, or -1 when a signal ended it.
inline int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// 24-bit pixels 0xRRGGBB in one row.
inline std::vector<std::uint8_t> Bmp24(int width, int height, const std::vector<std::uint32_t>& pixels) {
  histogram::bmp_fixtures::BmpFixture layout;
  layout.width = width;
  layout.height = height;
  for (int y = 0; y < height; ++y) {
    layout.rows.emplace_back(pixels.begin() + y * width, pixels.begin() + (y + 1) * width);
  }
  return histogram::bmp_fixtures::BuildBmp(layout);
}

// Blue 10, green 20, red 30.
inline std::vector<std::uint8_t> OneByOneBmp() { return Bmp24(1, 1, {0x1E140A}); }

// Red 0, 10, 20, 255; green 7 throughout; blue 255, 255, 0, 1.
inline std::vector<std::uint8_t> StatsBmp() { return Bmp24(4, 1, {0x0007FF, 0x0A07FF, 0x140700, 0xFF0701}); }

// An icon file with one opaque 1 x 1 image of 32 bits per pixel.
inline std::vector<std::uint8_t> OnePixelIcon() {
  DibFixture color;
  color.bitCount = 32;
  color.pixels = {0x30, 0x20, 0x10, 0xFF};
  return IconFile({{1, 1, IconDib(color, {0, 0, 0, 0})}});
}

// A placeable Windows metafile holding nothing but its end record.
inline std::vector<std::uint8_t> EmptyPlaceableWmf() { return mftest::WmfBuilder().Build(); }

}  // namespace rgbhist::cli
