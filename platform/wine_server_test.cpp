#include "platform/wine_server.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/test_pc.h"

namespace platform {
namespace {

/// The wineserver program: Debian's place for it, or the one on PATH; empty
/// when Wine is absent.
std::string wineServerProgram() {
  if (std::filesystem::exists("/usr/lib/wine/wineserver")) return "/usr/lib/wine/wineserver";
  const char* path = getenv("PATH");
  std::string folders = path ? path : "";
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string candidate = folders.substr(start, end - start) + "/wineserver";
    if (end > start && std::filesystem::exists(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

/// Waits up to ten seconds for wineServerRuns() to give `expected`.
bool becomes(bool expected) {
  for (int k = 0; k < 100; ++k) {
    if (wineServerRuns() == expected) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

/// Sets or clears TMPDIR for its lifetime.
struct TemporaryFolderSetting {
  std::string old;
  bool had = false;
  explicit TemporaryFolderSetting(const std::string& value) {
    if (const char* current = getenv("TMPDIR")) {
      old = current;
      had = true;
    }
    if (value.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", value.c_str(), 1);
  }
  ~TemporaryFolderSetting() {
    if (had)
      setenv("TMPDIR", old.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
};

TEST(WineServer, NoneForAPrefixWithoutServer) {
  TestPc pc;
  EXPECT_FALSE(wineServerRuns());
  // A prefix folder that is missing has no server either.
  setenv("WINEPREFIX", (pc.root + "/missing").c_str(), 1);
  reloadDrives();
  EXPECT_FALSE(wineServerRuns());
}

TEST(WineServer, SeesARealServerStartAndEnd) {
  const std::string server = wineServerProgram();
  if (server.empty()) GTEST_SKIP() << "Wine is absent here: no /usr/lib/wine/wineserver, no wineserver on PATH";
  // Where the server's folder lies may follow TMPDIR: with and without it.
  struct Case {
    const char* what;
    bool ownTemporaryFolder;
  } cases[] = {{"TMPDIR unset", false}, {"TMPDIR set", true}};
  for (const Case& c : cases) {
    TestPc pc;
    std::filesystem::create_directories(pc.root + "/tmp");
    TemporaryFolderSetting temporary(c.ownTemporaryFolder ? pc.root + "/tmp" : "");
    EXPECT_FALSE(wineServerRuns()) << c.what;
    ASSERT_EQ(std::system((server + " -p").c_str()), 0) << c.what;
    EXPECT_TRUE(becomes(true)) << c.what << ": a persistent server runs";
    EXPECT_EQ(std::system((server + " -k").c_str()), 0) << c.what;
    EXPECT_TRUE(becomes(false)) << c.what << ": the server has been killed";
  }
}

}  // namespace
}  // namespace platform
