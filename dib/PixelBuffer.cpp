#include "dib/PixelBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>
#include <stdexcept>

#include "base/Exception.h"

namespace rgbhist::dib {

namespace {

// Below this, a picture's buffer is faulted in quickly enough as it is.
constexpr std::size_t kHugePageThreshold = std::size_t{4} << 20;

// Advice only: where the system has no transparent huge pages, or refuses,
// the buffer works the same.
void AdviseHugePages(std::uint8_t* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) / page * page;
  // The advice is for whole pages inside the buffer, so the address is rounded.
  if (begin < end)
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // NOLINT(performance-no-int-to-ptr)
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace

void AllocatePixels(std::vector<std::uint8_t>& pixels, std::size_t size) {
  try {
    std::vector<std::uint8_t> fresh;
    // reserve() takes the memory without touching it, so the advice comes
    // before the first page fault.
    fresh.reserve(size);
    if (size >= kHugePageThreshold) AdviseHugePages(fresh.data(), size);
    fresh.resize(size);
    pixels = std::move(fresh);
  } catch (const std::bad_alloc&) {
    throw base::EOutOfMemory();
  } catch (const std::length_error&) {
    throw base::EOutOfMemory();
  }
}

}  // namespace rgbhist::dib
