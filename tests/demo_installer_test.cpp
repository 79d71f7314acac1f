// The demo's installer (tools/demo.sh install) on a demo PC made for the test:
// its hidden file gets the DOS hidden attribute through the PC's own
// operations (the build's attrib tool), and on a file system without extended
// attributes the installer says so and changes nothing.
#include <sys/mount.h>
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/pc.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string output;
};

Outcome runCommand(const std::string& command) {
  Outcome outcome;
  if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.output.append(buffer, n);
    int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return outcome;
}

/// A build folder as the demo sees one: the attrib tool, and the demo PC in
/// demo-pc with its Windows directory. The drive C: folder may be a mount.
class DemoInstaller : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "veltrane-demo-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = fs::canonical(pattern).string();
    build = root + "/build";
    driveC = build + "/demo-pc/drive_c";
    fs::create_directories(build + "/demo-pc/dosdevices");
    fs::create_directories(driveC);
    fs::create_directory_symlink(driveC, build + "/demo-pc/dosdevices/c:");
    // The installed suite lies in the build folder, beside the tool.
    fs::create_symlink(fs::path(installedDir()).parent_path() / "attrib", build + "/attrib");
  }

  void TearDown() override {
    if (mounted) umount2(driveC.c_str(), MNT_DETACH);
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  void makeWindows() {
    fs::create_directories(driveC + "/WINDOWS/SYSTEM");
    writeHost(driveC + "/WINDOWS/WIN.INI", originalWinIni());
  }

  static void writeHost(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }

  Outcome playInstaller() const {
    // The script of the source tree this test was built from.
    const fs::path source = fs::path(__FILE__).parent_path().parent_path();
    return runCommand("bash " + (source / "tools/demo.sh").string() + " install " + build);
  }

  std::string root, build, driveC;
  bool mounted = false;
};

TEST_F(DemoInstaller, HidesItsFileThroughTheDosAttribute) {
  makeWindows();
  const Outcome outcome = playInstaller();
  ASSERT_EQ(outcome.status, 0) << outcome.output;
  const std::string hidden = driveC + "/WINDOWS/SYSTEM/DEMOAPP.LIC";
  char value[16] = {};
  ASSERT_GT(getxattr(hidden.c_str(), "user.DOSATTRIB", value, sizeof value - 1), 0)
      << "no DOS attributes stored on " << hidden;
  EXPECT_EQ(std::strtol(value, nullptr, 16) & 0x02, 0x02) << "hidden: " << value;
  EXPECT_TRUE(fs::exists(driveC + "/WINDOWS/SYSTEM/DEMOAPP.DLL"));
  EXPECT_NE(hostBytes(driveC + "/WINDOWS/WIN.INI"), originalWinIni());
}

TEST_F(DemoInstaller, FileSystemWithoutExtendedAttributesStopsItCleanly) {
  // ramfs keeps no user extended attributes.
  if (mount("none", driveC.c_str(), "ramfs", 0, nullptr) != 0)
    GTEST_SKIP() << "mounting a ramfs was refused here";
  mounted = true;
  makeWindows();
  const Outcome outcome = playInstaller();
  EXPECT_EQ(outcome.status, 1) << outcome.output;
  EXPECT_NE(outcome.output.find("extended attributes"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("the installer was not played"), std::string::npos)
      << outcome.output;
  EXPECT_FALSE(fs::exists(driveC + "/WINDOWS/SYSTEM/DEMOAPP.LIC"));
  EXPECT_FALSE(fs::exists(driveC + "/WINDOWS/SYSTEM/.DEMOAPP.LIC"));
  EXPECT_FALSE(fs::exists(driveC + "/WINDOWS/DEMOAPP.HLP"));
  EXPECT_EQ(hostBytes(driveC + "/WINDOWS/WIN.INI"), originalWinIni());
}

}  // namespace
}  // namespace e2e
