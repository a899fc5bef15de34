#pragma once

#include <cstdint>
#include <span>

#include "graphics/Dib.h"

class FileStream;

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

// A .bmp file from its current position: file header, information header,
// colour table or masks, pixel data.
void ReadBmpFile(FileStream& file, DibRowSink& sink);

// A device-independent bitmap held in memory, as icons and metafiles carry
// them: `info` starts with the information header and holds the colour table
// or masks after it; `bits` holds the pixel data.
DibImage DecodeDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits);
// The same with the pixel data right after the colour table (a packed DIB).
DibImage DecodePackedDib(std::span<const std::uint8_t> packed);
