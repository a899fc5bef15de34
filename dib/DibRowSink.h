#pragma once

#include <cstdint>

#include "dib/Dib.h"

namespace rgbhist::dib {

// Where a bitmap reader hands its rows. The reader calls Begin once with the
// layout of the decoded rows, then for every row of the picture exactly once,
// in the file's order, Row to get a buffer of layout.stride bytes for row y
// (counted from the top) and RowDone when it has filled it completely, then
// End. A TBitmap's sink hands out its final buffer, so pixel data are read
// straight into place; a counting sink hands out one scratch row and counts it.
class DibRowSink {
 public:
  virtual ~DibRowSink() = default;
  virtual void Begin(const DibLayout& layout) = 0;
  virtual std::uint8_t* Row(int y) = 0;
  virtual void RowDone(int y) = 0;
  virtual void End() = 0;
};

}  // namespace rgbhist::dib
