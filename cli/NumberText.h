#pragma once

#include <charconv>
#include <concepts>
#include <string>

#include "histogram/StatsFields.h"

namespace rgbhist::cli {

// Plain decimal, without locale, straight into the output text.
template <std::integral Integer>
void AppendInteger(std::string& out, Integer value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}
// Fixed-point with kStatsDecimals digits after the point ("71.2500").
void AppendDecimal(std::string& out, double value);
// A summary's value as the reports write it.
void AppendStatsValue(std::string& out, const histogram::StatsValue& value);

}  // namespace rgbhist::cli
