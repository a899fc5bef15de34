#include "chart/NumberFormat.h"

#include <cmath>

namespace rgbhist::chart {

QString FormatNumber(double value, const QLocale& locale) {
  constexpr int kDecimals = 3;
  // Values that round to zero would otherwise keep their sign ("-0").
  if (std::abs(value) < 0.0005) {
    value = 0.0;
  }

  // Some locales (the C locale among them) omit grouping by default; the
  // format asks for it always.
  QLocale grouping = locale;
  grouping.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
  QString text = grouping.toString(value, 'f', kDecimals);

  const QString point = grouping.decimalPoint();
  const qsizetype pointAt = text.lastIndexOf(point);
  if (pointAt < 0) {
    return text;  // infinities and NaN carry no decimals
  }
  const QString zero = grouping.zeroDigit();
  qsizetype end = text.size();
  while (end > pointAt + point.size() && QStringView(text).first(end).endsWith(zero)) {
    end -= zero.size();
  }
  if (end == pointAt + point.size()) {
    end = pointAt;  // all decimals were zero: drop the point as well
  }
  text.truncate(end);
  return text;
}

}  // namespace rgbhist::chart
