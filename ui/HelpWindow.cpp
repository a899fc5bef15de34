/*
 * Builds a small dialog with one block of formatted help text above a Close button. All the work
 * is done in the constructor, so an instance only has to be shown.
 */
#include "ui/HelpWindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace rgbhist::ui {

THelpWindow::THelpWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("help");
  setWindowTitle(tr("Histogram Help"));
  setModal(false);
  auto* text = new QLabel(this);
  text->setObjectName("helpText");
  text->setTextFormat(Qt::RichText);
  text->setWordWrap(true);
  // The adjacent literals join into one string, so tr() looks up the whole text as a single
  // message and any edit changes its translation key. The keys named here are plain text, so a
  // changed shortcut must be changed here too.
  text->setText(tr(
      "<p><b>OpenFile</b> opens a bitmap, icon or metafile; <b>Show RGB Histogram</b> appends its red, green and "
      "blue histograms to the three charts.</p>"
      "<p><b>The charts' menu</b> (right click on a chart, the Menu key or Shift+F10): Explore&hellip;, Copy Counts, "
      "Save Counts As&hellip;, Save Charts As&hellip;, Statistics, Logarithmic Scale and Clear Charts, which empties "
      "the charts.</p>"
      "<p><b>The Explorer</b> (Explore&hellip;, a double click on a chart, or Ctrl+E) shows one large histogram of "
      "the shown picture or of a run: keys 1 to 6 choose Red, Green, Blue, RGB, Luminance or Value; Ctrl+L switches "
      "the logarithmic scale; drag over the picture to choose a region and across the chart to choose a range of "
      "values; Shift+Left and Shift+Right move the range, Shift+Up and Shift+Down widen and narrow it; Ctrl+C copies "
      "the histogram as CSV, Ctrl+S saves it as CSV, PNG or SVG; Escape clears the range, then the region, then "
      "closes the window.</p>"
      "<p><b>Keys</b>: Ctrl+O OpenFile; Ctrl+C copy and Ctrl+S save the counts; Ctrl+E the Explorer; Ctrl+Q or "
      "Ctrl+W close the window; F1 this help.</p>"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // Close has the reject role in a button box, so its click arrives as rejected rather than
  // accepted.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addWidget(buttons);
  resize(460, 340);
}

}  // namespace rgbhist::ui
