#include <gtest/gtest.h>

#include "app/Application.h"

// The shell's tests run under the program's own application object, whose
// event guard and error box they exercise.
int main(int argc, char** argv) {
  // Widget tests never need a display, also when CTest lists them.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  rgbhist::app::TApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
