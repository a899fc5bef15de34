/*
 * Tests how the windowed program answers its command line, at two levels. The first test gives
 * argument lists straight to ReadCommandLineRequest; the others start the built program through
 * RunHistogram and check its exit code and what it wrote. The child process gets an environment
 * without a display, so these runs also show that help and version are answered before any window
 * is needed.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "app/CommandLine.h"

namespace rgbhist::app {

namespace {

struct RequestCase {
  std::vector<std::string> arguments;
  CommandLineRequest request;
};

TEST(CommandLine, TheFirstGnuOptionDecidesAndAnythingElseOpensTheWindow) {
  // Only the exact spellings count, so -help, -H and --help=yes open the window. Position does not
  // matter, and of two options the earlier wins: --version --help shows the version.
  const std::vector<RequestCase> cases{
      {{}, CommandLineRequest::OpenWindow},
      {{"picture.bmp"}, CommandLineRequest::OpenWindow},
      {{"./--help"}, CommandLineRequest::OpenWindow},
      {{"-help"}, CommandLineRequest::OpenWindow},
      {{"--help=yes"}, CommandLineRequest::OpenWindow},
      {{"-H"}, CommandLineRequest::OpenWindow},
      {{"-platform", "offscreen", "picture.bmp"}, CommandLineRequest::OpenWindow},
      {{"--help"}, CommandLineRequest::ShowHelp},
      {{"-h"}, CommandLineRequest::ShowHelp},
      {{"--version"}, CommandLineRequest::ShowVersion},
      {{"picture.bmp", "--help"}, CommandLineRequest::ShowHelp},
      {{"-style", "fusion", "--version"}, CommandLineRequest::ShowVersion},
      {{"--version", "--help"}, CommandLineRequest::ShowVersion},
      {{"-h", "--version"}, CommandLineRequest::ShowHelp},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& argument : c.arguments) line += argument + " ";
    EXPECT_EQ(ReadCommandLineRequest(c.arguments), c.request) << line;
  }
}

// The exit code stays -1 when the program did not start, ran too long or crashed; a normal exit on
// Linux gives 0 to 255, so the two cannot be confused.
struct Finished {
  int exitCode = -1;
  QString out;
  QString err;
};

// The program itself, with no display and a platform that would need one:
// a request that made the application object would fail.
Finished RunHistogram(const QStringList& arguments, const QString& outputFile = {}) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  environment.insert("QT_QPA_PLATFORM", "xcb");
  process.setProcessEnvironment(environment);
  // With a file set, QProcess no longer collects standard output, so out stays empty and only err
  // can be checked.
  if (!outputFile.isEmpty()) process.setStandardOutputFile(outputFile);
  process.start(QStringLiteral(RGBHIST_HISTOGRAM_BINARY), arguments);
  // False after 30 seconds, and also when the program could not be started.
  if (!process.waitForFinished(30000)) return {};
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

TEST(CommandLine, HelpAndVersionPrintOnStandardOutputAndExitZeroWithoutADisplay) {
  const QString version = QStringLiteral("Histogram " RGBHIST_VERSION "\n");
  struct Case {
    QStringList arguments;
    QString expectedStart;
  };
  const std::vector<Case> cases{
      {{"--help"}, "Usage: Histogram [FILE]\n"},
      {{"-h"}, "Usage: Histogram [FILE]\n"},
      {{"picture.bmp", "-h"}, "Usage: Histogram [FILE]\n"},
      {{"--version"}, version},
  };
  for (const auto& c : cases) {
    const Finished run = RunHistogram(c.arguments);
    const std::string what = c.arguments.join(' ').toStdString();
    EXPECT_EQ(run.exitCode, 0) << what << "\n" << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(c.expectedStart)) << what << "\n" << run.out.toStdString();
    // Standard error must be empty as well, which would catch a complaint from Qt about the
    // missing display.
    EXPECT_EQ(run.err.toStdString(), "") << what;
  }
  // The loop compares only the start of the output; this makes sure nothing follows the version
  // line.
  EXPECT_EQ(RunHistogram({"--version"}).out, version);
  const QString help = RunHistogram({"--help"}).out;
  EXPECT_TRUE(help.contains("  -h, --help ")) << help.toStdString();
  EXPECT_TRUE(help.contains("  --version ")) << help.toStdString();
}

TEST(CommandLine, AnOutputThatCannotBeWrittenIsAFailure) {
  // On Linux each write to /dev/full fails as if the disk were full. A short text may sit in a
  // buffer first, so the failure can appear as late as the flush.
  const Finished run = RunHistogram({"--help"}, "/dev/full");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err.toStdString(), "Histogram: cannot write to standard output\n");
}

}  // namespace

}  // namespace rgbhist::app
