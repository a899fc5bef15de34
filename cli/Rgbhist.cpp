/*
 * Carries the program from its arguments to its exit status. RunRgbhist parses the command line,
 * answers help, version and usage errors on the spot, and otherwise opens the list of names and
 * the output file before it hands over to a Run. Run::Count draws inputs from the source, has
 * several counted at once, and passes the outcomes in order to Take, which updates the report, the
 * totals and the progress. A file's failure travels as a value in its Outcome, so that one bad
 * file does not end the run.
 */
#include "cli/Rgbhist.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <shared_mutex>
#include <thread>
#include <variant>

#include "base/Exception.h"
#include "base/GraphicsErrors.h"
#include "cli/CommandLine.h"
#include "cli/CountInput.h"
#include "cli/Descriptor.h"
#include "cli/FdStreamBuf.h"
#include "cli/InputList.h"
#include "cli/LoadedMetafileRasterizer.h"
#include "cli/OrderedJobs.h"
#include "cli/OutputFile.h"
#include "cli/Progress.h"
#include "cli/Report.h"
#include "histogram/GraphicCounting.h"

namespace rgbhist::cli {

namespace {

// A raw string, printed just as it is laid out here. A closing parenthesis directly followed by a
// double quote would end it, so the text must not contain that pair.
constexpr const char* kUsage =
    R"(Usage: rgbhist [OPTION]... FILE...
  or:  rgbhist [OPTION]... --files-from=LIST
  or:  rgbhist [OPTION]... --files0-from=LIST
Counts, for every picture FILE, how many pixels carry each byte value 0..255
in red, green and blue. A PNG, JPEG, WebP, TIFF or GIF file is known by its
first bytes, whatever its name, or else by its extension (.png; .jpg, .jpeg,
.jpe, .jfif; .webp; .tif, .tiff; .gif);
any other file by its extension as the window knows it: .bmp, .ico, .emf,
.wmf. They are counted as the window counts what it shows: a bitmap's,
PNG's or JPEG's every pixel; the pixels an icon paints in its shown image
(not those its mask or alpha leaves transparent); the pixels a metafile
paints when played without antialiasing onto a transparent canvas of its
own size (at most 16,777,216 pixels, scaled down with its proportions kept
beyond that). A FOLDER stands for the pictures beneath it, by extension,
walked in order of name; other files in it are passed over. FILE '-' is
standard input, told by its first bytes: a PNG, JPEG or WebP is decoded as
it comes; a piped bitmap, TIFF or GIF is held first, up to 1 GiB; anything
else fails at once.

  --format=csv   the default: header file,value,red,green,blue, then 256
                 lines per file, values 0 to 255
  --format=json  one array with an object per file: "file", "width",
                 "height" (of the picture, or of the raster a metafile was
                 counted on) and "red", "green", "blue" (256 counts each)
  --format=jsonl JSON Lines: the same objects, one a line, each written out
                 as soon as it is there; a file that fails gets a line too:
                 {"file":..., "failure": the message}
  --stats        a summary per channel instead of the counts: pixels (the
                 pixels counted), min, max, mean, median (the lower median:
                 the value at position (pixels + 1) / 2 in sorted order),
                 stddev (of the population), at0 and at255 (the counts at 0
                 and at 255); as CSV one line per channel under header
                 file,channel,pixels,min,max,mean,median,stddev,at0,at255;
                 as JSON "red", "green", "blue" are objects with those fields.
                 Without pixels, min to stddev are empty (CSV) or null (JSON).
  --total        one result for all files together instead of one per file:
                 the sum of the counts of every file counted (with --stats,
                 its summary: the mean and stddev of all their pixels
                 together). In CSV its rows have an empty file field; in
                 JSON it is {"file":null,"total":true,"files": the files
                 counted,"failed": the files that failed, then the channels}.
                 A file that fails is left out of it.
  --each         with --total: each file's result as well, then the total
  --files-from=LIST   count the files named in LIST, one a line ('-': read
                 the names from standard input); no FILE may be given
  --files0-from=LIST  the same with each name ended by a NUL byte, as
                 'find -print0' writes them
                 A list is read as it is counted, never held whole; in a
                 list, a folder is walked as an argument is, and an empty
                 name or '-' is reported as LIST:NUMBER.
  -o, --output=FILE   write the report to FILE: to a temporary file beside
                 it, which replaces FILE only once the report is whole; an
                 interrupted run, or one whose report cannot be written,
                 leaves FILE as it was
  -j, --jobs=N   count N files at once (default: as many as the processors
                 this process may use); the output is the same for any N,
                 in the order of the arguments
  --progress     show progress on standard error as plain lines, one a
                 second, and a summary at the end; on a terminal it is shown
                 by itself as one line that updates itself: files done (of
                 how many, once the list has ended), failed, files a
                 second, time gone and time left
  --no-progress  show no progress, even on a terminal
  -q, --quiet    no message for a file that fails, and no progress unless
                 --progress asks for it; the exit status still tells
  -h, --help     show this help and exit
  --version      show the version and exit
  --             end of options: what follows are file names
A long option may be shortened to any prefix no other option shares.

PNG and JPEG give the counts of Pillow's Image.open(f).convert("RGB"):
palette, grey and grey with alpha expanded to RGB, alpha ignored, JPEG decoded
by libjpeg-turbo's defaults, CMYK as Pillow converts it. One difference: a
16-bit grey PNG counts the high byte of each sample, as every other 16-bit
PNG does, where Pillow clips the sample to 255. A PNG or JPEG is refused when
it is truncated, claims more than 2,147,483,647 pixels or more pixels than
its file can hold, is wider than 1,000,000 pixels (PNG), or needs more than
1 GiB for its coefficients or has more than 500 scans (progressive JPEG).
A progressive JPEG may also keep coefficients of at most 32 times its file's
size (or 16 MiB), and its scans pass over them at most 16 times.
WebP (of an animation the first frame), TIFF (the first page) and GIF (the
first frame) count as Pillow counts them too, alpha and transparency ignored;
16-bit TIFF samples count by their high byte, grey ones too (Pillow clips
those). Past 16,777,216 pixels they need a byte of file per 1,024 pixels.

Mean and stddev have 4 decimals. In CSV a file name is quoted when it holds a
comma, quote, CR or LF; in JSON every byte that is not valid UTF-8 becomes
U+FFFD. A file that fails is named on standard error with the reason, as
"rgbhist: FILE: cannot open: No such file or directory".
Exit status: 0 when every file was counted, 1 when a file could not be read
or the output could not be written, 2 for a usage error.
)";

// Failure texts may hold line breaks; a notice on standard error stays on one
// line.
std::string OneLine(const std::string& text) {
  // A run of breaks becomes one space, and none is put at the start: "a\r\nb" gives "a b", as the
  // \n finds the space the \r left. Spaces at the end are dropped.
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

// The system's reason a write to `out` failed, when it tells one.
std::string WriteReason(const std::ostream& out) {
  // A stream over another kind of buffer makes the cast give null; the reason is then empty, and
  // WriteFailure leaves it out of its message.
  if (const auto* buffer = dynamic_cast<const FdStreamBuf*>(out.rdbuf()); buffer != nullptr && buffer->Error() != 0) {
    return std::strerror(buffer->Error());
  }
  return {};
}

// Returns the exit status for a failed write, so that callers can return the call itself.
int WriteFailure(std::ostream& err, const std::string& reason) {
  err << "rgbhist: cannot write the output" << (reason.empty() ? "" : ": " + reason) << "\n" << std::flush;
  return 1;
}

// A name as notices show it: an empty one would vanish.
std::string Shown(const std::string& name) { return name.empty() ? "''" : name; }

// The processors this process may run on.
std::size_t UsableProcessors() {
  // A process bound to 2 of 16 processors gets 2. The call fails where the kernel's mask is larger
  // than cpu_set_t; hardware_concurrency then stands in, and as that may be 0 when the number is
  // unknown, it is raised to 1.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
  return std::max(1u, std::thread::hardware_concurrency());
}

// Left for the thread that writes the report, which counts it in its turn.
struct CountInTurn {};

struct Failure {
  std::string message;
  bool memory = false;  // memory ran out: counted alone, it may still count
};

// What counting one input gave: its counts, or why it failed.
using Outcome = std::variant<histogram::RasterCounts, Failure, CountInTurn>;

// Turns what counting throws into a Failure, since the outcome may be made on another thread than
// the one that reports it. Only the two kinds of memory shortage set `memory`, which earns the
// input a second try in Run::Count.
Outcome Count(const Input& input, int stdinFd, const picture::MetafileRasterizer& rasterizer) {
  try {
    switch (input.kind) {
      case Input::Kind::File:
        // An inner try of its own, so that a file that cannot be opened is given the system's
        // reason; whatever is thrown while that reason is looked up still reaches the handlers
        // below.
        try {
          return CountNamedFile(input.name, rasterizer);
        } catch (const base::EFOpenError&) {
          return Failure{"cannot open: " + CannotOpenReason(input.name)};
        }
      case Input::Kind::StandardInput:
        return CountStandardInput(stdinFd);
      case Input::Kind::Unreadable:
        return Failure{input.problem};
    }
  } catch (const base::EOutOfMemory&) {
    return Failure{base::FailureMessage(std::current_exception()), true};
  } catch (const std::bad_alloc&) {
    return Failure{base::FailureMessage(std::current_exception()), true};
  } catch (...) {
    return Failure{base::FailureMessage(std::current_exception())};
  }
  // Reached only if `kind` holds none of the values above.
  return Failure{};
}

// One counting run, from the parsed command line to the report's last byte.
class Run {
 public:
  // Keeps references to the command line, both streams and the rasterizer, so all four must
  // outlive the Run.
  Run(const CommandLine& line, std::ostream& out, std::ostream& err, const picture::MetafileRasterizer& rasterizer,
      int input, bool errIsTerminal)
      : line_(line),
        out_(out),
        err_(err),
        rasterizer_(rasterizer),
        input_(input),
        report_(line.format == OutputFormat::Csv ? MakeCsvReport(line.stats)
                                                 : MakeJsonReport(line.stats, line.format == OutputFormat::JsonLines)) {
    // An explicit On wins over quiet and needs no terminal; Auto needs a terminal and no quiet. On
    // also picks plain log lines even when standard error is a terminal.
    const bool shown =
        line.progress == ProgressMode::On || (line.progress == ProgressMode::Auto && errIsTerminal && !line.quiet);
    if (shown) {
      progress_.emplace(err, line.progress == ProgressMode::On ? Progress::Style::Log : Progress::Style::Line);
    }
  }

  // Returns the exit status.
  int Count(InputSource& source) {
    const std::size_t jobs = line_.jobs > 0 ? static_cast<std::size_t>(line_.jobs) : UsableProcessors();
    std::string text;
    report_->Begin(text);
    Write(text);
    // Counting runs under a shared hold of `alone`; a file that ran out of
    // memory beside others is counted again under an exclusive one, once no
    // other is being counted (the window of results bounds how many more
    // may start meanwhile).
    std::shared_mutex alone;
    // The three functions name the next input, count it, and take its outcome. The second may run
    // on several threads at once, so it touches no member that Take changes; the third sees the
    // outcomes in the order of the inputs.
    RunInOrderFrom<Input, Outcome>(
        jobs,
        [&]() -> std::optional<Input> {
          std::optional<Input> input = source.Next();
          if (input) {
            listed_.fetch_add(1, std::memory_order_relaxed);
          } else {
            // Stored after the last increment of listed_. The release here pairs with the acquire
            // in Take: whoever sees the end of the list also sees the final number, which is why
            // the increments themselves can be relaxed.
            listEnded_.store(true, std::memory_order_release);
          }
          return input;
        },
        [&](const Input& input) {
          // Such an input is only marked here; the third function counts it when its turn comes.
          if (input.onCallingThread) return Outcome(CountInTurn{});
          // With one job no other count runs beside this one, so the lock is not needed, and the
          // third function makes no second try either: it would meet the same conditions.
          if (jobs == 1) return ::rgbhist::cli::Count(input, input_, rasterizer_);
          const std::shared_lock hold(alone);
          return ::rgbhist::cli::Count(input, input_, rasterizer_);
        },
        [&](const Input& input, Outcome& outcome) {
          // The marker has to be replaced before Take, which expects either counts or a Failure.
          if (std::holds_alternative<CountInTurn>(outcome)) outcome = ::rgbhist::cli::Count(input, input_, rasterizer_);
          if (const auto* failure = std::get_if<Failure>(&outcome); failure != nullptr && failure->memory && jobs > 1) {
            // Waits until the counts under way have let go of their shared holds. The hold ends
            // with this block, so the others go on while Take writes. `failure` points into
            // `outcome` and must not be used after the assignment below.
            const std::unique_lock hold(alone);
            outcome = ::rgbhist::cli::Count(input, input_, rasterizer_);
          }
          Take(input.name, outcome);
          // False once the stream has failed, which ends the run early rather than counting files
          // whose results would be lost.
          return static_cast<bool>(out_);  // nothing more can be written
        });
    if (line_.total) report_->Total(text, totals_, counted_, failed_);
    report_->End(text);
    Write(text);
    // Pushes out what is still buffered, so that a late error, such as a full disk, shows in the
    // state of out_ before it is tested below.
    out_.flush();
    if (progress_) progress_->Finish(counted_ + failed_, failed_);
    if (!out_) return WriteFailure(err_, WriteReason(out_));
    // A metafile that was cut short is in counted_, not in failed_, so it needs its own flag to
    // make the status 1.
    return failed_ > 0 || cutShort_ ? 1 : 0;
  }

 private:
  // Adds each input to exactly one of counted_ and failed_, so their sum is the number of files
  // done. On a failure the notice goes out before the report's own line for it. The outcome must
  // not be a CountInTurn: std::get would throw.
  void Take(const std::string& name, const Outcome& outcome) {
    std::string text;
    if (const auto* failure = std::get_if<Failure>(&outcome)) {
      ++failed_;
      Notice(name, failure->message);
      report_->Failure(text, name, failure->message);
    } else {
      const auto& counts = std::get<histogram::RasterCounts>(outcome);
      ++counted_;
      if (line_.total) totals_.Add(counts.counts);
      // With --total alone the file only enters the sum; --each brings its own result back.
      if (!line_.total || line_.each) report_->File(text, name, counts);
      if (counts.cutShort) {  // counted with its mark, and never as a success
        // The file's result is written before its notice, as Notice flushes the report first.
        // Write empties `text`, so the Write further down does not repeat it.
        Write(text);
        Notice(name, histogram::kCutShortMessage);
        cutShort_ = true;
      }
    }
    Write(text);
    // The first file's lines go out at once, as a JSON line does; the rest
    // in large blocks.
    if (line_.format == OutputFormat::JsonLines || counted_ + failed_ == 1) out_.flush();
    if (progress_) {
      std::optional<std::uint64_t> of;
      // Until the list has ended the total stays unset, and Update then shows neither "of" nor a
      // time left. An input is listed before it is taken, so the total is never below the number
      // done.
      if (listEnded_.load(std::memory_order_acquire)) of = listed_.load(std::memory_order_relaxed);
      progress_->Update(counted_ + failed_, failed_, of);
    }
  }

  void Notice(const std::string& name, const std::string& message) {
    if (line_.quiet) return;
    // The report so far goes first, so that a notice stands in its place
    // when both streams go to one terminal or file.
    out_.flush();
    // Without this the notice would be appended to the progress line; a later Update draws that
    // line again.
    if (progress_) progress_->Clear();
    err_ << ("rgbhist: " + Shown(name) + ": " + OneLine(message) + "\n") << std::flush;
  }

  // Leaves `text` empty for the next use, even when the stream has failed and the write did
  // nothing.
  void Write(std::string& text) {
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
  }

  const CommandLine& line_;
  std::ostream& out_;
  std::ostream& err_;
  const picture::MetafileRasterizer& rasterizer_;
  // The descriptor that standard input is read from when it is itself counted.
  int input_;
  std::unique_ptr<Report> report_;
  bool cutShort_ = false;  // a metafile was counted only as far as its budget went
  std::optional<Progress> progress_;
  histogram::TChannelTotals totals_;
  std::uint64_t counted_ = 0;
  std::uint64_t failed_ = 0;
  // Atomic because inputs may be drawn on another thread than the one in Take; counted_ and
  // failed_ are plain, as only Take changes them.
  std::atomic<std::uint64_t> listed_{0};
  std::atomic<bool> listEnded_{false};
};

}  // namespace

const char* RgbhistUsage() { return kUsage; }

// The rasterizer is made on the first call and shared by later ones; the overload below lets a
// caller bring its own.
int RunRgbhist(std::span<const std::string> args, std::ostream& out, std::ostream& err, int input, bool errIsTerminal) {
  // Loads the metafile player only when a metafile comes.
  static const LoadedMetafileRasterizer rasterizer;
  return RunRgbhist(args, out, err, rasterizer, input, errIsTerminal);
}

int RunRgbhist(std::span<const std::string> args, std::ostream& out, std::ostream& err,
               const picture::MetafileRasterizer& rasterizer, int input, bool errIsTerminal) {
  const CommandLine line = ParseCommandLine(args);
  switch (line.action) {
    case CommandLine::Action::UsageError:
      err << "rgbhist: " << line.error << "\n" << kTryHelp << std::flush;
      return 2;
    case CommandLine::Action::Help:
      out << kUsage << std::flush;
      // The stream is tested after the flush, so help that could not be written gives 1 and not 0.
      return out ? 0 : WriteFailure(err, WriteReason(out));
    case CommandLine::Action::Version:
      // RGBHIST_VERSION has to be a string literal, as it is joined to its neighbours at compile
      // time.
      out << "rgbhist " RGBHIST_VERSION "\n" << std::flush;
      return out ? 0 : WriteFailure(err, WriteReason(out));
    case CommandLine::Action::Count:
      break;
  }

  InputNames names;
  names.arguments = line.files;
  // Declared out here because names.listFd is a bare number: the descriptor must stay open while
  // the source reads names during the run, not just inside the block below.
  std::optional<Descriptor> list;
  if (!line.list.empty()) {
    names.list = line.list;
    names.nulSeparated = line.nulSeparated;
    if (line.list == "-") {
      names.listFd = input;
    } else {
      // O_NOCTTY keeps a terminal given as the list from becoming the process's controlling
      // terminal, and O_CLOEXEC keeps the descriptor out of programs started by exec.
      list.emplace(::open(line.list.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
      if (list->Get() < 0) {
        err << "rgbhist: " << Shown(line.list) << ": cannot open: " << std::strerror(errno) << "\n" << std::flush;
        return 1;
      }
      names.listFd = list->Get();
    }
  }
  InputSource source(std::move(names));

  if (!line.output) return Run(line, out, err, rasterizer, input, errIsTerminal).Count(source);
  // Made only after the list has opened, so an unreadable list creates no temporary file. The
  // optional lets the object outlive the try that catches its constructor's exception.
  std::optional<OutputFile> file;
  try {
    file.emplace(*line.output);
  } catch (const base::Exception& failure) {
    err << "rgbhist: " << Shown(*line.output) << ": " << failure.Message() << "\n" << std::flush;
    return 1;
  }
  int status = 0;
  {
    // The buffer and its stream live in a block of their own, so that they are gone before Commit
    // closes the descriptor they write to.
    FdStreamBuf buffer(file->Fd());
    std::ostream fileOut(&buffer);
    status = Run(line, fileOut, err, rasterizer, input, errIsTerminal).Count(source);
    // Without a Commit the destructor of OutputFile removes the temporary file. Run has already
    // reported the failed write and returned 1.
    if (!fileOut) return status;  // the file stays as it was
  }
  // Also done when the status is 1 because some pictures failed: the report is whole all the same
  // and replaces the file.
  if (const std::string reason = file->Commit(); !reason.empty()) {
    err << "rgbhist: " << *line.output << ": cannot write the output: " << reason << "\n" << std::flush;
    return 1;
  }
  return status;
}

}  // namespace rgbhist::cli
