// The Explorer on photo-sized bitmaps: opening it (counting all five
// channels and drawing picture and chart), and a region drag step, from the
// mouse moving on the picture to the chart repainted (forced at once, or
// painted by the event loop as in a user's drag). Beside them, the
// counting alone: the designed charts' kernel and the Explorer's five-channel
// one on the same pixels.
//
//   bench_explorer [benchmark options]
//
// With RGBHIST_QT_THREADS=N in the environment, Qt's global thread pool,
// which the raster paint engine spreads large fills over, is held to N
// threads: on a loaded machine waking its workers costs more than it saves.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <QThreadPool>
#include <optional>
#include <random>

#include "chart/HistogramChart.h"
#include "histogram/ChannelCounter.h"
#include "histogram/PictureRaster.h"
#include "histogram/PixelCounting.h"
#include "picture/Bitmap.h"
#include "picture/Picture.h"
#include "player/QtMetafileRasterizer.h"
#include "ui/Explorer.h"
#include "ui/ExplorerPicturePane.h"
#include "ui/HistogramCharts.h"
#include "ui/Image.h"
#include "ui/Unit1.h"

namespace {

// Gradients with noise, so that every channel spreads over many values.
std::unique_ptr<rgbhist::picture::TBitmap> Photo(int width, int height) {
  rgbhist::dib::DibImage image;
  image.layout.width = width;
  image.layout.height = height;
  image.layout.bitCount = 24;
  image.layout.stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  image.pixels.resize(image.layout.stride * static_cast<std::size_t>(height));
  std::minstd_rand noise(7);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = image.pixels.data() + image.layout.stride * static_cast<std::size_t>(y);
    for (int x = 0; x < width; ++x) {
      const auto jitter = static_cast<int>(noise() % 16);
      row[3 * x] = static_cast<std::uint8_t>((x * 255 / width + jitter) & 0xFF);
      row[3 * x + 1] = static_cast<std::uint8_t>((y * 255 / height + jitter) & 0xFF);
      row[3 * x + 2] = static_cast<std::uint8_t>(((x + y) * 127 / width + jitter) & 0xFF);
    }
  }
  return std::make_unique<rgbhist::picture::TBitmap>(std::move(image));
}

int Width(const benchmark::State& state) { return static_cast<int>(state.range(0)); }
int Height(const benchmark::State& state) { return static_cast<int>(state.range(1)); }

void BM_DesignedKernel(benchmark::State& state) {
  const std::unique_ptr<rgbhist::picture::TBitmap> photo = Photo(Width(state), Height(state));
  for (auto _ : state) {
    rgbhist::histogram::ChannelCounter counter(photo->Layout());
    for (int y = 0; y < photo->Height(); ++y) counter.AddRow(photo->ConstScanLine(y));
    benchmark::DoNotOptimize(counter.Result());
  }
  state.SetItemsProcessed(state.iterations() * Width(state) * Height(state));
}

void BM_ExplorerKernel(benchmark::State& state) {
  const std::unique_ptr<rgbhist::picture::TBitmap> photo = Photo(Width(state), Height(state));
  const rgbhist::histogram::TPictureRaster raster =
      rgbhist::histogram::TPictureRaster::FromGraphic(*photo, rgbhist::player::QtMetafileRasterizer());
  for (auto _ : state)
    benchmark::DoNotOptimize(
        rgbhist::histogram::CountPixels(raster.Raster(), rgbhist::histogram::WholeRaster(raster.Raster())));
  state.SetItemsProcessed(state.iterations() * Width(state) * Height(state));
}

// From "Explore…" to the window shown with its picture and chart painted.
void BM_OpenExplorer(benchmark::State& state) {
  rgbhist::ui::TForm1 form;
  form.show();
  form.Image1->Picture().SetGraphic(Photo(Width(state), Height(state)));
  QApplication::processEvents();
  for (auto _ : state) {
    auto* explorer = new rgbhist::ui::TExplorer(*form.Image1, form.Histograms(), &form);
    explorer->show();
    explorer->repaint();
    QApplication::processEvents();
    state.PauseTiming();
    delete explorer;
    QApplication::processEvents();
    state.ResumeTiming();
  }
}

// Counts the paint events a widget receives.
class PaintCount : public QObject {
 public:
  explicit PaintCount(QWidget& widget) { widget.installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

// A drag started on the picture, its corner moved to `far`.
rgbhist::ui::TExplorerPicturePane& StartDrag(rgbhist::ui::TExplorer& explorer, QPoint& far) {
  explorer.repaint();
  QApplication::processEvents();
  rgbhist::ui::TExplorerPicturePane& pane = explorer.PicturePane();
  const QRect shown = pane.PictureRect();
  QTest::mousePress(&pane, Qt::LeftButton, Qt::NoModifier, shown.topLeft() + QPoint(10, 10));
  far = shown.bottomRight() - QPoint(20, 20);
  QTest::mouseMove(&pane, far);
  QApplication::processEvents();
  return pane;
}

void ReportDrag(benchmark::State& state, const rgbhist::ui::TExplorerPicturePane& pane, const PaintCount& chartPaints,
                int steps) {
  state.counters["region_pixels"] = static_cast<double>(pane.Region() ? pane.Region()->Area() : 0);
  if (chartPaints.count < steps) state.SkipWithError("the chart was not repainted at every step");
}

// A drag on the Explorer's picture of the benchmark's size, from its start
// to its report: each step moves the corner a few screen pixels and back.
class Drag {
 public:
  explicit Drag(benchmark::State& state) : state_(state) {
    form_.show();
    form_.Image1->Picture().SetGraphic(Photo(Width(state), Height(state)));
    explorer_ = &form_.ShowExplorer();
    pane_ = &StartDrag(*explorer_, far_);
    chartPaints_.emplace(explorer_->Chart());
  }
  ~Drag() {
    QTest::mouseRelease(pane_, Qt::LeftButton);
    ReportDrag(state_, *pane_, *chartPaints_, steps_);
  }
  Drag(const Drag&) = delete;
  Drag& operator=(const Drag&) = delete;

  void Step() {
    QTest::mouseMove(pane_, far_ + QPoint(steps_ % 2 == 0 ? 4 : 0, steps_ % 2 == 0 ? 3 : 0));
    ++steps_;
  }
  rgbhist::ui::TExplorer& Explorer() const { return *explorer_; }
  rgbhist::ui::TExplorerPicturePane& Pane() const { return *pane_; }
  int Steps() const { return steps_; }

 private:
  benchmark::State& state_;
  rgbhist::ui::TForm1 form_;
  rgbhist::ui::TExplorer* explorer_ = nullptr;
  rgbhist::ui::TExplorerPicturePane* pane_ = nullptr;
  QPoint far_;
  std::optional<PaintCount> chartPaints_;
  int steps_ = 0;
};

// One step of a drag on the picture: the mouse moves a few screen pixels,
// the region follows, and the chart and the whole picture pane are repainted.
void BM_RegionDragStep(benchmark::State& state) {
  Drag drag(state);
  for (auto _ : state) {
    drag.Step();
    drag.Explorer().Chart().repaint();
    drag.Pane().repaint();
  }
}

// The same step as a user's drag takes it: the event loop paints what the
// step marked as changed (the chart, the figures, the strip of the picture
// between the region's old and new outline), all in one pass.
void BM_RegionDragStepPainted(benchmark::State& state) {
  Drag drag(state);
  const PaintCount panePaints(drag.Pane());
  for (auto _ : state) {
    drag.Step();
    QApplication::processEvents();
  }
  if (panePaints.count < drag.Steps()) state.SkipWithError("the picture was not repainted at every step");
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({1000, 1000})->Args({8000, 6000})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_DesignedKernel)->Apply(Sizes);
BENCHMARK(BM_ExplorerKernel)->Apply(Sizes);
BENCHMARK(BM_OpenExplorer)->Apply(Sizes)->Iterations(10);
BENCHMARK(BM_RegionDragStep)->Apply(Sizes);
BENCHMARK(BM_RegionDragStepPainted)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (const int threads = qEnvironmentVariableIntValue("RGBHIST_QT_THREADS"); threads > 0) {
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
