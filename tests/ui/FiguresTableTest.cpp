/*
 * Tests the table of figures through its cell texts, its size hint and a grabbed image of it.
 * Cells are addressed by column and then row, with the titles as column 0. The size tests compare
 * hints taken before and after a change, so they do not depend on the font of the machine.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "ui/FiguresTable.h"

namespace rgbhist::ui {

namespace {

// Counts the pixel columns that hold at least one dark pixel, a rough measure of how far text
// reaches across the image. The break keeps a column from counting twice.
int InkColumns(const QImage& image) {
  int columns = 0;
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) {
      if (qGray(image.pixel(x, y)) < 128) {
        ++columns;
        break;
      }
    }
  }
  return columns;
}

TEST(FiguresTable, HoldsTitlesAndColumnsAndDrawsThem) {
  TFiguresTable table;
  table.SetTitles({"Figures", "Pixels", "Mean"});
  table.SetColumns({{"Red", "1,200", "12.5000"}, {"Green", "1,200", "80.0000"}});
  // The titles count as a column: one of titles and two of figures make three.
  EXPECT_EQ(table.ColumnCount(), 3);
  EXPECT_EQ(table.RowCount(), 3);
  EXPECT_EQ(table.Text(0, 2), "Green");
  EXPECT_EQ(table.Text(2, 1), "12.5000");
  // A cell outside the table reads as an empty text instead of failing, here one column and one
  // row too far.
  EXPECT_EQ(table.Text(3, 1), QString());
  EXPECT_EQ(table.Text(0, 3), QString());
  // Each row is one pixel higher than the font.
  EXPECT_EQ(table.sizeHint().height(), 3 * (table.fontMetrics().height() + 1));

  table.resize(table.sizeHint());
  // Black on white keeps the threshold of InkColumns() valid under any desktop theme.
  QPalette palette = table.palette();
  palette.setColor(QPalette::Window, Qt::white);
  palette.setColor(QPalette::Text, Qt::black);
  table.setPalette(palette);
  const QImage drawn = table.grab().toImage();
  EXPECT_GT(InkColumns(drawn), table.sizeHint().width() / 3);  // three columns of text across it
}

// While a region is dragged the figures change at every step; the columns keep
// the widest text they held, so the table and what is beside it stay put.
TEST(FiguresTable, ColumnsGrowButNeverShrinkUntilTheirNumberChanges) {
  TFiguresTable table;
  table.SetTitles({"Figures", "Pixels"});
  table.SetColumns({{"Red", "1"}});
  const int narrow = table.sizeHint().width();
  table.SetColumns({{"Red", "1,234,567,890"}});
  const int wide = table.sizeHint().width();
  EXPECT_GT(wide, narrow);
  table.SetColumns({{"Red", "2"}});
  // The text is short again, yet the width stays that of the widest one held.
  EXPECT_EQ(table.sizeHint().width(), wide);
  EXPECT_EQ(table.Text(1, 1), "2");

  table.SetColumns({{"Red", "2"}, {"Green", "3"}});
  const int two = table.sizeHint().width();
  EXPECT_GT(two, narrow);
  // Going from two columns back to one discards the kept widths, so the table may shrink.
  table.SetColumns({{"Luminance", "2"}});
  EXPECT_LT(table.sizeHint().width(), two);
  EXPECT_EQ(table.ColumnCount(), 2);
}

TEST(FiguresTable, ANewFontLaysTheCellsOutAgain) {
  TFiguresTable table;
  table.SetTitles({"Figures", "Pixels"});
  table.SetColumns({{"Red", "1,234"}});
  const QSize before = table.sizeHint();
  QFont larger = table.font();
  larger.setPointSizeF(larger.pointSizeF() * 2);
  table.setFont(larger);
  // The font is doubled but only half as much again is asked for, which leaves room for rounding
  // and for spacing that does not grow with the font.
  EXPECT_GT(table.sizeHint().width(), before.width() * 3 / 2);
  EXPECT_GT(table.sizeHint().height(), before.height() * 3 / 2);
}

}  // namespace

}  // namespace rgbhist::ui
