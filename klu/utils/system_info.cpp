// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/system_info.h"

#include <cpuid.h>
#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <string>
#include <vector>

#include "kba/media_util.h"
#include "klu/utils/path_helpers.h"
#include "klu/utils/text_helpers.h"
#include "klu/utils/window_placement.h"
#include "platform/ui/layered.h"
#include "platform/win/debug_output.h"
#include "platform/win/module.h"
#include "platform/win/text.h"
#include "platform/win/version_info.h"

BOOL IsWinXPOrLater() { return TRUE; }

BOOL IsVistaOrLater() { return TRUE; }

// The composition query is part of the platform layer itself, so there is no library to
// look it up in at run time.
BOOL IsCompositionEnabled() {
  BOOL enabled = FALSE;
  return DwmIsCompositionEnabled(&enabled) == 0 && enabled ? TRUE : FALSE;
}

BOOL IsWow64() { return FALSE; }

BOOL IsRunningUnderWine() {
  static const BOOL wine = [] {
    wchar_t path[MAX_PATH + 8] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return FALSE;
    std::wcscat(path, L".wine");
    return FileExists(path);
  }();
  return wine;
}

int GetProcessorCount(BOOL ofSystem) { return KdaUtilGetProcessorCount(ofSystem); }

int GetProcessorMHz(int index) {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  int processor = -1;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("processor", 0) == 0) ++processor;
    if (processor == index && line.rfind("cpu MHz", 0) == 0) {
      const size_t colon = line.find(':');
      return colon == std::string::npos ? 0 : static_cast<int>(std::strtod(line.c_str() + colon + 1, nullptr));
    }
  }
  return 0;
}

BOOL GetMonitorInfoByIndex(int index, MONITORINFOEXW* info) {
  // A negative index answers the first monitor.
  const HMONITOR monitor = GetMonitorByIndex(std::max(index, 0));
  if (!monitor || !info) return FALSE;
  info->cbSize = sizeof(MONITORINFOEXW);
  return GetMonitorInfoW(monitor, info);
}

BOOL IsUserInAdministratorsGroup(HANDLE token) {
  if (token) return FALSE;
  if (geteuid() == 0) return TRUE;
  const int count = getgroups(0, nullptr);
  std::vector<gid_t> groups(static_cast<size_t>(count > 0 ? count : 0));
  if (count < 0 || getgroups(count, groups.data()) < 0) {
    OutputDebugStringW(L"IsUserInAdministratorsGroup - couldn't get token information");
    return FALSE;
  }
  for (const char* name : {"sudo", "wheel", "admin"}) {
    const group* entry = getgrnam(name);
    if (entry && std::find(groups.begin(), groups.end(), entry->gr_gid) != groups.end()) return TRUE;
  }
  return FALSE;
}

void GetCpuFeatures(CpuFeatures* f) {
  *f = CpuFeatures{};
  unsigned a = 0, b = 0, c = 0, d = 0;
  const unsigned standard = __get_cpuid_max(0, nullptr);
  if (standard == 0) return;
  __cpuid(0, a, b, c, d);
  std::memcpy(f->vendor, &b, 4);
  std::memcpy(f->vendor + 4, &d, 4);
  std::memcpy(f->vendor + 8, &c, 4);
  const unsigned extended = __get_cpuid_max(0x80000000, nullptr);
  if (extended > 0x80000003) {
    unsigned* brand = reinterpret_cast<unsigned*>(f->brand);
    for (unsigned leaf = 0; leaf < 3; ++leaf) {
      __cpuid(0x80000002 + leaf, brand[leaf * 4], brand[leaf * 4 + 1], brand[leaf * 4 + 2], brand[leaf * 4 + 3]);
    }
    for (size_t end = std::strlen(f->brand); end > 0 && f->brand[end - 1] == ' '; --end) f->brand[end - 1] = '\0';
  }
  const bool intel = std::strcmp(f->vendor, "GenuineIntel") == 0;
  const bool amd = std::strcmp(f->vendor, "AuthenticAMD") == 0;
  __cpuid(1, a, b, c, d);
  const auto bit = [](unsigned word, int n) { return static_cast<uint8_t>((word >> n) & 1); };
  f->fpu = bit(d, 0);
  f->mmx = bit(d, 23);
  f->sse = bit(d, 25);
  f->sse2 = bit(d, 26);
  f->sse3 = bit(c, 0);
  f->hyperThreading = bit(d, 28);
  if (intel) {
    f->ssse3 = bit(c, 9);
    f->sse41 = bit(c, 19);
    f->sse42 = bit(c, 20);
    f->speedStep = bit(c, 7);
  }
  if (amd && extended >= 0x80000001) {
    __cpuid(0x80000001, a, b, c, d);
    f->amd3DNow = bit(d, 31);
    f->amd3DNowExt = bit(d, 30);
    f->mmxExt = bit(d, 22);
  }
}

BOOL GetFileVersionText(const wchar_t* file, wchar_t* out, int size) {
  if (!file || !out || size <= 0) return FALSE;
  *out = L'\0';
  const DWORD length = GetFileVersionInfoSizeW(file, nullptr);
  if (!length) return FALSE;
  std::vector<unsigned char> block(length);
  if (!GetFileVersionInfoW(file, 0, length, block.data())) return FALSE;
  void* value = nullptr;
  UINT bytes = 0;
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &bytes)) return FALSE;
  BOOL found = FALSE;
  for (UINT i = 0; i + 4 <= bytes; i += 4) {
    WORD pair[2];
    std::memcpy(pair, static_cast<unsigned char*>(value) + i, sizeof pair);
    wchar_t path[64];
    std::swprintf(path, 64, L"\\StringFileInfo\\%04x%04x\\FileVersion", pair[0], pair[1]);
    void* text = nullptr;
    UINT units = 0;
    if (!VerQueryValueW(block.data(), path, &text, &units)) continue;
    std::wstring version = kp::Utf16LEBytesToWide(text, size_t{units} * 2);
    version.resize(std::wcslen(version.c_str()));
    if (i > 0 && version.empty()) continue;
    if (i > 0) SafeWcsNCat(out, L", ", static_cast<size_t>(size));
    SafeWcsNCat(out, version.c_str(), static_cast<size_t>(size));
    found |= !version.empty();
  }
  return found;
}
