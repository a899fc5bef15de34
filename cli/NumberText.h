#pragma once

#include <cstdint>
#include <string>

// Plain decimal, without locale, straight into the output text.
void AppendInteger(std::string& out, std::int64_t value);
// Fixed-point with kDecimals digits after the point ("71.2500").
void AppendDecimal(std::string& out, double value);

inline constexpr int kDecimals = 4;
