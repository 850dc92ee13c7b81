// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by every test program: the per-process temporary root that the
// test main creates, fixtures, and running helper programs.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/corpora.h"
#include "tests/support/shared_objects.h"

namespace kelvo::test {

// The fresh temporary folder of this test process (HOME, XDG folders and TMPDIR lie in it).
const std::filesystem::path& TempRoot();

// A new empty folder below the temporary root, unique within the process.
std::filesystem::path MakeTempDir(const std::string& stem = "case");

// <build>/bin, where the deliverables and resource modules lie.
std::filesystem::path BinDir();

// <build>/tests, where test programs and their helper programs lie.
std::filesystem::path TestBinDir();

// The source tree (KELVO_SOURCE_DIR).
std::filesystem::path SourceDir();


// Gives up the superuser's rights for good (in a death test's child), so that file permissions
// bind this process as they bind every user: the temporary root passes to the unprivileged
// user the process becomes. Without the superuser's rights, nothing changes. False when the
// rights could not be given up.
bool LeaveSuperuserRights();

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

// A grey picture of packed 8-bit rows as a binary PGM file, and read back: empty when the
// file is not an 8-bit PGM of that size.
void WriteGreyPgm(const std::filesystem::path& path, const std::vector<uint8_t>& pixels, int width, int height);
std::vector<uint8_t> ReadGreyPgm(const std::filesystem::path& path, int width, int height);

struct RunResult {
  int exit_code = -1;      // exit status, or 128 + signal number when killed
  std::string out;         // standard output
  std::string err;         // standard error
};

// Runs a program with arguments, in its own folder unless cwd is given, and waits for it.
// extra_env entries are added to (or replace) this process's environment.
RunResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args = {},
                     const std::map<std::string, std::string>& extra_env = {},
                     const std::filesystem::path& cwd = {});

// Starts a program (an absolute path) with extra environment entries and answers its process id
// (-1 when it cannot be started); it ends with the test process, also when the test dies. With
// `quiet` its standard streams go to /dev/null, so a server left behind never holds the
// test's output open. StopProcess sends the signal and waits for it to end.
int StartTiedProcess(const std::vector<std::string>& args, const std::map<std::string, std::string>& extra_env = {},
                     bool quiet = false);
void StopProcess(int pid, int signal = SIGTERM);
// Waits for a child of this process to end: its exit status (128 when a signal ended it), or -1
// when it has not ended within the patience.
int WaitForProcessExit(int pid, std::chrono::milliseconds patience);

// Compiles a resource script with the build's resource compiler: writes <dir>/<stem>.rc and,
// when the script is sound, the resource module <dir>/<stem>.res.
RunResult CompileResources(const std::filesystem::path& dir, const std::string& script,
                           const std::string& stem = "test");

}  // namespace kelvo::test

// Ends the calling test (or fixture set-up) when the corpora are absent: skipped with the
// reason, or failed when the corpora are required. The one way a test asks for the corpora.
#define KELVO_NEED_CORPORA()                                                      \
  do {                                                                           \
    const ::kelvo::test::CorporaVerdict kelvo_verdict = ::kelvo::test::JudgeCorpora(); \
    if (kelvo_verdict.fail) FAIL() << kelvo_verdict.reason;                      \
    if (!kelvo_verdict.reason.empty()) GTEST_SKIP() << kelvo_verdict.reason;     \
  } while (false)
