#pragma once

#include <span>
#include <string>
#include <vector>

enum class OutputFormat { Csv, Json };

// What the arguments ask for. Options may stand anywhere before "--"; "--help"
// and "--version" act as soon as they are met.
struct CommandLine {
  enum class Action { Count, Help, Version, UsageError };
  Action action = Action::Count;
  std::string error;  // for UsageError: what was wrong, without the usage
  OutputFormat format = OutputFormat::Csv;
  bool stats = false;
  std::vector<std::string> files;
};

// `args` are the arguments after the program name.
CommandLine ParseCommandLine(std::span<const std::string> args);
