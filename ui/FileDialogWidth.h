#pragma once

#include <QStringList>

class QFileDialog;

namespace rgbhist::ui {

// Widens the detail view's Size, Type and Date columns of Qt's own file
// dialog to the widest text each can show, and then the dialog, before it
// opens, until every column fits beside the sidebar and any pane added to
// the dialog; never beyond the screen. The columns stay resizable, and so
// does the dialog. `suffixes` are the file name extensions the dialog lists,
// whose file types the Type column names.
void OpenWideEnoughForDetails(QFileDialog& dialog, const QStringList& suffixes);

}  // namespace rgbhist::ui
