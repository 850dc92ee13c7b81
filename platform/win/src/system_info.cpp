// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/system_info.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/win/errors.h"
#include "platform/win/process.h"
#include "platform/win/src/kernel_handles.h"
#include "platform/win/text.h"

namespace {

// Reads the next number of a "6.1.0-13-amd64" release and steps over the dot after it.
int NextNumber(std::string_view& text) {
  int value = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000000; ++i)
    value = value * 10 + (text[i] - '0');
  if (i == 0) {
    text = {};
    return 0;
  }
  text.remove_prefix(i < text.size() && text[i] == '.' ? i + 1 : text.size());
  return value;
}

// Copies the text by the Windows rules for system folder buffers.
template <typename Char>
UINT CopyFolder(const Char* folder, size_t length, Char* buffer, UINT size) {
  if (!buffer || size < length + 1) return static_cast<UINT>(length + 1);
  for (size_t i = 0; i <= length; ++i) buffer[i] = folder[i];
  return static_cast<UINT>(length);
}

constexpr unsigned kMaskBits = 64;
// Processor numbers that an affinity read is sized for at most: beyond any system Linux runs on.
constexpr size_t kMaxProcessorIds = size_t{1} << 20;
constexpr uintptr_t kMinimumApplicationAddress = 0x10000;
constexpr uintptr_t kMaximumApplicationAddress = 0x7FFFFFFEFFFF;
constexpr DWORD kAllocationGranularity = 65536;

DWORD_PTR LowBits(unsigned count) { return count >= kMaskBits ? ~DWORD_PTR{0} : (DWORD_PTR{1} << count) - 1; }

// Sets the bits of the processor numbers below 64 that a kernel list ("0-3,8,10-11")
// names; reading stops at anything else.
DWORD_PTR MaskOfProcessorList(std::string_view list) {
  DWORD_PTR mask = 0;
  const char* at = list.data();
  const char* const end = at + list.size();
  while (at < end) {
    unsigned first = 0;
    auto [next, error] = std::from_chars(at, end, first);
    if (error != std::errc()) break;
    unsigned last = first;
    if (next < end && *next == '-') {
      const auto range_end = std::from_chars(next + 1, end, last);
      if (range_end.ec != std::errc()) break;
      next = range_end.ptr;
    }
    for (unsigned id = first; id <= last && id < kMaskBits; ++id) mask |= DWORD_PTR{1} << id;
    if (next == end || *next != ',') break;
    at = next + 1;
  }
  return mask;
}

unsigned OnlineProcessorCount() {
  const long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

// The online processors as bits; when the kernel's list cannot be read, the first of them
// by count.
DWORD_PTR SystemProcessorMask() {
  const kp::kernel::UniqueFd file(open("/sys/devices/system/cpu/online", O_RDONLY | O_CLOEXEC));
  char text[4096];
  const ssize_t length = file.valid() ? read(file.get(), text, sizeof(text)) : -1;
  const DWORD_PTR mask = length > 0 ? MaskOfProcessorList(std::string_view(text, static_cast<size_t>(length))) : 0;
  return mask ? mask : LowBits(OnlineProcessorCount());
}

struct CpuSetFree {
  void operator()(cpu_set_t* set) const { CPU_FREE(set); }
};

// The affinity of the process's main thread, the first 64 processors as bits. The kernel
// refuses a set smaller than its processor numbering, so the set grows until it fits.
// False with errno set when it cannot be read.
bool ReadProcessAffinity(DWORD_PTR& mask) {
  for (size_t ids = CPU_SETSIZE; ids <= kMaxProcessorIds; ids *= 2) {
    const std::unique_ptr<cpu_set_t, CpuSetFree> set(CPU_ALLOC(ids));
    if (!set) {
      errno = ENOMEM;
      return false;
    }
    const size_t bytes = CPU_ALLOC_SIZE(ids);
    if (sched_getaffinity(getpid(), bytes, set.get()) == 0) {
      mask = 0;
      for (unsigned id = 0; id < kMaskBits; ++id) {
        if (CPU_ISSET_S(id, bytes, set.get())) mask |= DWORD_PTR{1} << id;
      }
      return true;
    }
    if (errno != EINVAL) return false;
  }
  return false;
}

}  // namespace

namespace kp {

OperatingSystemInfo GetOperatingSystemInfo() {
  OperatingSystemInfo info;
  utsname names{};
  if (uname(&names) != 0) return info;
  info.name = Utf8ToWide(names.sysname);
  info.release = Utf8ToWide(names.release);
  std::string_view numbers = names.release;
  info.major = NextNumber(numbers);
  info.minor = NextNumber(numbers);
  info.build = NextNumber(numbers);
  return info;
}

}  // namespace kp

UINT GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) { return CopyFolder(L"/", 1, lpBuffer, uSize); }

UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) { return CopyFolder("/", 1, lpBuffer, uSize); }

void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo) {
  if (!lpSystemInfo) return;
  SYSTEM_INFO info{};
  info.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
  const long page_size = sysconf(_SC_PAGESIZE);
  info.dwPageSize = page_size > 0 ? static_cast<DWORD>(page_size) : 4096;
  info.lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(kMinimumApplicationAddress);
  info.lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(kMaximumApplicationAddress);
  info.dwActiveProcessorMask = SystemProcessorMask();
  info.dwNumberOfProcessors = OnlineProcessorCount();
  info.dwProcessorType = PROCESSOR_AMD_X8664;
  info.dwAllocationGranularity = kAllocationGranularity;
  *lpSystemInfo = info;
}

BOOL GetProcessAffinityMask(HANDLE hProcess, DWORD_PTR* lpProcessAffinityMask, DWORD_PTR* lpSystemAffinityMask) {
  if (hProcess != GetCurrentProcess()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!lpProcessAffinityMask || !lpSystemAffinityMask) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD_PTR process = 0;
  if (!ReadProcessAffinity(process)) {
    kp::SetLastErrorFromErrno();
    return FALSE;
  }
  *lpProcessAffinityMask = process;
  // The process's processors are always among the system's, even when the online list had
  // to be guessed from the count.
  *lpSystemAffinityMask = SystemProcessorMask() | process;
  return TRUE;
}
