#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <span>

#include "histogram/ChannelCounts.h"

// What a chart's point readout says: "value 128: 12,345 pixels", followed by
// ", run 2 of 3" when the charts show several runs. The count is grouped by
// thousands in the locale's way.
QString PointReadoutText(const QString& label, double count, int run, int runs, const QLocale& locale);

// Every run's counts as CSV: the header "run,value,red,green,blue", then one
// line per value per run, runs numbered from 1, in plain decimal.
QByteArray CountsCsv(std::span<const TChannelCounts> runs);
