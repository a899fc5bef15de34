#pragma once

#include <unistd.h>

#include <ostream>
#include <span>
#include <string>

class MetafileRasterizer;

// The whole tool: `args` are the arguments after the program name; the report
// goes to `out`, notices and failures to `err`, and "-" reads the picture on
// descriptor `input`. Returns the exit status: 0 when every file was
// counted, 1 when a file failed or `out` could not be written, 2 for a usage
// error.
int RunRgbhist(std::span<const std::string> args, std::ostream& out, std::ostream& err, int input = STDIN_FILENO);
// The same with metafiles played by `rasterizer` instead of the player module
// that the program loads beside itself.
int RunRgbhist(std::span<const std::string> args, std::ostream& out, std::ostream& err,
               const MetafileRasterizer& rasterizer, int input = STDIN_FILENO);

// The text that --help prints.
const char* RgbhistUsage();

// What a usage error prints after its message.
inline constexpr const char* kTryHelp = "Try 'rgbhist --help' for more information.\n";
