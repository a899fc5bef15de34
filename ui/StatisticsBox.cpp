/*
 * Computes the statistics of each channel once, then lays them out as labels in a grid driven by
 * kChannels and kStatsFields. A channel becomes a column and a field a row, so both tables decide
 * the order shown. The figures are fixed at construction; the box keeps no reference to the
 * counts.
 */
#include "ui/StatisticsBox.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <array>

#include "chart/NumberFormat.h"
#include "histogram/Channels.h"
#include "histogram/StatsFields.h"

namespace rgbhist::ui {

namespace {

const QString kNone = QStringLiteral("\u2013");

QString ValueText(const std::optional<histogram::StatsValue>& value, const QLocale& locale) {
  if (!value) return kNone;
  // Whole numbers pass through double, which is exact up to 2^53.
  if (const auto* whole = std::get_if<std::uint64_t>(&*value))
    return chart::FormatNumber(static_cast<double>(*whole), locale);
  return locale.toString(std::get<double>(*value), 'f', histogram::kStatsDecimals);
}

}  // namespace

TStatisticsBox::TStatisticsBox(const histogram::TChannelCounts& counts, int run, int runs, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(tr("Statistics"));
  setModal(true);

  auto* table = new QGridLayout;
  table->setObjectName("statisticsTable");
  table->setHorizontalSpacing(16);
  std::array<histogram::ChannelStats, histogram::kChannels.size()> stats;
  for (std::size_t c = 0; c < histogram::kChannels.size(); ++c)
    stats[c] = histogram::ComputeStats(counts.*histogram::kChannels[c].table);
  const auto add = [&](int row, int column, const QString& text, Qt::Alignment alignment) {
    auto* cell = new QLabel(text, this);
    cell->setTextInteractionFlags(Qt::TextSelectableByMouse);
    table->addWidget(cell, row, column, alignment);
  };
  for (std::size_t c = 0; c < histogram::kChannels.size(); ++c) {
    // Column 0 is left for the field titles, so channel 0 stands in column 1.
    add(0, static_cast<int>(c) + 1, tr(histogram::kChannels[c].title), Qt::AlignRight);
  }
  for (std::size_t f = 0; f < histogram::kStatsFields.size(); ++f) {
    const histogram::StatsField& field = histogram::kStatsFields[f];
    const int row = static_cast<int>(f) + 1;
    add(row, 0, tr(field.title), Qt::AlignLeft);
    for (std::size_t c = 0; c < histogram::kChannels.size(); ++c) {
      add(row, static_cast<int>(c) + 1, ValueText(field.value(stats[c]), locale()), Qt::AlignRight);
    }
  }

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // The Close button has the reject role, so it arrives as rejected, not accepted.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Run %1 of %2").arg(run).arg(runs), this));
  layout->addLayout(table);
  layout->addWidget(buttons);
  // Ties the dialog to its layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace rgbhist::ui
