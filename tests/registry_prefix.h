// What the end-to-end tests of a Wine registry file put back build on: the
// prefix's system.reg on the tests' PC, named by its whole DOS path through
// drive Z: (the host's root), written as Wine's server writes it.
#pragma once
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/installation.h"
#include "tests/support/pc.h"

namespace e2e {

/// Lines with LF ends, as Wine writes its registry files.
inline std::string registryText(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

/// The prefix's system.reg on the host, and its whole DOS path through Z:.
inline std::string registryHost(const Pc& pc) { return pc.root + "/prefix/system.reg"; }
inline std::string registryDos(const Pc& pc) {
  std::string path = "Z:" + registryHost(pc);
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

/// Wine's server saves the registry as a new file renamed over the old one.
inline void saveAsWine(const Pc& pc, const std::string& text) {
  const std::string scratch = pc.root + "/prefix/reg3f2a1b.tmp";
  std::ofstream(scratch, std::ios::binary) << text;
  ASSERT_EQ(std::rename(scratch.c_str(), registryHost(pc).c_str()), 0);
}

}  // namespace e2e
