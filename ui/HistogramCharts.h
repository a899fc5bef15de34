#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <vector>

#include "ui/HistogramRun.h"

class QAction;
class QMenu;
class QWidget;

namespace rgbhist::chart {
class TChart;
}

namespace rgbhist::ui {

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
  THistogramCharts(chart::TChart& red, chart::TChart& green, chart::TChart& blue, QWidget& window);

  // A run whose points are about to be added, 256 to each series.
  void RunAdded(THistogramRun run);
  const std::vector<THistogramRun>& Runs() const { return runs_; }

  // The shown picture's file, where the save dialogs start; empty for none.
  void SetPictureFile(const QString& path) { pictureFile_ = path; }

  // The context menu: "Explore…", "Copy Counts", "Save Counts As…", "Save
  // Charts As…", "Statistics", "Logarithmic Scale" and "Clear Charts".
  // Without a run only the Explorer and the scale can be chosen.
  QMenu& Menu() const { return *menu_; }

  // The three charts side by side, red, green, blue, as drawn, at twice
  // their size.
  QImage ChartsImage() const;

  void CopyCounts() const;
  // Asks for a file and saves the counts there.
  void AskAndSaveCounts();
  void SaveCounts(const QString& path) const;
  void SaveCharts(const QString& path) const;
  void ShowStatistics();
  void SetLogarithmic(bool logarithmic);
  // Empties the three series and forgets the runs: the next run starts
  // again at X = 0.
  void Clear();

 signals:
  // "Explore…" was chosen, or a chart double-clicked.
  void exploreRequested();
  // A run was added, or the charts cleared.
  void runsChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAction* AddAction(const QString& text, std::function<void()> handler);
  void AskAndSaveCharts();
  void UpdateActions();

  std::array<chart::TChart*, 3> charts_;
  QWidget& window_;
  std::vector<THistogramRun> runs_;
  QString pictureFile_;
  QMenu* menu_ = nullptr;
  std::vector<QAction*> needRuns_;
  QAction* logarithmic_ = nullptr;
};

}  // namespace rgbhist::ui
