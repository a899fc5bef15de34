/*
 * Keeps every cell as a laid-out QStaticText, so painting only places finished text. Titles and
 * figures both go through SetColumn, which skips unchanged cells and reports whether it altered
 * something; its callers then repaint, and tell the layout only if the size hint moved. `cells_`
 * and `widths_` must have the same length, with column 0 present from the constructor on.
 */
#include "ui/FiguresTable.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace rgbhist::ui {

namespace {

constexpr int kColumnGap = 14;
constexpr int kRowGap = 1;

int WidthOf(const QStaticText& text) { return static_cast<int>(std::ceil(text.size().width())); }

}  // namespace

TFiguresTable::TFiguresTable(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  cells_.resize(1);
  widths_.resize(1);
}

// The column must already exist. Its width is raised to fit a new text but not lowered for a
// shorter one.
bool TFiguresTable::SetColumn(std::size_t column, const QStringList& texts) {
  std::vector<QStaticText>& cells = cells_[column];
  bool changed = cells.size() != static_cast<std::size_t>(texts.size());
  cells.resize(static_cast<std::size_t>(texts.size()));
  for (std::size_t row = 0; row < cells.size(); ++row) {
    const QString& text = texts[static_cast<qsizetype>(row)];
    QStaticText& cell = cells[row];
    // A cell fresh from resize holds a null text, which compares equal to an empty one; the null
    // test makes sure it is still laid out.
    if (cell.text() == text && !cell.text().isNull()) continue;
    // Otherwise Qt could take a text with tags for rich text.
    cell.setTextFormat(Qt::PlainText);
    cell.setText(text);
    // Lays the text out in the widget's font before WidthOf measures it.
    cell.prepare(QTransform(), font());
    widths_[column] = std::max(widths_[column], WidthOf(cell));
    changed = true;
  }
  return changed;
}

void TFiguresTable::SetTitles(const QStringList& titles) {
  const QSize before = sizeHint();
  if (!SetColumn(0, titles)) return;
  if (sizeHint() != before) updateGeometry();
  update();
}

void TFiguresTable::SetColumns(const std::vector<QStringList>& columns) {
  const QSize before = sizeHint();
  if (columns.size() + 1 != cells_.size()) {
    cells_.resize(columns.size() + 1);
    widths_.resize(columns.size() + 1);
    for (std::size_t c = 1; c < cells_.size(); ++c) {
      cells_[c].clear();
      widths_[c] = 0;
    }
  }
  bool changed = false;
  // SetColumn stands left of the ||, so it runs for every column even after a change was found.
  for (std::size_t c = 0; c < columns.size(); ++c) changed = SetColumn(c + 1, columns[c]) || changed;
  if (!changed) return;
  if (sizeHint() != before) updateGeometry();
  update();
}

int TFiguresTable::RowCount() const {
  std::size_t rows = 0;
  for (const auto& column : cells_) rows = std::max(rows, column.size());
  return static_cast<int>(rows);
}

QString TFiguresTable::Text(int row, int column) const {
  if (column < 0 || column >= ColumnCount()) return {};
  const auto& cells = cells_[static_cast<std::size_t>(column)];
  return row >= 0 && row < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(row)].text() : QString();
}

int TFiguresTable::RowHeight() const { return fontMetrics().height() + kRowGap; }

// Widths of 60, 30 and 30 with two gaps of 14 give 148.
QSize TFiguresTable::sizeHint() const {
  int width = 0;
  for (const int w : widths_) width += w;
  width += kColumnGap * static_cast<int>(widths_.size() - 1);
  return {width, RowHeight() * RowCount()};
}

void TFiguresTable::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setPen(palette().text().color());
  painter.setFont(font());
  const int rowHeight = RowHeight();
  // Right-aligned columns end at the table's right edge, so any width the
  // layout adds falls between the titles and the figures.
  int right = width();
  // The test comes before the decrement: four columns are visited as 3, 2, 1, leaving the titles
  // for the loop below.
  for (std::size_t c = cells_.size(); c-- > 1;) {
    for (std::size_t row = 0; row < cells_[c].size(); ++row) {
      const QStaticText& cell = cells_[c][row];
      painter.drawStaticText(QPointF(right - cell.size().width(), static_cast<double>(row) * rowHeight), cell);
    }
    // Steps by the column's widest text, not this row's, to keep the columns aligned.
    right -= widths_[c] + kColumnGap;
  }
  for (std::size_t row = 0; row < cells_[0].size(); ++row) {
    painter.drawStaticText(QPointF(0, static_cast<double>(row) * rowHeight), cells_[0][row]);
  }
}

void TFiguresTable::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::FontChange) return;
  // Lay every cell out again in the new font.
  for (std::size_t c = 0; c < cells_.size(); ++c) {
    // Starts from zero so that a smaller font can narrow the column.
    widths_[c] = 0;
    for (QStaticText& cell : cells_[c]) {
      cell.prepare(QTransform(), font());
      widths_[c] = std::max(widths_[c], WidthOf(cell));
    }
  }
  updateGeometry();
  update();
}

}  // namespace rgbhist::ui
