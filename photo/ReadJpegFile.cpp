#include "photo/ReadJpegFile.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <exception>
#include <string>
#include <vector>

#include "base/FileStream.h"
#include "base/GraphicsErrors.h"
#include "photo/InputBuffer.h"
#include "photo/PhotoMessages.h"

namespace rgbhist::photo {

namespace {

// Every 8 x 8 block of the component with the largest sampling factors,
// which covers the whole picture, takes at least one Huffman code, one bit.
constexpr std::uint64_t kMaxPixelsPerByte = std::uint64_t{8} * 64;

// Arithmetic coding has no least size: a likely decision costs a small part
// of a bit, and once the data reach a marker the decoder reads zeros until
// the picture is done, so a file of a hundred bytes can claim any picture
// and have it decoded, a whole-picture buffer of gigabytes included. Such a
// file may claim this many pixels whatever its size (4096 x 4096, a
// whole-picture buffer of about 128 MiB at most), and past that one byte for
// every so many pixels: a 32nd of a bit each, which photos exceed by far;
// only a flat picture larger than that, of fewer bytes, is refused.
constexpr std::uint64_t kArithmeticPixelsOfAnyFile = std::uint64_t{1} << 24;
constexpr std::uint64_t kArithmeticMaxPixelsPerByte = 256;

// Whether `fileSize` bytes can hold a picture of `pixels` in the file's
// coding; one that cannot is taken as cut short.
bool CanHold(std::uint64_t fileSize, std::uint64_t pixels, bool arithmetic) {
  if (!arithmetic) return pixels / kMaxPixelsPerByte <= fileSize;
  return pixels <= kArithmeticPixelsOfAnyFile || pixels / kArithmeticMaxPixelsPerByte <= fileSize;
}

// What the callbacks report back across the longjmp. The libjpeg managers
// come first so that the pointers libjpeg hands back lead here.
struct JpegSession {
  JpegSession(base::FileStream& file, const PhotoLimits& jpegLimits) : input(file), limits(jpegLimits) {}
  jpeg_error_mgr errors{};
  jpeg_source_mgr source{};
  jpeg_progress_mgr progress{};
  std::jmp_buf jump{};
  InputBuffer input;
  PhotoLimits limits;
  bool truncated = false;
  bool tooManyScans = false;
  // For a picture kept whole: the blocks its scans may pass over, and what
  // they have passed over so far.
  bool countScans = false;
  std::uint64_t scanBlocksAllowed = 0;
  std::uint64_t scanBlocks = 0;
  int scanSeen = 0;
  int errorCode = 0;
  std::exception_ptr failure;  // of the file stream
  char message[JMSG_LENGTH_MAX] = {};
};

JpegSession& SessionOf(j_common_ptr cinfo) { return *static_cast<JpegSession*>(cinfo->client_data); }
JpegSession& SessionOf(j_decompress_ptr cinfo) { return *static_cast<JpegSession*>(cinfo->client_data); }

[[noreturn]] void OnError(j_common_ptr cinfo) {
  JpegSession& session = SessionOf(cinfo);
  session.errorCode = cinfo->err->msg_code;
  (*cinfo->err->format_message)(cinfo, session.message);
  std::longjmp(session.jump, 1);
}

// Warnings (corrupt data that libjpeg decodes past) pass unreported, as in
// Pillow; the end of the file is caught by the source below.
void OnMessage(j_common_ptr, int) {}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

[[noreturn]] void EndOfFile(j_decompress_ptr cinfo) {
  SessionOf(cinfo).truncated = true;
  std::longjmp(SessionOf(cinfo).jump, 1);
}

boolean FillInput(j_decompress_ptr cinfo) {
  JpegSession& session = SessionOf(cinfo);
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
  try {
    const auto next = session.input.Next();
    bytes = next.data();
    size = next.size();
    session.input.Consume(size);
  } catch (...) {
    session.failure = std::current_exception();
  }
  // Outside the handler: the jump must not leave a catch block.
  if (session.failure) std::longjmp(session.jump, 1);
  if (size == 0) EndOfFile(cinfo);
  session.source.next_input_byte = bytes;
  session.source.bytes_in_buffer = size;
  return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count) {
  JpegSession& session = SessionOf(cinfo);
  if (count <= 0) return;
  const auto wanted = static_cast<std::size_t>(count);
  if (wanted <= session.source.bytes_in_buffer) {
    session.source.next_input_byte += wanted;
    session.source.bytes_in_buffer -= wanted;
    return;
  }
  const std::uint64_t beyond = wanted - session.source.bytes_in_buffer;
  session.source.bytes_in_buffer = 0;
  bool skipped = false;
  try {
    skipped = session.input.Skip(beyond);
  } catch (...) {
    session.failure = std::current_exception();
  }
  if (session.failure) std::longjmp(session.jump, 1);
  if (!skipped) EndOfFile(cinfo);
}

// Called before each row of blocks and each marker is taken in; a new scan's
// header has been read when its number first shows, before its data.
void OnProgress(j_common_ptr common) {
  JpegSession& session = SessionOf(common);
  const auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
  if (cinfo->input_scan_number > session.limits.jpegScans) {
    session.tooManyScans = true;
    std::longjmp(session.jump, 1);
  }
  if (!session.countScans || cinfo->input_scan_number == session.scanSeen) return;
  session.scanSeen = cinfo->input_scan_number;
  for (int c = 0; c < cinfo->comps_in_scan; ++c) {
    const jpeg_component_info* component = cinfo->cur_comp_info[c];
    session.scanBlocks += std::uint64_t{component->width_in_blocks} * component->height_in_blocks;
  }
  if (session.scanBlocks > session.scanBlocksAllowed) {
    session.tooManyScans = true;
    std::longjmp(session.jump, 1);
  }
}

// libjpeg reports errors by a longjmp back to the setjmp in these functions.
// They hold no object with a destructor, so the jump skips none.

bool Create(j_decompress_ptr cinfo, JpegSession& session) {
  if (setjmp(session.jump)) return false;
  jpeg_create_decompress(cinfo);
  return true;
}

bool ReadHeader(j_decompress_ptr cinfo, JpegSession& session) {
  if (setjmp(session.jump)) return false;
  jpeg_read_header(cinfo, TRUE);
  return true;
}

bool Start(j_decompress_ptr cinfo, JpegSession& session) {
  if (setjmp(session.jump)) return false;
  jpeg_start_decompress(cinfo);
  return true;
}

bool ReadRows(j_decompress_ptr cinfo, JpegSession& session, JSAMPARRAY rows, JDIMENSION count, JDIMENSION& read) {
  if (setjmp(session.jump)) return false;
  read = jpeg_read_scanlines(cinfo, rows, count);
  return true;
}

bool Finish(j_decompress_ptr cinfo, JpegSession& session) {
  if (setjmp(session.jump)) return false;
  jpeg_finish_decompress(cinfo);
  return true;
}

[[noreturn]] void Fail(const JpegSession& session) {
  if (session.failure) std::rethrow_exception(session.failure);
  if (session.truncated) throw base::EInvalidGraphic(messages::kJpegTruncated);
  if (session.tooManyScans) throw base::EInvalidGraphic(messages::kJpegTooManyScans);
  if (session.errorCode == JERR_OUT_OF_MEMORY) throw base::EOutOfMemory();
  if (session.errorCode == JERR_NO_BACKING_STORE) throw base::EInvalidGraphic(messages::kJpegTooLarge);
  throw base::EInvalidGraphic(std::string(messages::kJpegInvalid) + ": " + session.message);
}

class Decompressor {
 public:
  explicit Decompressor(JpegSession& session) {
    cinfo_.err = jpeg_std_error(&session.errors);
    session.errors.error_exit = OnError;
    session.errors.emit_message = OnMessage;
    cinfo_.client_data = &session;
    if (!Create(&cinfo_, session)) Fail(session);
    created_ = true;
  }
  ~Decompressor() {
    if (created_) jpeg_destroy_decompress(&cinfo_);
  }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  j_decompress_ptr Get() { return &cinfo_; }

 private:
  jpeg_decompress_struct cinfo_{};
  bool created_ = false;
};

// The blocks of all components, whose coefficients a progressive or
// multi-scan picture keeps whole.
std::uint64_t Blocks(const jpeg_decompress_struct& cinfo) {
  std::uint64_t blocks = 0;
  for (int c = 0; c < cinfo.num_components; ++c) {
    const jpeg_component_info& component = cinfo.comp_info[c];
    blocks += std::uint64_t{component.width_in_blocks} * component.height_in_blocks;
  }
  return blocks;
}

constexpr std::uint64_t kCoefficientBytesPerBlock = DCTSIZE2 * sizeof(JCOEF);

std::uint8_t MulDiv255(unsigned a, unsigned b) {
  const unsigned product = a * b + 128;
  return static_cast<std::uint8_t>(((product >> 8) + product) >> 8);
}

// Inverted CMYK (as Adobe stores it) to blue, green, red.
void CmykToBgr(const std::uint8_t* cmyk, std::uint8_t* bgr, JDIMENSION width) {
  for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    const unsigned keep = cmyk[3];  // 255 - K
    bgr[0] = MulDiv255(cmyk[2], keep);
    bgr[1] = MulDiv255(cmyk[1], keep);
    bgr[2] = MulDiv255(cmyk[0], keep);
  }
}

void ConnectSource(j_decompress_ptr cinfo, JpegSession& session) {
  session.source.init_source = InitSource;
  session.source.fill_input_buffer = FillInput;
  session.source.skip_input_data = SkipInput;
  session.source.resync_to_restart = jpeg_resync_to_restart;
  session.source.term_source = TermSource;
  cinfo->src = &session.source;
  session.progress.progress_monitor = OnProgress;
  cinfo->progress = &session.progress;
  cinfo->mem->max_memory_to_use = static_cast<long>(session.limits.jpegMemory);
}

// Refuses, before the decoder allocates anything that grows with the
// picture, what the file cannot hold or may not cost (PhotoLimits), and
// sets the scans' budget of a picture kept whole.
void CheckCost(const jpeg_decompress_struct& cinfo, JpegSession& session, std::uint64_t fileSize) {
  const PhotoLimits& limits = session.limits;
  const std::uint64_t pixels = std::uint64_t{cinfo.image_width} * cinfo.image_height;
  if (!CanHold(fileSize, pixels, cinfo.arith_code != 0)) throw base::EInvalidGraphic(messages::kJpegTruncated);
  const bool wholePicture = cinfo.progressive_mode || cinfo.comps_in_scan < cinfo.num_components;
  if (!wholePicture) return;
  const std::uint64_t blocks = Blocks(cinfo);
  const std::uint64_t blocksAllowed = AllowanceForFile(limits.jpegBlocksOfAnyFile, limits.jpegBlocksPerByte, fileSize);
  if (blocks * kCoefficientBytesPerBlock > limits.jpegMemory || blocks > blocksAllowed)
    throw base::EInvalidGraphic(messages::kJpegTooLarge);
  session.countScans = true;
  session.scanBlocksAllowed = SaturatingProduct(blocksAllowed, limits.jpegScanPasses);
}

// What libjpeg is to hand, and how the sink reads it. CMYK and YCCK come
// as inverted CMYK, which ConvertCmyk turns into blue, green, red.
struct Output {
  dib::DibLayout layout;
  bool cmyk = false;
};

Output ChooseOutput(j_decompress_ptr cinfo) {
  Output output;
  dib::DibLayout& layout = output.layout;
  layout.width = static_cast<int>(cinfo->image_width);
  layout.height = static_cast<int>(cinfo->image_height);
  switch (cinfo->jpeg_color_space) {
    case JCS_GRAYSCALE:
      cinfo->out_color_space = JCS_GRAYSCALE;
      layout.bitCount = 8;
      layout.colorTable.resize(256);
      for (unsigned level = 0; level < 256; ++level) {
        const auto v = static_cast<std::uint8_t>(level);
        layout.colorTable[level] = {v, v, v, 0};
      }
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      cinfo->out_color_space = JCS_CMYK;
      output.cmyk = true;
      layout.bitCount = 24;
      break;
    default:
      // YCbCr and RGB; anything libjpeg cannot turn into RGB fails at start.
      cinfo->out_color_space = JCS_EXT_BGR;
      layout.bitCount = 24;
      break;
  }
  layout.stride = dib::DibStride(layout.width, layout.bitCount).value_or(0);
  return output;
}

// Hands the decoded rows to the sink, a batch at a time.
void HandRows(j_decompress_ptr cinfo, JpegSession& session, const Output& output, PhotoRowSink& sink) {
  const JDIMENSION width = cinfo->output_width;
  const auto samples = static_cast<std::size_t>(width) * static_cast<std::size_t>(cinfo->output_components);
  const std::size_t rowBytes = std::max(samples, output.layout.stride);
  // Room for a whole row of blocks, so that each call hands all rows it has.
  const JDIMENSION batch = std::max<JDIMENSION>(16, static_cast<JDIMENSION>(cinfo->rec_outbuf_height));
  std::vector<std::uint8_t> rows(rowBytes * batch);
  std::vector<JSAMPROW> pointers(batch);
  for (JDIMENSION i = 0; i < batch; ++i) pointers[i] = rows.data() + i * rowBytes;
  std::vector<std::uint8_t> converted(output.cmyk ? output.layout.stride : 0);

  sink.BeginPart(output.layout);
  while (cinfo->output_scanline < cinfo->output_height) {
    JDIMENSION read = 0;
    if (!ReadRows(cinfo, session, pointers.data(), batch, read)) Fail(session);
    for (JDIMENSION i = 0; i < read; ++i) {
      if (output.cmyk) {
        CmykToBgr(pointers[i], converted.data(), width);
        sink.AddRow(converted.data());
      } else {
        sink.AddRow(pointers[i]);
      }
    }
  }
}

}  // namespace

void ReadJpegFile(base::FileStream& file, PhotoRowSink& sink, const PhotoLimits& limits) {
  const std::uint64_t fileSize = file.Remaining();
  JpegSession session(file, limits);
  Decompressor decompressor(session);
  j_decompress_ptr cinfo = decompressor.Get();
  ConnectSource(cinfo, session);
  if (!ReadHeader(cinfo, session)) Fail(session);
  sink.Begin(static_cast<int>(cinfo->image_width), static_cast<int>(cinfo->image_height));
  CheckCost(*cinfo, session, fileSize);
  const Output output = ChooseOutput(cinfo);
  if (!Start(cinfo, session)) Fail(session);
  HandRows(cinfo, session, output, sink);
  if (!Finish(cinfo, session)) Fail(session);
}

}  // namespace rgbhist::photo
