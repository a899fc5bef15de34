/*
 * Sums 256-entry count tables into 64-bit totals, value by value; both Add overloads and Widen go
 * through AddTable.
 */
#include "histogram/CountTotals.h"

namespace rgbhist::histogram {

namespace {

template <typename Table>
void AddTable(TCountTotal& total, const Table& table) {
  // The total keeps what it held, so repeated calls accumulate: two entries of 4294967295 give
  // 8589934590, past 32 bits.
  for (std::size_t v = 0; v < total.size(); ++v) total[v] += static_cast<std::uint64_t>(table[v]);
}

}  // namespace

void TChannelTotals::Add(const TChannelCounts& counts) {
  AddTable(Blue, counts.Blue);
  AddTable(Green, counts.Green);
  AddTable(Red, counts.Red);
}

void TChannelTotals::Add(const TChannelTotals& totals) {
  AddTable(Blue, totals.Blue);
  AddTable(Green, totals.Green);
  AddTable(Red, totals.Red);
}

TCountTotal Widen(const TCountTable& table) {
  TCountTotal total{};
  AddTable(total, table);
  return total;
}

}  // namespace rgbhist::histogram
