#include "cli/NumberText.h"

void AppendDecimal(std::string& out, double value) {
  char digits[64];
  const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, kStatsDecimals).ptr;
  out.append(digits, end);
}

void AppendStatsValue(std::string& out, const StatsValue& value) {
  if (const auto* whole = std::get_if<std::uint64_t>(&value)) {
    AppendInteger(out, *whole);
  } else {
    AppendDecimal(out, std::get<double>(value));
  }
}
