#pragma once

#include <QStaticText>
#include <QWidget>

#include <vector>

namespace rgbhist::ui {

// A table of figures drawn as text: a column of row titles on the left and a
// right-aligned column of figures per channel. It draws its cells itself, each
// laid out once when its text changes, and its columns only ever grow: while
// a region is dragged every figure changes at every step, and a table of
// labels would lay the window out again each time and shift the chart beside
// it.
class TFiguresTable : public QWidget {
  Q_OBJECT

 public:
  explicit TFiguresTable(QWidget* parent = nullptr);

  // The first column: the corner's text, then one title per row.
  void SetTitles(const QStringList& titles);
  // One list per figure column: its heading, then one text per row. A
  // different number of columns starts the widths afresh.
  void SetColumns(const std::vector<QStringList>& columns);

  int ColumnCount() const { return static_cast<int>(cells_.size()); }  // with the titles
  int RowCount() const;                                                // with the headings
  QString Text(int row, int column) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Sets a column's texts; true when any changed.
  bool SetColumn(std::size_t column, const QStringList& texts);
  int RowHeight() const;

  std::vector<std::vector<QStaticText>> cells_;  // [column][row], column 0 the titles
  std::vector<int> widths_;                      // per column, the widest text so far
};

}  // namespace rgbhist::ui
