// SPDX-License-Identifier: GPL-3.0-or-later
// Fault reports end the process and go to the debug log beside the program, so most of
// these tests copy the fault probe into a folder of their own and run it there. The probe
// runs with AddressSanitizer's own SEGV, SIGBUS and SIGFPE handlers switched off
// (handle_segv=0 and friends), so that the suite's fault handler is the one that runs.
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kba/runtime.h"
#include "kba/runtime/fault_report_module.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;
using kelvo::test::WriteFileBytes;

namespace {

constexpr const char kProbe[] = "kba_fault_report_probe";
constexpr const char kExceptionsOn[] = "[DebugLog]\nDltLogEnabled=1\nDltException=1\n";
constexpr const char kExceptionsOff[] = "[DebugLog]\nDltLogEnabled=1\nDltException=0\n";

struct ProbeRun {
  kelvo::test::RunResult result;
  std::string log;
};

ProbeRun RunProbe(const char* ini, const std::vector<std::string>& args) {
  const fs::path dir = kelvo::test::MakeTempDir("fault");
  fs::copy_file(kelvo::test::TestBinDir() / kProbe, dir / kProbe);
  WriteFileBytes(dir / "logfile.ini", ini);
  const std::map<std::string, std::string> env = {
      {"ASAN_OPTIONS", "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:abort_on_error=1"}};
  ProbeRun run{RunProgram(dir / kProbe, args, env), {}};
  if (fs::exists(dir / "logfile.txt")) run.log = ReadFileBytes(dir / "logfile.txt");
  return run;
}

std::string ReportLine(const std::string& exception, int guard_class, const std::string& section,
                       const std::string& offset) {
  return "Class: " + std::to_string(guard_class) + ", Exception: " + exception + ", Process: " + kProbe +
         ", Build: 13.0.1.5, Module: " + kProbe + ", Section: " + section + ", Offset: " + offset + "\n";
}

}  // namespace

TEST(FaultReport, FaultInsideGuardWritesLineCallsBackAndEndsBySignal) {
  const ProbeRun run = RunProbe(kExceptionsOn, {"fault"});
  EXPECT_EQ(run.result.exit_code, 128 + SIGSEGV) << run.result.err;
  EXPECT_EQ(run.result.out, "callback 3 probe\n");
  // The faulting instruction lies in the probe's code; where exactly depends on the build.
  const std::string expected = ReportLine("EXCEPTION_ACCESS_VIOLATION", 3, "########", "########");
  ASSERT_EQ(run.log.size(), expected.size()) << run.log;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] == '#') {
      EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(run.log[i])) && !std::islower(run.log[i])) << run.log;
    } else {
      EXPECT_EQ(run.log[i], expected[i]) << run.log;
    }
  }
  EXPECT_EQ(run.log.find("Section: 00000000"), std::string::npos) << run.log;
}

TEST(FaultReport, FaultInsideACodecIsReportedAsTheCodecsClass) {
  const ProbeRun run = RunProbe(kExceptionsOn, {"codec"});
  EXPECT_EQ(run.result.exit_code, 128 + SIGSEGV) << run.result.err;
  EXPECT_EQ(run.result.out, "callback 3 probe\n");
  EXPECT_TRUE(run.log.starts_with("Class: 3, Exception: EXCEPTION_ACCESS_VIOLATION")) << run.log;
}

TEST(FaultReport, StackOverflowIsReportedAsSuchOutsideGuards) {
  const ProbeRun run = RunProbe(kExceptionsOn, {"overflow"});
  EXPECT_EQ(run.result.exit_code, 128 + SIGSEGV) << run.result.err;
  EXPECT_EQ(run.result.out, "callback 1 probe\n");
  EXPECT_TRUE(run.log.starts_with("Class: 1, Exception: EXCEPTION_STACK_OVERFLOW, Process: kba_fault_report_probe"))
      << run.log;
}

TEST(FaultReport, ExceptionTypeSwitchedOffStillCallsBack) {
  const ProbeRun run = RunProbe(kExceptionsOff, {"fault"});
  EXPECT_EQ(run.result.exit_code, 128 + SIGSEGV) << run.result.err;
  EXPECT_EQ(run.result.out, "callback 3 probe\n");
  EXPECT_EQ(run.log.find("Class:"), std::string::npos) << run.log;
}

TEST(FaultReport, FaultOutsideAnyModuleWritesNoLine) {
  const ProbeRun run = RunProbe(kExceptionsOn, {"wild"});
  EXPECT_EQ(run.result.exit_code, 128 + SIGSEGV) << run.result.err;
  EXPECT_EQ(run.result.out, "callback 3 probe\n");
  EXPECT_EQ(run.log.find("Class:"), std::string::npos) << run.log;
}

TEST(FaultReport, ReportsNamedAndUnnamedCodesWithSectionAndOffset) {
  struct Case {
    const char* code;
    const char* name;
  };
  for (const Case& c : {Case{"C0000005", "EXCEPTION_ACCESS_VIOLATION"}, Case{"C00000FD", "EXCEPTION_STACK_OVERFLOW"},
                        Case{"80000001", "EXCEPTION_GUARD_PAGE"}, Case{"E06D7363", "E06D7363"}}) {
    const ProbeRun run = RunProbe(kExceptionsOn, {"report", c.code, "1234"});
    EXPECT_EQ(run.result.exit_code, 0) << run.result.err;
    EXPECT_EQ(run.result.out, "callback 2 probe\nresult 1\n");
    EXPECT_NE(run.log.find(ReportLine(c.name, 2, "00000001", "00001234")), std::string::npos) << run.log;
  }
}

TEST(FaultReport, AddressInHeapWritesNoLine) {
  const ProbeRun run = RunProbe(kExceptionsOn, {"heap"});
  EXPECT_EQ(run.result.exit_code, 0) << run.result.err;
  EXPECT_EQ(run.result.out, "callback 2 probe\nresult 1\n");
  EXPECT_EQ(run.log.find("Class:"), std::string::npos) << run.log;
}

TEST(FaultReport, CopyOutOfCutViewStillRecoversUnderFaultHandler) {
  const ProbeRun run = RunProbe(kExceptionsOn, {"view"});
  EXPECT_EQ(run.result.exit_code, 0) << run.result.err;
  EXPECT_EQ(run.result.out, "recovered\n");
  EXPECT_EQ(run.log.find("Class:"), std::string::npos) << run.log;
}

namespace {

struct CallbackRecord {
  int calls = 0;
  Kba::EAVCode code{};
};

void Record(Kba::EAVCode code, void* user) {
  auto* record = static_cast<CallbackRecord*>(user);
  ++record->calls;
  record->code = code;
}

}  // namespace

TEST(FaultReport, CallbackGetsClassAndUserPointerUntilRemoved) {
  CallbackRecord record;
  Kba::ErSetREAVCallBack(Record, &record);
  EXPECT_EQ(Kba::ErReportExternalAccessViolation(Kba::EAVImageLibrary, EXCEPTION_ACCESS_VIOLATION, nullptr),
            EXCEPTION_EXECUTE_HANDLER);
  EXPECT_EQ(record.calls, 1);
  EXPECT_EQ(record.code, Kba::EAVImageLibrary);

  Kba::ErSetREAVCallBack(nullptr, &record);
  EXPECT_EQ(Kba::ErReportExternalAccessViolation(Kba::EAVCodecs, EXCEPTION_ACCESS_VIOLATION, nullptr), 1);
  EXPECT_EQ(record.calls, 1);
}

TEST(FaultReport, LocatesCodeOfThisProgramButNotHeapOrNull) {
  kba::runtime::FaultLocation location{};
  ASSERT_TRUE(kba::runtime::LocateCodeAddress(reinterpret_cast<const void*>(&Record), &location));
  EXPECT_STREQ(location.module, "kba_runtime_tests");
  EXPECT_GE(location.section, 1u);

  const auto block = std::make_unique<char[]>(32);
  EXPECT_FALSE(kba::runtime::LocateCodeAddress(block.get(), &location));
  EXPECT_FALSE(kba::runtime::LocateCodeAddress(nullptr, &location));
}
