// SPDX-License-Identifier: GPL-3.0-or-later
// The main of every test program: before any library code runs it makes a fresh
// temporary root and points the user's folders into it, so that no test reads or
// writes the real home, registry or runtime folder, and tests of separate
// processes never meet.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace kelvo::test {
void SetTempRoot(const std::filesystem::path& root);
}

namespace {

std::filesystem::path MakeRoot() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/kelvo-test-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    perror("mkdtemp");
    exit(2);
  }
  return pattern;
}

void PointFolder(const char* variable, const std::filesystem::path& path, mode_t mode = 0755) {
  std::filesystem::create_directories(path);
  chmod(path.c_str(), mode);
  setenv(variable, path.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  // The tree and the corpora, unless the caller points elsewhere.
  setenv("KELVO_SOURCE_DIR", KELVO_SOURCE_DIR_DEFAULT, 0);
  setenv("KELVO_CORPORA_DIR", KELVO_CORPORA_DIR_DEFAULT, 0);
  const std::filesystem::path root = MakeRoot();
  kelvo::test::SetTempRoot(root);
  PointFolder("HOME", root / "home");
  PointFolder("XDG_CONFIG_HOME", root / "home/.config");
  PointFolder("XDG_DATA_HOME", root / "home/.local/share");
  PointFolder("XDG_CACHE_HOME", root / "home/.cache");
  PointFolder("XDG_RUNTIME_DIR", root / "runtime", 0700);
  PointFolder("KELVO_MACHINE_DIR", root / "machine");
  PointFolder("TMPDIR", root / "tmp");

  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (!getenv("KELVO_KEEP_TEST_ROOT")) {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  return result;
}
