// Painting a chart after many histogram runs, and the adds of one run.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QString>

#include "chart/Chart.h"

namespace {

constexpr int kRuns = 100;  // 25,600 points

void AddRun(rgbhist::chart::TChart& chart, int run) {
  for (int i = 0; i < 256; ++i) {
    chart.Series().AddY(static_cast<double>((i * 37 + run * 11) % 4000), QString::number(i), Qt::red);
  }
}

void BM_PaintManyPoints(benchmark::State& state) {
  rgbhist::chart::TChart chart;
  chart.resize(217, 121);
  chart.setTitleText(QStringLiteral("R Histogram"));
  for (int run = 0; run < kRuns; ++run) {
    AddRun(chart, run);
  }
  QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    chart.render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["points"] = chart.Series().Count();
}
BENCHMARK(BM_PaintManyPoints)->Unit(benchmark::kMillisecond);

// The three series of one histogram run: 768 adds, none of which paints.
void BM_AddOneRun(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      rgbhist::chart::TChart blue, green, red;
      state.ResumeTiming();
      AddRun(blue, 0);
      AddRun(green, 0);
      AddRun(red, 0);
      benchmark::DoNotOptimize(red.Series().Count());
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddOneRun)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Charts need a GUI application; no screen is needed to paint into images.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
