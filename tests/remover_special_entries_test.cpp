// Entries of an installation's lists that are no plain files, end to end: a
// pipe, a socket or a device node is listed as not movable and left in
// place, never opened (a pipe would wait for a writer for ever), and the
// installation stays in the register, since something it added is still
// there; a list line that holds a NUL byte names nothing and is never acted
// on.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/remover_store.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

/// Makes a listening socket's entry at the host path (bound from its folder:
/// a socket's address holds at most 107 bytes).
void makeSocket(const std::string& hostPath) {
  const fs::path path(hostPath);
  const fs::path here = fs::current_path();
  fs::current_path(path.parent_path());
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.filename().c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  close(fd);
  fs::current_path(here);
}

const std::string leftInPlace = "Left in place, each for a reason:";

TEST(RemoverSpecialEntries, APipeOrASocketIsNamedAsNotMovableAndTheInstallationStaysRecorded) {
  Pc pc(treeSettings());
  record(pc, {1, "Pipes", {"MYAPP.HLP", "PIPE.DAT", "SOCK.DAT"}, {}, {"WIN.001"}, false});
  pc.write("C:\\WINDOWS\\MYAPP.HLP", "help");
  ASSERT_EQ(mkfifo(pc.host("C:\\WINDOWS").append("/PIPE.DAT").c_str(), 0644), 0);
  makeSocket(pc.host("C:\\WINDOWS") + "/SOCK.DAT");
  pc.write(inTree("App\\app.exe"), "app");
  ASSERT_EQ(mkfifo((pc.host(inTree("App")) + "/pipe").c_str(), 0644), 0);
  pc.write(saved("PROGDIR.003"), dosText({"App\\", "App\\app.exe", "App\\pipe"}));

  // Each list's entries left in place are named once its files are moved, and
  // a key goes on; the tree's folder that still holds its pipe is named too.
  RunResult result = pc.run("Ripulo18", chooseKeys() + times(3, "<PgDn>") + removeKeys() + times(4, "<Enter>") + quit());

  for (const std::string& text : {listed("C:\\WINDOWS\\PIPE.DAT", " (not movable)"),
                                  listed("C:\\WINDOWS\\SOCK.DAT", " (not movable)"),
                                  listed("C:\\Program Files\\App\\pipe", " (not movable)")})
    EXPECT_TRUE(result.shows(text)) << text << "\n" << result.output;
  const int named = result.screenShowing(leftInPlace);
  ASSERT_GE(named, 0) << result.output;
  EXPECT_TRUE(result.screens[named].shows("not a plain file: C:\\WINDOWS\\PIPE.DAT")) << result.screens[named].text();
  EXPECT_TRUE(result.screens[named].shows("not a plain file: C:\\WINDOWS\\SOCK.DAT"));
  const int inTheTree = result.screenShowing(leftInPlace, named + 1);
  ASSERT_GE(inTheTree, 0) << result.output;
  EXPECT_TRUE(result.screens[inTheTree].shows("not a plain file: C:\\Program Files\\App\\pipe"))
      << result.screens[inTheTree].text();
  EXPECT_GE(result.screenShowing("Folder left in place, not empty:", inTheTree), 0) << "App\\ holds the pipe";
  EXPECT_GE(result.screenShowing(line(finalPrompt), inTheTree + 1), 0) << result.output;
  EXPECT_EQ(result.exitStatus, statusNotDone) << "not wholly done";

  EXPECT_EQ(pc.names("A:\\"), (Lines{"App", "MYAPP.HLP", "WIN.001"})) << "the plain files are moved";
  EXPECT_EQ(pc.read("A:\\App\\app.exe"), "app");
  EXPECT_TRUE(fs::is_fifo(pc.host("C:\\WINDOWS\\PIPE.DAT")));
  EXPECT_TRUE(fs::is_socket(pc.host("C:\\WINDOWS\\SOCK.DAT")));
  EXPECT_TRUE(fs::is_fifo(pc.host(inTree("App\\pipe"))));
  EXPECT_EQ(pc.read(saved("NOMEINST.DAT")), "1 Pipes\r\n") << "the register keeps the installation";
  EXPECT_EQ(pc.names(saveDir), (Lines{"NOMEINST.DAT", "PROGDIR.003", "WINDIR.003"}))
      << "with the lists that name what stayed";
}

// A list line that holds a NUL byte names nothing: a path would end at the
// NUL, and "Keep" NUL "\" would name the folder Keep, which the installation
// did not make.
TEST(RemoverSpecialEntries, AListLineWithANulByteIsNoEntry) {
  Pc pc(treeSettings());
  record(pc, {1, "Nul", {}, {}, {}, false});
  pc.write(inTree("App\\x.dll"), "x");
  pc.makeFolder(inTree("Keep"));
  pc.write(saved("PROGDIR.003"), dosText({"App\\", "App\\x.dll", std::string("Keep\0\\", 6),
                                          std::string("Keep\0x.dll", 10)}));
  RunResult result = pc.run("Ripulo18", chooseKeys() + removeKeys(false) + quit());

  EXPECT_FALSE(result.shows("Folder left in place")) << result.output;
  EXPECT_TRUE(fs::is_directory(pc.host(inTree("Keep")))) << "there before, so it stays" << result.output;
  EXPECT_FALSE(pc.exists(inTree("App")));
  EXPECT_EQ(pc.read("A:\\App\\x.dll"), "x");
  EXPECT_EQ(pc.names(saveDir), Lines{}) << "the installation is removed";
}

}  // namespace
}  // namespace e2e
