/*
 * Checks the main window as a user first meets it: where its controls sit, when scroll bars
 * appear, how focus travels and what the keys do. Each test gets a newly built form that is shown
 * and active before the body runs. Positions are compared in the form's own coordinates, and key
 * presses are judged by the points they add to a chart series.
 */
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "app/Application.h"
#include "chart/Chart.h"
#include "chart/LineSeries.h"
#include "picture/Bitmap.h"
#include "picture/Icon.h"
#include "ui/Image.h"
#include "ui/Unit1.h"

namespace rgbhist::ui {

namespace {

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm1>();
    form->show();
    form->activateWindow();
    // Keyboard focus belongs to the active window, so the focus tests depend on this wait. A
    // failure here keeps the test body from running.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }

  // A control's rectangle in the window's client area.
  QRect Placed(QWidget* control) const { return QRect(control->mapTo(form.get(), QPoint(0, 0)), control->size()); }

  // Searches the form's descendants, and gives null if there is no scroll area.
  QScrollArea* Scroller() const { return form->findChild<QScrollArea*>(); }

  std::unique_ptr<TForm1> form;
};

TEST_F(MainWindow, OpensAtItsDesignedPlaceAndSize) {
  // frameGeometry includes any window frame, so this checks the outer size, whereas resize() in
  // the tests below sets the client size.
  EXPECT_EQ(form->frameGeometry(), QRect(218, 122, 577, 449));
  EXPECT_EQ(form->windowTitle(), "Show RGB Histogram");
  struct Expected {
    QWidget* control;
    QRect rect;
  };
  for (const auto& [control, rect] : std::vector<Expected>{{form->Image1, {8, 56, 329, 241}},
                                                           {form->Button1, {8, 320, 81, 33}},
                                                           {form->Chart1, {344, 16, 217, 121}},
                                                           {form->Chart2, {344, 144, 217, 121}},
                                                           {form->Chart3, {344, 272, 217, 113}},
                                                           {form->Button2, {96, 320, 153, 33}}}) {
    EXPECT_EQ(Placed(control), rect) << control->objectName().toStdString();
  }
  EXPECT_EQ(form->Button1->text(), "OpenFile");
  EXPECT_EQ(form->Button2->text(), "Show RGB Histogram");
  EXPECT_TRUE(form->Button1->font().bold());
  EXPECT_EQ(form->Chart1->titleText(), "R Histogram");
  EXPECT_EQ(form->Chart2->titleText(), "G Histogram");
  EXPECT_EQ(form->Chart3->titleText(), "B Histogram");
  EXPECT_EQ(form->Image1->Picture().Graphic(), nullptr);
  EXPECT_FALSE(form->Image1->Stretch());
}

TEST_F(MainWindow, NothingMovesWhenTheWindowGrows) {
  form->resize(900, 700);
  // Lets the pending resize and layout events run, so that the positions are read after the window
  // has settled.
  QApplication::processEvents();
  EXPECT_EQ(Placed(form->Image1), QRect(8, 56, 329, 241));
  EXPECT_EQ(Placed(form->Chart3), QRect(344, 272, 217, 113));
}

TEST_F(MainWindow, ScrollBarsAppearExactlyWhenTheClientAreaIsTooSmall) {
  struct Case {
    QSize client;
    bool horizontal;
    bool vertical;
  };
  // The controls reach to x = 344 + 217 = 561 and y = 272 + 113 = 385, so a client area of exactly
  // that width or height needs no bar and one pixel less does. In the two cases with a single bar,
  // the other direction has room to spare (449 against 385, 600 against 561), so the first bar
  // doesn't force a second. The last case repeats the first to show that the bars go away again.
  const std::vector<Case> cases{{{577, 449}, false, false}, {{561, 449}, false, false}, {{560, 449}, true, false},
                                {{600, 385}, false, false}, {{600, 384}, false, true},  {{500, 300}, true, true},
                                {{577, 449}, false, false}};
  for (const auto& c : cases) {
    form->resize(c.client);
    QApplication::processEvents();
    EXPECT_EQ(Scroller()->horizontalScrollBar()->isVisible(), c.horizontal)
        << c.client.width() << "x" << c.client.height();
    EXPECT_EQ(Scroller()->verticalScrollBar()->isVisible(), c.vertical) << c.client.width() << "x" << c.client.height();
  }
}

TEST_F(MainWindow, FocusStartsOnOpenFileAndTabMovesBetweenTheButtonsOnly) {
  EXPECT_EQ(QApplication::focusWidget(), form->Button1);
  // Each key goes to whichever widget has the focus at that moment, so the target is looked up
  // anew. With two stops, the second Tab wraps round to the first button.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), form->Button2);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), form->Button1);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), form->Button2);
  for (QWidget* control : {static_cast<QWidget*>(form->Image1), static_cast<QWidget*>(form->Chart1),
                           static_cast<QWidget*>(form->Chart2), static_cast<QWidget*>(form->Chart3)}) {
    EXPECT_EQ(control->focusPolicy(), Qt::NoFocus) << control->objectName().toStdString();
  }
}

TEST_F(MainWindow, EnterAndSpaceClickTheFocusedButtonAndEscapeDoesNothing) {
  form->Button2->setFocus();
  QTest::keyClick(form->Button2, Qt::Key_Return);
  // No picture is loaded, yet each click appends 256 points to the series. The count thus tells
  // the number of clicks: 256 after Return, 512 after Space, and still 512 after Escape.
  EXPECT_EQ(form->Series1->Count(), 256);
  QTest::keyClick(form->Button2, Qt::Key_Space);
  EXPECT_EQ(form->Series1->Count(), 512);
  QTest::keyClick(form->Button2, Qt::Key_Escape);
  EXPECT_EQ(form->Series1->Count(), 512);
  EXPECT_TRUE(form->isVisible());
  // The default mark has to be on the button that holds the focus, not on the first one.
  EXPECT_TRUE(form->Button2->isDefault());
  EXPECT_FALSE(form->Button1->isDefault());
}

}  // namespace

}  // namespace rgbhist::ui
