/*
 * Writes summary values as text for the reports, choosing by the type the variant holds: integers
 * in full, doubles in fixed-point with a set number of decimals.
 */
#include "cli/NumberText.h"

namespace rgbhist::cli {

void AppendDecimal(std::string& out, double value) {
  char digits[64];
  const auto end =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, histogram::kStatsDecimals).ptr;
  out.append(digits, end);
}

void AppendStatsValue(std::string& out, const histogram::StatsValue& value) {
  if (const auto* whole = std::get_if<std::uint64_t>(&value)) {
    AppendInteger(out, *whole);
  } else {
    AppendDecimal(out, std::get<double>(value));
  }
}

}  // namespace rgbhist::cli
