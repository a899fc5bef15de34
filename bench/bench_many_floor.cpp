// The floor under `rgbhist -j N` on a folder of small 24-bit bitmaps: N
// threads that each open, read and count their share of the files, with
// pread into a buffer of their own and the same counter, and nothing
// listed in order, reported or written. The ratio of its one-thread time to
// its N-thread time is the most this machine allows rgbhist's -j 1 / -j N.
//
//   bench_many_floor --files=DIR [benchmark options]

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/LittleEndian.h"
#include "bench/BenchMain.h"
#include "dib/Dib.h"
#include "histogram/ChannelCounter.h"

namespace {

std::vector<std::string> files;

// Counts one bottom-up 24-bit bitmap; false for anything else.
bool CountBitmap(const std::string& path, std::vector<std::uint8_t>& buffer) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), 0);
  bool counted = false;
  if (got >= 54 && buffer[0] == 'B' && buffer[1] == 'M' && rgbhist::base::LoadU16(&buffer[28]) == 24) {
    rgbhist::dib::DibLayout layout;
    layout.width = static_cast<int>(rgbhist::base::LoadU32(&buffer[18]));
    layout.height = static_cast<int>(rgbhist::base::LoadU32(&buffer[22]));
    layout.bitCount = 24;
    layout.stride = *rgbhist::dib::DibStride(layout.width, 24);
    const std::uint32_t offset = rgbhist::base::LoadU32(&buffer[10]);
    rgbhist::histogram::ChannelCounter counter(layout);
    const auto rowsPerRead = static_cast<int>(buffer.size() / layout.stride);
    for (int y = 0; y < layout.height; y += rowsPerRead) {
      const int rows = std::min(rowsPerRead, layout.height - y);
      const std::size_t bytes = layout.stride * static_cast<std::size_t>(rows);
      if (::pread(fd, buffer.data(), bytes, offset + static_cast<off_t>(layout.stride) * y) !=
          static_cast<ssize_t>(bytes))
        break;
      for (int r = 0; r < rows; ++r) counter.AddRow(buffer.data() + layout.stride * static_cast<std::size_t>(r));
    }
    benchmark::DoNotOptimize(counter.Result());
    counted = true;
  }
  ::close(fd);
  return counted;
}

void BM_ManyBitmaps(benchmark::State& state) {
  std::vector<std::uint8_t> buffer(std::size_t{1} << 16);
  const auto step = static_cast<std::size_t>(state.threads());
  std::int64_t counted = 0;
  for (auto _ : state) {
    for (std::size_t i = static_cast<std::size_t>(state.thread_index()); i < files.size(); i += step) {
      if (!CountBitmap(files[i], buffer)) state.SkipWithError(("not a 24-bit bitmap: " + files[i]).c_str());
      ++counted;
    }
  }
  // Files a second, summed over the threads: the figure to compare.
  state.SetItemsProcessed(counted);
}

}  // namespace

int main(int argc, char** argv) {
  const auto rest = rgbhist::bench::TakeOption(argc, argv, "--files=", [](const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() == ".bmp") files.push_back(entry.path().string());
    }
    return true;
  });
  if (!rest) return 1;
  if (files.empty()) {
    std::cerr << "bench_many_floor: give a folder of 24-bit bitmaps with --files=DIR\n";
    return 2;
  }
  std::sort(files.begin(), files.end());
  const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  benchmark::RegisterBenchmark("ManyBitmaps", BM_ManyBitmaps)
      ->Threads(1)
      ->Threads(processors)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  return rgbhist::bench::RunBenchmarks(*rest);
}
