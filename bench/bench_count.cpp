// The counting kernel over decoded pictures of every road it takes (24-bit,
// 8-bit palette, plain 32-bit, 16-bit 5-6-5), on photo-sized pictures, on
// either side of the small-picture limit, and on tiny ones for the smoke
// test.
//
//   bench_count [--picture=FILE.bmp] [benchmark options]
//
// With --picture the file is also loaded as the window loads it and counted
// by CountChannels ("File/..."), and streamed from disk by CountFile
// ("Stream/..."), so that the kernel can be compared with other tools on the
// very same picture.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "base/Exception.h"
#include "bench/BenchMain.h"
#include "dib/Dib.h"
#include "histogram/ChannelCounter.h"
#include "histogram/CountChannels.h"
#include "histogram/RowBands.h"
#include "histogram/StreamCounting.h"
#include "picture/MetafileRasterizer.h"
#include "picture/Picture.h"

namespace {

// xorshift32: cheap noise, the same on every run.
struct Noise {
  std::uint32_t state = 2463534242u;
  int Next(int spread) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<int>(state % static_cast<std::uint32_t>(2 * spread + 1)) - spread;
  }
};

std::uint8_t Clamp(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Like a photograph, as far as a histogram can tell: smooth gradients in each
// channel, so that neighbours often share values, plus some sensor noise.
void PhotoPixel(int x, int y, int width, int height, Noise& noise, std::uint8_t bgr[3]) {
  const int gx = x * 255 / width;
  const int gy = y * 255 / height;
  bgr[0] = Clamp((gx + gy) / 2 + noise.Next(6));
  bgr[1] = Clamp(gy + noise.Next(6));
  bgr[2] = Clamp(gx + noise.Next(6));
}

rgbhist::dib::DibImage MakePicture(int bitCount, int width, int height) {
  rgbhist::dib::DibImage image;
  rgbhist::dib::DibLayout& layout = image.layout;
  layout.width = width;
  layout.height = height;
  layout.bitCount = bitCount;
  layout.stride = *rgbhist::dib::DibStride(width, bitCount);
  if (bitCount == 8) {
    // A 6 x 7 x 6 colour cube, as a palette-reducing saver would make.
    for (int i = 0; i < 252; ++i) {
      layout.colorTable.push_back({static_cast<std::uint8_t>(i % 6 * 51), static_cast<std::uint8_t>(i / 6 % 7 * 42),
                                   static_cast<std::uint8_t>(i / 42 * 51), 0});
    }
  }
  if (bitCount == 16) layout.masks = rgbhist::dib::BitMasks{0xF800, 0x07E0, 0x001F, 0};
  image.pixels.assign(layout.stride * static_cast<std::size_t>(height), 0);
  Noise noise;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = image.pixels.data() + layout.stride * static_cast<std::size_t>(y);
    for (int x = 0; x < width; ++x) {
      std::uint8_t bgr[3];
      PhotoPixel(x, y, width, height, noise, bgr);
      switch (bitCount) {
        case 8:
          row[x] = static_cast<std::uint8_t>((bgr[0] * 6 / 256) + 6 * (bgr[1] * 7 / 256) + 42 * (bgr[2] * 6 / 256));
          break;
        case 16: {
          const unsigned v = (bgr[2] >> 3u) << 11u | (bgr[1] >> 2u) << 5u | (bgr[0] >> 3u);
          row[2 * x] = static_cast<std::uint8_t>(v);
          row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
          break;
        }
        case 24:
          std::memcpy(row + 3 * x, bgr, 3);
          break;
        case 32:
          std::memcpy(row + 4 * x, bgr, 3);
          row[4 * x + 3] = 0xFF;
          break;
      }
    }
  }
  return image;
}

// Pictures are made on first use only, so that the smoke test, which runs
// the tiny ones, does not pay for the large ones.
const rgbhist::dib::DibImage& Picture(int bitCount, int width, int height) {
  static std::map<std::tuple<int, int, int>, std::unique_ptr<rgbhist::dib::DibImage>> cache;
  auto& slot = cache[{bitCount, width, height}];
  if (!slot) slot = std::make_unique<rgbhist::dib::DibImage>(MakePicture(bitCount, width, height));
  return *slot;
}

void Report(benchmark::State& state, const rgbhist::dib::DibLayout& layout) {
  const auto pixels = static_cast<std::int64_t>(layout.width) * layout.height;
  state.SetItemsProcessed(state.iterations() * pixels);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(layout.stride) * layout.height);
}

void CountKernel(benchmark::State& state, int bitCount, int width, int height) {
  const rgbhist::dib::DibImage& image = Picture(bitCount, width, height);
  for (auto _ : state) {
    rgbhist::histogram::ChannelCounter counter(image.layout);
    const std::uint8_t* row = image.pixels.data();
    for (int y = 0; y < height; ++y, row += image.layout.stride) counter.AddRow(row);
    rgbhist::histogram::TChannelCounts counts = counter.Result();
    benchmark::DoNotOptimize(counts);
  }
  Report(state, image.layout);
}

void RegisterKernels(const char* size, int width, int height) {
  const std::pair<const char*, int> roads[] = {{"Bgr24", 24}, {"Palette8", 8}, {"Bgrx32", 32}, {"Rgb565", 16}};
  for (const auto& [road, bitCount] : roads) {
    benchmark::RegisterBenchmark((std::string("Kernel/") + road + "/" + size).c_str(), CountKernel, bitCount, width,
                                 height)
        ->Unit(benchmark::kMillisecond);
  }
}

// The same picture counted in row bands: on one thread, then on as many as
// the processors the process may use, for the ratio between them.
void CountBands(benchmark::State& state, int bitCount, int width, int height, rgbhist::histogram::BandPlan plan) {
  const rgbhist::dib::DibImage& image = Picture(bitCount, width, height);
  for (auto _ : state) {
    rgbhist::histogram::TChannelCounts counts = rgbhist::histogram::CountRowsInBands(
        image.layout, rgbhist::histogram::ChannelCounter::Pixels::kAll, plan,
        [&image](int, rgbhist::histogram::ChannelCounter& counter, int firstRow, int rows) {
          for (int y = firstRow; y < firstRow + rows; ++y) {
            counter.AddRow(image.pixels.data() + image.layout.stride * static_cast<std::size_t>(y));
          }
        });
    benchmark::DoNotOptimize(counts);
  }
  Report(state, image.layout);
}

void RegisterBands(int width, int height) {
  const std::uint64_t bytes = std::uint64_t{*rgbhist::dib::DibStride(width, 24)} * static_cast<std::uint64_t>(height);
  for (const rgbhist::histogram::BandPlan plan :
       {rgbhist::histogram::BandPlan{}, rgbhist::histogram::PlanBands(bytes)}) {
    benchmark::RegisterBenchmark(("Bands/Bgr24/" + std::to_string(width) + "x" + std::to_string(height) +
                                  "/threads:" + std::to_string(plan.threads))
                                     .c_str(),
                                 CountBands, 24, width, height, plan)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
}

// The pictures here are bitmaps; a metafile would be a mistake of the
// benchmark's own.
class BitmapsOnly : public rgbhist::picture::MetafileRasterizer {
 public:
  void Render(const rgbhist::picture::TMetafile&, int, int, std::span<std::uint8_t>) const override {
    throw rgbhist::base::Exception("the counting benchmark takes bitmaps only");
  }
};
const BitmapsOnly kBitmapsOnly;

void RegisterFile(const std::string& file) {
  auto picture = std::make_shared<rgbhist::picture::TPicture>();
  picture->LoadFromFile(file);
  const rgbhist::dib::DibLayout layout = picture->Bitmap().Layout();
  benchmark::RegisterBenchmark(("File/" + file).c_str(), [picture, layout](benchmark::State& state) {
    for (auto _ : state) {
      rgbhist::histogram::TChannelCounts counts = rgbhist::histogram::CountChannels(*picture, kBitmapsOnly);
      benchmark::DoNotOptimize(counts);
    }
    Report(state, layout);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("Stream/" + file).c_str(), [file, layout](benchmark::State& state) {
    for (auto _ : state) {
      rgbhist::histogram::RasterCounts counts = rgbhist::histogram::CountFile(file, kBitmapsOnly);
      benchmark::DoNotOptimize(counts);
    }
    Report(state, layout);
  })->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  const auto rest = rgbhist::bench::TakeOption(argc, argv, "--picture=", [](const std::string& file) {
    try {
      RegisterFile(file);
      return true;
    } catch (...) {
      std::cerr << "bench_count: " << file << ": " << rgbhist::base::FailureMessage(std::current_exception()) << "\n";
      return false;
    }
  });
  if (!rest) return 1;
  RegisterKernels("8000x6000", 8000, 6000);
  RegisterKernels("Tiny", 64, 48);
  // Either side of the small-picture limit: tables of 256, then the
  // 65,536-entry table, which pays for its fold from about there.
  RegisterKernels("181x181", 181, 181);
  RegisterKernels("182x182", 182, 182);
  RegisterBands(8000, 6000);
  return rgbhist::bench::RunBenchmarks(*rest);
}
