#include "cli/CountInput.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/FileStream.h"
#include "base/GraphicsErrors.h"
#include "cli/PhotoCounting.h"
#include "picture/FileFormats.h"

namespace {

PhotoFormat FormatOfContent(FileStream& file) {
  std::array<std::uint8_t, kPhotoSignatureSize> start{};
  const std::size_t read = file.ReadSome(start.data(), start.size());
  file.Seek(0);
  return PhotoFormatOfContent({start.data(), read});
}

// Closes a descriptor when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

std::string FdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

std::string SizeText(std::uint64_t bytes) {
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// Copies what `fd` holds into an anonymous memory file, at most `limit` bytes.
void Spool(int fd, int memory, std::uint64_t limit) {
  std::vector<char> block(std::size_t{1} << 16);
  std::uint64_t total = 0;
  for (;;) {
    const ssize_t got = ::read(fd, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw EReadError();
    if (got == 0) return;
    total += static_cast<std::uint64_t>(got);
    if (total > limit) throw Exception("Standard input holds more than " + SizeText(limit) + ", the most it may hold");
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(memory, block.data() + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) throw EOutOfMemory();
      done += put;
    }
  }
}

FileCounts CountStream(FileStream& file) {
  const PhotoFormat format = FormatOfContent(file);
  if (format != PhotoFormat::None) return CountPhoto(file, format);
  std::array<char, 2> start{};
  const std::size_t read = file.ReadSome(start.data(), start.size());
  file.Seek(0);
  if (read == 2 && start[0] == 'B' && start[1] == 'M') return CountBitmapStream(file);
  throw EInvalidGraphic("Standard input holds no bitmap, PNG or JPEG picture");
}

}  // namespace

FileCounts CountNamedFile(const std::string& name, const MetafileRasterizer& rasterizer) {
  // Opened once: the first bytes come from the stream's buffer, which the
  // reader then goes on with.
  FileStream file(name);
  PhotoFormat format = FormatOfContent(file);
  if (format == PhotoFormat::None) format = PhotoFormatOfExtension(FileExtension(name));
  if (format == PhotoFormat::None) return CountFile(file, name, rasterizer);
  return CountPhoto(file, format);
}

FileCounts CountStandardInput(int fd, std::uint64_t limit) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw EReadError();
  if (S_ISREG(info.st_mode)) {
    FileStream file(FdPath(fd));
    return CountStream(file);
  }
  const Descriptor memory(::memfd_create("rgbhist-stdin", MFD_CLOEXEC));
  if (memory.Get() < 0) throw EOutOfMemory();
  Spool(fd, memory.Get(), limit);
  FileStream file(FdPath(memory.Get()));
  return CountStream(file);
}
