/*
 * Turns the masks into regular expressions once, then tests each file row's name against them
 * until one matches. SetMasks invalidates the filter, which makes Qt ask about the rows again.
 * Filtering needs a QFileSystemModel as the source; with another source every row is accepted.
 */
#include "ui/FileTypeFilterModel.h"

#include <QFileSystemModel>

namespace rgbhist::ui {

TFileTypeFilterModel::TFileTypeFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {}

void TFileTypeFilterModel::SetMasks(const QStringList& masks) {
  patterns_.clear();
  // The wildcard pattern is anchored, so "*.bmp" accepts "A.BMP" but not "a.bmp.txt".
  for (const QString& mask : masks) patterns_.append(QRegularExpression::fromWildcard(mask, Qt::CaseInsensitive));
  invalidateFilter();
}

void TFileTypeFilterModel::ClearSourceNameFilters() {
  if (QFileSystemModel* files = FileSystemModel(); files != nullptr && !files->nameFilters().isEmpty())
    files->setNameFilters({});
}

void TFileTypeFilterModel::sort(int column, Qt::SortOrder order) {
  if (sourceModel() != nullptr) sourceModel()->sort(column, order);
}

bool TFileTypeFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  const QFileSystemModel* files = FileSystemModel();
  if (files == nullptr || patterns_.isEmpty()) return true;
  const QModelIndex index = files->index(sourceRow, 0, sourceParent);
  if (files->isDir(index)) return true;
  const QString name = files->fileName(index);
  for (const QRegularExpression& pattern : patterns_) {
    if (pattern.match(name).hasMatch()) return true;
  }
  return false;
}

// Null while no source is set or it is of another type; callers check for that.
QFileSystemModel* TFileTypeFilterModel::FileSystemModel() const {
  return qobject_cast<QFileSystemModel*>(sourceModel());
}

}  // namespace rgbhist::ui
