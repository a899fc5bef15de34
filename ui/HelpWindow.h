#pragma once

#include <QDialog>

namespace rgbhist::ui {

// What F1 shows: the charts' menu, the Explorer and the keys, in a few lines.
// Not modal: the main window goes on working beside it.
class THelpWindow : public QDialog {
  Q_OBJECT

 public:
  explicit THelpWindow(QWidget* parent = nullptr);
};

}  // namespace rgbhist::ui
