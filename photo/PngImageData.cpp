#include "photo/PngImageData.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <array>
#include <string>

#include "base/GraphicsErrors.h"
#include "photo/InputBuffer.h"
#include "photo/PhotoMessages.h"

namespace rgbhist::photo {

namespace {

constexpr std::uint32_t ChunkType(const char (&name)[5]) {
  return std::uint32_t{static_cast<std::uint8_t>(name[0])} << 24 |
         std::uint32_t{static_cast<std::uint8_t>(name[1])} << 16 |
         std::uint32_t{static_cast<std::uint8_t>(name[2])} << 8 | std::uint32_t{static_cast<std::uint8_t>(name[3])};
}

constexpr std::uint32_t kIdat = ChunkType("IDAT");
constexpr std::uint32_t kIend = ChunkType("IEND");
constexpr std::uint32_t kIhdr = ChunkType("IHDR");
constexpr std::uint32_t kPlte = ChunkType("PLTE");
// Chunk lengths are 31-bit numbers.
constexpr std::uint32_t kMaxLength = 0x7FFFFFFF;

bool IsLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A chunk type as libpng names it in its messages: a byte that is no
// letter in hexadecimal within brackets.
std::string NameOf(std::uint32_t type) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string name;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto c = static_cast<std::uint8_t>(type >> shift);
    if (IsLetter(c)) {
      name += static_cast<char>(c);
    } else {
      name += {'[', kHex[c >> 4], kHex[c & 0x0F], ']'};
    }
  }
  return name;
}

bool IsCritical(std::uint32_t type) { return (type >> 24 & 0x20) == 0; }

[[noreturn]] void Invalid(const std::string& what) {
  throw base::EInvalidGraphic(std::string(messages::kPngInvalid) + ": " + what);
}

[[noreturn]] void InvalidChunk(std::uint32_t type, const char* what) { Invalid(NameOf(type) + ": " + what); }

[[noreturn]] void Truncated() { throw base::EInvalidGraphic(messages::kPngTruncated); }

std::uint32_t BigEndian(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// zlib's words for what the inflater found, as libpng passes them on.
const char* InflateFault(int status) {
  switch (status) {
    case ISAL_NEED_DICT:
      return "missing LZ dictionary";
    case ISAL_INVALID_BLOCK:
      return "invalid block type";
    case ISAL_INVALID_SYMBOL:
      return "invalid code";
    case ISAL_INVALID_LOOKBACK:
      return "invalid distance too far back";
    case ISAL_INCORRECT_CHECKSUM:
      return "incorrect data check";
    default:
      return "invalid compressed data";
  }
}

bool IsFault(int status) { return status < 0 || status == ISAL_NEED_DICT; }

// InflateSome's status when the IDAT chunks have ended.
constexpr int kNoMoreData = 1000;

}  // namespace

struct PngImageData::Work {
  inflate_state state;
  std::array<std::uint8_t, 4096> scratch;  // for data past the last row
};

PngImageData::PngImageData(InputBuffer& input, std::uint32_t firstLength)
    : input_(input), chunkType_(kIdat), chunkLeft_(firstLength) {
  const std::uint8_t type[4] = {'I', 'D', 'A', 'T'};
  crc_ = crc32_gzip_refl(0, type, sizeof type);
  CheckInFile(firstLength);
  isal_inflate_init(&work_->state);
  ReadZlibHeader();
}

PngImageData::~PngImageData() = default;

std::span<const std::uint8_t> PngImageData::NextData() {
  while (chunkLeft_ == 0 || idatEnded_) {
    if (idatEnded_) return {};
    EndChunk();
    ReadChunkHeader();
    if (chunkType_ != kIdat) idatEnded_ = true;
  }
  const std::span<const std::uint8_t> bytes = input_.Next();
  if (bytes.empty()) Truncated();
  return bytes.first(std::min<std::size_t>(bytes.size(), chunkLeft_));
}

void PngImageData::TakeData(std::size_t count) {
  if (count == 0) return;
  const std::span<const std::uint8_t> bytes = input_.Next();
  crc_ = crc32_gzip_refl(crc_, bytes.data(), count);
  input_.Consume(count);
  chunkLeft_ -= static_cast<std::uint32_t>(count);
}

void PngImageData::EndChunk() {
  std::uint8_t stored[4];
  if (!input_.Read(stored, sizeof stored)) Truncated();
  // A critical chunk's CRC must hold; libpng only warns of an ancillary one's.
  if (BigEndian(stored) != crc_ && IsCritical(chunkType_)) InvalidChunk(chunkType_, "CRC error");
}

// libpng reads an IDAT chunk's data in large pieces, and so finds at once
// one that runs past the end of the file.
void PngImageData::CheckInFile(std::uint32_t length) const {
  if (std::uint64_t{length} + 4 > input_.Remaining()) Truncated();
}

void PngImageData::ReadChunkHeader() {
  std::uint8_t header[8];
  if (!input_.Read(header, sizeof header)) Truncated();
  const std::uint32_t length = BigEndian(header);
  const std::uint32_t type = BigEndian(header + 4);
  if (length > kMaxLength) Invalid("PNG unsigned integer out of range");
  if (!std::all_of(header + 4, header + 8, IsLetter)) InvalidChunk(type, "invalid chunk type");
  if (type == kIdat) CheckInFile(length);
  chunkType_ = type;
  chunkLeft_ = length;
  crc_ = crc32_gzip_refl(0, header + 4, 4);
}

void PngImageData::ReadZlibHeader() {
  std::uint8_t header[2];
  for (std::uint8_t& byte : header) {
    const std::span<const std::uint8_t> bytes = NextData();
    if (bytes.empty()) Invalid("Not enough image data");
    byte = bytes[0];
    TakeData(1);
  }
  // zlib's checks, in its order.
  if ((header[0] * 256 + header[1]) % 31 != 0) InvalidChunk(kIdat, "incorrect header check");
  if ((header[0] & 0x0F) != 8) InvalidChunk(kIdat, "unknown compression method");
  const int windowBits = (header[0] >> 4) + 8;
  if (windowBits > 15) InvalidChunk(kIdat, "invalid window size");
  if (header[1] & 0x20) InvalidChunk(kIdat, InflateFault(ISAL_NEED_DICT));
  inflate_state& state = work_->state;
  state.crc_flag = ISAL_ZLIB_NO_HDR_VER;  // the Adler-32 after the data is checked
  state.hist_bits = static_cast<std::uint32_t>(windowBits);
}

int PngImageData::InflateSome(std::span<std::uint8_t> target, std::size_t& produced, std::size_t& consumed) {
  inflate_state& state = work_->state;
  // With the IDAT chunks at their end the inflater still gives what it
  // holds: the output of the input it has taken.
  static std::uint8_t none = 0;
  const std::span<const std::uint8_t> data = NextData();
  // The inflater reads but never writes its input.
  state.next_in = data.empty() ? &none : const_cast<std::uint8_t*>(data.data());
  state.avail_in = static_cast<std::uint32_t>(data.size());
  state.next_out = target.data();
  state.avail_out = static_cast<std::uint32_t>(target.size());
  const int status = isal_inflate(&state);
  consumed = data.size() - state.avail_in;
  TakeData(consumed);
  produced = target.size() - state.avail_out;
  if (data.empty() && produced == 0 && !IsFault(status) && state.block_state != ISAL_BLOCK_FINISH) return kNoMoreData;
  return status;
}

void PngImageData::Inflate(std::span<std::uint8_t> target) {
  inflate_state& state = work_->state;
  while (!target.empty()) {
    if (state.block_state == ISAL_BLOCK_FINISH) Invalid("Not enough image data");
    // Never more than the inflater counts at once.
    const std::span<std::uint8_t> part = target.first(std::min<std::size_t>(target.size(), 1u << 30));
    std::size_t produced = 0;
    std::size_t consumed = 0;
    const int status = InflateSome(part, produced, consumed);
    if (status == kNoMoreData) Invalid("Not enough image data");
    if (IsFault(status)) InvalidChunk(kIdat, InflateFault(status));
    if (produced == 0 && consumed == 0 && state.block_state != ISAL_BLOCK_FINISH) Invalid("Not enough image data");
    target = target.subspan(produced);
  }
}

void PngImageData::Finish(bool paletteSeen) {
  inflate_state& state = work_->state;
  // The stream's end, as libpng looks for it: it must come before the IDAT
  // chunks end, unless no data follows the rows at all, in the chunk where
  // they end; data past the rows is passed over, and so is a fault in it,
  // but not a wrong Adler-32. Past a mebibyte of such data the search
  // stops, so that a stream that goes on inflating costs no more than that.
  constexpr std::size_t kMostExtra = std::size_t{1} << 20;
  std::size_t extra = 0;
  while (state.block_state != ISAL_BLOCK_FINISH) {
    std::size_t produced = 0;
    std::size_t consumed = 0;
    const int status = InflateSome(work_->scratch, produced, consumed);
    if (status == kNoMoreData) Invalid("Not enough image data");
    if (status == ISAL_INCORRECT_CHECKSUM) InvalidChunk(kIdat, InflateFault(status));
    if (IsFault(status) || (produced == 0 && consumed == 0)) break;
    extra += produced;
    if ((extra == 0 && chunkLeft_ == 0) || extra > kMostExtra) break;
  }
  // The rest of the IDAT chunks, and the chunks after them up to IEND,
  // which libpng passes over whatever their kind and size.
  for (;;) {
    if (chunkType_ == kIhdr) InvalidChunk(chunkType_, "out of place");
    if (chunkType_ == kPlte && paletteSeen) InvalidChunk(chunkType_, "duplicate");
    while (chunkLeft_ > 0) {
      const std::span<const std::uint8_t> bytes = input_.Next();
      if (bytes.empty()) Truncated();
      TakeData(std::min<std::size_t>(bytes.size(), chunkLeft_));
    }
    EndChunk();
    if (chunkType_ == kIend) return;
    ReadChunkHeader();
  }
}

}  // namespace rgbhist::photo
