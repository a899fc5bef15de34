/*
 * Decodes the first frame of a GIF with giflib and hands it to a sink as 8-bit palette rows that
 * cover the whole canvas. giflib pulls its bytes through a callback into the file stream, and a
 * session object shared by both sides keeps an exception thrown there until control is back in C++
 * code. The extensions before the frame are read first, since they settle the transparent index,
 * which then fills the canvas outside the frame. Frames after the first are not read.
 */
#include "photo/ReadGifFile.h"

#include <gif_lib.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "base/FileStream.h"
#include "base/GraphicsErrors.h"
#include "photo/PhotoMessages.h"

namespace rgbhist::photo {

namespace {

// giflib hands this object's address back as UserData on each read, so it has to outlive the
// GifReader opened on it.
struct GifSession {
  explicit GifSession(base::FileStream& stream) : file(stream) {}
  base::FileStream& file;
  std::exception_ptr failure;  // of the file stream
};

// An exception must not unwind through giflib's C frames, so it is stored and 0 returned, which
// giflib takes for a failed read. After that the stream isn't touched again.
int ReadData(GifFileType* gif, GifByteType* target, int count) {
  auto& session = *static_cast<GifSession*>(gif->UserData);
  if (session.failure || count <= 0) return 0;
  try {
    return static_cast<int>(session.file.ReadSome(target, static_cast<std::size_t>(count)));
  } catch (...) {
    session.failure = std::current_exception();
    return 0;
  }
}

class GifReader {
 public:
  // DGifOpen already reads the file's header through ReadData, so the session must be complete by
  // now. On failure gif_ is null and openError_ holds the reason.
  explicit GifReader(GifSession& session) { gif_ = DGifOpen(&session, ReadData, &openError_); }
  ~GifReader() {
    int error = 0;
    if (gif_ != nullptr) DGifCloseFile(gif_, &error);
  }
  GifReader(const GifReader&) = delete;
  GifReader& operator=(const GifReader&) = delete;

  GifFileType* Get() const { return gif_; }
  int OpenError() const { return openError_; }

 private:
  GifFileType* gif_ = nullptr;
  int openError_ = 0;
};

// The stored stream exception goes first: giflib knows only that a read came up short, and its
// code would pass off an I/O error as a truncated file.
[[noreturn]] void Fail(const GifSession& session, int error) {
  if (session.failure) std::rethrow_exception(session.failure);
  // giflib names a screen descriptor (or global colour table) it could not
  // read as missing.
  if (error == D_GIF_ERR_READ_FAILED || error == D_GIF_ERR_NO_SCRN_DSCR)
    throw base::EInvalidGraphic(messages::kGifTruncated);
  if (error == D_GIF_ERR_NOT_ENOUGH_MEM) throw base::EOutOfMemory();
  const char* text = GifErrorString(error);
  throw base::EInvalidGraphic(std::string(messages::kGifInvalid) + ": " + (text != nullptr ? text : "unknown error"));
}

// Passes over the extensions before the first frame; the index of the
// transparent colour that the last graphic control extension names, if any.
std::optional<int> ReadUpToFrame(GifFileType* gif, const GifSession& session) {
  std::optional<int> transparent;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &record) == GIF_ERROR) Fail(session, gif->Error);
    if (record == IMAGE_DESC_RECORD_TYPE) return transparent;
    if (record == TERMINATE_RECORD_TYPE)
      throw base::EInvalidGraphic(std::string(messages::kGifInvalid) + ": it holds no frame");
    if (record != EXTENSION_RECORD_TYPE) continue;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) Fail(session, gif->Error);
    // A graphic control extension's data: flags, delay (2), index.
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
      // block[0] is the length, so the flags are at 1 and the index at 4. A later extension
      // without the flag cancels an earlier one's index.
      if (block[1] & 1) {
        transparent = block[4];
      } else {
        transparent.reset();
      }
    }
    // The remaining sub-blocks must be consumed up to the null block, or the next record type
    // would be read from the middle of the extension.
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) Fail(session, gif->Error);
    }
  }
}

// The frame's colours as Pillow gives them, indexed by all 256 values.
dib::DibLayout IndexLayout(const GifFileType* gif, int width, int height) {
  dib::DibLayout layout;
  layout.width = width;
  layout.height = height;
  layout.bitCount = 8;
  layout.stride = static_cast<std::size_t>(width);
  layout.colorTable.resize(256);
  // The frame's own colour map takes precedence over the global one. Indexes past its end become
  // greys: with 4 colours, index 200 gives grey 200, and with no map all 256 are grey.
  const ColorMapObject* map = gif->Image.ColorMap != nullptr ? gif->Image.ColorMap : gif->SColorMap;
  const int entries = map != nullptr ? std::clamp(map->ColorCount, 0, 256) : 0;
  for (int i = 0; i < 256; ++i) {
    const auto grey = static_cast<std::uint8_t>(i);
    if (i < entries) {
      const GifColorType& c = map->Colors[i];
      layout.colorTable[static_cast<std::size_t>(i)] = {c.Blue, c.Green, c.Red, 0};
    } else {
      layout.colorTable[static_cast<std::size_t>(i)] = {grey, grey, grey, 0};
    }
  }
  return layout;
}

}  // namespace

void ReadGifFile(base::FileStream& file, PhotoRowSink& sink, const PhotoLimits& limits) {
  // Taken before giflib reads anything, while what remains is still the whole input.
  const std::uint64_t fileSize = file.Remaining();
  GifSession session(file);
  GifReader reader(session);
  GifFileType* gif = reader.Get();
  if (gif == nullptr) {
    if (session.failure) std::rethrow_exception(session.failure);
    Fail(session, reader.OpenError());
  }
  const std::optional<int> transparent = ReadUpToFrame(gif, session);
  if (DGifGetImageDesc(gif) == GIF_ERROR) Fail(session, gif->Error);

  // The canvas grows to hold the frame, as in Pillow.
  const GifImageDesc& frame = gif->Image;
  // For example, a screen 100 wide with a frame 20 wide at 90 gives 110, so the copy into `row`
  // below always fits.
  const int width = std::max(gif->SWidth, frame.Left + frame.Width);
  const int height = std::max(gif->SHeight, frame.Top + frame.Height);
  sink.Begin(width, height);
  // Widened before multiplying, as the product of two such sides can exceed 32 bits.
  const std::uint64_t pixels = std::uint64_t{static_cast<std::uint32_t>(width)} * static_cast<std::uint32_t>(height);
  if (!AllowedForFile(pixels, limits.pixelsOfAnyFile, limits.pixelsPerByte, fileSize))
    throw base::EInvalidGraphic(messages::kGifTruncated);

  sink.BeginPart(IndexLayout(gif, width, height));
  const auto fill = static_cast<std::uint8_t>(transparent.value_or(0));
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width), fill);
  for (int y = 0; y < frame.Top; ++y) sink.AddRow(row.data());
  std::vector<std::uint8_t> line(static_cast<std::size_t>(std::max(frame.Width, 1)));
  for (int y = 0; y < frame.Height; ++y) {
    // giflib reads on past the last pixel to the end of the frame's data;
    // a file that ends there still holds all its pixels.
    if (frame.Width > 0 && DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR &&
        (y + 1 < frame.Height || gif->Error != D_GIF_ERR_READ_FAILED || session.failure))
      Fail(session, gif->Error);
    // Only the frame's columns are overwritten; those on either side keep the fill index.
    std::copy_n(line.begin(), frame.Width, row.begin() + frame.Left);
    sink.AddRow(row.data());
  }
  // `row` still holds the frame's last line. With a canvas 10 high and a frame of 4 rows at 3, the
  // sink gets 3 filled rows, 4 frame rows and 3 filled ones.
  std::fill(row.begin(), row.end(), fill);
  for (int y = frame.Top + frame.Height; y < height; ++y) sink.AddRow(row.data());
}

}  // namespace rgbhist::photo
