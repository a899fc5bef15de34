/*
 * Drives the main window's three charts as a user would and checks what they show, copy and save.
 * The fixture opens a TForm1; Run puts a generated bitmap into the image box and clicks Button2,
 * which adds 256 points to each series, so point i is value i % 256 of run i / 256 + 1. Expected
 * counts are written out apart from the bitmaps they belong to. Error boxes are closed as they
 * appear and their texts gathered in shown. Where an action opens a modal dialog, the answer is
 * queued before the action is triggered.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <array>
#include <filesystem>
#include <functional>

#include "app/Application.h"
#include "chart/Chart.h"
#include "chart/LineSeries.h"
#include "picture/Bitmap.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "ui/FileDialogAnswer.h"
#include "ui/HistogramCharts.h"
#include "ui/Image.h"
#include "ui/QStringPrinter.h"
#include "ui/StatisticsBox.h"
#include "ui/Unit1.h"

namespace rgbhist::ui {

namespace {

// A 24-bit bitmap drawn by `pixel(x, y)`, which gives blue, green and red.
struct Bgr {
  std::uint8_t blue, green, red;
};
std::unique_ptr<picture::TBitmap> Bitmap(int width, int height, const std::function<Bgr(int, int)>& pixel) {
  dib::DibImage image;
  image.layout.width = width;
  image.layout.height = height;
  image.layout.bitCount = 24;
  // Rounds the row up to a multiple of 4 bytes: 3 pixels take 9 bytes and get a stride of 12, 300
  // pixels take 900 and need no padding.
  image.layout.stride = (width * 3 + 3) / 4 * 4;
  image.pixels.resize(static_cast<std::size_t>(image.layout.stride) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Bgr bgr = pixel(x, y);
      const auto at = static_cast<std::size_t>(y * image.layout.stride + x * 3);
      image.pixels[at] = bgr.blue;
      image.pixels[at + 1] = bgr.green;
      image.pixels[at + 2] = bgr.red;
    }
  }
  return std::make_unique<picture::TBitmap>(std::move(image));
}

// 300 x 100 pixels: red x / 10 and green 255 - x / 10, so 1,000 pixels at
// each of 30 values; blue y, 300 pixels at each of 100 values.
std::unique_ptr<picture::TBitmap> Stripes() {
  return Bitmap(300, 100, [](int x, int y) {
    return Bgr{static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(255 - x / 10),
               static_cast<std::uint8_t>(x / 10)};
  });
}
// Each value of x / 10 covers 10 columns of 100 rows, hence 1,000 pixels; red reaches 0 to 29 and
// green 226 to 255. A blue value is one row of 300 pixels.
histogram::TChannelCounts StripesCounts() {
  histogram::TChannelCounts counts;
  for (std::size_t v = 0; v < 256; ++v) {
    counts.Red[v] = v < 30 ? 1000 : 0;
    counts.Green[v] = v >= 226 ? 1000 : 0;
    counts.Blue[v] = v < 100 ? 300 : 0;
  }
  return counts;
}

// Three pixels whose statistics are worked out by hand below.
std::unique_ptr<picture::TBitmap> ThreePixels() {
  const Bgr pixels[] = {{0, 20, 255}, {10, 40, 255}, {255, 0, 30}};
  return Bitmap(3, 1, [&](int x, int) { return pixels[x]; });
}
histogram::TChannelCounts ThreePixelsCounts() {
  // Counting up from here relies on a new TChannelCounts holding zeros.
  histogram::TChannelCounts counts;
  for (const int v : {255, 255, 30}) ++counts.Red[static_cast<std::size_t>(v)];
  for (const int v : {20, 40, 0}) ++counts.Green[static_cast<std::size_t>(v)];
  for (const int v : {0, 10, 255}) ++counts.Blue[static_cast<std::size_t>(v)];
  return counts;
}

class HistogramCharts : public ::testing::Test {
 protected:
  void SetUp() override {
    // Counts are grouped with commas in this locale, whatever the machine's.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    form = std::make_unique<TForm1>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Accepting the box closes it, so no test waits for a user; its text is kept first.
    boxWatch = QObject::connect(app::Application(), &app::TApplication::errorBoxShown, [this](QWidget* box) {
      shown << static_cast<QMessageBox*>(box)->text();
      static_cast<QMessageBox*>(box)->accept();
    });
  }
  void TearDown() override {
    // The handler captures this fixture while the application object lives on, so it is
    // disconnected before anything is torn down.
    QObject::disconnect(boxWatch);
    form.reset();
    QLocale::setDefault(previousLocale);
  }

  // Starts a run through the button, as a user does, so the picture has to be set before the
  // click. Calling it again appends a run and leaves the earlier ones in the charts.
  void Run(std::unique_ptr<picture::TBitmap> picture) {
    form->Image1->Picture().SetGraphic(std::move(picture));
    QTest::mouseClick(form->Button2, Qt::LeftButton);
  }

  THistogramCharts& Histograms() const { return form->Histograms(); }

  QAction* Action(const QString& text) const {
    for (QAction* action : Histograms().Menu().actions()) {
      if (action->text() == text) return action;
    }
    ADD_FAILURE() << "no menu item " << text.toStdString();
    return nullptr;
  }

  // The readout over the chart, at the first pixel column from the left
  // whose nearest point is `index` or a later one; `at` tells which.
  QString ReadoutNear(chart::TChart& chart, int index, int& at) const {
    // Two runs put 512 points on a chart 217 pixels wide, so not every point has a column of its
    // own, and the scan settles for the first column at or past index. Columns whose point comes
    // earlier are passed over.
    const int y = chart.height() / 2;
    for (int x = 0; x < chart.width(); ++x) {
      at = chart.PointAt({x, y});
      if (at >= index) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), chart.mapToGlobal(QPointF(x, y)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // sendEvent delivers the move at once, so the readout can be read straight after it.
        QApplication::sendEvent(&chart, &move);
        const auto* readout = chart.findChild<QLabel*>("pointReadout");
        return readout != nullptr && readout->isVisible() ? readout->text() : QString();
      }
    }
    return {};
  }

  struct Shape {
    int points;
    bool logarithmic;
  };
  std::vector<Shape> Shapes() const {
    std::vector<Shape> shapes;
    for (chart::TChart* chart : {form->Chart1, form->Chart2, form->Chart3})
      shapes.push_back({chart->Series().Count(), chart->logarithmic()});
    return shapes;
  }

  // A default-made QLocale copies the current default, and the fixture is constructed before SetUp
  // changes it, so this is the locale to go back to.
  const QLocale previousLocale;
  std::unique_ptr<TForm1> form;
  QStringList shown;
  QMetaObject::Connection boxWatch;
};

TEST_F(HistogramCharts, TheReadoutNamesValueCountAndRunOnceThereAreSeveral) {
  const histogram::TChannelCounts counts = StripesCounts();
  struct Case {
    chart::TChart* chart;
    const histogram::TCountTable* table;
    int near;  // a point index
  };
  // One table serves both runs because each run counts the same picture. The expected text follows
  // from the point the scan really hit, not from the one asked for: index 270, for example, is
  // value 14 in run 2.
  const auto expectReadouts = [&](int runs, const std::vector<Case>& cases) {
    for (const auto& [chart, table, near] : cases) {
      int index = 0;
      const QString text = ReadoutNear(*chart, near, index);
      const int value = index % 256;
      QString expected =
          QStringLiteral("value %1: %2 pixels").arg(value).arg((*table)[static_cast<std::size_t>(value)]);
      // The %2 above writes digits without grouping. The tables here hold 0, 300 or 1000 and the
      // value stays below 256, so this one replacement puts in every comma needed.
      expected.replace(QStringLiteral("1000"), QStringLiteral("1,000"));
      if (runs > 1) expected += QStringLiteral(", run %1 of %2").arg(index / 256 + 1).arg(runs);
      EXPECT_EQ(text, expected) << chart->titleText().toStdString() << " near point " << near;
    }
  };
  int at = 0;
  Run(Stripes());
  EXPECT_EQ(ReadoutNear(*form->Chart1, 0, at), "value 0: 1,000 pixels");
  expectReadouts(1, {{form->Chart1, &counts.Red, 0},
                     {form->Chart1, &counts.Red, 20},
                     {form->Chart1, &counts.Red, 255},
                     {form->Chart2, &counts.Green, 240},
                     {form->Chart3, &counts.Blue, 90}});
  Run(Stripes());
  EXPECT_EQ(ReadoutNear(*form->Chart1, 0, at), "value 0: 1,000 pixels, run 1 of 2");
  const QString secondRun = ReadoutNear(*form->Chart1, 256, at);
  // The point hit may lie a little past 256; the count stays 1,000 as long as the value is below
  // 30.
  EXPECT_EQ(secondRun, QStringLiteral("value %1: 1,000 pixels, run 2 of 2").arg(at - 256));
  expectReadouts(2, {{form->Chart1, &counts.Red, 10},
                     {form->Chart1, &counts.Red, 270},
                     {form->Chart2, &counts.Green, 500},
                     {form->Chart3, &counts.Blue, 300}});
}

// The CSV the counts of these runs make, written out from the tables.
QString ExpectedCsv(const std::vector<histogram::TChannelCounts>& runs) {
  // Runs are numbered from 1, and the counts are written without grouping, since a comma would
  // split a field. The file column stays empty for these bitmaps, which were not loaded from a
  // file, so each line ends in a comma.
  QString csv = "run,value,red,green,blue,file\n";
  for (std::size_t run = 0; run < runs.size(); ++run) {
    for (std::size_t v = 0; v < 256; ++v) {
      csv += QStringLiteral("%1,%2,%3,%4,%5,\n")
                 .arg(run + 1)
                 .arg(v)
                 .arg(runs[run].Red[v])
                 .arg(runs[run].Green[v])
                 .arg(runs[run].Blue[v]);
    }
  }
  return csv;
}

TEST_F(HistogramCharts, CopyCountsPutsEveryRunsCountsOnTheClipboardAsCsv) {
  QGuiApplication::clipboard()->clear();
  Run(Stripes());
  Run(ThreePixels());
  ASSERT_EQ(Histograms().Runs().size(), 2u);
  Action("Copy Counts")->trigger();
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_EQ(copied.count('\n'), 1 + 2 * 256);
  EXPECT_TRUE(copied.startsWith("run,value,red,green,blue,file\n1,0,1000,0,300,\n"));
  EXPECT_EQ(copied, ExpectedCsv({StripesCounts(), ThreePixelsCounts()}));
  EXPECT_TRUE(shown.isEmpty());
}

TEST_F(HistogramCharts, TheMenuOffersOnlyTheScaleBeforeTheFirstRunAndAfterClearing) {
  const QStringList items{"Explore\u2026", "Copy Counts",       "Save Counts As\u2026", "Save Charts As\u2026",
                          "Statistics",    "Logarithmic Scale", "Clear Charts"};
  QStringList texts;
  for (const QAction* action : Histograms().Menu().actions()) {
    if (!action->isSeparator()) texts << action->text();
  }
  EXPECT_EQ(texts, items);
  const auto enabled = [&] {
    QStringList on;
    for (const QString& item : items) {
      if (Action(item)->isEnabled()) on << item;
    }
    return on;
  };
  // Exploring and the scale need no counts; the other five items need at least one run.
  EXPECT_EQ(enabled(), (QStringList{"Explore\u2026", "Logarithmic Scale"}));
  Run(Stripes());
  EXPECT_EQ(enabled(), items);
  Action("Clear Charts")->trigger();
  EXPECT_EQ(enabled(), (QStringList{"Explore\u2026", "Logarithmic Scale"}));
  EXPECT_FALSE(Action("Logarithmic Scale")->isChecked());  // the designed linear scale
}

TEST_F(HistogramCharts, ARightClickOnAnyChartOpensTheMenuThere) {
  for (chart::TChart* chart : {form->Chart1, form->Chart2, form->Chart3}) {
    SCOPED_TRACE(chart->titleText().toStdString());
    const QPoint at(60, 50);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, chart->mapToGlobal(at));
    QApplication::sendEvent(chart, &click);
    QMenu& menu = Histograms().Menu();
    EXPECT_TRUE(WaitUntil([&] { return menu.isVisible(); }));
    EXPECT_EQ(menu.pos(), chart->mapToGlobal(at));
    // Closed before the next chart's turn, or the visibility check there would pass on the old
    // menu.
    menu.close();
  }
}

TEST_F(HistogramCharts, SavedChartsAreTheThreeSideBySideAtTwiceTheirSize) {
  const TempDir dir;
  const QString path = QString::fromStdString((dir.Path() / "histograms.png").string());
  Run(Stripes());
  // Queued before the trigger, which returns after the dialog has closed; the queued call runs in
  // the event loop that the open dialog keeps going.
  AnswerFileDialog(path);
  Action("Save Charts As\u2026")->trigger();
  ASSERT_TRUE(shown.isEmpty()) << shown.join("; ").toStdString();

  const QImage saved(path, "PNG");
  // Three charts of 217 x 121 side by side at twice their size make 1302 x 242, so a third is 434
  // pixels wide.
  ASSERT_EQ(saved.size(), QSize(2 * 3 * 217, 2 * 121));
  const int third = saved.width() / 3;
  struct Expected {
    QColor colour;
    int chart;  // 0 left, 1 middle, 2 right
  };
  for (const auto& [colour, chart] :
       std::vector<Expected>{{QColor(255, 0, 0), 0}, {QColor(0, 128, 0), 1}, {QColor(0, 0, 255), 2}}) {
    std::array<int, 3> found{};
    for (int y = 0; y < saved.height(); ++y) {
      for (int x = 0; x < saved.width(); ++x) {
        // Counts exact matches, so blended edge pixels are left out. The column tells the chart: x
        // 433 still belongs to chart 0, x 434 to chart 1.
        if (saved.pixel(x, y) == colour.rgb()) ++found[static_cast<std::size_t>(x / third)];
      }
    }
    SCOPED_TRACE(colour.name().toStdString());
    for (int c = 0; c < 3; ++c) {
      if (c == chart)
        EXPECT_GT(found[static_cast<std::size_t>(c)], 2000);  // line, band, legend marks, title
      else
        EXPECT_EQ(found[static_cast<std::size_t>(c)], 0);
    }
  }
}

TEST_F(HistogramCharts, AFailedSaveIsShownInTheErrorBoxAndLeavesTheChartsAsTheyWere) {
  const TempDir dir;
  Run(Stripes());
  // Moves away from the designed linear scale, so that a failed save that reset the charts would
  // be noticed.
  Action("Logarithmic Scale")->trigger();
  const std::vector<Shape> before = Shapes();
  // A name typed without a suffix gets the one of its kind.
  for (const auto& [item, suffix] :
       {std::pair{"Save Counts As\u2026", ".csv"}, std::pair{"Save Charts As\u2026", ".png"}}) {
    SCOPED_TRACE(item);
    // The folder "missing" does not exist, so no file can be created in it.
    const QString path = QString::fromStdString((dir.Path() / "missing" / "file").string());
    shown.clear();
    AnswerFileDialog(path);
    Action(item)->trigger();
    EXPECT_EQ(shown, QStringList{"Cannot create file " + path + suffix + "."});
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "missing"));
    const std::vector<Shape> after = Shapes();
    for (std::size_t c = 0; c < 3; ++c) {
      EXPECT_EQ(after[c].points, before[c].points);
      EXPECT_EQ(after[c].logarithmic, before[c].logarithmic);
    }
    EXPECT_EQ(Histograms().Runs().size(), 1u);
  }
}

TEST_F(HistogramCharts, SavedCountsAreTheCopiedCsv) {
  const TempDir dir;
  const std::filesystem::path file = dir.Path() / "counts.csv";
  Run(ThreePixels());
  AnswerFileDialog(QString::fromStdString(file.string()));
  Action("Save Counts As\u2026")->trigger();
  QFile saved(QString::fromStdString(file.string()));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromLatin1(saved.readAll()), ExpectedCsv({ThreePixelsCounts()}));
}

TEST_F(HistogramCharts, StatisticsShowTheLatestRunsFiguresPerChannel) {
  Run(Stripes());
  Run(ThreePixels());
  std::vector<QStringList> rows;
  QString caption, title;
  // Runs while the box is open, since the trigger below does not return until it is closed. It
  // copies the texts out and closes the box, and the comparisons follow after the trigger.
  QTimer::singleShot(0, [&] {
    QWidget* box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = qobject_cast<TStatisticsBox*>(QApplication::activeModalWidget())); }));
    title = box->windowTitle();
    const auto* table = box->findChild<QGridLayout*>("statisticsTable");
    ASSERT_NE(table, nullptr);
    for (int row = 0; row < table->rowCount(); ++row) {
      QStringList cells;
      for (int column = 0; column < table->columnCount(); ++column) {
        const QLayoutItem* item = table->itemAtPosition(row, column);
        const auto* label = item != nullptr ? qobject_cast<QLabel*>(item->widget()) : nullptr;
        cells << (label != nullptr ? label->text() : QString());
      }
      rows.push_back(cells);
    }
    for (const QLabel* label : box->findChildren<QLabel*>()) {
      if (label->text().startsWith("Run")) caption = label->text();
    }
    box->close();
  });
  Action("Statistics")->trigger();

  EXPECT_EQ(title, "Statistics");
  EXPECT_EQ(caption, "Run 2 of 2");
  // Worked out by hand: red 255, 255, 30; green 20, 40, 0; blue 0, 10, 255.
  const std::vector<QStringList> expected{
      {"", "Red", "Green", "Blue"},
      {"Pixels", "3", "3", "3"},
      {"Min", "30", "0", "0"},
      {"Max", "255", "40", "255"},
      {"Mean", "180.0000", "20.0000", "88.3333"},
      {"Median", "255", "20", "10"},
      {"Standard deviation", "106.0660", "16.3299", "117.9218"},
      {"Count at 0", "0", "1", "1"},
      {"Count at 255", "2", "0", "1"},
  };
  // The median is the middle of the three sorted values. The deviation divides by the number of
  // pixels, not by one less: green has mean 20 and squared distances 0, 400 and 400, so 800 / 3 =
  // 266.67, whose root is 16.3299.
  EXPECT_EQ(rows, expected);
}

TEST(StatisticsBox, AChannelWithoutPixelsHasNoValuesAndLargeCountsAreGrouped) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  histogram::TChannelCounts counts;
  counts.Red[0] = 2'000'000;
  const TStatisticsBox box(counts, 1, 1);
  // The box is built between the two locale changes, so its texts must be formatted in the
  // constructor to show the commas checked below.
  QLocale::setDefault(QLocale::system());
  const auto* table = box.findChild<QGridLayout*>("statisticsTable");
  const auto cell = [&](int row, int column) {
    return qobject_cast<QLabel*>(table->itemAtPosition(row, column)->widget())->text();
  };
  EXPECT_EQ(cell(1, 1), "2,000,000");                                           // red pixels
  EXPECT_EQ(cell(7, 1), "2,000,000");                                           // red at 0
  // Rows 2 to 6 are minimum, maximum, mean, median and standard deviation, which have no meaning
  // without pixels and show an en dash. The pixel count stays a number, 0, as checked for blue
  // below.
  for (int row = 2; row <= 6; ++row) EXPECT_EQ(cell(row, 2), "\u2013") << row;  // green: none
  EXPECT_EQ(cell(1, 3), "0");
}

TEST_F(HistogramCharts, TheLogarithmicScaleSwitchesAllThreeChartsAtOnce) {
  Run(Stripes());
  // The charts start linear, so each trigger flips the state: on, off and on again.
  for (const bool on : {true, false, true}) {
    Action("Logarithmic Scale")->trigger();
    EXPECT_EQ(Action("Logarithmic Scale")->isChecked(), on);
    for (const Shape& shape : Shapes()) EXPECT_EQ(shape.logarithmic, on);
  }
}

TEST_F(HistogramCharts, ClearEmptiesTheChartsAndTheNextRunStartsAgainAtZero) {
  Run(Stripes());
  // A second run, so that clearing has to remove more than the latest one.
  Run(Stripes());
  Action("Clear Charts")->trigger();
  for (const Shape& shape : Shapes()) EXPECT_EQ(shape.points, 0);
  EXPECT_TRUE(Histograms().Runs().empty());

  Run(ThreePixels());
  for (const chart::TLineSeries* series : {form->Series1, form->Series2, form->Series3}) {
    ASSERT_EQ(series->Count(), 256);
    // Points are numbered on from run to run, so without the clearing this run would start at 512.
    EXPECT_EQ(series->XValues().front(), 0);
    EXPECT_EQ(series->XValues().back(), 255);
  }
  EXPECT_EQ(form->Series1->YValues()[255], 2);
  int at = 0;
  EXPECT_EQ(ReadoutNear(*form->Chart1, 0, at), "value 0: 0 pixels");  // one run: no run number
}

}  // namespace

}  // namespace rgbhist::ui
