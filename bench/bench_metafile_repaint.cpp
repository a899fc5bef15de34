// Repainting a metafile of 100,000 records into the image box's 329 x 241
// pixels: the records are decoded once, as at load, and every repaint plays
// them. The metafiles are built in memory: a drawing as LibreOffice writes it
// (its records repeated), small polygons under a few brushes, or short lines
// under a few pens.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "../tests/support/MetafileTestBuilder.h"
#include "histogram/GraphicCounting.h"
#include "picture/Metafile.h"
#include "player/MetafilePlayer.h"
#include "player/QtMetafileRasterizer.h"

namespace {

constexpr int kRecords = 100000;
constexpr int kWidth = 329;
constexpr int kHeight = 241;
// The frame in 0.01 mm that is 329 x 241 pixels at 96 dpi.
constexpr std::int32_t kFrameRight = kWidth * 2540 / 96;
constexpr std::int32_t kFrameBottom = kHeight * 2540 / 96;

enum : std::uint32_t { EMR_POLYGON16 = 86, EMR_MOVETOEX = 27, EMR_LINETO = 54 };

// One brush (or pen) change every tenth record, the rest drawing. Filled
// without an outline, as drawing programs write their fills, or outlined by
// the default one-pixel pen, which costs QPainter as much again.
std::vector<std::uint8_t> Polygons(bool outlined) {
  rgbhist::mftest::EmfBuilder emf(kFrameRight, kFrameBottom, 8);
  if (!outlined) emf.SelectObject(0x80000000 | 8);  // NULL_PEN
  for (std::uint8_t slot = 1; slot <= 4; ++slot)
    emf.CreateBrush(slot, rgbhist::mftest::Rgb(static_cast<std::uint8_t>(60 * slot), 200,
                                               static_cast<std::uint8_t>(255 - 50 * slot)));
  for (int i = 8; i < kRecords; ++i) {
    if (i % 10 == 0) {
      emf.SelectObject(1 + (i / 10) % 4);
      continue;
    }
    const auto x = static_cast<std::int16_t>((i * 7) % (kWidth - 8));
    const auto y = static_cast<std::int16_t>((i * 13 / kWidth) % (kHeight - 8));
    emf.Poly16(EMR_POLYGON16, {x, y, static_cast<std::int16_t>(x + 6), static_cast<std::int16_t>(y + 1),
                               static_cast<std::int16_t>(x + 5), static_cast<std::int16_t>(y + 7), x,
                               static_cast<std::int16_t>(y + 5)});
  }
  return emf.Build();
}

std::vector<std::uint8_t> Lines() {
  rgbhist::mftest::EmfBuilder emf(kFrameRight, kFrameBottom, 8);
  for (std::uint8_t slot = 1; slot <= 4; ++slot)
    emf.CreatePen(slot, 0, 0, rgbhist::mftest::Rgb(0, static_cast<std::uint8_t>(50 * slot), 100));
  for (int i = 8; i < kRecords; ++i) {
    if (i % 10 == 0) {
      emf.SelectObject(1 + (i / 10) % 4);
      continue;
    }
    const std::int32_t x = (i * 7) % kWidth;
    const std::int32_t y = (i * 13 / kWidth) % kHeight;
    if (i % 2 == 0) {
      emf.Record(EMR_MOVETOEX, rgbhist::mftest::Bytes().I32(x).I32(y));
    } else {
      emf.Record(EMR_LINETO, rgbhist::mftest::Bytes().I32((x + 9) % kWidth).I32((y + 4) % kHeight));
    }
  }
  return emf.Build();
}

std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  std::uint32_t value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

void PutU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// A producer's own drawing, its records between the header and the
// end-of-file record written again and again until there are 100,000: the
// mix of object, state and drawing records that real files have. The
// drawing creates and deletes its own objects, so every copy plays alike.
std::vector<std::uint8_t> ProducerDrawing() {
  std::ifstream in(RGBHIST_FIXTURE_DIR "/lo_drawing.emf", std::ios::binary);
  const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  if (file.size() < 108) throw std::runtime_error("lo_drawing.emf is missing");
  const std::size_t headerSize = U32At(file, 4);
  std::size_t end = headerSize;
  std::uint32_t bodyRecords = 0;
  while (U32At(file, end) != 14) {  // EMR_EOF
    end += U32At(file, end + 4);
    ++bodyRecords;
  }
  const std::vector<std::uint8_t> body(file.begin() + static_cast<std::ptrdiff_t>(headerSize),
                                       file.begin() + static_cast<std::ptrdiff_t>(end));
  std::vector<std::uint8_t> out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(headerSize));
  std::uint32_t records = 2;  // header and end of file
  while (records + bodyRecords <= kRecords) {
    out.insert(out.end(), body.begin(), body.end());
    records += bodyRecords;
  }
  out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(end), file.end());
  PutU32(out, rgbhist::mftest::EmfBuilder::kBytesOffset, static_cast<std::uint32_t>(out.size()));
  PutU32(out, rgbhist::mftest::EmfBuilder::kRecordsOffset, records);
  return out;
}

void Repaint(benchmark::State& state, const std::vector<std::uint8_t>& file, bool antialiased) {
  rgbhist::picture::TMetafile metafile;
  metafile.LoadFromMemory(file);
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    rgbhist::player::PlayMetafile(painter, metafile, QRectF(0, 0, kWidth, kHeight));
  }
  state.counters["decoded"] = static_cast<double>(metafile.Content()->records.size());
}

void BM_RepaintProducerDrawing(benchmark::State& state) { Repaint(state, ProducerDrawing(), false); }
BENCHMARK(BM_RepaintProducerDrawing)->Unit(benchmark::kMillisecond);

void BM_RepaintProducerDrawingAntialiased(benchmark::State& state) { Repaint(state, ProducerDrawing(), true); }
BENCHMARK(BM_RepaintProducerDrawingAntialiased)->Unit(benchmark::kMillisecond);

void BM_RepaintPolygons(benchmark::State& state) { Repaint(state, Polygons(false), false); }
BENCHMARK(BM_RepaintPolygons)->Unit(benchmark::kMillisecond);

void BM_RepaintPolygonsAntialiased(benchmark::State& state) { Repaint(state, Polygons(false), true); }
BENCHMARK(BM_RepaintPolygonsAntialiased)->Unit(benchmark::kMillisecond);

void BM_RepaintOutlinedPolygons(benchmark::State& state) { Repaint(state, Polygons(true), false); }
BENCHMARK(BM_RepaintOutlinedPolygons)->Unit(benchmark::kMillisecond);

void BM_RepaintLines(benchmark::State& state) { Repaint(state, Lines(), false); }
BENCHMARK(BM_RepaintLines)->Unit(benchmark::kMillisecond);

// A histogram run on the drawing: rendered at its own size onto a
// transparent canvas and counted, against one repaint above.
void BM_CountProducerDrawing(benchmark::State& state) {
  rgbhist::picture::TMetafile metafile;
  metafile.LoadFromMemory(ProducerDrawing());
  const rgbhist::player::QtMetafileRasterizer rasterizer;
  for (auto _ : state) benchmark::DoNotOptimize(rgbhist::histogram::CountGraphic(metafile, rasterizer));
}
BENCHMARK(BM_CountProducerDrawing)->Unit(benchmark::kMillisecond);

// For comparison: what the load costs once.
void BM_DecodePolygons(benchmark::State& state) {
  const auto file = Polygons(false);
  for (auto _ : state) {
    rgbhist::picture::TMetafile metafile;
    metafile.LoadFromMemory(file);
    benchmark::DoNotOptimize(metafile.Content().get());
  }
}
BENCHMARK(BM_DecodePolygons)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
