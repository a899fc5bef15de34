#include "cli/Rgbhist.h"

#include <exception>

#include "base/Exception.h"
#include "cli/CommandLine.h"
#include "cli/LoadedMetafileRasterizer.h"
#include "cli/Report.h"

namespace {

constexpr const char* kUsage =
    R"(Usage: rgbhist [OPTION]... FILE...
Counts, for every picture FILE (.bmp, .ico, .emf, .wmf, by its extension), how
many pixels carry each byte value 0..255 in red, green and blue, as the
window counts what it shows: a bitmap's every pixel; the pixels an icon
paints in its shown image (not those its mask or alpha leaves transparent);
the pixels a metafile paints when played without antialiasing onto a
transparent canvas of its own size (at most 16,777,216 pixels, scaled down
with its proportions kept beyond that).

  --format=csv   the default: header file,value,red,green,blue, then 256
                 lines per file, values 0 to 255
  --format=json  one array with an object per file: "file", "width",
                 "height" (of the picture, or of the raster a metafile was
                 counted on) and "red", "green", "blue" (256 counts each)
  --stats        a summary per channel instead of the counts: pixels (the
                 pixels counted), min, max, mean, median (the lower median:
                 the value at position (pixels + 1) / 2 in sorted order),
                 stddev (of the population), at0 and at255 (the counts at 0
                 and at 255); as CSV one line per channel under header
                 file,channel,pixels,min,max,mean,median,stddev,at0,at255;
                 as JSON "red", "green", "blue" are objects with those fields.
                 Without pixels, min to stddev are empty (CSV) or null (JSON).
  --help         show this help and exit
  --version      show the version and exit
  --             end of options: what follows are file names

Mean and stddev have 4 decimals. In CSV a file name is quoted when it holds a
comma, quote, CR or LF; in JSON every byte that is not valid UTF-8 becomes
U+FFFD.
Exit status: 0 when every file was counted, 1 when a file could not be read
or the output could not be written, 2 for a usage error.
)";

// Failure texts may hold line breaks; a notice on standard error stays on one
// line.
std::string OneLine(const std::string& text) {
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') {
      line += text[i];
    } else if (!line.empty() && line.back() != ' ') {
      line += ' ';
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

int WriteFailure(std::ostream& err) {
  err << "rgbhist: cannot write the output\n" << std::flush;
  return 1;
}

void Notice(std::ostream& err, const std::string& file, const std::string& text) {
  // One write per line, so that lines from parallel runs do not mix.
  err << ("rgbhist: " + file + ": " + OneLine(text) + "\n") << std::flush;
}

}  // namespace

const char* RgbhistUsage() { return kUsage; }

int RunRgbhist(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  // Loads the metafile player only when a metafile comes.
  static const LoadedMetafileRasterizer rasterizer;
  return RunRgbhist(args, out, err, rasterizer);
}

int RunRgbhist(std::span<const std::string> args, std::ostream& out, std::ostream& err,
               const MetafileRasterizer& rasterizer) {
  const CommandLine line = ParseCommandLine(args);
  switch (line.action) {
    case CommandLine::Action::UsageError:
      err << "rgbhist: " << line.error << "\n" << kUsage << std::flush;
      return 2;
    case CommandLine::Action::Help:
      out << kUsage << std::flush;
      return out ? 0 : WriteFailure(err);
    case CommandLine::Action::Version:
      out << "rgbhist " RGBHIST_VERSION "\n" << std::flush;
      return out ? 0 : WriteFailure(err);
    case CommandLine::Action::Count:
      break;
  }

  const auto report = line.format == OutputFormat::Json ? MakeJsonReport(line.stats) : MakeCsvReport(line.stats);
  std::string text;
  report->Begin(text);
  bool failed = false;
  for (const std::string& file : line.files) {
    FileCounts counts;
    try {
      counts = CountFile(file, rasterizer);
    } catch (...) {
      Notice(err, file, FailureMessage(std::current_exception()));
      failed = true;
      continue;
    }
    report->File(text, file, counts);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
    if (!out) break;  // nothing more can be written
  }
  report->End(text);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  if (!out) return WriteFailure(err);
  return failed ? 1 : 0;
}
