#include "ui/StatisticsBox.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <array>
#include <utility>

#include "chart/NumberFormat.h"
#include "histogram/ChannelStats.h"

namespace {

constexpr int kDecimals = 4;  // as the command line gives mean and deviation
const QString kNone = QStringLiteral("\u2013");

// One row of figures: its name and its text for a channel's statistics.
struct Figure {
  const char* name;
  QString (*text)(const ChannelStats&, const QLocale&);
};

QString Whole(std::int64_t value, const QLocale& locale) { return FormatNumber(static_cast<double>(value), locale); }

QString Decimal(double value, const QLocale& locale) { return locale.toString(value, 'f', kDecimals); }

const std::array<Figure, 8> kFigures{{
    {"Pixels", [](const ChannelStats& s, const QLocale& l) { return Whole(s.pixels, l); }},
    {"Min", [](const ChannelStats& s, const QLocale& l) { return s.values ? Whole(s.values->min, l) : kNone; }},
    {"Max", [](const ChannelStats& s, const QLocale& l) { return s.values ? Whole(s.values->max, l) : kNone; }},
    {"Mean", [](const ChannelStats& s, const QLocale& l) { return s.values ? Decimal(s.values->mean, l) : kNone; }},
    {"Median", [](const ChannelStats& s, const QLocale& l) { return s.values ? Whole(s.values->median, l) : kNone; }},
    {"Standard deviation",
     [](const ChannelStats& s, const QLocale& l) { return s.values ? Decimal(s.values->stddev, l) : kNone; }},
    {"Count at 0", [](const ChannelStats& s, const QLocale& l) { return Whole(s.at0, l); }},
    {"Count at 255", [](const ChannelStats& s, const QLocale& l) { return Whole(s.at255, l); }},
}};

}  // namespace

TStatisticsBox::TStatisticsBox(const TChannelCounts& counts, int run, int runs, QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Statistics"));
  setModal(true);

  auto* table = new QGridLayout;
  table->setObjectName("statisticsTable");
  table->setHorizontalSpacing(16);
  const std::array<std::pair<const char*, ChannelStats>, 3> channels{
      {{"Red", ComputeStats(counts.Red)}, {"Green", ComputeStats(counts.Green)}, {"Blue", ComputeStats(counts.Blue)}}};
  const auto add = [&](int row, int column, const QString& text, Qt::Alignment alignment) {
    auto* cell = new QLabel(text, this);
    cell->setTextInteractionFlags(Qt::TextSelectableByMouse);
    table->addWidget(cell, row, column, alignment);
  };
  for (int c = 0; c < static_cast<int>(channels.size()); ++c) {
    add(0, c + 1, tr(channels[static_cast<std::size_t>(c)].first), Qt::AlignRight);
  }
  for (int f = 0; f < static_cast<int>(kFigures.size()); ++f) {
    const Figure& figure = kFigures[static_cast<std::size_t>(f)];
    add(f + 1, 0, tr(figure.name), Qt::AlignLeft);
    for (int c = 0; c < static_cast<int>(channels.size()); ++c) {
      add(f + 1, c + 1, figure.text(channels[static_cast<std::size_t>(c)].second, locale()), Qt::AlignRight);
    }
  }

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Run %1 of %2").arg(run).arg(runs), this));
  layout->addLayout(table);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}
