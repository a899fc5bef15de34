// Playing the metafiles that cost the most for their size into the image
// box's 329 x 241 pixels, as the box paints (and antialiased, lines named
// Antialiased/), and at a count's largest size (OwnSize4096/): for each kind of work a record can ask for, the
// worst case that fits in 64 KB, and the cases the hostile-input campaign
// found. Each line reports the play time, the file's size, the load time and
// the process's peak memory while it loads and plays; bench/metafile_hostile.sh
// runs each line in a process of its own.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../tests/support/HostileMetafiles.h"
#include "base/Exception.h"
#include "bench/BenchMain.h"
#include "picture/Metafile.h"
#include "player/MetafilePlayer.h"
#include "player/QtMetafileRasterizer.h"

namespace {

using namespace rgbhist::mftest;
using namespace rgbhist::mftest::hostile;

// The process's peak resident memory since the last ResetPeak (Linux's
// VmHWM, which writing 5 to clear_refs sets back to the current size).
double PeakMegabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Played into the box as it paints (white, opaque), or at `size` onto a
// transparent canvas as a histogram run plays a metafile at its own size
// (through the rasterizer the window and rgbhist count with).
void Play(benchmark::State& state, const std::function<std::vector<std::uint8_t>()>& make, bool antialiased,
          QSize size = QSize(kBoxWidth, kBoxHeight)) {
  rgbhist::picture::TMetafile metafile;
  double fileKb = 0;
  double loadMs = 0;
  {
    const std::vector<std::uint8_t> file = make();
    fileKb = static_cast<double>(file.size()) / 1024;
    // The peak from here on: the file's bytes, as the program holds them
    // while it reads them, and what loading and playing take.
    ResetPeak();
    const auto start = std::chrono::steady_clock::now();
    try {
      metafile.LoadFromMemory(file);
    } catch (const rgbhist::base::Exception& e) {
      const std::string failed = "load failed: " + e.Message() + ", peak_MB=" + std::to_string(PeakMegabytes());
      state.SkipWithError(failed.c_str());
      return;
    }
    loadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  if (size == QSize(kBoxWidth, kBoxHeight)) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
      image.fill(Qt::white);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing, antialiased);
      rgbhist::player::PlayMetafile(painter, metafile, QRectF(QPointF(0, 0), QSizeF(size)));
    }
  } else {
    // As a count plays it: through the window's rasterizer.
    const rgbhist::player::QtMetafileRasterizer rasterizer;
    std::vector<std::uint8_t> canvas(static_cast<std::size_t>(size.width()) * size.height() * 4);
    bool cutShort = false;
    for (auto _ : state) {
      cutShort = rasterizer.Rasterize(metafile, size.width(), size.height(), canvas) ==
                 rgbhist::picture::MetafileRendering::kCutShort;
    }
    state.counters["cut_short"] = cutShort;
  }
  state.counters["file_KB"] = fileKb;
  state.counters["load_ms"] = loadMs;
  state.counters["peak_MB"] = PeakMegabytes();
}

struct Case {
  const char* name;
  std::function<std::vector<std::uint8_t>()> make;
};

constexpr std::uint32_t kGeometric = rgbhist::metafile::gdi::PS_GEOMETRIC;

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // Found by the campaign.
      {"GradientTriangles/12KB", [] { return GradientFills(1000, true); }},
      {"Text/100x6000chars", [] { return LongStrings(100, 6000); }},
      {"Polygon/1Mpoints", [] { return Zigzags(1, 1000000, true); }},
      {"Decode/RleDibs100", [] { return RleDibs(100, 1024, 1024); }},
      {"Decode/WmfRleDibs100", [] { return WmfRleDibs(100, 1024, 1024); }},
      {"Decode/MonochromeDib4MB", [] { return MonochromeDib(8192, 4096); }},
      {"Decode/Records4M", [] { return ManyLines(4194000); }},
      {"Decode/BitmapsAndRecords", [] { return EveryKindOfMemory(45, 2000000); }},
      // The worst of each kind in 64 KB.
      {"GradientTriangles/64KB", [] { return GradientFills(5400, true); }},
      {"GradientRects/64KB", [] { return GradientFills(8100, false); }},
      {"Text/SharedStrings64KB", [] { return SharedStrings(800, 6400); }},
      {"Text/HugeGlyphs64KB", [] { return SharedStrings(1600, 1, -100000); }},
      {"Text/FontSizes64KB", [] { return FontSizes(680); }},
      {"Text/InPath64KB", [] { return TextPath(800, 6400); }},
      {"Text/Turned64KB", [] { return TurnedTexts(330, -60); }},
      {"Polygon/64KB", [] { return Zigzags(1, 16000, true); }},
      {"Polyline/64KB", [] { return Zigzags(1, 16000, false); }},
      {"Polyline/1Mpoints", [] { return Zigzags(1, 1000000, false); }},
      {"Polyline/WidePen64KB", [] { return Zigzags(1, 16000, false, WithPen(kGeometric, 5000)); }},
      {"Lines/GeometricDots64KB",
       [] { return LongLines(2000, WithPen(kGeometric | rgbhist::metafile::gdi::PS_DOT, 1)); }},
      {"Lines/UserDashes64KB",
       [] {
         return LongLines(2000, WithPen(kGeometric | rgbhist::metafile::gdi::PS_USERSTYLE, 10, {1, 1}));
       }},
      {"Lines/CosmeticDots64KB", [] { return LongLines(2000, WithPen(rgbhist::metafile::gdi::PS_DOT, 0)); }},
      {"Lines/WideDots64KB", [] { return LongLines(2000, WithPen(kGeometric | rgbhist::metafile::gdi::PS_DOT, 3)); }},
      {"Lines/WideUserDashes64KB",
       [] {
         return LongLines(2000, WithPen(kGeometric | rgbhist::metafile::gdi::PS_USERSTYLE, 30, {1, 1}));
       }},
      // A pen that the mapping makes a pixel across and as tall as the box:
      // found by fuzzing the window's road, each dash or join over every row.
      {"Lines/TallPenDots1KB",
       [] { return TallPenPolyline(2, 2, 0, WithPen(kGeometric | rgbhist::metafile::gdi::PS_DOT, 2)); }},
      // (8,000 joins: past about 11,000, the points alone were always more
      // than a budget covers.)
      {"Polyline/TallPenJoins32KB", [] { return TallPenPolyline(8000, 2000, 1, WithPen(kGeometric, 2000)); }},
      {"Beziers/Far64KB", [] { return FarBeziers(5400); }},
      {"Clip/Churn64KB", [] { return ClipChurn(2500, false); }},
      {"Clip/FillsUnderChurn64KB", [] { return ClipChurn(1250, true); }},
      {"Clip/Paths64KB", [] { return ClipPaths(1, 16000); }},
      {"Clip/ManyPaths64KB", [] { return ClipPaths(80, 200); }},
      {"Region/Frames64KB", [] { return RegionFrames(241, 13, 3500); }},
      {"Blt/PatternBrush64KB", [] { return PatternFills(1500, 1024, 1024); }},
      {"Blt/Transparent64KB", [] { return BigBlts(2, 4096, 2048, true); }},
      {"Blt/StretchHalftone64KB", [] { return BigBlts(2, 4096, 2048, false); }},
      // Files large enough to have the largest budget.
      {"Large/GradientTriangles8MB", [] { return GradientFills(700000, true); }},
      {"Large/Text8MB", [] { return LongStrings(700, 6000); }},
      {"Large/SharedStrings8MB", [] { return SharedStrings(200000, 1); }},
      {"Large/Polylines8MB", [] { return Zigzags(130, 16000, false); }},
      {"Large/WidePolylines8MB", [] { return Zigzags(130, 16000, false, WithPen(kGeometric, 3)); }},
      {"Large/FillsUnderChurn8MB", [] { return ClipChurn(170000, true); }},
      {"Large/RegionFrames8MB", [] { return RegionFrames(241, 13, 580000); }},
      {"Large/Rectangles8MB", [] { return ManyRectangles(350000); }},
      {"Large/HugeGlyphs8MB", [] { return SharedStrings(200000, 1, -100000); }},
      {"Large/TransparentBlts1MB", [] { return BigBlts(5000, 64, 64, true); }},
      {"Large/PatternFills8MB", [] { return PatternFills(200000, 64, 64); }},
      {"Large/GradientRects8MB", [] { return GradientFills(1000000, false); }},
  };
  return cases;
}

// The frame, in 0.01 mm, of a 4096 x 4096 picture at 96 dpi.
constexpr std::int32_t kLargeFrame = 4096 * 2540 / 96;

std::vector<std::uint8_t> FullRectangles(int count) {
  EmfBuilder emf(kLargeFrame, kLargeFrame);
  emf.CreateBrush(1, Rgb(30, 90, 200)).SelectObject(1);
  for (int i = 0; i < count; ++i) emf.Rectangle(0, 0, 4096, 4096);
  return emf.Build();
}

std::vector<std::uint8_t> TallText(int chars) {
  EmfBuilder emf(kLargeFrame, kLargeFrame);
  emf.CreateFont(1, -3000, "DejaVu Sans")
      .SelectObject(1)
      .Record(rgbhist::metafile::emf::EMR_SETBKMODE, Bytes().U32(rgbhist::metafile::gdi::TRANSPARENT));
  return emf.TextOutW(0, 3500, std::string(static_cast<std::size_t>(chars), 'W')).Build();
}

const std::vector<Case>& OwnSizeCases() {
  static const std::vector<Case> cases = {
      {"FullRectangles96KB", [] { return FullRectangles(4000); }},
      {"FullRectangles960KB", [] { return FullRectangles(40000); }},
      {"TallText6KB", [] { return TallText(1000); }},
  };
  return cases;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // As the image box paints, and antialiased, as the player may be asked to.
  for (const bool antialiased : {false, true}) {
    for (const Case& c : Cases()) {
      if (antialiased && std::string(c.name).rfind("Decode/", 0) == 0) continue;
      const std::string name = antialiased ? std::string("Antialiased/") + c.name : c.name;
      benchmark::RegisterBenchmark(name.c_str(),
                                   [&c, antialiased](benchmark::State& state) { Play(state, c.make, antialiased); })
          ->Unit(benchmark::kMillisecond)
          ->MeasureProcessCPUTime();
    }
  }
  // The worst cases at the largest size a histogram run plays a metafile
  // at, 4096 x 4096, where a pixel costs what it costs in the box.
  for (const char* name : {"GradientTriangles/64KB", "Text/SharedStrings64KB", "Polygon/1Mpoints", "Clip/Churn64KB",
                           "Large/Rectangles8MB", "Large/GradientTriangles8MB", "Large/Text8MB"}) {
    for (const Case& c : Cases()) {
      if (std::string(c.name) != name) continue;
      benchmark::RegisterBenchmark((std::string("OwnSize4096/") + name).c_str(),
                                   [&c](benchmark::State& state) { Play(state, c.make, false, QSize(4096, 4096)); })
          ->Unit(benchmark::kMillisecond)
          ->MeasureProcessCPUTime();
    }
  }
  // Drawings whose own size is that canvas: rectangles over all of it (96 KB
  // and 960 KB), and a thousand characters 3,000 pixels tall (6.5 KB).
  for (const Case& c : OwnSizeCases()) {
    benchmark::RegisterBenchmark((std::string("OwnSize4096/") + c.name).c_str(),
                                 [&c](benchmark::State& state) { Play(state, c.make, false, QSize(4096, 4096)); })
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime();
  }
  return rgbhist::bench::RunBenchmarks(std::vector<char*>(argv, argv + argc));
}
