/*
 * Formats the progress of a run and limits how often it is written. Update may be called after
 * each file: it returns early until the interval for its style has passed. In Line style it
 * redraws one terminal line, which Clear wipes before other text and Finish before its summary.
 * Rates are averages since construction.
 */
#include "cli/Progress.h"

#include <cmath>
#include <cstdio>

namespace rgbhist::cli {

namespace {

std::string Number(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

std::string DurationText(double seconds) {
  // Rounds before splitting, so that 59.6 gives "1:00" and not "0:60"; a negative time counts as
  // 0.
  const auto whole = static_cast<std::uint64_t>(std::llround(std::max(0.0, seconds)));
  char text[48];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(whole / 3600),
                  static_cast<unsigned long long>(whole / 60 % 60), static_cast<unsigned long long>(whole % 60));
  } else {
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(whole / 60),
                  static_cast<unsigned long long>(whole % 60));
  }
  return text;
}

// As last_ begins at start_, a run shorter than one interval shows only its summary.
Progress::Progress(std::ostream& err, Style style) : err_(err), style_(style), start_(Clock::now()), last_(start_) {}

double Progress::Seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

void Progress::Update(std::uint64_t done, std::uint64_t failed, std::optional<std::uint64_t> of) {
  const Clock::time_point now = Clock::now();
  const auto interval = style_ == Style::Line ? std::chrono::milliseconds(100) : std::chrono::milliseconds(1000);
  if (now - last_ < interval) return;
  last_ = now;
  const double seconds = Seconds();
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  std::string line = "rgbhist: " + std::to_string(done);
  if (of) line += " of " + std::to_string(*of);
  line += " files, " + std::to_string(failed) + " failed, " + Number(rate, 0) + " files/s, " + DurationText(seconds);
  // With 50 of 150 files done in 10 s the rate is 5, and the 100 left give "0:20 left". `done`
  // must not exceed `of`: the unsigned difference would wrap.
  if (of && rate > 0) line += ", " + DurationText(static_cast<double>(*of - done) / rate) + " left";
  if (style_ == Style::Line) {
    // The escape erases what a longer line before left behind.
    err_ << "\r" << line << "\x1b[K" << std::flush;
    shown_ = true;
  } else {
    err_ << line << "\n" << std::flush;
  }
}

void Progress::Clear() {
  if (!shown_) return;
  err_ << "\r\x1b[K" << std::flush;
  shown_ = false;
}

void Progress::Finish(std::uint64_t done, std::uint64_t failed) {
  Clear();
  const double seconds = Seconds();
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  err_ << "rgbhist: " << done << " files, " << failed << " failed, in " << Number(seconds, 1) << " s ("
       << Number(rate, 0) << " files/s)\n"
       << std::flush;
}

}  // namespace rgbhist::cli
