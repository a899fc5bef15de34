#include "cli/CommandLine.h"

#include <optional>
#include <string_view>

namespace {

std::optional<OutputFormat> FormatNamed(std::string_view name) {
  if (name == "csv") return OutputFormat::Csv;
  if (name == "json") return OutputFormat::Json;
  return std::nullopt;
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
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is a file name, as with most tools.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      line.files.push_back(arg);
      continue;
    }
    constexpr std::string_view kFormatEq = "--format=";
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
    } else if (arg == "--format" || arg.starts_with(kFormatEq)) {
      std::string value;
      if (arg == "--format") {
        if (i + 1 == args.size()) return UsageError("option '--format' needs a value (csv or json)");
        value = args[++i];
      } else {
        value = arg.substr(kFormatEq.size());
      }
      const auto format = FormatNamed(value);
      if (!format) return UsageError("unknown format '" + value + "' (csv or json)");
      line.format = *format;
    } else {
      return UsageError("unknown option '" + arg + "'");
    }
  }
  if (line.files.empty()) return UsageError("no FILE given");
  return line;
}
