// The Explorer and the main window's keys: what a user reaches without the
// mouse, and what the Explorer counts of the shown picture.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "app/Application.h"
#include "chart/Chart.h"
#include "chart/HistogramChart.h"
#include "histogram/PixelCounting.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "ui/Explorer.h"
#include "ui/ExplorerPicturePane.h"
#include "ui/FileDialogAnswer.h"
#include "ui/HistogramCharts.h"
#include "ui/Image.h"
#include "ui/PictureFiles.h"
#include "ui/QStringPrinter.h"
#include "ui/Unit1.h"

namespace rgbhist::ui {

namespace {

// 40 x 30: red x * 6, green y * 8, blue 255 - x, so that every region
// counts something of its own.
QRgb Pixel(int x, int y) { return qRgb(x * 6, y * 8, 255 - x); }

// Shows the main window and writes a picture whose every pixel is known from Pixel(), so that the
// tests can compare the Explorer's figures with counts of their own. Error boxes are accepted as
// they appear and their texts kept in `shown`.
class Explorer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The locale is set before the form is made, so that the texts the tests compare do not depend
    // on the machine's own settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    form = std::make_unique<TForm1>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    boxWatch = QObject::connect(app::Application(), &app::TApplication::errorBoxShown, [this](QWidget* box) {
      shown << static_cast<QMessageBox*>(box)->text();
      static_cast<QMessageBox*>(box)->accept();
    });
    // The comma in the name makes the CSV tests cover quoting: unquoted, it would split the file
    // field in two.
    path = QString::fromStdString(dir.Write("stripes, 2.bmp", picture_files::Bmp24(40, 30, Pixel)));
  }
  void TearDown() override {
    QObject::disconnect(boxWatch);
    // The form goes while the test's locale is still in force; only then is the default put back
    // for later tests.
    form.reset();
    QLocale::setDefault(previousLocale);
  }

  // Sends Ctrl+E to the main window and finds the Explorer among its children by object name. A
  // second call sends the key again, which must lead to the same window.
  TExplorer& OpenExplorer() {
    QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier);
    auto* explorer = form->findChild<TExplorer*>("explorer");
    EXPECT_NE(explorer, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(explorer));
    return *explorer;
  }

  // The counts the test works out itself for the pixels of `rect`.
  static histogram::TPixelCounts Expected(histogram::TPixelRect rect) {
    histogram::TPixelCounts counts;
    // Right() and Bottom() are exclusive: {5, 6, 10, 4} covers columns 5 to 14 and rows 6 to 9, 40
    // pixels.
    for (int y = rect.top; y < rect.Bottom(); ++y) {
      for (int x = rect.left; x < rect.Right(); ++x) {
        const QRgb p = Pixel(x, y);
        const auto r = static_cast<std::uint8_t>(qRed(p));
        const auto g = static_cast<std::uint8_t>(qGreen(p));
        const auto b = static_cast<std::uint8_t>(qBlue(p));
        ++counts.Red[r];
        ++counts.Green[g];
        ++counts.Blue[b];
        // Fixed-point weights that add up to 65536, so white stays 255; the 32768 rounds to the
        // nearest. The pixel at 0, 0 is (0, 0, 255): 255 * 7471 + 32768 = 1937873, which shifted
        // by 16 gives 29.
        ++counts.Luminance[(r * 19595 + g * 38470 + b * 7471 + 32768) >> 16];
        // Value is the largest of the three channels. In this picture that is often blue, which
        // never falls below 255 - 39 = 216.
        ++counts.Value[std::max({r, g, b})];
      }
    }
    return counts;
  }

  // Initialised when the fixture is constructed, thus before SetUp() changes the default.
  const QLocale previousLocale;
  TempDir dir;
  QString path;
  std::unique_ptr<TForm1> form;
  QStringList shown;
  QMetaObject::Connection boxWatch;
};

TEST_F(Explorer, CtrlEOpensOneWindowThatFollowsTheShownPicture) {
  TExplorer& explorer = OpenExplorer();
  EXPECT_FALSE(explorer.isModal());
  // The picture is opened after the Explorer, so the counts can match only if the open window
  // takes up the change.
  form->OpenPictureFile(path);
  EXPECT_EQ(explorer.Counts(), Expected({0, 0, 40, 30}));
  EXPECT_TRUE(form->Histograms().Runs().empty());  // nothing appended to the designed charts
  // Comparing addresses shows that the second Ctrl+E made no new window.
  EXPECT_EQ(&OpenExplorer(), &explorer);
  EXPECT_EQ(form->findChildren<TExplorer*>().size(), 1);
}

TEST_F(Explorer, OpensFromTheMenuAndFromADoubleClickOnAChart) {
  form->Histograms().Menu().actions().front()->trigger();
  auto* explorer = form->findChild<TExplorer*>("explorer");
  ASSERT_NE(explorer, nullptr);
  EXPECT_TRUE(explorer->isVisible());
  // Closing hides the window but must not destroy it, as the double click is expected to show the
  // same object again.
  explorer->close();
  QTest::mouseDClick(form->Chart2, Qt::LeftButton);
  EXPECT_TRUE(explorer->isVisible());
}

TEST_F(Explorer, KeysOneToSixChooseTheChannelAndCtrlLTheScale) {
  form->OpenPictureFile(path);
  TExplorer& explorer = OpenExplorer();
  // Each key stands with the number of layers its view draws; its place in the array is the
  // expected View(). Key 4 is the one that shows three channels at once.
  const std::pair<Qt::Key, std::size_t> keys[] = {{Qt::Key_1, 1}, {Qt::Key_2, 1}, {Qt::Key_3, 1},
                                                  {Qt::Key_4, 3}, {Qt::Key_5, 1}, {Qt::Key_6, 1}};
  // Runs from key 6 down to key 1, so every step has to change the view from the one before.
  for (int k = 5; k >= 0; --k) {
    QTest::keyClick(&explorer, keys[k].first);
    EXPECT_EQ(explorer.View(), k);
    EXPECT_EQ(explorer.Chart().Layers().size(), keys[k].second);
  }
  // Luminance: its layer holds the luminance counts.
  QTest::keyClick(&explorer, Qt::Key_5);
  const histogram::TPixelCounts expected = Expected({0, 0, 40, 30});
  // All 256 values are compared, as a layer of the wrong channel could agree at many of them where
  // both are zero.
  for (std::size_t v = 0; v < 256; ++v) {
    EXPECT_EQ(explorer.Chart().Layers().front().counts[v], static_cast<double>(expected.Luminance[v])) << v;
  }
  EXPECT_FALSE(explorer.Chart().Logarithmic());
  QTest::keyClick(&explorer, Qt::Key_L, Qt::ControlModifier);
  EXPECT_TRUE(explorer.Chart().Logarithmic());
  QTest::keyClick(&explorer, Qt::Key_L, Qt::ControlModifier);
  EXPECT_FALSE(explorer.Chart().Logarithmic());
}

TEST_F(Explorer, CtrlCCopiesTheShownHistogramAsCsvNamingPictureAndRegion) {
  form->OpenPictureFile(path);
  TExplorer& explorer = OpenExplorer();
  QTest::keyClick(&explorer, Qt::Key_6);
  QTest::keyClick(&explorer, Qt::Key_C, Qt::ControlModifier);
  const QString value = QGuiApplication::clipboard()->text();
  // No pixel has value 0, since blue is at least 216, so the first row counts 0. The region reads
  // width x height + left + top, here the whole picture.
  EXPECT_TRUE(value.startsWith("value,count,file,region\n0,0,\"stripes, 2.bmp\",40x30+0+0\n"))
      << value.left(80).toStdString();
  // One header line and 256 rows, each ended by a line feed.
  EXPECT_EQ(value.count('\n'), 257);

  QTest::keyClick(&explorer, Qt::Key_4);
  // Left 5, top 6, width 10, height 4: set directly, without dragging, to check that the export
  // follows the region.
  explorer.PicturePane().SetRegion(histogram::TPixelRect{5, 6, 10, 4});
  QTest::keyClick(&explorer, Qt::Key_C, Qt::ControlModifier);
  const QString rgb = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(rgb.startsWith("value,red,green,blue,file,region\n")) << rgb.left(80).toStdString();
  const histogram::TPixelCounts region = Expected({5, 6, 10, 4});
  // Value 48 is telling here: red is 48 in column 8 (4 pixels), green is 48 in row 6 (10 pixels)
  // and blue never is, so the row reads 48,4,10,0. Swapped channels or a count of the whole
  // picture would show.
  EXPECT_TRUE(rgb.contains(QStringLiteral("\n48,%1,%2,%3,\"stripes, 2.bmp\",10x4+5+6\n")
                               .arg(region.Red[48])
                               .arg(region.Green[48])
                               .arg(region.Blue[48])));
}

TEST_F(Explorer, ARegionDraggedOnThePictureIsCountedAtEveryStep) {
  form->OpenPictureFile(path);
  TExplorer& explorer = OpenExplorer();
  TExplorerPicturePane& pane = explorer.PicturePane();
  const QRect drawn = pane.PictureRect();
  ASSERT_FALSE(drawn.isEmpty());
  // Maps a picture pixel to the middle of its area on the pane, so that rounding cannot land on a
  // neighbour. Drawn 400 wide, column 2 covers 20 to 29 and gives (800 + 200) / 40 = 25.
  const auto at = [&](int x, int y) {
    return QPoint(drawn.left() + (x * drawn.width() + drawn.width() / 2) / 40,
                  drawn.top() + (y * drawn.height() + drawn.height() / 2) / 30);
  };
  QTest::mousePress(&pane, Qt::LeftButton, Qt::NoModifier, at(2, 3));
  // The counts are compared while the button is still down, so a recount made only on release
  // would fail.
  for (const QPoint to : {at(10, 10), at(20, 12), at(30, 25)}) {
    QTest::mouseMove(&pane, to);
    ASSERT_TRUE(pane.Region().has_value());
    EXPECT_EQ(explorer.Counts(), Expected(*pane.Region()));
  }
  QTest::mouseRelease(&pane, Qt::LeftButton, Qt::NoModifier, at(30, 25));
  EXPECT_EQ(pane.PicturePixelAt(at(2, 3)), QPoint(2, 3));
  // The pixel under the release point is not part of the region: from 2, 3 to 30, 25 gives 30 - 2
  // = 28 columns and 25 - 3 = 22 rows.
  EXPECT_EQ(*pane.Region(), (histogram::TPixelRect{2, 3, 28, 22}));
  EXPECT_TRUE(explorer.findChild<QLabel*>("area")->text().startsWith("Region at 2, 3: 28"));

  // Escape clears the range first, then the region, then closes.
  QTest::keyClick(&explorer, Qt::Key_Right, Qt::ShiftModifier);
  // With no range yet, the first Shift+Right starts one at the single value 128.
  EXPECT_EQ(explorer.Chart().Range(), (histogram::ValueRange{128, 128}));
  QTest::keyClick(&explorer, Qt::Key_Up, Qt::ShiftModifier);
  QTest::keyClick(&explorer, Qt::Key_Right, Qt::ShiftModifier);
  // Up and Right with Shift both extend the upper end, together from 128 to 130, while the lower
  // end stays.
  EXPECT_EQ(explorer.Chart().Range(), (histogram::ValueRange{128, 130}));
  EXPECT_TRUE(explorer.findChild<QLabel*>("range")->text().contains("128\u2013130"));
  QTest::keyClick(&explorer, Qt::Key_Escape);
  // The region must survive this first Escape; the next one removes it and brings back the counts
  // of the whole picture.
  EXPECT_FALSE(explorer.Chart().Range());
  QTest::keyClick(&explorer, Qt::Key_Escape);
  EXPECT_FALSE(pane.Region());
  EXPECT_EQ(explorer.Counts(), Expected({0, 0, 40, 30}));
  QTest::keyClick(&explorer, Qt::Key_Escape);
  EXPECT_FALSE(explorer.isVisible());
}

TEST_F(Explorer, TheRunsAreListedAndAChosenRunIsShown) {
  form->OpenPictureFile(path);
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  TExplorer& explorer = OpenExplorer();
  auto* sources = explorer.findChild<QComboBox*>("source");
  // The shown picture comes first in the list and the runs follow, so one run makes two entries.
  ASSERT_EQ(sources->count(), 2);
  EXPECT_EQ(sources->itemText(1), "Run 1: stripes, 2.bmp, 40 \u00D7 30");
  // With the picture gone, the counts below can come only from the stored run.
  form->Image1->Picture().SetGraphic(nullptr);
  // SetSource() numbers the runs from 0, so 0 means "Run 1", which is entry 1 of the list.
  explorer.SetSource(0);
  histogram::TPixelCounts run = Expected({0, 0, 40, 30});
  // A run keeps red, green and blue alone, so luminance and value are expected to be all zero.
  run.Luminance = {};
  run.Value = {};
  EXPECT_EQ(explorer.Counts(), run);
}

TEST_F(Explorer, MenuKeyAndShiftF10OpenTheChartsMenu) {
  for (const auto& [key, modifiers] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
                                       std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
    QMenu& menu = form->Histograms().Menu();
    // The menu must be closed before each key, or the second key would pass on the menu the first
    // one opened.
    ASSERT_FALSE(menu.isVisible());
    QTest::keyClick(form.get(), key, modifiers);
    EXPECT_TRUE(WaitUntil([&] { return menu.isVisible(); }));
    menu.close();
  }
}

TEST_F(Explorer, CtrlOOpensThePictureDialog) {
  // The answer is arranged before the key is sent, as the dialog then has to be answered while it
  // is open.
  AnswerFileDialog(path);
  QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
  EXPECT_TRUE(WaitUntil([&] { return form->Image1->Picture().Graphic() != nullptr; }));
  EXPECT_EQ(form->PictureFile(), path);
  EXPECT_TRUE(form->Image1->Stretch());
}

TEST_F(Explorer, CtrlCCopiesTheRunsWithTheirFileLast) {
  form->OpenPictureFile(path);
  // Emptied first, so that the check below sees whether Ctrl+C without a run leaves the clipboard
  // alone, whatever an earlier test copied.
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());  // no run yet
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier);
  const QString csv = QGuiApplication::clipboard()->text();
  // Value 0 is red's in column 0 (30 pixels) and green's in row 0 (40 pixels), and never blue's;
  // hence 30,40,0 after run 1.
  EXPECT_TRUE(csv.startsWith("run,value,red,green,blue,file\n1,0,30,40,0,\"stripes, 2.bmp\"\n"))
      << csv.left(80).toStdString();
}

TEST_F(Explorer, F1ShowsTheHelp) {
  QTest::keyClick(form.get(), Qt::Key_F1);
  auto* text = form->findChild<QLabel*>("helpText");
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->isVisible());
  for (const char* named : {"Explore", "Clear Charts", "Ctrl+E", "Shift+F10", "Ctrl+O", "F1"}) {
    EXPECT_TRUE(text->text().contains(named)) << named;
  }
}

TEST_F(Explorer, ADroppedFileIsTakenAsACopy) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ShiftModifier);
  // The drag proposes a move, as with Shift held. The window must turn it into a copy in both
  // events, since a source told of a move may delete its file.
  enter.setDropAction(Qt::MoveAction);
  QApplication::sendEvent(form.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ShiftModifier);
  drop.setDropAction(Qt::MoveAction);
  QApplication::sendEvent(form.get(), &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
  // The wait allows for a load that starts only after the drop event has returned.
  EXPECT_TRUE(WaitUntil([&] { return form->Image1->Picture().Graphic() != nullptr; }));
}

TEST_F(Explorer, SavesTheChartAsPngAndSvgAndTheHistogramAsCsv) {
  form->OpenPictureFile(path);
  TExplorer& explorer = OpenExplorer();
  const QString png = QString::fromStdString((dir.Path() / "chart.png").string());
  const QString svg = QString::fromStdString((dir.Path() / "chart.svg").string());
  const QString csv = QString::fromStdString((dir.Path() / "counts.csv").string());
  // SaveAs() gets nothing but a path, so the ending of the name decides between PNG, SVG and CSV.
  explorer.SaveAs(png);
  explorer.SaveAs(svg);
  explorer.SaveAs(csv);
  const QImage image(png);
  // The PNG is drawn at twice the chart's width and height.
  EXPECT_EQ(image.size(), explorer.Chart().size() * 2);
  QFile svgFile(svg);
  ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
  const QByteArray svgText = svgFile.readAll();
  EXPECT_TRUE(svgText.contains("<svg")) << svgText.left(200).toStdString();
  EXPECT_TRUE(svgText.contains("</svg>"));
  QFile csvFile(csv);
  ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
  // The file must match the Explorer's own CSV byte for byte.
  EXPECT_EQ(csvFile.readAll(), explorer.Csv());
  EXPECT_TRUE(shown.isEmpty());
}

TEST_F(Explorer, SaveDialogsStartInThePicturesFolderWithItsName) {
  form->OpenPictureFile(path);
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  QString folder;
  QString proposed;
  // The key press below returns only when the dialog has closed, so the dialog is read from a
  // timer that fires in its own event loop.
  QTimer::singleShot(0, [&] {
    QFileDialog* dialog = nullptr;
    // The condition also stores what it finds: the cast gives null until the active modal window
    // is a file dialog, and WaitUntil() keeps the events running meanwhile.
    ASSERT_TRUE(WaitUntil([&] { return (dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); }));
    folder = dialog->directory().absolutePath();
    proposed = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
    // Rejecting ends the dialog's loop without saving, which lets the test go on.
    dialog->reject();
  });
  QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(folder, QFileInfo(path).absolutePath());
  // The picture's name is proposed with its .bmp replaced by .csv; the comma and the space stay.
  EXPECT_EQ(proposed, "stripes, 2.csv");
}

}  // namespace

}  // namespace rgbhist::ui
