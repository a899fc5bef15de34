// A whole "Show RGB Histogram" run on an 8000 x 6000 picture, from the click
// to all three charts painted, beside the counting alone.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <random>

#include "chart/Chart.h"
#include "histogram/CountChannels.h"
#include "picture/Bitmap.h"
#include "picture/Picture.h"
#include "player/QtMetafileRasterizer.h"
#include "ui/Image.h"
#include "ui/Unit1.h"

namespace {

// Times one synthetic 24-bit picture, built by Photo before each timed loop starts, along two
// paths. One calls CountChannels directly; the other sends a real mouse click to a shown form and
// repaints its three charts, so the gap between the two figures is what the window and charts add.
constexpr int kWidth = 8000;
constexpr int kHeight = 6000;

// Gradients with noise, so that every channel spreads over many values.
std::unique_ptr<rgbhist::picture::TBitmap> Photo() {
  rgbhist::dib::DibImage image;
  image.layout.width = kWidth;
  image.layout.height = kHeight;
  image.layout.bitCount = 24;
  // 8000 * 3 = 24,000 is already a multiple of 4, so the rows need no padding; a width that breaks
  // this needs the stride rounded up.
  image.layout.stride = static_cast<std::size_t>(kWidth) * 3;
  image.pixels.resize(image.layout.stride * kHeight);
  std::minstd_rand noise(7);
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = image.pixels.data() + image.layout.stride * static_cast<std::size_t>(y);
    for (int x = 0; x < kWidth; ++x) {
      const auto jitter = static_cast<int>(noise() % 16);
      // The mask wraps instead of clamping: at x = 7999 the gradient gives 254, and a jitter of 15
      // makes 269, stored as 13.
      row[3 * x] = static_cast<std::uint8_t>((x * 255 / kWidth + jitter) & 0xFF);
      row[3 * x + 1] = static_cast<std::uint8_t>((y * 255 / kHeight + jitter) & 0xFF);
      row[3 * x + 2] = static_cast<std::uint8_t>(((x + y) * 127 / kWidth + jitter) & 0xFF);
    }
  }
  return std::make_unique<rgbhist::picture::TBitmap>(std::move(image));
}

void BM_CountingAlone(benchmark::State& state) {
  rgbhist::picture::TPicture picture;
  picture.SetGraphic(Photo());
  for (auto _ : state)
    benchmark::DoNotOptimize(rgbhist::histogram::CountChannels(picture, rgbhist::player::QtMetafileRasterizer()));
}
BENCHMARK(BM_CountingAlone)->Unit(benchmark::kMillisecond)->Iterations(10);

// Clicks the button and lets the window paint, as the event loop would.
void BM_ClickToChartsPainted(benchmark::State& state) {
  rgbhist::ui::TForm1 form;
  form.show();
  form.Image1->Picture().SetGraphic(Photo());
  // Handles pending show and paint events before the loop, keeping them out of the first timed
  // click.
  QApplication::processEvents();
  for (auto _ : state) {
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    // repaint() paints at once, so the painting falls inside the measured iteration.
    for (rgbhist::chart::TChart* chart : {form.Chart1, form.Chart2, form.Chart3}) chart->repaint();
  }
  state.counters["points"] = static_cast<double>(form.Series1->Count());
}
BENCHMARK(BM_ClickToChartsPainted)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  // Must precede QApplication, which picks its platform plugin when constructed; a value already
  // set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
