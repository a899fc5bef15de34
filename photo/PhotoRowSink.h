#pragma once

#include <cstdint>

#include "dib/Dib.h"

namespace rgbhist::photo {

// Which of blue and red comes first in the pixels of a 24- or 32-bit part.
// A DIB's come blue first; red first spares a reader that decodes red
// first a pass over every row, where the counts can be swapped at the end.
enum class ChannelOrder { kBlueFirst, kRedFirst };

// Where the PNG and JPEG readers hand their pixels, as rows in a DIB layout
// that the channel counter reads directly. Begin comes once with the
// picture's size, before the decoder allocates anything that grows with it,
// so that the sink may refuse the picture there. Then come the parts: each
// begins with its row layout and hands its `layout.height` rows in turn. A
// picture is one part; an interlaced PNG is one part per non-empty pass, the
// smaller images that hold every pixel of the picture exactly once between
// them, so that no reader needs the whole picture at once.
class PhotoRowSink {
 public:
  virtual ~PhotoRowSink() = default;
  virtual void Begin(int width, int height) = 0;
  virtual void BeginPart(const dib::DibLayout& layout, ChannelOrder order) = 0;
  void BeginPart(const dib::DibLayout& layout) { BeginPart(layout, ChannelOrder::kBlueFirst); }
  // One row of the current part: layout.width pixels as the layout lays them out.
  virtual void AddRow(const std::uint8_t* row) = 0;
};

}  // namespace rgbhist::photo
