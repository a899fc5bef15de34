/*
 * Builds both fonts from one family list, tried in order; the title's pixel size ignores the
 * screen's resolution, while the labels' point size follows it.
 */
#include "chart/ChartFonts.h"

#include <QStringList>

namespace rgbhist::chart {

namespace {

QFont ArialLike() {
  QFont font;
  font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  return font;
}

}  // namespace

QFont ChartTitleFont() {
  QFont font = ArialLike();
  font.setPixelSize(11);
  font.setBold(true);
  return font;
}

QFont ChartLabelFont() {
  QFont font = ArialLike();
  font.setPointSize(8);
  return font;
}

}  // namespace rgbhist::chart
