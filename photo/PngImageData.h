#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/ThreadKept.h"

namespace rgbhist::photo {

class InputBuffer;

// The pixel data of a PNG file, read from the first IDAT chunk's data on:
// the IDAT chunks' zlib stream inflated with ISA-L, and then the chunks
// after it up to IEND, with the checks libpng makes on them. Every chunk's
// CRC is checked, the zlib header and the Adler-32 too.
//
// Failures throw EInvalidGraphic: "PNG file is truncated" when the file
// ends first, "PNG image is not valid: " and libpng's words for the fault
// otherwise ("IDAT: CRC error", "Not enough image data"...).
class PngImageData {
 public:
  // `firstLength` is the first IDAT chunk's length, whose type and length
  // `input` has just given.
  PngImageData(InputBuffer& input, std::uint32_t firstLength);
  ~PngImageData();
  PngImageData(const PngImageData&) = delete;
  PngImageData& operator=(const PngImageData&) = delete;

  // Fills `target` with the next bytes of the inflated stream.
  void Inflate(std::span<std::uint8_t> target);
  // After the last row: the rest of the stream, then every chunk up to and
  // with IEND. `paletteSeen`: the file had a PLTE chunk before its data.
  void Finish(bool paletteSeen);

 private:
  struct Work;

  // The next bytes of the current IDAT chunk, reading past chunk ends to
  // the next IDAT chunk; empty when the run of IDAT chunks has ended.
  std::span<const std::uint8_t> NextData();
  // Marks the first `count` bytes of what NextData gave as read.
  void TakeData(std::size_t count);
  void ReadZlibHeader();
  void EndChunk();
  // Refuses an IDAT chunk of `length` bytes that the file cannot hold.
  void CheckInFile(std::uint32_t length) const;
  // Reads a chunk's length and type, and checks them.
  void ReadChunkHeader();
  // Runs the inflater over NextData into `target`; its status.
  int InflateSome(std::span<std::uint8_t> target, std::size_t& produced, std::size_t& consumed);

  InputBuffer& input_;
  base::ThreadKept<Work> work_;
  std::uint32_t chunkType_ = 0;
  std::uint32_t chunkLeft_ = 0;  // of the current chunk's data
  std::uint32_t crc_ = 0;        // of the current chunk's type and data so far
  bool idatEnded_ = false;       // the chunk read last is not an IDAT chunk
};

}  // namespace rgbhist::photo
