// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/plugin_scanner.h"

#include <filesystem>
#include <string>

#include "kba/registry.h"
#include "platform/win/clock.h"
#include "platform/win/module.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

constexpr wchar_t kPlugInsKey[] = L"PlugIns";
constexpr char kScannerName[] = "Addonscout";

// The scanner beside the program, else in "Program32" beside the program's folder; empty
// when neither exists.
std::filesystem::path ScannerProgram() {
  const std::wstring program = kp::ProgramDirectory();
  if (program.empty()) return {};
  // The folder's text ends in '/': its parent path is the folder itself.
  const std::filesystem::path folder = std::filesystem::path(kp::WideToUtf8(program)).parent_path();
  std::error_code error;
  for (const std::filesystem::path& candidate :
       {folder / kScannerName, folder.parent_path() / "Program32" / kScannerName}) {
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return {};
}

}  // namespace

void StartPluginScanner(const wchar_t* pluginFolders) {
  if (!pluginFolders || !*pluginFolders) return;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  KbaSaveRegIntW(kPlugInsKey, L"AddonscoutStartTimeH", static_cast<int>(now.dwHighDateTime), 0);
  KbaSaveRegIntW(kPlugInsKey, L"AddonscoutStartTimeL", static_cast<int>(now.dwLowDateTime), 0);
  KbaSaveRegIntW(kPlugInsKey, L"ScanState", 0, 0);
  const std::filesystem::path scanner = ScannerProgram();
  if (scanner.empty()) return;
  PROCESS_INFORMATION process{};
  if (!kp::CreateProcessFromArguments({scanner.string()}, &process)) return;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}
