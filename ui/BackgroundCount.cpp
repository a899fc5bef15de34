/*
 * Keeps the GUI thread serving events while a metafile is counted. Any other picture goes straight
 * to CountPicture. For a metafile, a pool thread runs the count while the caller sits in a nested
 * event loop, and a shared promise brings back the counts or the exception. A flag held for the
 * length of the call refuses a second count started from within that loop.
 */
#include "ui/BackgroundCount.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QThreadPool>
#include <exception>
#include <future>
#include <memory>

#include "base/Exception.h"
#include "histogram/CountChannels.h"
#include "picture/Picture.h"

namespace rgbhist::ui {

namespace {

bool counting = false;  // on the GUI thread

class CountingNow {
 public:
  CountingNow() {
    // Thrown before the flag is set, and an object whose constructor throws is never destroyed, so
    // a refused count leaves the running one's flag alone.
    if (counting) throw base::EAbort("A count is running");
    counting = true;
  }
  ~CountingNow() { counting = false; }
  CountingNow(const CountingNow&) = delete;
  CountingNow& operator=(const CountingNow&) = delete;
};

}  // namespace

histogram::RasterCounts CountShownPicture(const picture::TPicture& picture,
                                          const picture::MetafileRasterizer& rasterizer) {
  const auto* metafile = dynamic_cast<const picture::TMetafile*>(picture.Graphic());
  if (metafile == nullptr) return histogram::CountPicture(picture, rasterizer);
  const CountingNow now;
  histogram::MetafileCount count(*metafile);
  QEventLoop loop;
  auto promise = std::make_shared<std::promise<histogram::RasterCounts>>();
  std::future<histogram::RasterCounts> result = promise->get_future();
  // The worker leaves `loop` and `count` before it fulfils the promise, and
  // this thread waits for that before either goes.
  QThreadPool::globalInstance()->start([&loop, &count, &rasterizer, promise] {
    histogram::RasterCounts counts;
    std::exception_ptr failure;
    try {
      counts = count.Run(rasterizer);
    } catch (...) {
      failure = std::current_exception();
    }
    // Queued, so that the quit is delivered inside exec() even when the worker finishes before the
    // loop has started.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    if (failure) {
      promise->set_exception(failure);
    } else {
      promise->set_value(counts);
    }
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  // The loop also ends when the application quits.
  result.wait();
  return result.get();
}

void ShowCutShortNotice(QWidget& window) {
  auto* box = new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(),
                              QString::fromLatin1(histogram::kCutShortMessage) + '.', QMessageBox::Ok, &window);
  // open() returns at once, so the box lives on the heap and deletes itself when closed.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setObjectName("cutShortNotice");
  box->open();
}

}  // namespace rgbhist::ui
