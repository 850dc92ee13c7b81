// SPDX-License-Identifier: GPL-3.0-or-later
// The report line of a fault, written to the debug log. A fault handler calls this while
// the process is in an unknown state, so the whole path is async-signal-safe: fixed
// buffers, readlink/open/write/close, no allocation and no stdio.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "kba/runtime.h"
#include "kba/runtime/debug_log.h"
#include "kba/runtime/fault_report_module.h"
#include "platform/win/buffer_copy.h"

namespace {

// Registered at program start and end, read by reports from any thread.
std::atomic<Kba::REAVCallBack> g_callback{nullptr};
std::atomic<void*> g_callback_user{nullptr};

constexpr char kBuildText[] = "13.0.1.5";
// The debug log cuts its lines to this many bytes.
constexpr size_t kLogLineBytes = 512;

struct ExceptionName {
  DWORD code;
  const char* name;
};

constexpr ExceptionName kExceptionNames[] = {
    {EXCEPTION_ACCESS_VIOLATION, "EXCEPTION_ACCESS_VIOLATION"},
    {EXCEPTION_DATATYPE_MISALIGNMENT, "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {EXCEPTION_BREAKPOINT, "EXCEPTION_BREAKPOINT"},
    {EXCEPTION_SINGLE_STEP, "EXCEPTION_SINGLE_STEP"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {EXCEPTION_FLT_DENORMAL_OPERAND, "EXCEPTION_FLT_DENORMAL_OPERAND"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
    {EXCEPTION_FLT_INEXACT_RESULT, "EXCEPTION_FLT_INEXACT_RESULT"},
    {EXCEPTION_FLT_INVALID_OPERATION, "EXCEPTION_FLT_INVALID_OPERATION"},
    {EXCEPTION_FLT_OVERFLOW, "EXCEPTION_FLT_OVERFLOW"},
    {EXCEPTION_FLT_STACK_CHECK, "EXCEPTION_FLT_STACK_CHECK"},
    {EXCEPTION_FLT_UNDERFLOW, "EXCEPTION_FLT_UNDERFLOW"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {EXCEPTION_INT_OVERFLOW, "EXCEPTION_INT_OVERFLOW"},
    {EXCEPTION_PRIV_INSTRUCTION, "EXCEPTION_PRIV_INSTRUCTION"},
    {EXCEPTION_IN_PAGE_ERROR, "EXCEPTION_IN_PAGE_ERROR"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {EXCEPTION_NONCONTINUABLE_EXCEPTION, "EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {EXCEPTION_STACK_OVERFLOW, "EXCEPTION_STACK_OVERFLOW"},
    {EXCEPTION_INVALID_DISPOSITION, "EXCEPTION_INVALID_DISPOSITION"},
    {EXCEPTION_GUARD_PAGE, "EXCEPTION_GUARD_PAGE"},
};

// A fixed buffer that text is appended to; whatever does not fit is dropped.
class LineBuffer {
 public:
  void Text(const char* text) {
    while (*text && used_ + 1 < sizeof text_) text_[used_++] = *text++;
    text_[used_] = '\0';
  }
  void Decimal(int32_t value) {
    char digits[12];
    size_t count = 0;
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude);
    if (value < 0) digits[count++] = '-';
    Reversed(digits, count);
  }
  // Eight upper-case hexadecimal digits, as "%.8X" writes a 32-bit value.
  void Hex8(uint32_t value) {
    char digits[8];
    for (size_t i = 0; i < 8; ++i, value >>= 4) digits[i] = "0123456789ABCDEF"[value & 15];
    Reversed(digits, 8);
  }
  const char* c_str() const { return text_; }

 private:
  void Reversed(const char* digits, size_t count) {
    char text[13] = {};
    for (size_t i = 0; i < count; ++i) text[i] = digits[count - 1 - i];
    Text(text);
  }

  char text_[1024] = {};
  size_t used_ = 0;
};

void AppendExceptionName(LineBuffer& line, DWORD code) {
  for (const auto& entry : kExceptionNames) {
    if (entry.code == code) return line.Text(entry.name);
  }
  line.Hex8(code);
}

// The running program's path, through the kernel's link (async-signal-safe).
bool ProgramPath(char* path, size_t capacity) {
  const ssize_t length = readlink("/proc/self/exe", path, capacity - 1);
  if (length <= 0) return false;
  path[length] = '\0';
  return true;
}

// Appends the line to "logfile.txt" beside the program, which the debug log keeps open
// for appending and flushes after every line.
void WriteToLogFile(const char* program, const char* line) {
  char path[4096 + 16];
  const char* slash = std::strrchr(program, '/');
  if (!slash) return;
  const size_t folder = static_cast<size_t>(slash - program) + 1;
  constexpr char kLogName[] = "logfile.txt";
  if (folder + sizeof kLogName > sizeof path) return;
  std::memcpy(path, program, folder);
  std::memcpy(path + folder, kLogName, sizeof kLogName);
  const int fd = open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return;
  char cut[kLogLineBytes];
  const size_t length = kp::CopyTerminatedUtf8(line, cut, sizeof cut);
  [[maybe_unused]] const ssize_t written = write(fd, cut, length);
  close(fd);
}

void WriteReportLine(Kba::EAVCode code, DWORD exception_code, const EXCEPTION_POINTERS* pointers) {
  const void* address = pointers && pointers->ExceptionRecord ? pointers->ExceptionRecord->ExceptionAddress : nullptr;
  kba::runtime::FaultLocation location;
  if (!kba::runtime::LocateCodeAddress(address, &location)) return;
  char program[4096];
  if (!ProgramPath(program, sizeof program)) program[0] = '\0';
  char process[kba::runtime::kModuleNameBytes];
  kba::runtime::CopyFileName(program, process, sizeof process);

  LineBuffer line;
  line.Text("Class: ");
  line.Decimal(code);
  line.Text(", Exception: ");
  AppendExceptionName(line, exception_code);
  line.Text(", Process: ");
  line.Text(process);
  line.Text(", Build: ");
  line.Text(kBuildText);
  line.Text(", Module: ");
  line.Text(location.module);
  line.Text(", Section: ");
  line.Hex8(location.section);
  line.Text(", Offset: ");
  line.Hex8(location.offset);
  line.Text("\n");
  WriteToLogFile(program, line.c_str());
}

}  // namespace

namespace Kba {

void ErSetREAVCallBack(REAVCallBack callback, void* user) {
  g_callback_user.store(user);
  g_callback.store(callback);
}

int ErReportExternalAccessViolation(EAVCode code, DWORD exception_code, EXCEPTION_POINTERS* pointers) {
  if (DebugLogIsEnabled(DltException)) WriteReportLine(code, exception_code, pointers);
  if (const REAVCallBack callback = g_callback.load()) callback(code, g_callback_user.load());
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace Kba
