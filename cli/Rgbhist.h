#pragma once

#include <unistd.h>

#include <ostream>
#include <span>
#include <string>

namespace rgbhist::picture {
class MetafileRasterizer;
}

namespace rgbhist::cli {

// The whole tool: `args` are the arguments after the program name; the report
// goes to `out` (or to the file -o names), notices and failures to `err`, and
// "-" reads descriptor `input`, the picture or the list of names. Progress is
// shown by itself when `errIsTerminal`. Returns the exit status: 0 when
// every file was counted, 1 when a file failed or the output could not be
// written, 2 for a usage error.
int RunRgbhist(std::span<const std::string> args, std::ostream& out, std::ostream& err, int input = STDIN_FILENO,
               bool errIsTerminal = false);
// The same with metafiles played by `rasterizer` instead of the player module
// that the program loads beside itself.
int RunRgbhist(std::span<const std::string> args, std::ostream& out, std::ostream& err,
               const picture::MetafileRasterizer& rasterizer, int input = STDIN_FILENO, bool errIsTerminal = false);

// The text that --help prints.
const char* RgbhistUsage();

// What a usage error prints after its message.
inline constexpr const char* kTryHelp = "Try 'rgbhist --help' for more information.\n";

}  // namespace rgbhist::cli
