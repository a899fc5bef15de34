/*
 * Runs the OpenFile button from click to result: a prepared answer fills in the file dialog, the
 * form loads the chosen file, and an error box, if one comes up, is recorded and closed. Tests
 * then compare the recorded texts, the picture object, the drawn pixels and the name the dialog
 * remembers. The main rule under test is that a cancelled or failed load leaves the earlier
 * picture in place.
 */
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include "app/Application.h"
#include "picture/Bitmap.h"
#include "support/AllocationProbe.h"
#include "support/TempDir.h"
#include "ui/FileDialogAnswer.h"
#include "ui/Image.h"
#include "ui/OpenPictureDialog.h"
#include "ui/PictureFiles.h"
#include "ui/QStringPrinter.h"
#include "ui/Unit1.h"

namespace rgbhist::ui {

namespace {

QRgb Teal(int, int) { return qRgb(0, 128, 128); }

// A Windows metafile without the placeable header: a valid META_HEADER and
// META_EOF, nothing else.
const std::vector<std::uint8_t> kPlainWmf = {0x01, 0x00, 0x09, 0x00, 0x00, 0x03, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00,
                                             0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00};

class OpenFile : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm1>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Takes the text before accepting the box, since no user is there to press OK. The texts pile
    // up in `shown` until a test clears them.
    boxWatch = QObject::connect(app::Application(), &app::TApplication::errorBoxShown, [this](QWidget* box) {
      shown << static_cast<QMessageBox*>(box)->text();
      static_cast<QMessageBox*>(box)->accept();
    });
  }
  // The handler captures the fixture, while the application object outlives it, so the connection
  // must be cut before the fixture goes.
  void TearDown() override { QObject::disconnect(boxWatch); }

  // Clicks OpenFile and answers the dialog with `name`.
  void Open(const QString& name) {
    // The answer must be arranged before the click, because the click is what brings up the
    // dialog. An empty name stands for Cancel.
    AnswerFileDialog(name);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
  }

  // Only builds the path; the file need not exist.
  QString InDir(const char* name) const { return QString::fromStdString((dir.Path() / name).string()); }

  TempDir dir;
  std::unique_ptr<TForm1> form;
  QStringList shown;
  QMetaObject::Connection boxWatch;
};

TEST_F(OpenFile, CancelAtFirstUseChangesNothing) {
  Open("");
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_EQ(form->Image1->Picture().Graphic(), nullptr);
  EXPECT_FALSE(form->Image1->Stretch());
  EXPECT_EQ(form->OpenPictureDialog1->FileName(), "");
  EXPECT_EQ(form->OpenPictureDialog1->FilterIndex(), 1);
}

TEST_F(OpenFile, ConfirmedBitmapIsShownStretchedAndCancelKeepsIt) {
  // The upper-case ending shows that the extension is matched without regard to case.
  const QString path = QString::fromStdString(dir.Write("photo.BMP", picture_files::Bmp24(4, 3, Teal)));
  Open(path);
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_TRUE(form->Image1->Stretch());
  picture::TGraphic* loaded = form->Image1->Picture().Graphic();
  ASSERT_NE(dynamic_cast<picture::TBitmap*>(loaded), nullptr);
  EXPECT_EQ(loaded->Width(), 4);
  EXPECT_EQ(form->OpenPictureDialog1->FileName(), path);

  Open("");
  // The same pointer, not merely an equal picture: cancelling must not reload or replace the
  // object.
  EXPECT_EQ(form->Image1->Picture().Graphic(), loaded);
  EXPECT_EQ(form->OpenPictureDialog1->FileName(), path);
}

TEST_F(OpenFile, FailuresReachTheErrorBoxAndLeaveThePreviousPicture) {
  Open(QString::fromStdString(dir.Write("first.bmp", picture_files::Bmp24(2, 2, Teal))));
  picture::TGraphic* first = form->Image1->Picture().Graphic();
  ASSERT_NE(first, nullptr);
  dir.Write("notes.bmp", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'});
  dir.Write("plain.wmf", kPlainWmf);
  dir.Write("PHOTO.JPG", {0xFF, 0xD8, 0xFF});
  // Red, so that the box would show it had any of it been taken.
  Bytes cut = picture_files::Bmp24(3, 3, [](int, int) { return qRgb(255, 0, 0); });
  // A row of three 24-bit pixels takes 9 bytes, padded to 12, so 13 bytes reach into a second row.
  // Bitmap rows are stored bottom up, which puts the top row last in the file. The headers stay
  // whole, and the load fails only while reading pixels.
  cut.resize(cut.size() - 13);  // the top row and one byte more
  dir.Write("cut.bmp", cut);
  const QImage firstShown = form->Image1->grab().toImage();

  struct Case {
    QString typed;
    QString shown;
  };
  // "photo" is never written, yet its message is about the extension, so that check comes before
  // the file is opened. "missing.bmp" passes it and fails on opening.
  const std::vector<Case> cases{
      {InDir("PHOTO.JPG"), "Unknown picture file extension (.JPG)"},
      {InDir("photo"), "Unknown picture file extension (.)"},
      {InDir("missing.bmp"), "Cannot open file " + InDir("missing.bmp") + "."},
      {InDir("notes.bmp"), "Bitmap image is not valid."},
      {InDir("plain.wmf"), "Metafile is not valid."},
      {InDir("cut.bmp"), "Stream read error."},
  };
  for (const auto& c : cases) {
    shown.clear();
    Open(c.typed);
    EXPECT_EQ(shown, QStringList{c.shown}) << c.typed.toStdString();
    EXPECT_EQ(form->Image1->Picture().Graphic(), first);
    // Comparing the drawn box as well catches a load that spoiled the old picture's pixels while
    // keeping its object.
    EXPECT_EQ(form->Image1->grab().toImage(), firstShown);
    // The dialog keeps the confirmed name even when loading that file failed.
    EXPECT_EQ(form->OpenPictureDialog1->FileName(), c.typed);
  }
}

// 2000 x 1500 black pixels at 24 bits (9 MB): the headers, then a sparse
// stretch of zeros.
std::string WriteLargeBitmap(const TempDir& dir) {
  DibFixture headers;
  headers.width = 2000;
  headers.height = 1500;
  const std::string path = dir.Write("large.bmp", BmpFile(headers));
  const int fd = ::open(path.c_str(), O_WRONLY);
  // Opening without truncation keeps the headers, and ftruncate extends the file with bytes that
  // read as zero, hence black. A row of 2000 x 3 = 6000 bytes is a multiple of four and needs no
  // padding, giving 9,000,000 bytes of pixels. A failed open also shows up here, as ftruncate then
  // returns -1.
  EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(BmpFile(headers).size()) + 2000 * 3 * 1500), 0);
  ::close(fd);
  return path;
}

TEST_F(OpenFile, LargeBitmapWithoutMemoryReachesTheErrorBoxAndTheNextLoadWorks) {
  Open(QString::fromStdString(dir.Write("first.bmp", picture_files::Bmp24(2, 2, Teal))));
  const picture::TGraphic* first = form->Image1->Picture().Graphic();
  const QImage firstShown = form->Image1->grab().toImage();
  const QString large = QString::fromStdString(WriteLargeBitmap(dir));
  {
    // Only the pixel buffer asks for this much.
    const allocation_probe::FailFrom failing(std::size_t{4} << 20);
    // The limit, 4 << 20 = 4,194,304 bytes, lies below the 9,000,000 the pixels need. It ends with
    // this block, so the grab and the second load below can allocate freely.
    Open(large);
  }
  EXPECT_EQ(shown, QStringList{"Out of memory."});
  EXPECT_EQ(form->Image1->Picture().Graphic(), first);
  EXPECT_EQ(form->Image1->grab().toImage(), firstShown);

  shown.clear();
  Open(large);
  EXPECT_TRUE(shown.isEmpty());
  ASSERT_NE(form->Image1->Picture().Graphic(), first);
  EXPECT_EQ(form->Image1->Picture().Graphic()->Width(), 2000);
  // Black here, where the first picture was teal, proves that the large bitmap is really drawn.
  EXPECT_EQ(form->Image1->grab().toImage().pixel(5, 5), qRgb(0, 0, 0));
}

}  // namespace

}  // namespace rgbhist::ui
