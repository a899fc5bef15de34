#pragma once

#include <ostream>
#include <span>
#include <string>

class MetafileRasterizer;

// The whole tool: `args` are the arguments after the program name; the report
// goes to `out`, notices and failures to `err`. Returns the exit status: 0
// when every file was counted, 1 when a file failed or `out` could not be
// written, 2 for a usage error.
int RunRgbhist(std::span<const std::string> args, std::ostream& out, std::ostream& err);
// The same with metafiles played by `rasterizer` instead of the player module
// that the program loads beside itself.
int RunRgbhist(std::span<const std::string> args, std::ostream& out, std::ostream& err,
               const MetafileRasterizer& rasterizer);

// The text that --help prints.
const char* RgbhistUsage();
