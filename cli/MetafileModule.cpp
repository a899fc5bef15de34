#include "cli/MetafileModule.h"

#include <QGuiApplication>
#include <cstdlib>

#include "player/QtMetafileRasterizer.h"

namespace rgbhist::cli {

namespace {

// Qt's own notes (a missing runtime folder, a font substituted) are not the
// tool's output: what fails reaches the user as a failure of the file.
void DropQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

extern "C" __attribute__((visibility("default"))) const picture::MetafileRasterizer* rgbhist_metafile_rasterizer() {
  if (QGuiApplication::instance() == nullptr) {
    qInstallMessageHandler(DropQtMessages);
    // Command-line options rather than the environment: the offscreen
    // platform needs no display and must not pick up the user's.
    static int argc = 3;
    static char program[] = "rgbhist";
    static char option[] = "-platform";
    static char platform[] = "offscreen";
    static char* argv[] = {program, option, platform, nullptr};
    // Kept for the rest of the process, and taken down at its exit before
    // Qt's own statics go, so that the font caches are let go in order.
    static auto* application = new QGuiApplication(argc, argv);
    std::atexit([] { delete application; });
  }
  static const player::QtMetafileRasterizer rasterizer;
  return &rasterizer;
}

}  // namespace rgbhist::cli
