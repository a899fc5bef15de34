#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rgbhist::cli {

enum class OutputFormat { Csv, Json, JsonLines };

// The most files counted at once that -j accepts.
inline constexpr int kMaxJobs = 1024;

// Whether progress is shown on standard error.
enum class ProgressMode { Auto, On, Off };

// What the arguments ask for. Options may stand anywhere before "--"; "--help"
// and "--version" act as soon as they are met. A long option may be given by
// any prefix of its name that no other option shares.
struct CommandLine {
  enum class Action { Count, Help, Version, UsageError };
  Action action = Action::Count;
  std::string error;  // for UsageError: what was wrong, in one line
  OutputFormat format = OutputFormat::Csv;
  bool stats = false;
  bool total = false;                 // one result for all files together
  bool each = false;                  // with total: the files' own results too
  int jobs = 0;                       // files counted at once; 0 for as many as the processors the process may use
  std::string list;                   // --files-from or --files0-from: the list of names ("-" for standard input)
  bool nulSeparated = false;          // the list is --files0-from's
  std::optional<std::string> output;  // -o: the file the report replaces
  ProgressMode progress = ProgressMode::Auto;
  bool quiet = false;  // no failure notices
  std::vector<std::string> files;
};

// `args` are the arguments after the program name.
CommandLine ParseCommandLine(std::span<const std::string> args);

}  // namespace rgbhist::cli
