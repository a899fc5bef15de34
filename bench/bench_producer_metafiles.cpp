// Metafiles as real producers write them (matplotlib plots exported by
// Inkscape, Inkscape's examples, gnuplot's emf terminal), counted as a
// histogram run counts them: played at their own size onto a transparent
// canvas through the window's rasterizer, and counted. Each line reports
//   share_pct   the share of the work budget the playing took,
//   cut_short   1 when the budget ran out before the last record,
//   own_Mpx     the canvas, in millions of pixels,
//   box_ms      one repaint of the image box (329 x 241, as it paints),
//   vs_repaint  the count's time over the box's repaint time scaled to the
//               canvas (box_ms x own pixels / box pixels).
// The files come from the folders RGBHIST_PRODUCERS names (separated by
// colons; by default build/producers, which bench/make_producer_metafiles.sh
// writes, and tests/data/producers). bench/producer_budget.sh makes them and
// runs this on one processor.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "histogram/GraphicCounting.h"
#include "picture/Metafile.h"
#include "player/MetafilePlayback.h"
#include "player/MetafilePlayer.h"
#include "player/QtMetafileRasterizer.h"

namespace {

using rgbhist::histogram::CountGraphic;
using rgbhist::histogram::MetafileRasterSize;
using rgbhist::histogram::RasterSize;
using rgbhist::picture::TMetafile;
using rgbhist::player::MetafilePlayback;
using rgbhist::player::PlaybackBudget;
using rgbhist::player::PlayMetafile;
using rgbhist::player::QtMetafileRasterizer;

constexpr int kBoxWidth = 329;
constexpr int kBoxHeight = 241;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::vector<std::filesystem::path> ProducerFiles() {
  const char* given = std::getenv("RGBHIST_PRODUCERS");
  std::stringstream folders(given ? given : "build/producers:tests/data/producers");
  std::vector<std::filesystem::path> files;
  for (std::string folder; std::getline(folders, folder, ':');) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      const std::string extension = entry.path().extension().string();
      if (entry.is_regular_file() && (extension == ".emf" || extension == ".wmf")) files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

TMetafile Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  TMetafile metafile;
  metafile.LoadFromMemory(bytes);
  return metafile;
}

// The quickest of a few repaints of the box, as it paints: white, opaque.
double BoxMilliseconds(const TMetafile& metafile) {
  QImage box(kBoxWidth, kBoxHeight, QImage::Format_ARGB32_Premultiplied);
  double best = 1e300;
  for (int i = 0; i < 5; ++i) {
    box.fill(Qt::white);
    const auto start = Clock::now();
    QPainter painter(&box);
    PlayMetafile(painter, metafile, QRectF(0, 0, kBoxWidth, kBoxHeight));
    painter.end();
    best = std::min(best, Milliseconds(Clock::now() - start));
  }
  return best;
}

void Count(benchmark::State& state, const std::filesystem::path& file) {
  TMetafile metafile;
  try {
    metafile = Load(file);
  } catch (...) {
    state.SkipWithError("load failed");
    return;
  }
  const RasterSize size = MetafileRasterSize(metafile.Width(), metafile.Height());
  // The share of the budget, played once as the count plays it.
  double share = 0;
  bool cutShort = false;
  {
    QImage canvas(size.width, size.height, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    MetafilePlayback playback(painter, *metafile.Content(), QRectF(0, 0, size.width, size.height));
    playback.Play();
    const PlaybackBudget& budget = playback.Budget();
    share = 100 * budget.Charged() / (budget.Charged() + budget.Left());
    cutShort = budget.Spent();
  }
  const double boxMs = BoxMilliseconds(metafile);
  const QtMetafileRasterizer rasterizer;
  double countMs = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(CountGraphic(metafile, rasterizer));
    countMs += Milliseconds(Clock::now() - start);
  }
  countMs /= static_cast<double>(state.iterations());
  const double pixels = double(size.width) * size.height;
  state.counters["share_pct"] = share;
  state.counters["cut_short"] = cutShort;
  state.counters["own_Mpx"] = pixels / 1e6;
  state.counters["box_ms"] = boxMs;
  state.counters["vs_repaint"] = countMs / (boxMs * pixels / (kBoxWidth * kBoxHeight));
  state.counters["file_KB"] = static_cast<double>(std::filesystem::file_size(file)) / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  for (const std::filesystem::path& file : ProducerFiles()) {
    benchmark::RegisterBenchmark(("Count/" + file.filename().string()).c_str(),
                                 [file](benchmark::State& state) { Count(state, file); })
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime();
  }
  return rgbhist::bench::RunBenchmarks(std::vector<char*>(argv, argv + argc));
}
