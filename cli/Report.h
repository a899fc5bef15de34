#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "cli/CommandLine.h"
#include "histogram/CountTotals.h"
#include "histogram/StreamCounting.h"

namespace rgbhist::cli {

// Renders the counted files as text: Begin once, File for every file counted
// and Failure for every file that failed (in the order given), Total at most
// once after them, End once. Each appends to `out`, which the caller writes
// out, so that a file's 256 lines go out in one write.
class Report {
 public:
  virtual ~Report() = default;
  virtual void Begin(std::string& out) = 0;
  virtual void File(std::string& out, const std::string& name, const histogram::RasterCounts& counts) = 0;
  // Only JSON Lines gives failures a line; the others leave them to the
  // notices on standard error.
  virtual void Failure(std::string& out, const std::string& name, const std::string& message) = 0;
  // The sum of the `files` counted files' counts; `failed` files were left out.
  virtual void Total(std::string& out, const histogram::TChannelTotals& totals, std::uint64_t files,
                     std::uint64_t failed) = 0;
  virtual void End(std::string& out) = 0;
};

std::unique_ptr<Report> MakeCsvReport(bool stats);
// One array (Json) or one object a line (JsonLines).
std::unique_ptr<Report> MakeJsonReport(bool stats, bool lines = false);

}  // namespace rgbhist::cli
