#include "chart/Chart.h"

#include <QFontMetricsF>
#include <QPainter>

#include "chart/ChartFonts.h"
#include "chart/ChartPainter.h"
#include "chart/ChartScene.h"

TChart::TChart(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  // paintEvent covers every pixel, so Qt need not clear the area first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TChart::setTitleText(const QString& text) {
  titleText_ = text;
  update();
}

void TChart::setTitleColor(QColor color) {
  titleColor_ = color;
  update();
}

QSize TChart::sizeHint() const { return {217, 121}; }

QSize TChart::minimumSizeHint() const { return {80, 60}; }

void TChart::paintEvent(QPaintEvent* /*event*/) {
  const QFont titleFont = ChartTitleFont();
  const QFont labelFont = ChartLabelFont();
  const ChartScene scene = BuildChartScene({size(), titleText_, QFontMetricsF(titleFont, this),
                                            QFontMetricsF(labelFont, this), locale(), series_});
  QPainter painter(this);
  PaintChartScene(painter, scene, {palette(), titleColor_, titleFont, labelFont});
}
