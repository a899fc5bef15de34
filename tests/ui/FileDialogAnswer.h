#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "support/WaitUntil.h"

namespace rgbhist::ui {

// Plays the user at the next file dialog: once it is up, types `name` and
// clicks its Open or Save button, or cancels when `name` is empty.
inline void AnswerFileDialog(const QString& name) {
  QTimer::singleShot(0, [name] {
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); }));
    if (name.isEmpty()) {
      dialog->reject();
      return;
    }
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    dialog->activateWindow();
    edit->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return edit->hasFocus(); }));
    edit->setText(name);
    const auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    buttons->button(dialog->acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save)
        ->click();
  });
}

}  // namespace rgbhist::ui
