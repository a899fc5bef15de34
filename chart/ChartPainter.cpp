/*
 * Paints a finished ChartScene from back to front: panel, back wall, left wall and floor, line,
 * axes, title and legend. The order matters, since later parts cover earlier ones. Positions come
 * from the scene, while the palette and fonts come from ChartLook. The helpers leave pen, brush
 * and font changed; PaintTexts draws with whatever its caller has set, and PaintChartScene
 * restores the painter at the end.
 */
#include "chart/ChartPainter.h"

#include <qdrawutil.h>
#include <QPainter>
#include <QPen>

#include "chart/ChartScene.h"
#include "chart/ReadableColour.h"

namespace rgbhist::chart {

namespace {

const QColor kLeftWallColor(0xFF, 0xFF, 0x80);  // pale yellow
const QColor kFloorColor(Qt::white);
const QColor kGridColor(0x80, 0x80, 0x80);

void PaintBackground(QPainter& p, const ChartScene& scene, const QPalette& palette) {
  // Covers the whole scene, which TChart counts on when it tells Qt not to clear the widget first.
  const QRect all(QPoint(0, 0), scene.size);
  p.fillRect(all, palette.button());
  qDrawShadePanel(&p, all, palette, false, 1);  // raised bevel
}

void PaintBackWall(QPainter& p, const ChartScene& scene) {
  const PlotBox& plot = scene.plot;
  const QRect back = plot.BackWall();
  // Unfilled: only the grid and the outline go on the face colour.
  p.setPen(QPen(kGridColor, 1, Qt::DotLine));
  for (const int y : scene.leftTicks) {
    // The back wall lies depth pixels right of and above the front, so with depth 3 a tick at y
    // 100 has its grid line at 97.
    p.drawLine(back.left(), y - plot.depth, back.left() + back.width(), y - plot.depth);
  }
  for (const int x : scene.bottomTicks) {
    p.drawLine(x + plot.depth, back.top(), x + plot.depth, back.top() + back.height());
  }
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(back);
}

void PaintWalls(QPainter& p, const PlotBox& plot) {
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(kLeftWallColor);
  p.drawPolygon(plot.LeftWall());
  p.setBrush(kFloorColor);
  p.drawPolygon(plot.Floor());
}

void PaintLine(QPainter& p, const ChartScene& scene, const QPalette& palette) {
  const int depth = scene.plot.depth;
  for (const LineRun& run : scene.line) {
    const QColor ink = ChartInkColour(run.color, palette);
    // Without a pen the quads get no outlines of their own; the front and back edges of the band
    // are drawn afterwards.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    for (const QPolygonF& quad : BandQuads(run.points, depth)) {
      p.drawConvexPolygon(quad);
    }
    p.setPen(QPen(ink, 1));
    p.drawPolyline(run.points);
    // At depth 0 the back edge would fall exactly on the front one, so it is drawn only when there
    // is depth.
    if (depth > 0) {
      p.drawPolyline(run.points.translated(depth, -depth));
    }
  }
}

void PaintTexts(QPainter& p, const std::vector<ChartText>& texts) {
  for (const ChartText& text : texts) {
    p.drawText(text.rect, text.flags, text.text);
  }
}

void PaintAxes(QPainter& p, const ChartScene& scene, const QFont& font) {
  const PlotBox& plot = scene.plot;
  p.setPen(QPen(Qt::black, 1));
  for (const int y : scene.leftTicks) {
    p.drawLine(plot.left - kChartTickLength, y, plot.left, y);
  }
  for (const int x : scene.bottomTicks) {
    p.drawLine(x, plot.bottom, x, plot.bottom + kChartTickLength);
  }
  p.setFont(font);
  PaintTexts(p, scene.leftLabels);
  PaintTexts(p, scene.bottomLabels);
}

void PaintLegend(QPainter& p, const LegendScene& legend, const QFont& font) {
  // The shadow goes first, so that the white box leaves only a strip of it showing at the right
  // and bottom.
  p.fillRect(legend.box.translated(kLegendShadowSize, kLegendShadowSize), Qt::black);
  p.fillRect(legend.box, Qt::white);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::NoBrush);
  // A one-pixel outline reaches one pixel beyond the rectangle's width and height; shrinking by 1
  // keeps it inside the filled box.
  p.drawRect(legend.box.adjusted(0, 0, -1, -1));
  for (std::size_t i = 0; i < legend.marks.size(); ++i) {
    // Marks and colours are matched by index, so legend.colors needs an entry for each mark.
    p.fillRect(legend.marks[i], legend.colors[i]);
  }
  p.setFont(font);
  PaintTexts(p, legend.rows);
}

}  // namespace

void PaintChartScene(QPainter& painter, const ChartScene& scene, const ChartLook& look) {
  painter.save();
  // With antialiasing, one-pixel lines at whole coordinates would blur across two rows of pixels.
  painter.setRenderHint(QPainter::Antialiasing, false);
  PaintBackground(painter, scene, look.palette);
  PaintBackWall(painter, scene);
  PaintWalls(painter, scene.plot);
  PaintLine(painter, scene, look.palette);
  PaintAxes(painter, scene, look.labelFont);
  if (scene.title) {
    painter.setFont(look.titleFont);
    painter.setPen(ChartInkColour(look.titleColor, look.palette));
    painter.drawText(scene.title->rect, scene.title->flags, scene.title->text);
  }
  // The legend comes last and so stays readable wherever its box overlaps the plot.
  if (scene.legend) {
    PaintLegend(painter, *scene.legend, look.labelFont);
  }
  painter.restore();
}

}  // namespace rgbhist::chart
