// Loading a 24-bit 8000 x 6000 bitmap file into a TBitmap, as the window and
// the command-line tool do. The picture is written to a temporary file first.
//
//   bench_load_bmp [benchmark flags]  runs the benchmark
//   bench_load_bmp --write FILE       only writes the picture
//   bench_load_bmp --load FILE        loads FILE once and prints the seconds
//                                     it took (for load_vs_pillow.sh)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/FileStream.h"
#include "picture/Bitmap.h"

namespace {

constexpr int kWidth = 8000;
constexpr int kHeight = 6000;

void PutLe(std::vector<char>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// A bottom-up 24-bit BMP with a colour gradient, written a row at a time.
void WriteBitmap(const std::string& path) {
  const std::uint32_t stride = (kWidth * 3 + 3) / 4 * 4;
  const std::uint32_t pixelBytes = stride * kHeight;
  std::vector<char> header;
  header.push_back('B');
  header.push_back('M');
  PutLe(header, 54 + pixelBytes, 4);
  PutLe(header, 0, 4);
  PutLe(header, 54, 4);
  for (const std::uint32_t field : {40u, std::uint32_t{kWidth}, std::uint32_t{kHeight}}) PutLe(header, field, 4);
  PutLe(header, 1, 2);
  PutLe(header, 24, 2);
  for (int i = 0; i < 6; ++i) PutLe(header, 0, 4);
  std::ofstream out(path, std::ios::binary);
  out.write(header.data(), static_cast<std::streamsize>(header.size()));
  std::vector<char> row(stride, 0);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      row[3 * static_cast<std::size_t>(x)] = static_cast<char>(x);
      row[3 * static_cast<std::size_t>(x) + 1] = static_cast<char>(y);
      row[3 * static_cast<std::size_t>(x) + 2] = static_cast<char>(x + y);
    }
    out.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
  if (!out) throw std::runtime_error("cannot write " + path);
}

rgbhist::picture::TBitmap Load(const std::string& path) {
  rgbhist::base::FileStream file(path);
  rgbhist::picture::TBitmap bitmap;
  bitmap.LoadFromStream(file);
  return bitmap;
}

// The picture, written once for all runs and removed at exit.
class BenchFile {
 public:
  BenchFile()
      : path_((std::filesystem::temp_directory_path() / ("rgbhist-bench-" + std::to_string(::getpid()) + ".bmp"))
                  .string()) {
    WriteBitmap(path_);
  }
  ~BenchFile() { std::filesystem::remove(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

void BM_LoadBmp24(benchmark::State& state) {
  static const BenchFile file;
  for (auto _ : state) {
    const rgbhist::picture::TBitmap bitmap = Load(file.Path());
    benchmark::DoNotOptimize(bitmap.ConstScanLine(0));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(file.Path())));
}
BENCHMARK(BM_LoadBmp24)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--write") {
    WriteBitmap(argv[2]);
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--load") {
    const auto start = std::chrono::steady_clock::now();
    const rgbhist::picture::TBitmap bitmap = Load(argv[2]);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.6f\n", took.count());
    return bitmap.Width() == kWidth ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
