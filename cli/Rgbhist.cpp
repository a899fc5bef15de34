#include "cli/Rgbhist.h"

#include <sched.h>

#include <algorithm>
#include <exception>
#include <thread>
#include <variant>

#include "base/Exception.h"
#include "cli/CommandLine.h"
#include "cli/CountInput.h"
#include "cli/InputList.h"
#include "cli/LoadedMetafileRasterizer.h"
#include "cli/OrderedJobs.h"
#include "cli/Report.h"
#include "histogram/GraphicCounting.h"

namespace {

constexpr const char* kUsage =
    R"(Usage: rgbhist [OPTION]... FILE...
Counts, for every picture FILE, how many pixels carry each byte value 0..255
in red, green and blue. A PNG or JPEG file is known by its first bytes,
whatever its name, or else by its extension (.png; .jpg, .jpeg, .jpe, .jfif);
any other file by its extension as the window knows it: .bmp, .ico, .emf,
.wmf. They are counted as the window counts what it shows: a bitmap's,
PNG's or JPEG's every pixel; the pixels an icon paints in its shown image
(not those its mask or alpha leaves transparent); the pixels a metafile
paints when played without antialiasing onto a transparent canvas of its
own size (at most 16,777,216 pixels, scaled down with its proportions kept
beyond that). A FOLDER stands for the pictures beneath it, by extension,
walked in order of name; other files in it are passed over. FILE '-' is
standard input (a bitmap, PNG or JPEG; up to 1 GiB when it is not a regular
file).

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
  -j, --jobs=N   count N files at once (default: as many as the processors
                 this process may use); the output is the same for any N,
                 in the order of the arguments
  -h, --help     show this help and exit
  --version      show the version and exit
  --             end of options: what follows are file names

PNG and JPEG give the counts of Pillow's Image.open(f).convert("RGB"):
palette, grey and grey with alpha expanded to RGB, alpha ignored, JPEG decoded
by libjpeg-turbo's defaults, CMYK as Pillow converts it. One difference: a
16-bit grey PNG counts the high byte of each sample, as every other 16-bit
PNG does, where Pillow clips the sample to 255. A PNG or JPEG is refused when
it is truncated, claims more than 2,147,483,647 pixels or more pixels than
its file can hold, is wider than 1,000,000 pixels (PNG), or needs more than
1 GiB for its coefficients or has more than 500 scans (progressive JPEG).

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
  for (const char c : text) {
    if (c != '\r' && c != '\n') {
      line += c;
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

void Notice(std::ostream& out, std::ostream& err, const std::string& file, const std::string& text) {
  // The report so far goes first, so that a notice stands in its place when
  // both streams go to one terminal or file.
  out.flush();
  err << ("rgbhist: " + file + ": " + OneLine(text) + "\n") << std::flush;
}

// The processors this process may run on.
std::size_t UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
  return std::max(1u, std::thread::hardware_concurrency());
}

// Left for the thread that writes the report, which counts it in its turn.
struct CountInTurn {};

// What counting one input gave: its counts, or the failure's text.
using Outcome = std::variant<FileCounts, std::string, CountInTurn>;

Outcome Count(const Input& input, int stdinFd, const MetafileRasterizer& rasterizer) {
  try {
    switch (input.kind) {
      case Input::Kind::File:
        return CountNamedFile(input.name, rasterizer);
      case Input::Kind::StandardInput:
        return CountStandardInput(stdinFd);
      case Input::Kind::Unreadable:
        return input.problem;
    }
  } catch (...) {
    return FailureMessage(std::current_exception());
  }
  return std::string();
}

}  // namespace

const char* RgbhistUsage() { return kUsage; }

int RunRgbhist(std::span<const std::string> args, std::ostream& out, std::ostream& err, int input) {
  // Loads the metafile player only when a metafile comes.
  static const LoadedMetafileRasterizer rasterizer;
  return RunRgbhist(args, out, err, rasterizer, input);
}

int RunRgbhist(std::span<const std::string> args, std::ostream& out, std::ostream& err,
               const MetafileRasterizer& rasterizer, int input) {
  const CommandLine line = ParseCommandLine(args);
  switch (line.action) {
    case CommandLine::Action::UsageError:
      err << "rgbhist: " << line.error << "\n" << kTryHelp << std::flush;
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

  const std::vector<Input> inputs = ListInputs(line.files);
  const auto report = line.format == OutputFormat::Json ? MakeJsonReport(line.stats) : MakeCsvReport(line.stats);
  const std::size_t jobs = line.jobs > 0 ? static_cast<std::size_t>(line.jobs) : UsableProcessors();
  std::string text;
  report->Begin(text);
  bool failed = false;
  RunInOrder<Outcome>(
      inputs.size(), jobs,
      [&](std::size_t i) {
        return inputs[i].onCallingThread ? Outcome(CountInTurn{}) : Count(inputs[i], input, rasterizer);
      },
      [&](std::size_t i, Outcome& outcome) {
        const std::string& name = inputs[i].name;
        if (std::holds_alternative<CountInTurn>(outcome)) outcome = Count(inputs[i], input, rasterizer);
        if (const auto* message = std::get_if<std::string>(&outcome)) {
          Notice(out, err, name, *message);
          failed = true;
          return static_cast<bool>(out);
        }
        const FileCounts& counts = std::get<FileCounts>(outcome);
        report->File(text, name, counts);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        text.clear();
        if (counts.cutShort) {  // counted with its mark, and never as a success
          Notice(out, err, name, kCutShortMessage);
          failed = true;
        }
        return static_cast<bool>(out);  // nothing more can be written
      });
  report->End(text);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  if (!out) return WriteFailure(err);
  return failed ? 1 : 0;
}
