// Moving the mouse across a chart after 100 runs (25,600 points): each move
// finds the point under the cursor and updates the readout that follows it.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include <vector>

#include "chart/Chart.h"
#include "chart/LineSeries.h"
#include "histogram/ChannelCounts.h"
#include "ui/Unit1.h"

namespace {

constexpr int kRuns = 100;

class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

void BM_HoverReadout(benchmark::State& state) {
  rgbhist::ui::TForm1 form;
  form.show();
  for (int run = 0; run < kRuns; ++run) {
    rgbhist::histogram::TChannelCounts counts;
    for (std::size_t v = 0; v < 256; ++v) counts.Red[v] = static_cast<std::int32_t>((v * 37 + run * 11) % 4000 * 1000);
    form.PlotChannelCounts(counts);
  }
  rgbhist::chart::TChart& chart = *form.Chart1;
  QCoreApplication::processEvents();  // the charts' paint after the runs
  PaintCounter paints;
  chart.installEventFilter(&paints);

  // The columns over the plot, where every move names a point.
  const int y = chart.height() / 2;
  std::vector<int> columns;
  for (int x = 0; x < chart.width(); ++x) {
    if (chart.PointAt({x, y}) >= 0) columns.push_back(x);
  }
  std::size_t next = 0;
  for (auto _ : state) {
    // Across the plot, and again from its left end.
    const int x = columns[next++ % columns.size()];
    QMouseEvent move(QEvent::MouseMove, QPointF(x, y), chart.mapToGlobal(QPointF(x, y)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&chart, &move);
    // The readout's own paint, and any of the chart's, which there must not be.
    QCoreApplication::processEvents();
  }
  const auto* readout = chart.findChild<QLabel*>("pointReadout");
  state.counters["points"] = chart.Series().Count();
  state.counters["chart_paints"] = paints.paints;
  state.counters["readout_shown"] = readout != nullptr && readout->isVisible() ? 1 : 0;
  state.counters["columns"] = static_cast<double>(columns.size());
}
BENCHMARK(BM_HoverReadout)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The window needs a GUI application; no screen is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
