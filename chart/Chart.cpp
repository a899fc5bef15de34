/*
 * Shows one line series as a widget, with a tooltip for the point under the mouse. Changes that
 * can move the plot go through Changed, which drops the cached plot_ and schedules a repaint.
 * paintEvent lays out the scene afresh and keeps its plot, so that hovering need not repeat the
 * layout. PointAt builds a plot itself when none is cached, as between a change and the next
 * paint.
 */
#include "chart/Chart.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

#include "chart/ChartFonts.h"
#include "chart/ChartPainter.h"

namespace rgbhist::chart {

TChart::TChart(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  // paintEvent covers every pixel, so Qt need not clear the area first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Series changes arrive here. Capturing this is sound because series_ is a member and goes when
  // the chart does.
  series_.SetOnChange([this] { Changed(); });
}

void TChart::setTitleText(const QString& text) {
  titleText_ = text;
  Changed();
}

void TChart::setTitleColor(QColor color) {
  titleColor_ = color;
  // A colour moves nothing, so the cached plot stays valid and Changed is not needed.
  update();
}

void TChart::setLogarithmic(bool logarithmic) {
  if (logarithmic == logarithmic_) return;
  logarithmic_ = logarithmic;
  Changed();
}

void TChart::SetPointReadout(PointReadout readout) {
  readout_ = std::move(readout);
  // Without mouse tracking Qt sends move events only while a button is held, so hovering would go
  // unnoticed.
  setMouseTracking(static_cast<bool>(readout_));
  if (!readout_) HideReadout();
}

int TChart::PointAt(QPoint position) {
  if (!plot_) plot_ = BuildScene().plot;
  if (!plot_->Area().contains(position)) return -1;
  return NearestPoint(series_, *plot_, position.x());
}

QSize TChart::sizeHint() const { return {217, 121}; }

QSize TChart::minimumSizeHint() const { return {80, 60}; }

ChartScene TChart::BuildScene() const {
  // The metrics are taken for this widget, so that texts are measured at the resolution they are
  // painted at.
  ChartSceneInput input{
      size(),   titleText_, QFontMetricsF(ChartTitleFont(), this), QFontMetricsF(ChartLabelFont(), this),
      locale(), series_};
  input.logarithmic = logarithmic_;
  return BuildChartScene(input);
}

void TChart::Changed() {
  plot_.reset();
  update();
}

bool TChart::event(QEvent* event) {
  // A menu opened here takes the mouse without a leave event for the chart.
  if (event->type() == QEvent::ContextMenu || event->type() == QEvent::MouseButtonPress) HideReadout();
  return QWidget::event(event);
}

void TChart::paintEvent(QPaintEvent* /*event*/) {
  const ChartScene scene = BuildScene();
  plot_ = scene.plot;
  QPainter painter(this);
  PaintChartScene(painter, scene, {palette(), titleColor_, ChartTitleFont(), ChartLabelFont()});
}

void TChart::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The layout depends on the size, so a plot kept from before would map the mouse to the wrong
  // points.
  plot_.reset();
}

void TChart::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  if (!readout_) return;
  const int index = PointAt(event->position().toPoint());
  if (index < 0) {
    HideReadout();
    return;
  }
  ShowReadout(readout_(index), event->globalPosition().toPoint());
}

void TChart::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  HideReadout();
}

void TChart::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // The tooltip is a separate window and would otherwise stay on screen after the chart is hidden.
  HideReadout();
}

void TChart::ShowReadout(const QString& text, QPoint globalPosition) {
  if (readoutLabel_ == nullptr) {
    // A tooltip of our own: QToolTip does not move a tip whose text stays.
    readoutLabel_ = new QLabel(this, Qt::ToolTip);
    readoutLabel_->setObjectName("pointReadout");
    readoutLabel_->setForegroundRole(QPalette::ToolTipText);
    readoutLabel_->setBackgroundRole(QPalette::ToolTipBase);
    readoutLabel_->setPalette(QToolTip::palette());
    readoutLabel_->setFont(QToolTip::font());
    readoutLabel_->setAutoFillBackground(true);
    readoutLabel_->setFrameStyle(QFrame::Box | QFrame::Plain);
    readoutLabel_->setMargin(2);
    readoutLabel_->setTextFormat(Qt::PlainText);
    // Lets the mouse through, so that a tip lying under the cursor does not take the move events
    // the chart needs.
    readoutLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    readoutLabel_->setAttribute(Qt::WA_ShowWithoutActivating);
  }
  if (readoutLabel_->text() != text) {
    readoutLabel_->setText(text);
    // Must come before the placing below, which needs the new size to decide on which side of the
    // cursor the tip goes.
    readoutLabel_->resize(readoutLabel_->sizeHint());
  }
  // Below and right of the cursor, flipped to the other side at a screen edge.
  const QSize size = readoutLabel_->size();
  QPoint at = globalPosition + QPoint(2, 16);
  if (const QScreen* shownOn = screen()) {
    const QRect room = shownOn->availableGeometry();
    // With the cursor at x 1900, a tip 60 wide and a right edge at 1919, 1902 + 60 is too far, so
    // the tip moves to 1838.
    if (at.x() + size.width() > room.right()) at.setX(globalPosition.x() - 2 - size.width());
    if (at.y() + size.height() > room.bottom()) at.setY(globalPosition.y() - 4 - size.height());
  }
  readoutLabel_->move(at);
  readoutLabel_->show();
}

void TChart::HideReadout() {
  if (readoutLabel_ != nullptr) readoutLabel_->hide();
}

}  // namespace rgbhist::chart
