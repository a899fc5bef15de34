/*
 * Loads fixtures through temporary files, copies bitmap rows out for comparison, and implements a
 * sink that checks the calls a reader makes. The sink keeps the pixels and the order of completed
 * rows for the test to inspect.
 */
#include "support/GraphicsTestSupport.h"

#include "base/FileStream.h"
#include "support/TempDir.h"

namespace rgbhist {

picture::TBitmap LoadBmp(const Bytes& file) {
  // Declared before the stream, so the stream is destroyed first.
  TempDir dir;
  base::FileStream stream(dir.Write("picture.bmp", file));
  picture::TBitmap bitmap;
  bitmap.LoadFromStream(stream);
  return bitmap;
}

picture::TIcon LoadIcon(const Bytes& file) {
  TempDir dir;
  base::FileStream stream(dir.Write("picture.ico", file));
  picture::TIcon icon;
  icon.LoadFromStream(stream);
  return icon;
}

Bytes Bgr24(const picture::TBitmap& bitmap) {
  picture::TBitmap copy;
  copy.Assign(bitmap);
  copy.SetPixelFormat(picture::TPixelFormat::pf24bit);
  Bytes out;
  for (int y = 0; y < copy.Height(); ++y) {
    const std::uint8_t* row = copy.ConstScanLine(y);
    // Takes three bytes per pixel and leaves out the row's padding, which StoredRows keeps.
    out.insert(out.end(), row, row + 3 * copy.Width());
  }
  return out;
}

Bytes StoredRows(const picture::TBitmap& bitmap) {
  Bytes out;
  for (int y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* row = bitmap.ConstScanLine(y);
    out.insert(out.end(), row, row + bitmap.Layout().stride);
  }
  return out;
}

void RecordingSink::Begin(const dib::DibLayout& l) {
  EXPECT_EQ(++begins_, 1);
  layout = l;
  // Garbage, so that a row the reader does not fill completely shows.
  pixels.assign(l.stride * static_cast<std::size_t>(l.height), 0xA5);
}

std::uint8_t* RecordingSink::Row(int y) {
  EXPECT_EQ(begins_, 1);
  EXPECT_EQ(pending_, -1) << "Row without RowDone";
  EXPECT_TRUE(y >= 0 && y < layout.height);
  // Marks the row as open until RowDone names the same one; -1 means that none is open.
  pending_ = y;
  return pixels.data() + static_cast<std::size_t>(y) * layout.stride;
}

void RecordingSink::RowDone(int y) {
  EXPECT_EQ(pending_, y);
  pending_ = -1;
  order.push_back(y);
}

void RecordingSink::End() {
  EXPECT_EQ(pending_, -1);
  EXPECT_FALSE(ended);
  ended = true;
}

}  // namespace rgbhist
