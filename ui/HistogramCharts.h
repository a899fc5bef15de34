#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <vector>

#include "histogram/ChannelCounts.h"

class QAction;
class QMenu;
class QWidget;
class TChart;

// The window's three histogram charts taken together, and what the user can
// do with them beyond looking: a readout of the point under the mouse, and a
// context menu on each chart to copy or save the counts, save the charts as
// a picture, see the latest run's statistics, switch all three to a
// logarithmic scale, and clear them. It keeps the counts of every run the
// charts show; the window feeds the charts' series and tells it of each run.
class THistogramCharts : public QObject {
  Q_OBJECT

 public:
  // The window's charts, red, green and blue; `window` owns this object and
  // the dialogs and boxes it opens.
  THistogramCharts(TChart& red, TChart& green, TChart& blue, QWidget& window);

  // A run whose points are about to be added, 256 to each series.
  void RunAdded(const TChannelCounts& counts);
  const std::vector<TChannelCounts>& Runs() const { return runs_; }

  // The context menu: "Copy Counts", "Save Counts As…", "Save Charts As…",
  // "Statistics", "Logarithmic Scale" and "Clear Charts". Without a run only
  // the scale can be chosen.
  QMenu& Menu() const { return *menu_; }

  // The three charts side by side, red, green, blue, as drawn, at twice
  // their size.
  QImage ChartsImage() const;

  void CopyCounts() const;
  void SaveCounts(const QString& path) const;
  void SaveCharts(const QString& path) const;
  void ShowStatistics();
  void SetLogarithmic(bool logarithmic);
  // Empties the three series and forgets the runs: the next run starts
  // again at X = 0.
  void Clear();

 private:
  QAction* AddAction(const QString& text, std::function<void()> handler);
  void AskAndSaveCounts();
  void AskAndSaveCharts();
  QString AskForFile(const QString& caption, const QString& name, const QString& filter) const;
  void UpdateActions();

  std::array<TChart*, 3> charts_;
  QWidget& window_;
  std::vector<TChannelCounts> runs_;
  QMenu* menu_ = nullptr;
  std::vector<QAction*> needRuns_;
  QAction* logarithmic_ = nullptr;
};
