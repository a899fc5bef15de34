#pragma once

#include <QList>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStringList>

class QFileSystemModel;

namespace rgbhist::ui {

// Sits between a file dialog and its file-system model and lists only the
// files that match one of the selected type's masks, whatever their case;
// folders are always listed. It does the filtering instead of the dialog,
// whose own name filters would read "*.bmp;*.ico" as a single pattern.
class TFileTypeFilterModel : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  explicit TFileTypeFilterModel(QObject* parent = nullptr);

  // Masks such as "*.bmp"; no masks lists every file.
  void SetMasks(const QStringList& masks);

  // Clears the name filters the dialog puts on the file-system model, so
  // that it hides nothing this model should list.
  void ClearSourceNameFilters();

  // Sorting is the file-system model's (folders first); this model keeps its order.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  QFileSystemModel* FileSystemModel() const;

  QList<QRegularExpression> patterns_;
};

}  // namespace rgbhist::ui
