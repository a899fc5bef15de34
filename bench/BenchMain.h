#pragma once

// The main of a benchmark program with an option of its own, such as
// --picture=FILE, beside Google Benchmark's.

#include <benchmark/benchmark.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rgbhist::bench {

// Hands the value of every argument that starts with `option` to take(), in
// order, and returns the other arguments, for Google Benchmark; none when
// take() returns false, for the program to end with 1.
inline std::optional<std::vector<char*>> TakeOption(int argc, char** argv, std::string_view option,
                                                    const std::function<bool(const std::string&)>& take) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!arg.starts_with(option)) {
      rest.push_back(argv[i]);
    } else if (!take(std::string(arg.substr(option.size())))) {
      return std::nullopt;
    }
  }
  return rest;
}

// Runs the benchmarks registered, as Google Benchmark's own main does, with
// `arguments`; 1 for an argument it does not know.
inline int RunBenchmarks(std::vector<char*> arguments) {
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace rgbhist::bench
