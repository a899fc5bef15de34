#include "photo/ReadWebpFile.h"

#include <sys/mman.h>
#include <unistd.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/FileStream.h"
#include "base/GraphicsErrors.h"
#include "photo/PhotoMessages.h"

namespace rgbhist::photo {

namespace {

// The file's bytes are handed to the decoder in steps of this size, so
// that rows come out while the rest is still to be decoded.
constexpr std::size_t kStep = std::size_t{1} << 16;

// The decoded frame, in memory that is only taken as rows are written and
// is given back once they are counted: libwebp writes each row once and
// never reads it again.
class FrameRows {
 public:
  FrameRows(std::size_t stride, std::size_t height)
      : stride_(stride), size_(std::max<std::size_t>(1, stride * height)) {
    data_ = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (data_ == MAP_FAILED) throw base::EOutOfMemory();
  }
  ~FrameRows() { ::munmap(data_, size_); }
  FrameRows(const FrameRows&) = delete;
  FrameRows& operator=(const FrameRows&) = delete;

  std::uint8_t* Data() const { return static_cast<std::uint8_t*>(data_); }
  std::size_t Size() const { return size_; }
  const std::uint8_t* Row(int y) const { return Data() + static_cast<std::size_t>(y) * stride_; }

  // Gives back the whole pages below row `y`.
  void Release(int y) {
    static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t end = static_cast<std::size_t>(y) * stride_ / page * page;
    if (end > released_) {
      ::madvise(Data() + released_, end - released_, MADV_DONTNEED);
      released_ = end;
    }
  }

 private:
  std::size_t stride_;
  std::size_t size_;
  void* data_ = nullptr;
  std::size_t released_ = 0;
};

class Demuxer {
 public:
  explicit Demuxer(const std::vector<std::uint8_t>& bytes) {
    const WebPData data{bytes.data(), bytes.size()};
    demux_ = WebPDemuxPartial(&data, &state_);
  }
  ~Demuxer() { WebPDemuxDelete(demux_); }
  Demuxer(const Demuxer&) = delete;
  Demuxer& operator=(const Demuxer&) = delete;

  WebPDemuxer* Get() const { return demux_; }
  WebPDemuxState State() const { return state_; }

 private:
  WebPDemuxState state_ = WEBP_DEMUX_PARSE_ERROR;
  WebPDemuxer* demux_ = nullptr;
};

class FrameIterator {
 public:
  explicit FrameIterator(WebPDemuxer* demux) { found_ = WebPDemuxGetFrame(demux, 1, &iterator_) != 0; }
  ~FrameIterator() { WebPDemuxReleaseIterator(&iterator_); }
  FrameIterator(const FrameIterator&) = delete;
  FrameIterator& operator=(const FrameIterator&) = delete;

  bool Found() const { return found_; }
  const WebPIterator& Get() const { return iterator_; }

 private:
  WebPIterator iterator_{};
  bool found_ = false;
};

class IncrementalDecoder {
 public:
  // No data yet: they come with WebPIUpdate.
  explicit IncrementalDecoder(WebPDecoderConfig& config) : decoder_(WebPIDecode(nullptr, 0, &config)) {
    if (decoder_ == nullptr) throw base::EOutOfMemory();
  }
  ~IncrementalDecoder() { WebPIDelete(decoder_); }
  IncrementalDecoder(const IncrementalDecoder&) = delete;
  IncrementalDecoder& operator=(const IncrementalDecoder&) = delete;

  WebPIDecoder* Get() const { return decoder_; }

 private:
  WebPIDecoder* decoder_;
};

[[noreturn]] void Fail(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
      throw base::EOutOfMemory();
    case VP8_STATUS_NOT_ENOUGH_DATA:
    case VP8_STATUS_SUSPENDED:
      throw base::EInvalidGraphic(messages::kWebpTruncated);
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      throw base::EInvalidGraphic(std::string(messages::kWebpInvalid) + ": unsupported feature");
    default:
      throw base::EInvalidGraphic(std::string(messages::kWebpInvalid) + ": bitstream error");
  }
}

// Hands the canvas's rows: black above and below the frame and beside it,
// the frame's rows as they are decoded.
class CanvasRows {
 public:
  CanvasRows(PhotoRowSink& sink, int canvasWidth, const WebPIterator& frame)
      : sink_(sink), canvasWidth_(canvasWidth), frame_(frame) {
    if (frame.x_offset != 0 || frame.width != canvasWidth) row_.assign(3 * static_cast<std::size_t>(canvasWidth), 0);
  }

  void AddBlackRows(int count) {
    if (count <= 0) return;
    std::vector<std::uint8_t> black(3 * static_cast<std::size_t>(canvasWidth_), 0);
    for (int y = 0; y < count; ++y) sink_.AddRow(black.data());
  }

  void AddFrameRow(const std::uint8_t* bgr) {
    if (row_.empty()) {
      sink_.AddRow(bgr);
      return;
    }
    std::memcpy(row_.data() + 3 * static_cast<std::size_t>(frame_.x_offset), bgr,
                3 * static_cast<std::size_t>(frame_.width));
    sink_.AddRow(row_.data());
  }

 private:
  PhotoRowSink& sink_;
  int canvasWidth_;
  const WebPIterator& frame_;
  std::vector<std::uint8_t> row_;  // when the frame does not fill the canvas's width
};

// Decodes the frame's bitstream (its chunks, or the whole still file) step
// by step, handing each row as soon as libwebp has finished it.
void DecodeFrame(const WebPIterator& frame, CanvasRows& canvas) {
  const auto width = static_cast<std::size_t>(frame.width);
  const auto height = static_cast<std::size_t>(frame.height);
  FrameRows rows(3 * width, height);
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) throw base::EOutOfMemory();
  // A lossy picture's filtering runs on a thread of its own, beside the
  // decoding; the pixels are the same.
  config.options.use_threads = 1;
  WebPDecBuffer& output = config.output;
  output.colorspace = MODE_BGR;
  output.is_external_memory = 1;
  output.u.RGBA.rgba = rows.Data();
  output.u.RGBA.stride = static_cast<int>(3 * width);
  output.u.RGBA.size = rows.Size();
  IncrementalDecoder decoder(config);

  const std::uint8_t* bytes = frame.fragment.bytes;
  const std::size_t size = frame.fragment.size;
  int counted = 0;
  VP8StatusCode status = VP8_STATUS_SUSPENDED;
  for (std::size_t fed = 0; status == VP8_STATUS_SUSPENDED && fed < size;) {
    fed = std::min(size, fed + kStep);
    status = WebPIUpdate(decoder.Get(), bytes, fed);
    if (status != VP8_STATUS_OK && status != VP8_STATUS_SUSPENDED) Fail(status);
    int done = 0;
    if (WebPIDecGetRGB(decoder.Get(), &done, nullptr, nullptr, nullptr) == nullptr) done = 0;
    for (; counted < std::min(done, frame.height); ++counted) canvas.AddFrameRow(rows.Row(counted));
    rows.Release(counted);
  }
  if (status != VP8_STATUS_OK || counted != frame.height) Fail(VP8_STATUS_NOT_ENOUGH_DATA);
}

// The file's bytes, as far as its RIFF header says it reaches: whatever
// follows is not the picture's, and a file that is not WebP is not read.
std::vector<std::uint8_t> ReadRiff(base::FileStream& file) {
  std::vector<std::uint8_t> bytes = file.ReadRest(12);
  if (bytes.size() < 12) throw base::EInvalidGraphic(messages::kWebpTruncated);
  if (std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WEBP", 4) != 0)
    throw base::EInvalidGraphic(std::string(messages::kWebpInvalid) + ": no RIFF WEBP header");
  const std::uint64_t size = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | std::uint64_t{bytes[7]} << 24;
  const std::vector<std::uint8_t> rest = file.ReadRest(size + 8 - std::min<std::uint64_t>(size + 8, 12));
  bytes.insert(bytes.end(), rest.begin(), rest.end());
  return bytes;
}

}  // namespace

void ReadWebpFile(base::FileStream& file, PhotoRowSink& sink, const PhotoLimits& limits) {
  // What was read is the file's size, also for a stream of unknown length.
  const std::vector<std::uint8_t> bytes = ReadRiff(file);
  const std::uint64_t fileSize = bytes.size();
  const Demuxer demuxer(bytes);
  if (demuxer.Get() == nullptr) {
    // Too short for the headers, or they do not parse.
    if (demuxer.State() == WEBP_DEMUX_PARSE_ERROR && bytes.size() >= 12 + 8)
      throw base::EInvalidGraphic(std::string(messages::kWebpInvalid) + ": its chunks do not parse");
    throw base::EInvalidGraphic(messages::kWebpTruncated);
  }
  const int width = static_cast<int>(WebPDemuxGetI(demuxer.Get(), WEBP_FF_CANVAS_WIDTH));
  const int height = static_cast<int>(WebPDemuxGetI(demuxer.Get(), WEBP_FF_CANVAS_HEIGHT));
  sink.Begin(width, height);
  const std::uint64_t pixels = std::uint64_t{static_cast<std::uint32_t>(width)} * static_cast<std::uint32_t>(height);
  if (!AllowedForFile(pixels, limits.pixelsOfAnyFile, limits.pixelsPerByte, fileSize))
    throw base::EInvalidGraphic(messages::kWebpTruncated);

  const FrameIterator frame(demuxer.Get());
  // The demuxer refuses a whole file without a frame: here the file ended
  // before its first frame did.
  if (!frame.Found() || !frame.Get().complete) throw base::EInvalidGraphic(messages::kWebpTruncated);
  const WebPIterator& first = frame.Get();
  WebPBitstreamFeatures features{};
  if (WebPGetFeatures(first.fragment.bytes, first.fragment.size, &features) == VP8_STATUS_OK && features.format == 2 &&
      !AllowedForFile(std::uint64_t{static_cast<std::uint32_t>(first.width)} * static_cast<std::uint32_t>(first.height),
                      limits.pixelsOfAnyFile, limits.webpLosslessPixelsPerByte, fileSize))
    throw base::EInvalidGraphic(messages::kWebpTruncated);

  dib::DibLayout layout;
  layout.width = width;
  layout.height = height;
  layout.bitCount = 24;
  layout.stride = 3 * static_cast<std::size_t>(width);
  sink.BeginPart(layout);
  CanvasRows canvas(sink, width, first);
  canvas.AddBlackRows(first.y_offset);
  DecodeFrame(first, canvas);
  canvas.AddBlackRows(height - first.y_offset - first.height);
}

}  // namespace rgbhist::photo
