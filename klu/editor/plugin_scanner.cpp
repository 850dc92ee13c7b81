// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/plugin_scanner.h"

#include <filesystem>
#include <string>

#include "kba/registry.h"
#include "klu/editor/helper_program.h"
#include "klu/editor/plugin_cache.h"
#include "platform/ui/cursor.h"
#include "platform/win/clock.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

// Starts the scanner program and follows its progress through values in the settings, the only
// channel between the two programs used here. StartPlugInScan records the start time and a zero
// state, GetPlugInScanState judges the scan from these, and WaitForPlugInScan polls that until the
// scan is finished or too old, then loads the list if it finished.
constexpr wchar_t kPlugInsKey[] = L"PlugIns";
constexpr char kScannerName[] = "Addonscout";
constexpr int kScanFinished = 999;
// A scan whose start time is older than this many tenths of a second is given up.
constexpr uint64_t kScanLifeTenths = 30;
constexpr DWORD kPollMs = 20;

bool scanStarted = false;

// Counts in steps of 100 nanoseconds, so 1000000 steps are a tenth of a second.
uint64_t NowAsFileTime() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return static_cast<uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime;
}

uint32_t StoredHalf(const wchar_t* name) {
  return static_cast<uint32_t>(KbaLoadRegIntW(kPlugInsKey, name, 0, INT32_MIN, INT32_MAX, 0));
}

}  // namespace

void StartPlugInScan(const wchar_t* pluginFolders) {
  if (!pluginFolders || !*pluginFolders) {
    ClearPlugInFiles();
    return;
  }
  const uint64_t now = NowAsFileTime();
  KbaSaveRegIntW(kPlugInsKey, L"AddonscoutStartTimeH", static_cast<int>(now >> 32), 0);
  KbaSaveRegIntW(kPlugInsKey, L"AddonscoutStartTimeL", static_cast<int>(now & 0xFFFFFFFFu), 0);
  // Reset before the scanner starts; done later, it could overwrite the finished state the scanner
  // had already written.
  KbaSaveRegIntW(kPlugInsKey, L"ScanState", 0, 0);
  const std::filesystem::path scanner = HelperProgram(kScannerName);
  if (scanner.empty()) return;
  PROCESS_INFORMATION process{};
  if (!kp::CreateProcessFromArguments({scanner.string()}, &process)) return;
  scanStarted = true;
  // Closing the handles does not end the scanner, and its progress is read from the settings
  // instead.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

PlugInScanState GetPlugInScanState() {
  if (KbaLoadRegIntW(kPlugInsKey, L"ScanState", 0, INT32_MIN, INT32_MAX, 0) == kScanFinished) {
    return kPlugInScanFinished;
  }
  const uint64_t started = static_cast<uint64_t>(StoredHalf(L"AddonscoutStartTimeH")) << 32 |
                           StoredHalf(L"AddonscoutStartTimeL");
  const uint64_t now = NowAsFileTime();
  // A start time ahead of the clock (the clock was set back) ages the same way, so that a scanner
  // that died then cannot keep the wait going.
  const uint64_t tenths = (now > started ? now - started : started - now) / 1000000;
  // Tenths are rounded down: 30999999 steps count as 30 and still run, while 31000000 count as 31
  // and are given up.
  return tenths <= kScanLifeTenths ? kPlugInScanRunning : kPlugInScanAbandoned;
}

int WaitForPlugInScan() {
  if (!scanStarted) return 0;
  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  PlugInScanState state = GetPlugInScanState();
  for (; state == kPlugInScanRunning; state = GetPlugInScanState()) Sleep(kPollMs);
  ::SetCursor(previous);
  // Cleared for an abandoned scan too, so the next call returns at once instead of waiting again.
  scanStarted = false;
  if (state != kPlugInScanFinished) return 0;
  LoadPlugInCache();
  return 1;
}
