/*
 * Turns counts into text: a one-line readout for a single chart point, and a CSV table of all
 * runs. The table takes its count columns from the channel list, for the header and the rows
 * alike, so the two agree.
 */
#include "ui/HistogramTexts.h"

#include "chart/NumberFormat.h"
#include "histogram/Channels.h"

namespace rgbhist::ui {

QString PointReadoutText(const QString& label, double count, int run, int runs, const QString& file,
                         const QLocale& locale) {
  QString text = QStringLiteral("value %1: %2 pixels").arg(label, chart::FormatNumber(count, locale));
  if (runs > 1) text += QStringLiteral(", run %1 of %2").arg(run).arg(runs);
  // The file name is appended, not passed through arg(), so a name containing %1 stays as it is.
  if (!file.isEmpty()) text += (runs > 1 ? QStringLiteral(": ") : QStringLiteral(", ")) + file;
  return text;
}

QByteArray CsvField(const QString& text) {
  QByteArray field = text.toUtf8();
  if (!field.contains(',') && !field.contains('"') && !field.contains('\r') && !field.contains('\n')) return field;
  // Inner quotes are doubled before the outer pair is added; the other way round the outer pair
  // would be doubled too.
  field.replace('"', "\"\"");
  return '"' + field + '"';
}

QByteArray CountsCsv(std::span<const THistogramRun> runs) {
  QByteArray csv("run,value");
  for (const histogram::ChannelInfo& channel : histogram::kChannels) csv += ',' + QByteArray(channel.name);
  csv += ",file\n";
  // Only an estimate to save reallocations: 256 lines of 32 bytes, or 8192 bytes per run. Longer
  // lines still fit, as the array grows.
  csv.reserve(csv.size() + static_cast<qsizetype>(runs.size()) * 256 * 32);
  for (std::size_t run = 0; run < runs.size(); ++run) {
    const QByteArray runField = QByteArray::number(static_cast<qulonglong>(run) + 1) + ',';
    const QByteArray fileField = ',' + CsvField(runs[run].file) + '\n';
    const histogram::TChannelCounts& counts = runs[run].counts;
    for (std::size_t value = 0; value < counts.Red.size(); ++value) {
      csv += runField;
      csv += QByteArray::number(static_cast<qulonglong>(value));
      for (const histogram::ChannelInfo& channel : histogram::kChannels)
        csv += ',' + QByteArray::number((counts.*channel.table)[value]);
      csv += fileField;
    }
  }
  return csv;
}

}  // namespace rgbhist::ui
