#include "consolidator/destination_register.h"

#include <gtest/gtest.h>

#include <string>

#include "consolidator/step_test_pc.h"

namespace consolidator {
namespace {

std::string linesUpTo(int count) {
  std::string lines;
  for (int i = 1; i <= count; ++i) lines += std::to_string(3 * i - 2) + " App " + std::to_string(i) + "\r\n";
  return lines;
}

// The register takes its place every linesPerCommit lines and at the end; in
// between the old one stays whole under its name.
TEST(DestinationRegister, LinesTakeTheRegistersPlaceInCommitsOfLinesPerCommit) {
  StepTestPc step;
  step.pc.write("C:\\BACKUP\\NOMEINST.DAT", "1 Older\r\n");
  DestinationRegister target;
  prepareRegister(target, "C:\\BACKUP");
  for (int i = 1; i <= linesPerCommit + 1; ++i) {
    appendRegisterLine(target, 3 * i - 2, "App " + std::to_string(i));
    const std::string expected = i < linesPerCommit ? "1 Older\r\n" : linesUpTo(linesPerCommit);
    ASSERT_EQ(step.pc.read("C:\\BACKUP\\NOMEINST.DAT"), expected) << "after line " << i;
  }
  commitRegister(target);
  EXPECT_EQ(step.pc.read("C:\\BACKUP\\NOMEINST.DAT"), linesUpTo(linesPerCommit + 1));
  commitRegister(target);
  EXPECT_EQ(step.pc.read("C:\\BACKUP\\NOMEINST.DAT"), linesUpTo(linesPerCommit + 1)) << "nothing waits";
  EXPECT_FALSE(step.pc.exists("C:\\BACKUP\\NOMEINST.$$$"));
}

// A transfer that copies nothing leaves the old register as it was.
TEST(DestinationRegister, NoLineLeavesTheOldRegister) {
  StepTestPc step;
  step.pc.write("C:\\BACKUP\\NOMEINST.DAT", "1 Older\r\n");
  DestinationRegister target;
  prepareRegister(target, "C:\\BACKUP");
  commitRegister(target);
  EXPECT_EQ(step.pc.read("C:\\BACKUP\\NOMEINST.DAT"), "1 Older\r\n");
}

}  // namespace
}  // namespace consolidator
