#pragma once

#include <QDialog>

#include "histogram/ChannelCounts.h"

namespace rgbhist::ui {

// The small modal "Statistics" box: for red, green and blue of one run, the
// summary `rgbhist --stats` gives, from the same code: pixels, min, max,
// mean, median, standard deviation, and the counts at 0 and at 255. Mean and
// standard deviation have four decimals; a channel without pixels has no
// min to standard deviation and shows a dash there. The figures stand in the
// grid "statisticsTable": channel names in row 0, figure names in column 0.
class TStatisticsBox : public QDialog {
  Q_OBJECT

 public:
  // `run` of `runs`, counted from 1.
  TStatisticsBox(const histogram::TChannelCounts& counts, int run, int runs, QWidget* parent = nullptr);
};

}  // namespace rgbhist::ui
