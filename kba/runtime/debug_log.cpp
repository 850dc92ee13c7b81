// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>

#include "kba/strings.h"
#include "platform/win/buffer_copy.h"
#include "platform/win/files.h"
#include "platform/win/format.h"
#include "platform/win/module.h"
#include "platform/win/profile.h"
#include "platform/win/system_info.h"
#include "platform/win/text.h"

namespace {

struct LogSwitch {
  const char* key;
  int32_t value;
};

constexpr int kTypeCount = 6;
LogSwitch g_switches[kTypeCount] = {
    {"DltLogEnabled", 0}, {"DltStartUp", 0},     {"DltGeneral", 0},
    {"DltAppShutdown", 0}, {"DltException", 0}, {"DltStartupTimeLog", 0},
};
FILE* g_file = nullptr;

constexpr size_t kLineCharacters = 512;
constexpr int kAppVersion[4] = {13, 0, 1, 5};

std::wstring ProgramPath() {
  wchar_t buffer[4096];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, 4096);
  return length < 4096 ? std::wstring(buffer, length) : std::wstring();
}

void ResetSwitches() {
  for (auto& entry : g_switches) entry.value = 0;
}

// Writes one piece of text, converted and cut to 511 bytes, and flushes it to disk.
void WriteConverted(const wchar_t* text) {
  char converted[kLineCharacters];
  const size_t length = kp::CopyTerminatedUtf8(kp::WideToUtf8(text), converted, sizeof converted);
  std::fwrite(converted, 1, length, g_file);
  std::fflush(g_file);
}

bool HeaderEnabled() { return g_switches[Kba::DltLogEnabled].value && g_switches[Kba::DltStartUp].value; }

void HeaderLine(const std::wstring& text) { Kba::DebugLogPrintW(Kba::DltStartUp, text.c_str()); }

std::wstring FreeSpaceText(const std::wstring& folder) {
  ULARGE_INTEGER free_to_caller{};
  if (!GetDiskFreeSpaceExW(folder.c_str(), &free_to_caller, nullptr, nullptr)) return L"unknown";
  wchar_t text[64];
  Kba::GenerateFileSizeTextW(static_cast<int64_t>(free_to_caller.QuadPart), text, 64, 1,
                             Kba::FileSizeAutomatic, 0, nullptr);
  return text;
}

// The system lines describe the running kernel, as its name and release say.
void WriteSystemLines() {
  const kp::OperatingSystemInfo system = kp::GetOperatingSystemInfo();
  HeaderLine(L"SysPlatform: " + system.name + L"\n");
  HeaderLine(kp::FormatW(L"SysVersion: %i.%i\n", system.major, system.minor));
  HeaderLine(kp::FormatW(L"SysBuild: %i\n", system.build));
  HeaderLine(L"SysServicePack: " + system.release + L"\n");
  wchar_t system_path[MAX_PATH] = {};
  GetWindowsDirectoryW(system_path, MAX_PATH);
  HeaderLine(kp::FormatW(L"SysPath: %s\n", system_path));
  HeaderLine(L"SysPathFreeSpace: " + FreeSpaceText(system_path) + L"\n" + L"\n");
}

void WriteHeader(const std::wstring& program) {
  if (!HeaderEnabled()) return;
  HeaderLine(std::wstring(79, L'/') + L"\n");
  WriteSystemLines();
  HeaderLine(L"AppPath: " + program + L"\n");
  const std::wstring folder = std::filesystem::path(program).parent_path().wstring();
  HeaderLine(L"AppPathFreeSpace: " + FreeSpaceText(folder) + L"\n");
  HeaderLine(kp::FormatW(L"AppVersion&Build: %i.%i.%i.%i\n", kAppVersion[0], kAppVersion[1], kAppVersion[2],
                         kAppVersion[3]));
  HeaderLine(L"\n");
}

}  // namespace

void KbaOpenDebugLog() {
  g_file = nullptr;
  ResetSwitches();
  const std::wstring program = ProgramPath();
  if (program.empty()) return;
  const std::filesystem::path folder = std::filesystem::path(program).parent_path();
  const std::wstring ini = (folder / "logfile.ini").wstring();
  if (GetFileAttributesW(ini.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  const std::string ini_narrow = kp::WideToUtf8(ini);
  for (auto& entry : g_switches)
    entry.value = static_cast<int32_t>(GetPrivateProfileIntA("DebugLog", entry.key, 0, ini_narrow.c_str()));
  if (!g_switches[Kba::DltLogEnabled].value) return;
  g_file = std::fopen((folder / "logfile.txt").c_str(), "a");
  if (!g_file) return;
  WriteHeader(program);
}

void KbaCloseDebugLog() {
  if (!g_file) return;
  if (HeaderEnabled()) WriteConverted(L"End of log...\n\n");
  std::fclose(g_file);
  g_file = nullptr;
}

namespace Kba {

bool DebugLogIsEnabled(DebugLogType type) {
  if (type < 0 || type >= kTypeCount) return false;
  return g_switches[DltLogEnabled].value && g_switches[type].value;
}

void DebugLogPrintW(DebugLogType type, const wchar_t* text) {
  if (!g_file || !text || !DebugLogIsEnabled(type)) return;
  WriteConverted(text);
}

void DebugLogPrintFW(DebugLogType type, const wchar_t* format, ...) {
  if (!g_file || !format || !DebugLogIsEnabled(type)) return;
  va_list args;
  va_start(args, format);
  std::wstring line = kp::VFormatW(format, args);
  va_end(args);
  if (line.size() >= kLineCharacters) line.resize(kLineCharacters - 1);
  WriteConverted(line.c_str());
}

}  // namespace Kba
