#include "app/Application.h"
#include "app/Entry.h"

int main(int argc, char** argv) {
  TApplication application(argc, argv);
  return RunProgram(application, application.arguments());
}
