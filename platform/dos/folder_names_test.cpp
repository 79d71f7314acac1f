#include "platform/dos/folder_names.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/dos/drives.h"
#include "platform/test_child.h"
#include "platform/test_pc.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

void touch(const std::string& path) { std::ofstream(path, std::ios::binary) << "x"; }

/// Runs a change in another process and waits for it.
void inAnotherProcess(const std::function<void()>& change) {
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    change();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
}

struct FolderNamesTest : ::testing::Test {
  TestPc pc;
  std::string folder = pc.hostOf('C') + "/DIR";

  void SetUp() override {
    forgetFolderNames();
    fs::create_directories(folder);
    touch(folder + "/Kept.txt");
  }
  void TearDown() override { forgetFolderNames(); }

  /// A first lookup, after which the folder is remembered where this file
  /// system allows it.
  void remember() {
    EXPECT_EQ(caseVariantIn(folder, nullptr, "KEPT.TXT"), "Kept.txt");
    EXPECT_EQ(caseVariantIn(folder, nullptr, "NEW.TXT"), "");
  }
};

TEST_F(FolderNamesTest, ARememberedFolderIsReadOnceAndStillSeesChanges) {
  remember();
  if (rememberedFolderCount() == 0) GTEST_SKIP() << "folders are not remembered on this file system";
  EXPECT_EQ(rememberedFolderCount(), 1u);
  touch(folder + "/new.txt");
  EXPECT_EQ(caseVariantIn(folder, nullptr, "NEW.TXT"), "new.txt");
  EXPECT_EQ(rememberedFolderCount(), 1u);
}

// Each change is made by another process between two lookups.
TEST_F(FolderNamesTest, ChangesByAnotherProcessBetweenTwoLookupsAreSeen) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> change;
    const char* lookedUp;
    const char* found;
  } cases[] = {
      {"made", [](const std::string& f) { touch(f + "/new.txt"); }, "NEW.TXT", "new.txt"},
      {"a second spelling, smaller", [](const std::string& f) { touch(f + "/KEPT.txt"); }, "kept.TXT", "KEPT.txt"},
      {"removed", [](const std::string& f) { fs::remove(f + "/KEPT.txt"); }, "kept.TXT", "Kept.txt"},
      {"renamed", [](const std::string& f) { fs::rename(f + "/Kept.txt", f + "/moved.txt"); }, "MOVED.TXT",
       "moved.txt"},
      {"renamed away", [](const std::string&) {}, "KEPT.TXT", ""},
      {"moved in from elsewhere",
       [](const std::string& f) {
         touch(f + "/../outside.txt");
         fs::rename(f + "/../outside.txt", f + "/Outside.TXT");
       },
       "OUTSIDE.TXT", "Outside.TXT"},
      {"a folder made", [](const std::string& f) { fs::create_directory(f + "/sub"); }, "SUB", "sub"},
      {"a link made", [](const std::string& f) { fs::create_symlink("nowhere", f + "/link"); }, "LINK", "link"},
  };
  remember();
  for (const Case& c : cases) {
    inAnotherProcess([&] { c.change(folder); });
    EXPECT_EQ(caseVariantIn(folder, nullptr, c.lookedUp), c.found) << c.what;
  }
}

// The path leads to another folder than the one remembered.
TEST_F(FolderNamesTest, AFolderReplacedAtItsPathIsReadAnew) {
  remember();
  inAnotherProcess([&] {
    fs::remove_all(folder);
    fs::create_directories(folder);
    touch(folder + "/other.txt");
  });
  EXPECT_EQ(caseVariantIn(folder, nullptr, "KEPT.TXT"), "");
  EXPECT_EQ(caseVariantIn(folder, nullptr, "OTHER.TXT"), "other.txt");

  inAnotherProcess([&] {
    fs::rename(folder, folder + ".old");
    fs::create_directories(folder);
    touch(folder + "/third.txt");
  });
  EXPECT_EQ(caseVariantIn(folder, nullptr, "OTHER.TXT"), "");
  EXPECT_EQ(caseVariantIn(folder, nullptr, "THIRD.TXT"), "third.txt");
  EXPECT_EQ(caseVariantIn(folder + ".old", nullptr, "OTHER.TXT"), "other.txt");
}

// A forked child that looks up names shares the parent's notice queue until
// it lets it go: it must not take the notices of the parent's folders.
TEST_F(FolderNamesTest, AChildsLookupsLeaveTheParentsNotices) {
  remember();
  inAnotherProcess([&] {
    touch(folder + "/child.txt");
    caseVariantIn(folder, nullptr, "CHILD.TXT");
    caseVariantIn(pc.hostOf('C'), nullptr, "DIR2");
  });
  EXPECT_EQ(caseVariantIn(folder, nullptr, "CHILD.TXT"), "child.txt");
}

// More notices than the queue holds (16,384 unless the system says more):
// the lost ones make every listing go.
TEST_F(FolderNamesTest, AnOverflowingQueueForgetsTheListings) {
  std::ifstream limitFile("/proc/sys/fs/inotify/max_queued_events");
  long limit = 0;
  if (!(limitFile >> limit) || limit > 16384) GTEST_SKIP() << "the notice queue holds " << limit;
  remember();
  const std::string other = pc.hostOf('C') + "/BUSY";
  fs::create_directories(other);
  caseVariantIn(other, nullptr, "NONE");
  for (long k = 0; k <= 16384; ++k) touch(other + "/f" + std::to_string(k));
  touch(folder + "/late.txt");
  EXPECT_EQ(caseVariantIn(folder, nullptr, "LATE.TXT"), "late.txt");
  const std::size_t remembered = rememberedFolderCount();
  // The busy folder was forgotten with the others: read anew, it is held again.
  EXPECT_EQ(caseVariantIn(other, nullptr, "F0"), "f0");
  EXPECT_EQ(caseVariantIn(other, nullptr, "F1"), "f1");
  EXPECT_EQ(rememberedFolderCount(), remembered + 1);
}

// A removal moves each of 100,000 files of one folder to a folder of A:,
// looking up names in both: read whole at each lookup, they would make it
// quadratic. Past the limit the folder goes from the memory, and the answers
// stay right.
TEST_F(FolderNamesTest, AFolderIsRememberedUpToItsLimitAndReadAtEachLookupPastIt) {
  remember();
  if (rememberedFolderCount() == 0) GTEST_SKIP() << "folders are not remembered on this file system";
  forgetFolderNames();
  // Kept.txt and late.txt make the limit.
  const int files = static_cast<int>(rememberedEntryLimit) - 2;
  for (int k = 0; k < files; ++k) std::ofstream(folder + "/F" + std::to_string(k));
  EXPECT_EQ(caseVariantIn(folder, nullptr, "f99999"), "F99999");
  EXPECT_EQ(rememberedFolderCount(), 1u);
  touch(folder + "/late.txt");
  EXPECT_EQ(caseVariantIn(folder, nullptr, "LATE.TXT"), "late.txt");
  EXPECT_EQ(rememberedFolderCount(), 1u) << "at the limit";

  touch(folder + "/past.txt");
  EXPECT_EQ(caseVariantIn(folder, nullptr, "PAST.TXT"), "past.txt");
  EXPECT_EQ(caseVariantIn(folder, nullptr, "f0"), "F0");
  EXPECT_EQ(caseVariantIn(folder, nullptr, "NONE"), "");
  EXPECT_EQ(rememberedFolderCount(), 0u) << "past the limit";
}

// Past the limit of remembered folders the least used goes; every answer stays right.
TEST_F(FolderNamesTest, ManyFoldersTakeTurns) {
  for (int round = 0; round < 2; ++round)
    for (int k = 0; k < 12; ++k) {
      const std::string f = pc.hostOf('C') + "/F" + std::to_string(k);
      fs::create_directories(f);
      EXPECT_EQ(caseVariantIn(f, nullptr, "NAME.TXT"), round == 0 ? "" : "name.txt") << k;
      touch(f + "/name.txt");
    }
  EXPECT_LE(rememberedFolderCount(), 8u);
}

TEST_F(FolderNamesTest, WhatCannotBeReadHasNoEntry) {
  EXPECT_EQ(caseVariantIn(folder + "/missing", nullptr, "X"), "");
  EXPECT_EQ(caseVariantIn(folder + "/Kept.txt", nullptr, "X"), "");
  touch(folder + "/bad\\name");
  EXPECT_EQ(caseVariantIn(folder, nullptr, "BAD\\NAME"), "");
}

// Through the path resolution: a file another process made in another letter
// case is the one a DOS path names.
TEST_F(FolderNamesTest, ResolvedPathsSeeNewSpellings) {
  EXPECT_FALSE(resolvePath("C:\\DIR\\REPORT.TXT").exists);
  inAnotherProcess([&] { touch(folder + "/report.txt"); });
  ResolvedPath resolved = resolvePath("C:\\DIR\\REPORT.TXT");
  EXPECT_TRUE(resolved.exists);
  EXPECT_EQ(resolved.host, folder + "/report.txt");
  inAnotherProcess([&] { fs::remove(folder + "/report.txt"); });
  EXPECT_FALSE(resolvePath("C:\\DIR\\REPORT.TXT").exists);
}

}  // namespace
}  // namespace platform
