// Repainting the image box with a large stretched bitmap, as the window
// shows it (329 x 241). The first paint scales; later ones reuse the result.
// Beside it, a 256 x 256 icon with alpha: its first paint, against counting
// it as a histogram run does.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWindow>
#include <memory>

#include "histogram/GraphicCounting.h"
#include "picture/Bitmap.h"
#include "picture/Icon.h"
#include "player/QtMetafileRasterizer.h"
#include "ui/Image.h"

namespace {

// Times painting and counting on generated pixels, with ShownBox supplying a visible, already
// painted box to the paint benchmarks. The bitmap is built once, on first use, and SharedCopy
// hands out a new object assigned from it, because SetGraphic takes ownership of what it gets.
// Repainting an unchanged box is compared with setting a new picture before each paint, and an
// icon's paint with CountGraphic on the same icon.
const rgbhist::picture::TBitmap& LargeBitmap() {
  static const rgbhist::picture::TBitmap bitmap = [] {
    rgbhist::dib::DibImage dib;
    dib.layout.width = 8000;
    dib.layout.height = 6000;
    dib.layout.bitCount = 24;
    dib.layout.stride = 8000 * 3;
    dib.pixels.resize(dib.layout.stride * 6000);
    for (std::size_t i = 0; i < dib.pixels.size(); ++i) dib.pixels[i] = static_cast<std::uint8_t>(i * 7 / 5);
    return rgbhist::picture::TBitmap(std::move(dib));
  }();
  return bitmap;
}

std::unique_ptr<rgbhist::picture::TBitmap> SharedCopy() {
  auto copy = std::make_unique<rgbhist::picture::TBitmap>();
  copy->Assign(LargeBitmap());
  return copy;
}

// The constructor returns only after one full paint, so a benchmark's loop starts with the first
// scaling already done.
struct ShownBox {
  ShownBox() {
    box.resize(329, 241);
    box.SetStretch(true);
    box.Picture().SetGraphic(SharedCopy());
    box.show();
    // Paints reach only a window the platform has exposed.
    while (!box.windowHandle()->isExposed()) QApplication::processEvents();
    box.repaint();
  }
  rgbhist::ui::TImage box;
};

void BM_RepaintAfterTheFirst(benchmark::State& state) {
  ShownBox shown;
  for (auto _ : state) shown.box.repaint();
}
BENCHMARK(BM_RepaintAfterTheFirst)->Unit(benchmark::kMillisecond);

void BM_FirstPaintOfANewPicture(benchmark::State& state) {
  ShownBox shown;
  for (auto _ : state) {
    // The copy is made inside the timed loop, so its cost is part of the figure.
    shown.box.Picture().SetGraphic(SharedCopy());
    shown.box.repaint();
  }
}
BENCHMARK(BM_FirstPaintOfANewPicture)->Unit(benchmark::kMillisecond);

std::unique_ptr<rgbhist::picture::TIcon> LargeIcon() {
  rgbhist::icon::IconImage image;
  image.width = 256;
  image.height = 256;
  image.bgra.resize(256 * 256 * 4);
  // Every fourth byte is alpha, so opacity varies too: byte 3 gets 39 / 7 = 5, byte 7 gets 13, and
  // values past 255 wrap.
  for (std::size_t i = 0; i < image.bgra.size(); ++i) image.bgra[i] = static_cast<std::uint8_t>(i * 13 / 7);
  return std::make_unique<rgbhist::picture::TIcon>(std::move(image));
}

void BM_FirstPaintOfAnIcon(benchmark::State& state) {
  ShownBox shown;
  for (auto _ : state) {
    shown.box.Picture().SetGraphic(LargeIcon());
    shown.box.repaint();
  }
}
BENCHMARK(BM_FirstPaintOfAnIcon)->Unit(benchmark::kMillisecond);

void BM_CountAnIcon(benchmark::State& state) {
  const rgbhist::player::QtMetafileRasterizer rasterizer;
  for (auto _ : state) {
    // Building the icon is timed here as it is in BM_FirstPaintOfAnIcon, which keeps the two
    // figures comparable.
    const std::unique_ptr<rgbhist::picture::TIcon> icon = LargeIcon();
    benchmark::DoNotOptimize(rgbhist::histogram::CountGraphic(*icon, rasterizer));
  }
}
BENCHMARK(BM_CountAnIcon)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Constructed before benchmark::Initialize, so Qt removes its own options from argv first and
  // they are not reported as unrecognized below.
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
