// Feeds arbitrary bytes to the JPEG reader and counts what it hands over, as
// rgbhist does with a JPEG file (an in-memory file: nothing touches the disk).
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "base/Exception.h"
#include "base/FileStream.h"
#include "cli/PhotoCounting.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = memfd_create("fuzz.jpg", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (size == 0 || write(fd, data, size) == static_cast<ssize_t>(size)) {
    try {
      rgbhist::base::FileStream file("/proc/self/fd/" + std::to_string(fd));
      rgbhist::cli::CountPhoto(file, rgbhist::photo::PhotoFormat::Jpeg);
    } catch (const rgbhist::base::Exception&) {
    }
  }
  close(fd);
  return 0;
}
