/*
 * Runs a file dialog extended with a type filter and a picture preview, and remembers the
 * confirmed file and type for the next run. Execute builds a fresh dialog each time, lets
 * Configure apply the remembered state, connects the preview and the type choice, and stores the
 * result only after acceptance. File types are numbered from 1 in the order of the registry's
 * list, with 0 meaning no match.
 */
#include "ui/OpenPictureDialog.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QItemSelectionModel>

#include "picture/FileFormats.h"
#include "ui/FileDialogWidth.h"
#include "ui/FileTypeFilterModel.h"
#include "ui/PicturePreviewPane.h"

namespace rgbhist::ui {

namespace {

QList<TOpenPictureDialog::FileType> RegisteredFileTypes() {
  QList<TOpenPictureDialog::FileType> types;
  for (const picture::TFileType& type : picture::TFileFormatsList::Instance().FileTypes()) {
    QStringList masks;
    for (const std::string& mask : type.masks) masks.append(QString::fromStdString(mask));
    types.append({QString::fromStdString(type.text), masks});
  }
  return types;
}

QStringList RegisteredExtensions() {
  QStringList extensions;
  for (const picture::TFileFormat& format : picture::TFileFormatsList::Instance().Entries())
    extensions.append(QString::fromStdString(format.extension));
  return extensions;
}

}  // namespace

// The filter text and the types are read once, here. Types registered later do not appear in this
// object, whereas Execute reads the extensions anew on each run.
TOpenPictureDialog::TOpenPictureDialog(QObject* parent)
    : QObject(parent),
      filter_(QString::fromStdString(picture::TFileFormatsList::Instance().Filter())),
      types_(RegisteredFileTypes()) {}

bool TOpenPictureDialog::Execute() {
  // The dialog lives on the stack and is the parent of the filter model and the preview, so they
  // go when Execute returns.
  QFileDialog dialog(OwnerWindow());
  auto* typeFilter = new TFileTypeFilterModel(&dialog);
  Configure(dialog, *typeFilter);

  auto* preview = new TPicturePreviewPane(&dialog);
  preview->setObjectName("picturePreview");
  // The pane takes a new column after the last and spans all rows: in a grid of 3 columns and 4
  // rows it lands in column 3, 4 rows high.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
    grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
  connect(&dialog, &QFileDialog::currentChanged, preview, &TPicturePreviewPane::ShowFile);
  OpenWideEnoughForDetails(dialog, RegisteredExtensions());
  // A typed name that completes to a listed file selects it in the list
  // without making it current, so the pane follows the lists' selection too.
  for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>()) {
    // Views over other models, such as the side bar, are skipped. This test works only after
    // Configure has installed the type filter as the dialog's proxy model.
    if (view->model() != typeFilter || view->selectionModel() == nullptr) continue;
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, preview, [view, preview] {
      const QModelIndexList rows = view->selectionModel()->selectedRows();
      // A cleared selection leaves the preview as it is.
      if (!rows.isEmpty()) preview->ShowFile(rows.first().data(QFileSystemModel::FilePathRole).toString());
    });
  }
  // The dialog applies a chosen type's text as its own name filter before it
  // tells of the choice; the type model then takes over.
  connect(&dialog, &QFileDialog::filterSelected, typeFilter,
          [this, &dialog, typeFilter] { UseSelectedType(dialog, *typeFilter); });

  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return false;
  fileName_ = QFileInfo(files.first()).absoluteFilePath();
  // Without a matching type the earlier number is kept. A cancelled dialog returns above and
  // changes neither the file nor the number.
  if (const int number = SelectedTypeNumber(dialog); number > 0) filterIndex_ = number;
  return true;
}

QWidget* TOpenPictureDialog::OwnerWindow() const {
  // The nearest widget among the ancestors decides the window. Without one the result is null and
  // the dialog has no owner.
  for (QObject* owner = parent(); owner != nullptr; owner = owner->parent()) {
    if (auto* widget = qobject_cast<QWidget*>(owner)) return widget->window();
  }
  return nullptr;
}

void TOpenPictureDialog::Configure(QFileDialog& dialog, TFileTypeFilterModel& typeFilter) const {
  // Qt's own dialog looks and filters alike on every platform, and takes the
  // preview pane.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // A typed name of a missing file is returned as well.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QString());
  dialog.setSizeGripEnabled(true);
  dialog.setProxyModel(&typeFilter);

  QStringList texts;
  for (const FileType& type : types_) texts.append(type.text);
  dialog.setNameFilters(texts);
  // A number outside the list falls back to the first type: with 4 types, both 0 and 5 become 1.
  // The list may still be empty, hence the check before indexing.
  const int number = filterIndex_ >= 1 && filterIndex_ <= types_.size() ? filterIndex_ : 1;
  if (!texts.isEmpty()) dialog.selectNameFilter(texts[number - 1]);

  if (!fileName_.isEmpty()) {
    dialog.setDirectory(QFileInfo(fileName_).absolutePath());
    dialog.selectFile(fileName_);
  }
  // Must follow the selection of the name filter, which it reads back. Execute connects
  // filterSelected only after this, so the starting type has to be applied by hand.
  UseSelectedType(dialog, typeFilter);
}

void TOpenPictureDialog::UseSelectedType(const QFileDialog& dialog, TFileTypeFilterModel& typeFilter) const {
  const int number = SelectedTypeNumber(dialog);
  typeFilter.SetMasks(number >= 1 ? types_[number - 1].masks : QStringList());
  typeFilter.ClearSourceNameFilters();
}

// Matches by the shown text, so of two types with the same text the first is reported.
int TOpenPictureDialog::SelectedTypeNumber(const QFileDialog& dialog) const {
  const QString selected = dialog.selectedNameFilter();
  for (qsizetype i = 0; i < types_.size(); ++i) {
    if (types_[i].text == selected) return static_cast<int>(i + 1);
  }
  return 0;
}

}  // namespace rgbhist::ui
