/*
 * Runs the real picture-opening dialog and acts on it from inside its own event loop. The fixture
 * queues an action and calls Execute, which blocks; once the dialog is the active modal widget,
 * the action receives a Running, which turns its widgets into typing, picking and confirming. The
 * action has to close the dialog, and Run then returns whether a choice was confirmed. The picker
 * lives on between the runs of a test, so the file name and filter index it carries over are
 * checked too.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <filesystem>
#include <functional>

#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "ui/OpenPictureDialog.h"
#include "ui/PictureFiles.h"
#include "ui/PicturePreviewPane.h"
#include "ui/QStringPrinter.h"

namespace rgbhist::ui {

namespace {

// In the picker's order: filter index n, counted from 1, is entry n - 1 here.
const QStringList kTypes = {"All (*.bmp;*.ico;*.emf;*.wmf)", "Bitmaps (*.bmp)", "Icons (*.ico)",
                            "Enhanced Metafiles (*.emf)", "Metafiles (*.wmf)"};

QRgb Grey(int, int) { return qRgb(128, 128, 128); }

// What the user sees and does in the running dialog.
class Running {
 public:
  explicit Running(QFileDialog& dialog) : dialog_(dialog) {}

  QFileDialog& Dialog() { return dialog_; }
  // These object names are the ones Qt gives the widgets of its own file dialog, so the lookups
  // need the non-native dialog.
  QListView& List() { return *dialog_.findChild<QListView*>("listView"); }
  QComboBox& Types() { return *dialog_.findChild<QComboBox*>("fileTypeCombo"); }
  QLineEdit& NameEdit() { return *dialog_.findChild<QLineEdit*>("fileNameEdit"); }
  TPicturePreviewPane& Preview() { return *dialog_.findChild<TPicturePreviewPane*>(); }

  // Types `name` into the file-name box, which the user clicks into first.
  void Type(const QString& name) {
    dialog_.activateWindow();
    NameEdit().setFocus();
    // Focus can arrive with a later event, so events run until the box has it, and only then does
    // the text change.
    EXPECT_TRUE(WaitUntil([&] { return NameEdit().hasFocus(); }));
    NameEdit().setText(name);
  }

  // Clicks the dialog's Open button.
  void Confirm() {
    QPushButton* open = dialog_.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open);
    EXPECT_TRUE(open->isEnabled());
    open->click();
  }

  // The names in the list, sorted.
  QStringList Listed() {
    const QAbstractItemModel& model = *List().model();
    QStringList names;
    for (int row = 0; row < model.rowCount(List().rootIndex()); ++row)
      names.append(model.index(row, 0, List().rootIndex()).data().toString());
    names.sort(Qt::CaseInsensitive);
    return names;
  }

  // Waits until the list shows `expected`, then a little longer in case a
  // late filter hides something.
  bool ListsExactly(QStringList expected) {
    // Sorted as Listed sorts, so callers may give the names in any order.
    expected.sort(Qt::CaseInsensitive);
    const bool seen = WaitUntil([&] { return Listed() == expected; });
    RunEventsFor(100);
    return seen && Listed() == expected;
  }

  // Picks file type `number` from the list by keyboard, as a user does.
  void PickType(int number) {
    // Home goes to the first type and each Down moves one on: type 3 takes Home and two Downs.
    // Numbers count from 1.
    Key(Qt::Key_Home);
    for (int i = 1; i < number; ++i) Key(Qt::Key_Down);
  }

  // Makes `name` the current entry of the list; false when it is not listed.
  bool Select(const QString& name) {
    // The folder is read in the background, so the entry may turn up only after a while.
    if (!WaitUntil([&] { return Listed().contains(name); })) return false;
    const QModelIndex root = List().rootIndex();
    const QAbstractItemModel& model = *List().model();
    for (int row = 0; row < model.rowCount(root); ++row) {
      if (model.index(row, 0, root).data().toString() == name) List().setCurrentIndex(model.index(row, 0, root));
    }
    return true;
  }

 private:
  void Key(Qt::Key key) {
    // Sent straight to the combo box, so the popup need not be open. sendEvent delivers before it
    // returns, which is why the event can live on the stack.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&Types(), &press);
  }

  QFileDialog& dialog_;
};

// Keeps one folder, one owner window and one picker per test. The picker is built with the owner's
// address and declared after it, so it is destroyed first.
class OpenPictureDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // Mixed-case extensions exercise the filters. Names ending in ico or ICO get icon bytes; the
    // others, m.emf and w.WMF included, hold a bitmap, so those two serve for listing and
    // selecting, not for checking a caption.
    for (const char* name : {"photo.BMP", "b.bmp", "i.ico", "I2.ICO", "m.emf", "w.WMF", "a.txt"})
      folder.Write(name, std::string(name).ends_with("ico") || std::string(name).ends_with("ICO")
                             ? picture_files::Ico32(16, Grey)
                             : picture_files::Bmp24(2, 3, Grey));
    folder.Write("bad.bmp", {'t', 'e', 'x', 't'});
    std::filesystem::create_directory(folder.Path() / "sub");
    owner.resize(300, 200);
    owner.show();
    // Start in the test's folder, proposing one of its files.
    picker.SetFileName(InFolder("b.bmp"));
  }

  QString InFolder(const QString& name) const { return QString::fromStdString(folder.Path().string()) + "/" + name; }

  // Runs the dialog; `act` does what the user does once it is up and closes
  // it. A dialog left open is cancelled, so that a failing check cannot hang.
  bool Run(const std::function<void(Running&)>& act) {
    // Queued before Execute blocks, so it runs in the dialog's event loop. The action can be held
    // by reference because Run does not return before the dialog has closed.
    QTimer::singleShot(0, [&] { Act(act); });
    return picker.Execute();
  }

  TempDir folder;
  QWidget owner;
  TOpenPictureDialog picker{&owner};

 private:
  void Act(const std::function<void(Running&)>& act) {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      // The dialog is not up yet, so try again in 10 ms. The action is copied because the retry
      // outlives the callback running now.
      QTimer::singleShot(10, [this, act] { Act(act); });
      return;
    }
    Running running(*dialog);
    act(running);
    // Also catches a fatal assertion in the action, which returns from it before it reaches its
    // own close.
    if (dialog->isVisible()) {
      ADD_FAILURE() << "the dialog was left open";
      dialog->reject();
    }
  }
};

TEST(OpenPictureDialogDefaults, StartsEmptyWithTheFirstType) {
  const TOpenPictureDialog fresh;
  EXPECT_EQ(fresh.FileName(), "");
  EXPECT_EQ(fresh.FilterIndex(), 1);
  EXPECT_EQ(fresh.Filter(),
            "All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|"
            "Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf");
}

TEST_F(OpenPictureDialog, IsAResizableOpenDialogModalToItsOwnerWithTheFiveTypes) {
  Run([&](Running& run) {
    QFileDialog& dialog = run.Dialog();
    EXPECT_EQ(dialog.parentWidget(), &owner);
    EXPECT_TRUE(dialog.isModal());
    EXPECT_TRUE(dialog.isSizeGripEnabled());
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    // AnyFile lets a name be confirmed that does not exist, and the empty suffix checked next
    // keeps a bare name from gaining an extension. The typed-name test relies on both.
    EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(dialog.defaultSuffix(), "");
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(dialog.findChildren<QCheckBox*>().isEmpty());  // nothing like "open read-only"
    EXPECT_EQ(dialog.nameFilters(), kTypes);
    QStringList shown;
    for (int i = 0; i < run.Types().count(); ++i) shown.append(run.Types().itemText(i));
    EXPECT_EQ(shown, kTypes);
    EXPECT_EQ(run.Types().currentIndex(), 0);
    EXPECT_EQ(run.Preview().Caption(), "Picture:");
    dialog.reject();
  });
}

TEST_F(OpenPictureDialog, OpensWideEnoughForEveryDetailColumnAndStaysResizable) {
  // The widest size texts: just under a mebibyte and just under a gibibyte.
  std::filesystem::resize_file(folder.Write("nearly-a-mebibyte.bmp", {}), 1048575);
  // resize_file sets the length without the test having to write a gibibyte of data.
  std::filesystem::resize_file(folder.Write("nearly-a-gibibyte.emf", {}), 1073741823);
  Run([&](Running& run) {
    QFileDialog& dialog = run.Dialog();
    const QSize opened = dialog.size();
    dialog.setViewMode(QFileDialog::Detail);
    auto* view = dialog.findChild<QTreeView*>("treeView");
    ASSERT_NE(view, nullptr);
    const QHeaderView& header = *view->header();
    // Every file and the folder listed, with their sizes, types and dates.
    ASSERT_TRUE(WaitUntil([&] {
      const QModelIndex root = view->rootIndex();
      // Ten rows: seven of the fixture's eight files, as no type matches a.txt, then the two large
      // ones and the folder. A filled date in column 3 shows that the details have been read.
      return view->model()->rowCount(root) == 10 && !view->model()->index(0, 3, root).data().toString().isEmpty();
    }));
    RunEventsFor(100);

    // On a narrow screen the columns may need more than there is; the dialog is then required only
    // to take the whole available width.
    const int room = dialog.screen()->availableGeometry().width();
    if (opened.width() < room) {
      for (int column = 0; column < 4; ++column) {
        SCOPED_TRACE(column);
        // The cast is needed because QTreeView makes sizeHintForColumn protected, while
        // QAbstractItemView has it public.
        EXPECT_LE(static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column), header.sectionSize(column));
        EXPECT_LE(header.sectionSizeHint(column), header.sectionSize(column));
      }
      EXPECT_LE(header.length(), view->viewport()->width()) << "the last column is cut";
    } else {
      EXPECT_EQ(opened.width(), room);  // as wide as the screen allows
    }

    EXPECT_LT(dialog.minimumWidth(), opened.width());
    EXPECT_EQ(dialog.maximumWidth(), QWIDGETSIZE_MAX);
    dialog.resize(dialog.minimumSize());
    EXPECT_EQ(dialog.width(), dialog.minimumWidth());
    dialog.reject();
  });
}

TEST_F(OpenPictureDialog, BlocksItsOwnerWhileOpen) {
  auto* button = new QPushButton("Button", &owner);
  button->setGeometry(10, 10, 80, 30);
  button->show();
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  const auto click = [&] {
    // This point lies inside the button, which covers x 10 to 89 and y 10 to 39. The events go to
    // the owner's window, which finds the widget under the point.
    const QPointF at(20, 20);
    const QPointF global = owner.mapToGlobal(at);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, global, Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(owner.windowHandle(), &event);
    }
  };
  Run([&](Running& run) {
    click();
    run.Dialog().reject();
  });
  EXPECT_EQ(clicks, 0);
  // The same click now gets through, which shows that the zero above came from the open dialog and
  // not from a click that missed.
  click();
  EXPECT_EQ(clicks, 1);
}

TEST_F(OpenPictureDialog, ListsFoldersAndTheFilesOfTheSelectedTypeWhateverTheirCase) {
  const std::vector<std::pair<int, QStringList>> cases = {
      {1, {"sub", "b.bmp", "bad.bmp", "i.ico", "I2.ICO", "m.emf", "photo.BMP", "w.WMF"}},
      {2, {"sub", "b.bmp", "bad.bmp", "photo.BMP"}},
      {3, {"sub", "i.ico", "I2.ICO"}},
      {4, {"sub", "m.emf"}},
      {5, {"sub", "w.WMF"}},
  };
  for (const auto& [number, expected] : cases) {
    SCOPED_TRACE(number);
    // Bound by name: clang 14 cannot capture a structured binding.
    Run([number = number, &expected = expected](Running& run) {
      run.PickType(number);
      EXPECT_EQ(run.Dialog().selectedNameFilter(), kTypes[number - 1]);
      EXPECT_TRUE(run.ListsExactly(expected)) << run.Listed().join(", ").toStdString();
      run.Dialog().reject();
    });
  }
}

TEST_F(OpenPictureDialog, ConfirmedChoiceIsWhereTheNextRunStarts) {
  ASSERT_TRUE(Run([&](Running& run) {
    run.PickType(3);
    ASSERT_TRUE(run.Select("I2.ICO"));
    run.Confirm();
  }));
  EXPECT_EQ(picker.FileName(), InFolder("I2.ICO"));
  EXPECT_EQ(picker.FilterIndex(), 3);

  EXPECT_FALSE(Run([&](Running& run) {
    // Compared as canonical paths, since either side may be spelled through a symbolic link.
    EXPECT_EQ(QDir(run.Dialog().directory()).canonicalPath(), QDir(InFolder("")).canonicalPath());
    EXPECT_EQ(run.Dialog().selectedNameFilter(), "Icons (*.ico)");
    EXPECT_EQ(run.NameEdit().text(), "I2.ICO");
    EXPECT_TRUE(run.ListsExactly({"sub", "i.ico", "I2.ICO"}));
    EXPECT_EQ(run.Preview().Caption(), "Picture:");
    run.Dialog().reject();
  }));
  EXPECT_EQ(picker.FileName(), InFolder("I2.ICO"));
  EXPECT_EQ(picker.FilterIndex(), 3);
}

TEST_F(OpenPictureDialog, CancelOrCloseChangesNothing) {
  picker.SetFilterIndex(2);
  for (const auto& [how, leave] : std::vector<std::pair<const char*, std::function<void(QFileDialog&)>>>{
           {"cancel", [](QFileDialog& dialog) { dialog.reject(); }},
           {"close", [](QFileDialog& dialog) { dialog.close(); }}}) {
    SCOPED_TRACE(how);
    // Bound by name: clang 14 cannot capture a structured binding.
    EXPECT_FALSE(Run([&leave = leave](Running& run) {
      // Type and file both differ from the starting state, 2 and b.bmp, so a change to either
      // would show in the checks after the run.
      run.PickType(4);
      EXPECT_TRUE(run.Select("m.emf"));
      leave(run.Dialog());
    }));
    EXPECT_EQ(picker.FileName(), InFolder("b.bmp"));
    EXPECT_EQ(picker.FilterIndex(), 2);
  }
}

TEST_F(OpenPictureDialog, ReturnsATypedNameAsItIs) {
  // A name with no file, one without an extension although photo.BMP exists, and one that no type
  // matches; each comes back with only the folder put before it.
  for (const char* typed : {"missing.bmp", "photo", "x.gif"}) {
    SCOPED_TRACE(typed);
    EXPECT_TRUE(Run([&](Running& run) {
      run.Type(typed);
      run.Confirm();
    }));
    EXPECT_EQ(picker.FileName(), InFolder(typed));
  }
}

TEST_F(OpenPictureDialog, PreviewFollowsTheSelection) {
  Run([&](Running& run) {
    TPicturePreviewPane& preview = run.Preview();
    // Pictures alternate with entries that show nothing, so each step has to change the caption.
    // It is read without waiting, so the pane has to follow within Select.
    for (const auto& [name, caption] : std::vector<std::pair<QString, QString>>{{"photo.BMP", "Picture: (2x3)"},
                                                                                {"sub", "Picture:"},
                                                                                {"i.ico", "Picture: (16x16)"},
                                                                                {"bad.bmp", "Picture:"}}) {
      SCOPED_TRACE(name.toStdString());
      ASSERT_TRUE(run.Select(name));
      EXPECT_EQ(preview.Caption(), caption);
      EXPECT_EQ(preview.PreviewEnabled(), caption != "Picture:");
    }
    run.Dialog().reject();
  });
}

TEST_F(OpenPictureDialog, PreviewFollowsATypedNameThatSelectsAListedFile) {
  Run([&](Running& run) {
    // The list has to be complete before typing starts, because the name can select only what is
    // already listed. The selection itself may come later, hence the wait below.
    ASSERT_TRUE(run.ListsExactly({"photo.BMP", "b.bmp", "bad.bmp", "i.ico", "I2.ICO", "m.emf", "w.WMF", "sub"}));
    run.Type("i.ico");
    EXPECT_TRUE(WaitUntil([&] { return run.Preview().Caption() == "Picture: (16x16)"; }))
        << run.Preview().Caption().toStdString();
    run.Dialog().reject();
  });
}

}  // namespace

}  // namespace rgbhist::ui
