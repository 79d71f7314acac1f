#include "platform/test_pc.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/program.h"
#include "platform/test_child.h"

namespace platform {
namespace {

// Run only by the test below, in a test program of its own: PCs made by
// processes that end without their clean-up, a death test run anew and a
// forked child that halts.
TEST(TestPcDeathTest, DISABLED_ProcessesThatEndEarlyMakePcs) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TestPc pc;
        pc.write("C:\\LEFT.TXT", "x");
        std::_Exit(3);
      },
      testing::ExitedWithCode(3), "");
  ChildOutcome outcome = runInChild("", [] {
    TestPc pc;
    pc.makeFolder("C:\\LEFT");
    haltProgram(4);
  });
  EXPECT_EQ(outcome.exitStatus, 4);
}

TEST(TestPcTest, NothingIsLeftInTheTemporaryDirectory) {
  char exe[PATH_MAX];
  ASSERT_NE(realpath("/proc/self/exe", exe), nullptr);
  std::string temp = (std::filesystem::temp_directory_path() / "tempXXXXXX").string();
  ASSERT_NE(mkdtemp(temp.data()), nullptr);
  std::string command = "env -u " + std::string(testPcFolderVariable) + " TMPDIR=" + temp + " " +
                        exe +
                        " --gtest_also_run_disabled_tests"
                        " --gtest_filter=TestPcDeathTest.DISABLED_ProcessesThatEndEarlyMakePcs"
                        " >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::string left;
  for (const auto& entry : std::filesystem::directory_iterator(temp))
    left += entry.path().filename().string() + " ";
  EXPECT_EQ(left, "");
  removeTestFolder(temp);
}

}  // namespace
}  // namespace platform
