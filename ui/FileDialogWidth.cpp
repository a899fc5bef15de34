#include "ui/FileDialogWidth.h"

#include <QAbstractFileIconProvider>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLayout>
#include <QLocale>
#include <QMimeDatabase>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include <algorithm>
#include <array>

namespace rgbhist::ui {

namespace {

// Column numbers of the detail view.
constexpr int kSize = 1;
constexpr int kType = 2;
constexpr int kDate = 3;

// The widest text of a size, as the file model writes sizes: up to 1023 of
// a unit before the next one takes over.
QStringList SizeTexts() {
  QStringList texts;
  for (const qint64 bytes : {Q_INT64_C(1023), Q_INT64_C(1048575), Q_INT64_C(1073741823), Q_INT64_C(1099511627775)})
    texts.append(QLocale::system().formattedDataSize(bytes));
  return texts;
}

QStringList TypeTexts(const QFileDialog& dialog, const QStringList& suffixes) {
  QStringList texts;
  const QMimeDatabase types;
  for (const QString& suffix : suffixes)
    texts.append(types.mimeTypeForFile(QStringLiteral("x.") + suffix, QMimeDatabase::MatchExtension).comment());
  if (const QAbstractFileIconProvider* icons = dialog.iconProvider())
    texts.append(icons->type(QFileInfo(QDir::tempPath())));  // a folder
  return texts;
}

// Month names and numbers differ in width; the time's digits do not matter.
QStringList DateTexts() {
  QStringList texts;
  for (int month = 1; month <= 12; ++month)
    texts.append(
        QLocale::system().toString(QDateTime(QDate(2000, month, 28), QTime(23, 58, 58)), QLocale::ShortFormat));
  return texts;
}

// What a cell of the view needs for the widest of `texts`, as the view's
// item delegate would size it.
int CellWidth(const QTreeView& view, const QStringList& texts) {
  QStyleOptionViewItem option;
  option.initFrom(&view);
  option.features = QStyleOptionViewItem::HasDisplay;
  int widest = 0;
  for (const QString& text : texts) {
    option.text = text;
    widest = std::max(widest, view.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &view).width());
  }
  return widest;
}

// Widens the dialog once, when it is shown, until `view` is `wanted` pixels
// wide or the dialog as wide as the screen's room.
class TWidenAtShow : public QObject {
 public:
  TWidenAtShow(QFileDialog& dialog, QTreeView& view, int wanted)
      : QObject(&dialog), dialog_(dialog), view_(view), wanted_(wanted) {
    dialog.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &dialog_ && event->type() == QEvent::Show) {
      dialog_.removeEventFilter(this);
      Widen();
      deleteLater();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void Widen() {
    const QScreen* screen = dialog_.screen();
    const int widest = screen != nullptr ? screen->availableGeometry().width() : QWIDGETSIZE_MAX;
    // The dialog's splitter shares out extra width; a few rounds settle it.
    for (int round = 0; round < 4 && dialog_.layout() != nullptr; ++round) {
      dialog_.layout()->activate();
      const int missing = wanted_ - view_.width();
      if (missing <= 0 || dialog_.width() >= widest) break;
      dialog_.resize(std::min(widest, dialog_.width() + missing), dialog_.height());
    }
  }

  QFileDialog& dialog_;
  QTreeView& view_;
  const int wanted_;
};

}  // namespace

void OpenWideEnoughForDetails(QFileDialog& dialog, const QStringList& suffixes) {
  auto* view = dialog.findChild<QTreeView*>("treeView");
  if (view == nullptr) return;
  QHeaderView* header = view->header();
  const std::array<std::pair<int, QStringList>, 3> columns{
      {{kSize, SizeTexts()}, {kType, TypeTexts(dialog, suffixes)}, {kDate, DateTexts()}}};
  for (const auto& [column, texts] : columns) {
    const int needed = std::max(header->sectionSizeHint(column), CellWidth(*view, texts));
    if (header->sectionSize(column) < needed) header->resizeSection(column, needed);
  }
  const int name = header->sectionSizeHint(0);
  if (header->sectionSize(0) < name) header->resizeSection(0, name);

  // Room for every column, the frame, and a scroll bar for long folders.
  const int wanted =
      header->length() + 2 * view->frameWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
  // A hidden dialog lays out nothing; at its show event, sent just before
  // it reaches the screen, its children have their sizes.
  new TWidenAtShow(dialog, *view, wanted);
}

}  // namespace rgbhist::ui
