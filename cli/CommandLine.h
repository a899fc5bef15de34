#pragma once

#include <span>
#include <string>
#include <vector>

enum class OutputFormat { Csv, Json };

// The most files counted at once that -j accepts.
inline constexpr int kMaxJobs = 1024;

// What the arguments ask for. Options may stand anywhere before "--"; "--help"
// and "--version" act as soon as they are met.
struct CommandLine {
  enum class Action { Count, Help, Version, UsageError };
  Action action = Action::Count;
  std::string error;  // for UsageError: what was wrong, in one line
  OutputFormat format = OutputFormat::Csv;
  bool stats = false;
  int jobs = 0;  // files counted at once; 0 for as many as the processors the process may use
  std::vector<std::string> files;
};

// `args` are the arguments after the program name.
CommandLine ParseCommandLine(std::span<const std::string> args);
