#include "cli/CountInput.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <span>
#include <vector>

#include "base/FileStream.h"
#include "base/GraphicsErrors.h"
#include "cli/Descriptor.h"
#include "cli/PhotoCounting.h"
#include "picture/FileFormats.h"

namespace rgbhist::cli {

namespace {

photo::PhotoFormat FormatOfContent(base::FileStream& file) {
  std::array<std::uint8_t, photo::kPhotoSignatureSize> start{};
  const std::size_t read = file.ReadSome(start.data(), start.size());
  file.Seek(0);
  return photo::PhotoFormatOfContent({start.data(), read});
}

// Standard input is named "-" in the notice, so only the reason is told.
base::Exception CannotRead(int error) { return base::Exception(std::string("cannot read: ") + std::strerror(error)); }

std::string FdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

std::string SizeText(std::uint64_t bytes) {
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// The formats standard input may hold besides a bitmap, told by their first
// bytes, and whether each one's reader takes the bytes as they come (read
// straight from a pipe) or seeks (held in memory first, as a bitmap is).
struct StandardInputFormat {
  photo::PhotoFormat format;
  bool streamed;
};
constexpr std::array kStandardInputFormats = {
    StandardInputFormat{photo::PhotoFormat::Png, true},
    StandardInputFormat{photo::PhotoFormat::Jpeg, true},
    StandardInputFormat{photo::PhotoFormat::Webp, true},
    // TIFF's reader seeks; GIF's needs the file's size for its pixels' limit.
    StandardInputFormat{photo::PhotoFormat::Tiff, false},
    StandardInputFormat{photo::PhotoFormat::Gif, false},
};

const StandardInputFormat* StandardInputFormatOf(photo::PhotoFormat format) {
  for (const StandardInputFormat& entry : kStandardInputFormats) {
    if (entry.format == format) return &entry;
  }
  return nullptr;
}

bool IsBmpStart(std::span<const std::uint8_t> start) { return start.size() >= 2 && start[0] == 'B' && start[1] == 'M'; }

// Reads up to `count` bytes, fewer only at the end.
std::size_t ReadStart(int fd, std::uint8_t* buffer, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(fd, buffer + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw CannotRead(errno);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void WriteAll(int memory, const std::uint8_t* data, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t put = ::write(memory, data + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) throw base::EOutOfMemory();
    done += static_cast<std::size_t>(put);
  }
}

// Copies `start` and the rest of what `fd` holds into an anonymous memory
// file, at most `limit` bytes in all.
void Spool(int fd, std::span<const std::uint8_t> start, int memory, std::uint64_t limit) {
  WriteAll(memory, start.data(), start.size());
  std::vector<std::uint8_t> block(std::size_t{1} << 16);
  std::uint64_t total = start.size();
  for (;;) {
    const ssize_t got = ::read(fd, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw CannotRead(errno);
    if (got == 0) return;
    total += static_cast<std::uint64_t>(got);
    if (total > limit)
      throw base::Exception("Standard input holds more than " + SizeText(limit) + ", the most it may hold");
    WriteAll(memory, block.data(), static_cast<std::size_t>(got));
  }
}

std::string NoPicture(const std::string& what) { return what + " holds no picture of a kind rgbhist reads"; }

histogram::RasterCounts CountStream(base::FileStream& file, const std::string& what) {
  const photo::PhotoFormat format = FormatOfContent(file);
  if (format != photo::PhotoFormat::None) return CountPhoto(file, format);
  std::array<std::uint8_t, 2> start{};
  const std::size_t read = file.ReadSome(start.data(), start.size());
  file.Seek(0);
  if (IsBmpStart({start.data(), read})) return histogram::CountBitmapStream(file);
  throw base::EInvalidGraphic(NoPicture(what));
}

}  // namespace

histogram::RasterCounts CountNamedFile(const std::string& name, const picture::MetafileRasterizer& rasterizer) {
  // Opened once: the first bytes come from the stream's buffer, which the
  // reader then goes on with.
  base::FileStream file(name);
  photo::PhotoFormat format = FormatOfContent(file);
  if (format == photo::PhotoFormat::None) format = photo::PhotoFormatOfExtension(picture::FileExtension(name));
  if (format == photo::PhotoFormat::None) return histogram::CountFile(file, name, rasterizer);
  return CountPhoto(file, format);
}

histogram::RasterCounts CountStandardInput(int fd, std::uint64_t limit) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw CannotRead(errno);
  if (S_ISREG(info.st_mode)) return CountOpenFile(fd, "Standard input");
  // A pipe or a terminal: its first bytes decide, before anything is held.
  std::array<std::uint8_t, photo::kPhotoSignatureSize> bytes{};
  const std::span<const std::uint8_t> start(bytes.data(), ReadStart(fd, bytes.data(), bytes.size()));
  const photo::PhotoFormat format = photo::PhotoFormatOfContent(start);
  const StandardInputFormat* entry = StandardInputFormatOf(format);
  if (entry != nullptr && entry->streamed) {
    base::FileStream stream = base::FileStream::OfStream(fd, start);
    return CountPhoto(stream, format);
  }
  if (entry == nullptr && !IsBmpStart(start)) throw base::EInvalidGraphic(NoPicture("Standard input"));
  const Descriptor memory(::memfd_create("rgbhist-stdin", MFD_CLOEXEC));
  if (memory.Get() < 0) throw base::EOutOfMemory();
  Spool(fd, start, memory.Get(), limit);
  return CountOpenFile(memory.Get(), "Standard input");
}

histogram::RasterCounts CountOpenFile(int fd, const std::string& what) {
  base::FileStream file(FdPath(fd));
  return CountStream(file, what);
}

}  // namespace rgbhist::cli
