#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace rgbhist::cli {

// The run's progress on standard error: files done (of how many, once the
// list has ended), failures, files a second, the time gone and the time
// left. On a terminal one line rewrites itself ten times a second; for a
// log, a plain line comes every second. Finish ends it with a summary line.
class Progress {
 public:
  enum class Style { Line, Log };
  Progress(std::ostream& err, Style style);

  // `done` files so far, `failed` of them failed; `of` once the total is known.
  void Update(std::uint64_t done, std::uint64_t failed, std::optional<std::uint64_t> of);
  // Clears the self-updating line, so that a notice can take its place.
  void Clear();
  void Finish(std::uint64_t done, std::uint64_t failed);

 private:
  using Clock = std::chrono::steady_clock;
  double Seconds() const;

  std::ostream& err_;
  Style style_;
  Clock::time_point start_;
  Clock::time_point last_;
  bool shown_ = false;  // the self-updating line is on the terminal
};

// "1:05" for 65 seconds, "1:01:05" past an hour.
std::string DurationText(double seconds);

}  // namespace rgbhist::cli
