#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <span>

#include "ui/HistogramRun.h"

namespace rgbhist::ui {

// What a chart's point readout says: "value 128: 12,345 pixels", followed by
// ", run 2 of 3" when the charts show several runs, and by the run's file:
// ", run 2 of 3: photo.bmp", or ", photo.bmp" for a single run. The count is
// grouped by thousands in the locale's way.
QString PointReadoutText(const QString& label, double count, int run, int runs, const QString& file,
                         const QLocale& locale);

// A CSV field as RFC 4180 writes it: quoted when it holds a comma, a quote,
// CR or LF, with its quotes doubled.
QByteArray CsvField(const QString& text);

// Every run's counts as CSV: the header "run,value,red,green,blue,file", then
// one line per value per run, runs numbered from 1, in plain decimal, and the
// run's file name last.
QByteArray CountsCsv(std::span<const THistogramRun> runs);

}  // namespace rgbhist::ui
