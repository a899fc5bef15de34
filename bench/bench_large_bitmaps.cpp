// Bitmaps whose cost once followed their rows, what follows them, or what
// their header claims, rather than their bytes:
//   tall      1 x 10,000,000 pixels at 1 bit (40 MB of 4-byte rows);
//   rle-tail  a valid 16 x 16 RLE8 picture followed by TAIL bytes;
//   square    46,340 x 46,340 pixels at 1 bit (268 MB), drawn into the box.
// The files are a header plus a sparse truncate, so they cost no disk.
//
//   bench_large_bitmaps [benchmark flags]        the benchmarks below
//   bench_large_bitmaps --write KIND FILE [TAIL]  writes one file
//   bench_large_bitmaps --load FILE               loads FILE as the window
//                      does and prints "seconds peak-KiB"
//   bench_large_bitmaps --draw FILE               loads FILE, draws it into
//                      the 329 x 241 box and prints "seconds peak-KiB" of the
//                      drawing (bench/large_bitmaps.sh runs these)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "histogram/StreamCounting.h"
#include "picture/Picture.h"
#include "player/QtMetafileRasterizer.h"
#include "ui/GraphicRenderer.h"

namespace {

void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// File header, 40-byte information header and a colour table of `colors`
// grey entries; the pixel data are to follow at once.
std::vector<std::uint8_t> Headers(int width, int height, int bitCount, std::uint32_t compression, int colors,
                                  std::uint64_t pixelBytes) {
  const std::uint32_t offBits = 14 + 40 + 4 * static_cast<std::uint32_t>(colors);
  std::vector<std::uint8_t> out = {'B', 'M'};
  PutLe(out, static_cast<std::uint32_t>(std::min<std::uint64_t>(offBits + pixelBytes, UINT32_MAX)), 4);
  PutLe(out, 0, 4);
  PutLe(out, offBits, 4);
  PutLe(out, 40, 4);
  PutLe(out, static_cast<std::uint32_t>(width), 4);
  PutLe(out, static_cast<std::uint32_t>(height), 4);
  PutLe(out, 1, 2);
  PutLe(out, static_cast<std::uint32_t>(bitCount), 2);
  PutLe(out, compression, 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  PutLe(out, static_cast<std::uint32_t>(colors), 4);
  PutLe(out, 0, 4);
  for (int i = 0; i < colors; ++i) {
    const auto grey = static_cast<std::uint8_t>(colors > 1 ? i * 255 / (colors - 1) : 0);
    out.insert(out.end(), {grey, grey, grey, 0});
  }
  return out;
}

// Writes `bytes` and extends the file to `size` without writing the rest.
void WriteSparse(const std::string& path, const std::vector<std::uint8_t>& bytes, std::uint64_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                  ::ftruncate(fd, static_cast<off_t>(size)) == 0;
  ::close(fd);
  if (!ok) throw std::runtime_error("cannot write " + path);
}

void WriteOneBit(const std::string& path, int width, int height) {
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) + 31) / 32 * 4;
  const std::uint64_t pixelBytes = stride * static_cast<std::uint64_t>(height);
  const auto headers = Headers(width, height, 1, 0, 2, pixelBytes);
  WriteSparse(path, headers, headers.size() + pixelBytes);
}

void WriteTall(const std::string& path) { WriteOneBit(path, 1, 10'000'000); }
void WriteSquare(const std::string& path) { WriteOneBit(path, 46'340, 46'340); }

// Every row one run of its own index, then the end-of-bitmap escape; the
// tail after it is never part of the picture.
void WriteRleWithTail(const std::string& path, std::uint64_t tail) {
  std::vector<std::uint8_t> data;
  for (int row = 0; row < 16; ++row) data.insert(data.end(), {16, static_cast<std::uint8_t>(row * 16), 0, 0});
  data.insert(data.end(), {0, 1});
  auto file = Headers(16, 16, 8, 1, 256, data.size());
  file.insert(file.end(), data.begin(), data.end());
  WriteSparse(path, file, file.size() + tail);
}

long PeakKib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The image box's drawing: the graphic stretched over 329 x 241 pixels.
void DrawIntoBox(const rgbhist::picture::TGraphic& graphic) {
  QImage box(329, 241, QImage::Format_RGB32);
  box.fill(Qt::white);
  QPainter painter(&box);
  rgbhist::ui::TGraphicRenderer renderer;
  renderer.Draw(painter, graphic, box.rect(), box.rect());
}

// A file written once per benchmark run and removed at exit.
class BenchFile {
 public:
  template <typename Write>
  explicit BenchFile(const char* name, Write write)
      : path_((std::filesystem::temp_directory_path() /
               ("rgbhist-bench-" + std::to_string(::getpid()) + "-" + name + ".bmp"))
                  .string()) {
    write(path_);
  }
  ~BenchFile() { std::filesystem::remove(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

const BenchFile& Tall() {
  static const BenchFile file("tall", WriteTall);
  return file;
}

const BenchFile& RleWithTail() {
  static const BenchFile file("rle-tail", [](const std::string& path) { WriteRleWithTail(path, 1ull << 30); });
  return file;
}

const BenchFile& Square() {
  static const BenchFile file("square", WriteSquare);
  return file;
}

void BM_LoadTall(benchmark::State& state) {
  for (auto _ : state) {
    rgbhist::picture::TPicture picture;
    picture.LoadFromFile(Tall().Path());
    benchmark::DoNotOptimize(picture.Graphic());
  }
}
BENCHMARK(BM_LoadTall)->Unit(benchmark::kMillisecond);

void BM_CountTall(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(rgbhist::histogram::CountFile(Tall().Path(), rgbhist::player::QtMetafileRasterizer()));
}
BENCHMARK(BM_CountTall)->Unit(benchmark::kMillisecond);

void BM_LoadRleWithTail(benchmark::State& state) {
  for (auto _ : state) {
    rgbhist::picture::TPicture picture;
    picture.LoadFromFile(RleWithTail().Path());
    benchmark::DoNotOptimize(picture.Graphic());
  }
}
BENCHMARK(BM_LoadRleWithTail)->Unit(benchmark::kMicrosecond);

void BM_CountRleWithTail(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(
        rgbhist::histogram::CountFile(RleWithTail().Path(), rgbhist::player::QtMetafileRasterizer()));
}
BENCHMARK(BM_CountRleWithTail)->Unit(benchmark::kMicrosecond);

void BM_DrawSquareIntoBox(benchmark::State& state) {
  rgbhist::picture::TPicture picture;
  picture.LoadFromFile(Square().Path());
  for (auto _ : state) DrawIntoBox(*picture.Graphic());
}
BENCHMARK(BM_DrawSquareIntoBox)->Unit(benchmark::kMillisecond);

int Write(int argc, char** argv) {
  const std::string kind = argv[2];
  const std::string path = argv[3];
  if (kind == "tall") {
    WriteTall(path);
  } else if (kind == "square") {
    WriteSquare(path);
  } else if (kind == "rle-tail" && argc == 5) {
    WriteRleWithTail(path, std::stoull(argv[4]));
  } else {
    std::fprintf(stderr, "unknown kind %s\n", kind.c_str());
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const std::string mode = argc >= 2 ? argv[1] : "";
  if (mode == "--write" && argc >= 4) return Write(argc, argv);
  if ((mode == "--load" || mode == "--draw") && argc == 3) {
    QApplication app(argc, argv);
    try {
      auto start = std::chrono::steady_clock::now();
      rgbhist::picture::TPicture picture;
      picture.LoadFromFile(argv[2]);
      if (mode == "--draw") {
        start = std::chrono::steady_clock::now();
        DrawIntoBox(*picture.Graphic());
      }
      std::printf("%.3f %ld\n", SecondsSince(start), PeakKib());
    } catch (const std::exception& e) {
      std::printf("failed: %s %ld\n", e.what(), PeakKib());
      return 1;
    }
    return 0;
  }
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
