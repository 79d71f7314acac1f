// VELTRANE, the tracker.
#include "platform/program.h"

int main(int argc, char** argv) {
  platform::startProgram(argc, argv);
  platform::haltProgram(0);
}
