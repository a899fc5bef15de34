/*
 * Turns counts and statistics into the strings the user reads and into CSV. The texts that take a
 * locale format counts, shares and decimals through the same small helpers, so a number looks
 * alike in the figures, the readout and the range line, while the CSV writes plain digits whatever
 * the locale. Channels are reached through PixelChannelOf, whose `total` is a member pointer that
 * picks one channel's table out of the counts. Nothing here keeps state between calls.
 */
#include "ui/ExplorerTexts.h"

#include <array>

#include "chart/NumberFormat.h"
#include "histogram/StatsFields.h"
#include "ui/HistogramTexts.h"

namespace rgbhist::ui {

namespace {

const QString kNone = QStringLiteral("\u2013");

// The count passes through a double, which is exact up to 2^53.
QString Count(std::uint64_t count, const QLocale& locale) {
  return chart::FormatNumber(static_cast<double>(count), locale);
}

// Takes a percentage, not a fraction: 1.234 reads "1.23 %" in an English locale.
QString Share(double percent, const QLocale& locale) { return locale.toString(percent, 'f', 2) + QStringLiteral(" %"); }

QString Decimal(double value, const QLocale& locale) { return locale.toString(value, 'f', histogram::kStatsDecimals); }

// The lambdas capture nothing, which lets them convert to the plain function pointers of
// ExplorerFigure. The six figures that read `values` test it first and show a dash when it is
// empty; the others work without it.
const std::array<ExplorerFigure, 9> kFigures{{
    {"Pixels", [](const histogram::ChannelStats& s, const QLocale& l) { return Count(s.pixels, l); }},
    {"Mean",
     [](const histogram::ChannelStats& s, const QLocale& l) { return s.values ? Decimal(s.values->mean, l) : kNone; }},
    {"Standard deviation", [](const histogram::ChannelStats& s,
                              const QLocale& l) { return s.values ? Decimal(s.values->stddev, l) : kNone; }},
    {"Median", [](const histogram::ChannelStats& s,
                  const QLocale&) { return s.values ? QString::number(s.values->median) : kNone; }},
    {"Mode",
     [](const histogram::ChannelStats& s, const QLocale& l) {
       return s.values ? QStringLiteral("%1 (%2)").arg(s.values->mode).arg(Count(s.values->modeCount, l)) : kNone;
     }},
    {"Min", [](const histogram::ChannelStats& s,
               const QLocale&) { return s.values ? QString::number(s.values->min) : kNone; }},
    {"Max", [](const histogram::ChannelStats& s,
               const QLocale&) { return s.values ? QString::number(s.values->max) : kNone; }},
    {"At 0",
     [](const histogram::ChannelStats& s, const QLocale& l) {
       const histogram::ClippingFigures c = histogram::Clipping(s);
       return QStringLiteral("%1 (%2)").arg(Count(c.at0, l), Share(c.at0Percent, l));
     }},
    {"At 255",
     [](const histogram::ChannelStats& s, const QLocale& l) {
       const histogram::ClippingFigures c = histogram::Clipping(s);
       return QStringLiteral("%1 (%2)").arg(Count(c.at255, l), Share(c.at255Percent, l));
     }},
}};

}  // namespace

// The span points into a static array, so callers may keep it.
std::span<const ExplorerFigure> ExplorerFigures() { return kFigures; }

QByteArray ExplorerCsv(const histogram::TPixelCounts& counts, std::span<const histogram::PixelChannel> channels,
                       const QString& file, const histogram::TPixelRect& area) {
  QByteArray csv("value");
  // An empty `channels` takes the else branch too and adds no column, which still agrees with the
  // rows below.
  if (channels.size() == 1) {
    csv += ",count";
  } else {
    for (const histogram::PixelChannel channel : channels)
      csv += ',' + QByteArray(histogram::PixelChannelOf(channel).name);
  }
  csv += ",file,region\n";
  // The same for every row, so it is built once, with the line end included. An area 300 wide and
  // 200 high at left 10, top 20 ends the row with 300x200+10+20.
  const QByteArray source =
      ',' + CsvField(file) + ',' +
      QStringLiteral("%1x%2+%3+%4").arg(area.width).arg(area.height).arg(area.left).arg(area.top).toLatin1() + '\n';
  // Values with a count of zero get their line as well.
  for (std::size_t value = 0; value < 256; ++value) {
    csv += QByteArray::number(static_cast<qulonglong>(value));
    for (const histogram::PixelChannel channel : channels) {
      csv +=
          ',' + QByteArray::number(static_cast<qulonglong>((counts.*histogram::PixelChannelOf(channel).total)[value]));
    }
    csv += source;
  }
  return csv;
}

QString AreaText(const histogram::TPixelRect& area, bool region) {
  if (!region) return QStringLiteral("Whole picture: %1 \u00D7 %2 pixels").arg(area.width).arg(area.height);
  return QStringLiteral("Region at %1, %2: %3 \u00D7 %4 pixels")
      .arg(area.left)
      .arg(area.top)
      .arg(area.width)
      .arg(area.height);
}

// `value` must lie in 0 to 255, as it indexes the table directly.
QString ValueReadoutText(int value, const histogram::TPixelCounts& counts,
                         std::span<const histogram::PixelChannel> channels, const QLocale& locale) {
  QStringList parts;
  for (const histogram::PixelChannel channel : channels) {
    const histogram::TCountTotal& table = counts.*histogram::PixelChannelOf(channel).total;
    // The share is relative to the sum of this channel's own table, added up again on each call.
    std::uint64_t pixels = 0;
    for (const std::uint64_t count : table) pixels += count;
    const std::uint64_t count = table[static_cast<std::size_t>(value)];
    QString part =
        QStringLiteral("%1 pixels (%2)").arg(Count(count, locale), Share(histogram::Percent(count, pixels), locale));
    if (channels.size() > 1) part = QStringLiteral("%1 %2").arg(histogram::PixelChannelOf(channel).name, part);
    parts << part;
  }
  return QStringLiteral("value %1: %2").arg(value).arg(parts.join(QStringLiteral(", ")));
}

QString RangeText(const histogram::ValueRange& range, const histogram::RangeStats& stats, const QLocale& locale) {
  // The last arg call fills %3 to %5 in one pass, so the texts it inserts are not searched for
  // markers again.
  QString text = QStringLiteral("%1\u2013%2: %3 pixels (%4), percentile %5")
                     .arg(range.low)
                     .arg(range.high)
                     .arg(Count(stats.count, locale), Share(stats.percent, locale),
                          locale.toString(stats.upperPercentile, 'f', 2));
  // Without `values` the text ends after the percentile.
  if (stats.values) {
    text += QStringLiteral("; mean %1, median %2, standard deviation %3")
                .arg(Decimal(stats.values->mean, locale))
                .arg(stats.values->median)
                .arg(Decimal(stats.values->stddev, locale));
  }
  return text;
}

}  // namespace rgbhist::ui
