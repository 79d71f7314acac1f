// TIDY!, the consolidator. Its steps arrive with their own work; until then it starts up
// the PC and ends through it.
#include "platform/program.h"

int main(int argc, char** argv) {
  platform::startProgram(argc, argv);
  platform::haltProgram(0);
}
