// SPDX-License-Identifier: GPL-3.0-or-later
// Fault reports end the process and go to the debug log beside the program, so most of
// these tests copy the fault probe into a folder of their own and run it there. The probe
// runs with AddressSanitizer's own SEGV, SIGBUS and SIGFPE handlers switched off
// (handle_segv=0 and friends), so that the suite's fault handler is the one that runs.
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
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

ProbeRun RunProbe(const char* ini, const std::vector<std::string>& args, const std::string& probe = kProbe) {
  const fs::path dir = kelvo::test::MakeTempDir("fault");
  fs::copy_file(kelvo::test::TestBinDir() / probe, dir / probe);
  // A probe built with the library's objects finds its resource module beside it.
  fs::copy_file(kelvo::test::BinDir() / "KBARes.res", dir / "KBARes.res");
  WriteFileBytes(dir / "logfile.ini", ini);
  const std::map<std::string, std::string> env = {
      {"ASAN_OPTIONS", "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:abort_on_error=1"}};
  ProbeRun run{RunProgram(dir / probe, args, env), {}};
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

namespace {

constexpr const char kClassProbe[] = "kba_fault_class_probe";

// The value of a "Name: XXXXXXXX" field of a report line, read as hexadecimal.
uint64_t HexField(const std::string& line, const std::string& name) {
  const size_t at = line.find(name + ": ");
  return at == std::string::npos ? 0 : std::stoull(line.substr(at + name.size() + 2, 8), nullptr, 16);
}

// A whole field of hexadecimal digits.
bool Hex(const std::string& text, uint64_t* value) {
  if (text.empty() || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  *value = std::stoull(text, nullptr, 16);
  return true;
}

// The lines of a tool's output that hold the text.
std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.find(part) != std::string::npos) lines.push_back(line);
  }
  return lines;
}

struct LoadSegment {
  uint64_t address = 0;
  uint64_t size = 0;
};

// The program's loadable segments in the order readelf lists them.
std::vector<LoadSegment> LoadSegments(const fs::path& program) {
  std::vector<LoadSegment> segments;
  for (const std::string& line : LinesWith(RunProgram("/usr/bin/readelf", {"-lW", program.string()}).out, "LOAD")) {
    std::istringstream fields(line);
    std::string type, file_offset, virtual_address, physical_address, file_size;
    fields >> type >> file_offset >> virtual_address >> physical_address >> file_size;
    segments.push_back({std::stoull(virtual_address, nullptr, 16), std::stoull(file_size, nullptr, 16)});
  }
  return segments;
}

// The address in the program file that a report's loadable segment and offset name.
uint64_t FileAddress(const fs::path& program, uint64_t segment, uint64_t offset) {
  const std::vector<LoadSegment> loads = LoadSegments(program);
  if (segment == 0 || segment > loads.size()) return 0;
  return loads[segment - 1].address + offset;
}

// Eight upper-case hexadecimal digits, as a report line writes its numbers.
std::string Hex8(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%08llX", static_cast<unsigned long long>(value));
  return text;
}

// The section that holds the address, by readelf's section headers.
std::string SectionAt(const fs::path& program, uint64_t address) {
  const std::string out = RunProgram("/usr/bin/readelf", {"-SW", program.string()}).out;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const size_t close = line.find(']');
    if (line.find('[') == std::string::npos || close == std::string::npos) continue;
    std::istringstream fields(line.substr(close + 1));
    std::string name, type, start, offset, size;
    uint64_t from = 0, bytes = 0;
    if (!(fields >> name >> type >> start >> offset >> size) || !Hex(start, &from) || !Hex(size, &bytes)) continue;
    if (from != 0 && address >= from && address < from + bytes) return name;
  }
  return "";
}

// The function that holds the address, by nm's sized symbols.
std::string FunctionAt(const fs::path& program, uint64_t address) {
  const std::string out = RunProgram("/usr/bin/nm", {"-C", "-S", "--defined-only", program.string()}).out;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string start, size, kind;
    uint64_t from = 0, bytes = 0;
    if (!(fields >> start >> size >> kind) || !Hex(start, &from) || !Hex(size, &bytes)) continue;
    if (kind != "t" && kind != "T") continue;
    std::string name;
    std::getline(fields >> std::ws, name);
    if (address >= from && address < from + bytes) return name;
  }
  return "";
}

}  // namespace

// A fault while the media worker serves a request is the media services' (class 2); one in a
// call into the image library is the library's (class 4). Each report names the probe, and
// its segment and offset land in the faulting function as readelf and nm read the program.
TEST(FaultReport, MediaRequestsAndImageLibraryCallsReportTheirOwnClass) {
  const struct {
    const char* mode;
    int guard_class;
  } cases[] = {{"media", 2}, {"resize", 4}, {"rotate", 4}, {"warp", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const ProbeRun run = RunProbe(kExceptionsOn, {c.mode}, kClassProbe);
    EXPECT_EQ(run.result.exit_code, 128 + SIGSEGV) << run.result.err;
    EXPECT_EQ(run.result.out, "callback " + std::to_string(c.guard_class) + "\n");
    const std::string start = "Class: " + std::to_string(c.guard_class) +
                              ", Exception: EXCEPTION_ACCESS_VIOLATION, Process: " + kClassProbe +
                              ", Build: 13.0.1.5, Module: " + kClassProbe + ", Section: ";
    ASSERT_TRUE(run.log.starts_with(start)) << run.log;
    const fs::path program = kelvo::test::TestBinDir() / kClassProbe;
    const uint64_t address = FileAddress(program, HexField(run.log, "Section"), HexField(run.log, "Offset"));
    EXPECT_EQ(SectionAt(program, address), ".text") << run.log;
    EXPECT_EQ(FunctionAt(program, address), "(anonymous namespace)::ReadInaccessible()") << run.log;
  }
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

// The reported address lies in the middle of the probe's second loadable segment, wherever the
// linker put it; the report counts from that segment's start.
TEST(FaultReport, ReportsNamedAndUnnamedCodesWithSectionAndOffset) {
  const std::vector<LoadSegment> loads = LoadSegments(kelvo::test::TestBinDir() / kProbe);
  ASSERT_GE(loads.size(), 2u);
  const uint64_t offset = loads[1].size / 2;
  const std::string from_base = Hex8(loads[1].address - loads[0].address + offset);
  struct Case {
    const char* code;
    const char* name;
  };
  for (const Case& c : {Case{"C0000005", "EXCEPTION_ACCESS_VIOLATION"}, Case{"C00000FD", "EXCEPTION_STACK_OVERFLOW"},
                        Case{"80000001", "EXCEPTION_GUARD_PAGE"}, Case{"E06D7363", "E06D7363"}}) {
    const ProbeRun run = RunProbe(kExceptionsOn, {"report", c.code, from_base});
    EXPECT_EQ(run.result.exit_code, 0) << run.result.err;
    EXPECT_EQ(run.result.out, "callback 2 probe\nresult 1\n");
    EXPECT_NE(run.log.find(ReportLine(c.name, 2, "00000002", Hex8(offset))), std::string::npos) << run.log;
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
