#include "cli/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace {

std::optional<OutputFormat> FormatNamed(std::string_view name) {
  if (name == "csv") return OutputFormat::Csv;
  if (name == "json") return OutputFormat::Json;
  return std::nullopt;
}

std::optional<int> JobsNamed(std::string_view text) {
  int jobs = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  if (error != std::errc() || end != text.data() + text.size() || jobs < 1 || jobs > kMaxJobs) return std::nullopt;
  return jobs;
}

CommandLine UsageError(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::UsageError;
  line.error = std::move(error);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string> args) {
  CommandLine line;
  bool optionsEnded = false;
  // The value of an option that takes one: after "=", glued to a short
  // option, or the next argument. Null when it is missing.
  std::size_t i = 0;
  auto valueOf = [&](const std::string& arg, std::string_view option) -> std::optional<std::string> {
    if (arg.size() > option.size()) return arg.substr(option.size() + (arg[option.size()] == '=' ? 1 : 0));
    if (i + 1 == args.size()) return std::nullopt;
    return args[++i];
  };
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is a file name, as with most tools: standard input.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      line.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      line.action = CommandLine::Action::Help;
      return line;
    } else if (arg == "--version") {
      line.action = CommandLine::Action::Version;
      return line;
    } else if (arg == "--stats") {
      line.stats = true;
    } else if (arg == "--format" || arg.starts_with("--format=")) {
      const auto value = valueOf(arg, "--format");
      if (!value) return UsageError("option '--format' needs a value (csv or json)");
      const auto format = FormatNamed(*value);
      if (!format) return UsageError("unknown format '" + *value + "' (csv or json)");
      line.format = *format;
    } else if (arg == "--jobs" || arg.starts_with("--jobs=") || arg.starts_with("-j")) {
      const std::string option = arg.starts_with("-j") ? "-j" : "--jobs";
      const auto value = valueOf(arg, option);
      if (!value) return UsageError("option '" + option + "' needs a number of files to count at once");
      const auto jobs = JobsNamed(*value);
      if (!jobs) return UsageError("invalid number of jobs '" + *value + "' (1 to " + std::to_string(kMaxJobs) + ")");
      line.jobs = *jobs;
    } else {
      return UsageError("unknown option '" + arg + "'");
    }
  }
  if (line.files.empty()) return UsageError("no FILE given");
  if (std::ranges::count(line.files, "-") > 1) return UsageError("standard input '-' given more than once");
  return line;
}
