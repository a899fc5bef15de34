#pragma once

#include <memory>
#include <string>

#include "cli/CommandLine.h"
#include "histogram/StreamCounting.h"

// Renders the counted files as text: Begin once, File for every file counted
// (in the order given), End once. Each appends to `out`, which the caller
// writes out, so that a file's 256 lines go out in one write.
class Report {
 public:
  virtual ~Report() = default;
  virtual void Begin(std::string& out) = 0;
  virtual void File(std::string& out, const std::string& name, const RasterCounts& counts) = 0;
  virtual void End(std::string& out) = 0;
};

std::unique_ptr<Report> MakeCsvReport(bool stats);
std::unique_ptr<Report> MakeJsonReport(bool stats);
