/*
 * Turns the argument list into one CommandLine, or into a usage error that carries a single
 * message. ParseCommandLine walks the arguments once, looks each option up in the long or the
 * short table, fetches a value where the table asks for one and hands both to Apply, which fills
 * in the fields. The first problem ends the walk, and so does an option that changes the action.
 * Checks that involve several arguments wait until the walk is over, since options and file names
 * may be interleaved.
 */
#include "cli/CommandLine.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace rgbhist::cli {

namespace {

enum class Option {
  Each,
  FilesFrom,
  Files0From,
  Format,
  Help,
  Jobs,
  NoProgress,
  Output,
  Progress,
  Quiet,
  Stats,
  Total,
  Version,
};

struct OptionName {
  std::string_view name;  // without the leading "--"
  Option option;
  bool takesValue;
};

// An ambiguity message lists its candidates in this order.
constexpr std::array kLongOptions = {
    OptionName{"each", Option::Each, false},
    OptionName{"files-from", Option::FilesFrom, true},
    OptionName{"files0-from", Option::Files0From, true},
    OptionName{"format", Option::Format, true},
    OptionName{"help", Option::Help, false},
    OptionName{"jobs", Option::Jobs, true},
    OptionName{"no-progress", Option::NoProgress, false},
    OptionName{"output", Option::Output, true},
    OptionName{"progress", Option::Progress, false},
    OptionName{"quiet", Option::Quiet, false},
    OptionName{"stats", Option::Stats, false},
    OptionName{"total", Option::Total, false},
    OptionName{"version", Option::Version, false},
};

struct ShortOption {
  char letter;
  Option option;
  bool takesValue;
};

constexpr std::array kShortOptions = {
    ShortOption{'h', Option::Help, false},
    ShortOption{'j', Option::Jobs, true},
    ShortOption{'o', Option::Output, true},
    ShortOption{'q', Option::Quiet, false},
};

std::optional<OutputFormat> FormatNamed(std::string_view name) {
  if (name == "csv") return OutputFormat::Csv;
  if (name == "json") return OutputFormat::Json;
  if (name == "jsonl") return OutputFormat::JsonLines;
  return std::nullopt;
}

// The whole text must be a decimal number: "4x" stops short of the end, "+4" and " 4" do not
// parse, and a number too big for int sets the error. "0" is refused as well, although 0 is the
// default of the field it would fill.
std::optional<int> JobsNamed(std::string_view text) {
  int jobs = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  if (error != std::errc() || end != text.data() + text.size() || jobs < 1 || jobs > kMaxJobs) return std::nullopt;
  return jobs;
}

// Starts from a fresh CommandLine, so nothing parsed earlier reaches the caller along with the
// error.
CommandLine UsageError(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::UsageError;
  line.error = std::move(error);
  return line;
}

// The long option `name` stands for: itself, or the only one it begins.
// Sets `error` when there is none or more than one.
const OptionName* FindLong(std::string_view name, std::string& error) {
  const OptionName* found = nullptr;
  std::string candidates;
  for (const OptionName& option : kLongOptions) {
    // An exact name wins at once, even over candidates already gathered.
    if (option.name == name) return &option;
    if (option.name.starts_with(name)) {
      candidates += " '--" + std::string(option.name) + "'";
      // One past the table's end marks "more than one", as distinct from nullptr for "none". For
      // "f", files-from is found first, files0-from turns it into the marker and format leaves it
      // there; "fo" finds format alone.
      found = found == nullptr ? &option : &kLongOptions.back() + 1;
    }
  }
  if (found == nullptr) {
    error = "unknown option '--" + std::string(name) + "'";
  } else if (found == &kLongOptions.back() + 1) {
    error = "option '--" + std::string(name) + "' is ambiguous; possibilities:" + candidates;
    found = nullptr;
  }
  return found;
}

// Applies one option; an error text when its value is wrong.
std::optional<std::string> Apply(CommandLine& line, Option option, const std::string& shownAs,
                                 const std::string& value) {
  switch (option) {
    case Option::Each:
      line.each = true;
      break;
    case Option::FilesFrom:
    case Option::Files0From:
      // An empty `list` means that none was given, which holds because the next check refuses an
      // empty name.
      if (!line.list.empty()) return "only one list of files may be given";
      if (value.empty()) return "option '" + shownAs + "' needs the name of a list ('-' for standard input)";
      line.list = value;
      line.nulSeparated = option == Option::Files0From;
      break;
    case Option::Format: {
      const auto format = FormatNamed(value);
      if (!format) return "unknown format '" + value + "' (csv, json or jsonl)";
      line.format = *format;
      break;
    }
    case Option::Jobs: {
      const auto jobs = JobsNamed(value);
      if (!jobs) return "invalid number of jobs '" + value + "' (1 to " + std::to_string(kMaxJobs) + ")";
      line.jobs = *jobs;
      break;
    }
    case Option::NoProgress:
      // Of --progress and --no-progress, the later one wins.
      line.progress = ProgressMode::Off;
      break;
    case Option::Output:
      if (value.empty()) return "option '" + shownAs + "' needs a file name";
      line.output = value;
      break;
    case Option::Progress:
      line.progress = ProgressMode::On;
      break;
    case Option::Quiet:
      line.quiet = true;
      break;
    case Option::Stats:
      line.stats = true;
      break;
    case Option::Total:
      line.total = true;
      break;
    case Option::Help:
      line.action = CommandLine::Action::Help;
      break;
    case Option::Version:
      line.action = CommandLine::Action::Version;
      break;
  }
  return std::nullopt;
}

std::string MissingValue(Option option, const std::string& shownAs) {
  switch (option) {
    case Option::Format:
      return "option '" + shownAs + "' needs a value (csv, json or jsonl)";
    case Option::Jobs:
      return "option '" + shownAs + "' needs a number of files to count at once";
    case Option::Output:
      return "option '" + shownAs + "' needs a file name";
    // Only options that take a value come here, which leaves the two list options.
    default:
      return "option '" + shownAs + "' needs the name of a list ('-' for standard input)";
  }
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string> args) {
  CommandLine line;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is a file name, as with most tools: standard input.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      // An empty argument lands here too and is kept as a file name.
      line.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg.starts_with("--")) {
      const std::size_t equals = arg.find('=');
      std::string error;
      // Without a "=", `equals` is npos and the count stays huge, so substr runs to the end. In
      // "--format=csv" `equals` is 8, which gives the 6 letters of "format".
      const OptionName* option = FindLong(std::string_view(arg).substr(2, equals - 2), error);
      if (option == nullptr) return UsageError(error);
      const std::string shownAs = "--" + std::string(option->name);
      std::string value;
      if (!option->takesValue) {
        if (equals != std::string::npos) return UsageError("option '" + shownAs + "' takes no value");
      } else if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        // The next argument is taken whatever it looks like: "--output --stats" names a file
        // "--stats".
        value = args[++i];
      } else {
        return UsageError(MissingValue(option->option, shownAs));
      }
      if (auto problem = Apply(line, option->option, shownAs, value)) return UsageError(*problem);
      // Returning here skips the rest of the arguments and the checks after the loop, so help is
      // given even with no file named.
      if (line.action != CommandLine::Action::Count) return line;
      continue;
    }
    // Short options, which may be bundled: "-qj4", "-j 4", "-ofile".
    for (std::size_t at = 1; at < arg.size(); ++at) {
      const auto option = std::ranges::find(kShortOptions, arg[at], &ShortOption::letter);
      const std::string shownAs = {'-', arg[at]};
      if (option == kShortOptions.end()) return UsageError("unknown option '" + shownAs + "'");
      std::string value;
      if (option->takesValue) {
        // The rest of the bundle is the value: in "-qj4", `q` is applied first and `j` then gets
        // "4". No "=" is stripped, so "-j=4" fails as the number "=4".
        if (at + 1 < arg.size()) {
          value = arg.substr(at + 1);
        } else if (i + 1 < args.size()) {
          value = args[++i];
        } else {
          return UsageError(MissingValue(option->option, shownAs));
        }
        // Ends the loop over the letters, so that those of the value are not read as options.
        at = arg.size();
      }
      if (auto problem = Apply(line, option->option, shownAs, value)) return UsageError(*problem);
      if (line.action != CommandLine::Action::Count) return line;
    }
  }
  if (!line.list.empty()) {
    if (!line.files.empty()) return UsageError("extra operand '" + line.files.front() + "': a list of files is given");
  } else if (line.files.empty()) {
    return UsageError("no FILE given");
  }
  // A "-" after "--" counts as well. A list read from standard input cannot clash with one, as
  // files beside a list were refused above.
  if (std::ranges::count(line.files, "-") > 1) return UsageError("standard input '-' given more than once");
  if (line.each && !line.total) return UsageError("option '--each' needs '--total'");
  return line;
}

}  // namespace rgbhist::cli
