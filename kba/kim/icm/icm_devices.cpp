// SPDX-License-Identifier: GPL-3.0-or-later
// The colour folder, the profile of the monitor showing a device context, and the printer
// role's association with a printer.
#include <algorithm>
#include <cwchar>
#include <string>

#include "kba/kim/icm/icm_settings.h"
#include "kba/media/util.h"
#include "platform/ui/dialog.h"
#include "platform/ui/monitor.h"
#include "platform/win/errors.h"

namespace {

// Answers where the system keeps its colour profiles and which profile serves the monitor behind a
// device context, and ties the printer role's profile to a printer or unties it. Sizes for the
// platform's folder call are in bytes at two per character, so 520 bytes stand for 260 characters.
// The association calls return 0 quietly when the role or its file does not serve, and show later
// failures to the user in a message box.
constexpr DWORD kFolderBytes = 520;
constexpr DWORD kPrinterRole = 3;

struct MonitorSearch {
  wchar_t* name;
  DWORD capacity;
  DWORD length;
  RECT best;
};

LONG Area(const RECT& rect) { return std::max(0, rect.right - rect.left) * std::max(0, rect.bottom - rect.top); }

BOOL MonitorEnumProc(HMONITOR, HDC dc, LPRECT rect, LPARAM data) {
  auto* search = reinterpret_cast<MonitorSearch*>(data);
  if (!dc || !search) return TRUE;
  // Keeps the monitor that shows the largest part of the context: with 600x800 on one and 400x800
  // on the next, 480000 beats 320000 and the first stays. Equal areas keep the earlier monitor.
  if (rect && Area(*rect) <= Area(search->best)) return TRUE;
  // An earlier hit may have changed both the name and the length, so they are reset before the new
  // lookup.
  search->name[0] = L'\0';
  search->length = search->capacity;
  GetICMProfileW(dc, &search->length, search->name);
  search->best = rect ? *rect : RECT{};
  return TRUE;
}

void ShowLastError() {
  const std::wstring text = L"The colour profile could not be set for the device (system error " +
                            std::to_wstring(GetLastError()) + L").";
  MessageBoxW(nullptr, text.c_str(), L"Error", MB_ICONINFORMATION);
}

// The printer role's path when the role and the file serve, else empty.
std::wstring PrinterProfile(DWORD role) {
  if (role != kPrinterRole) return {};
  const wchar_t* path = KimICMGetPrinterProfilePath();
  return path && KdaUtilFileExistsW(path) ? path : std::wstring();
}

int Answer(BOOL answer) {
  if (!answer) ShowLastError();
  return answer;
}

}  // namespace

int KimICMGetColorDirectory(wchar_t* buffer, DWORD* size) {
  wchar_t folder[kFolderBytes / 2] = {};
  DWORD bytes = kFolderBytes;
  const BOOL answer = GetColorDirectoryW(nullptr, folder, &bytes);
  if (buffer && size && *size / 2 >= 1) {
    // The whole stated capacity is written (the text, then terminators), so a size larger
    // than the caller's buffer shows on every call, not only on long folders.
    const size_t capacity = *size / 2;
    std::fill_n(buffer, capacity, L'\0');
    // One character stays free for the terminator: a size of 8 bytes gives a capacity of 4, so at
    // most 3 characters of the folder are copied.
    std::copy_n(folder, std::min(std::wcslen(folder), capacity - 1), buffer);
  }
  if (size) *size = bytes;
  return answer;
}

void KimICMGetProfileDirectory(wchar_t* buffer, DWORD& size) {
  wchar_t folder[kFolderBytes / 2] = {};
  DWORD bytes = kFolderBytes;
  GetColorDirectoryW(nullptr, folder, &bytes);
  if (buffer) {
    wcsncpy(buffer, folder, MAX_PATH_ICM - 1);
    buffer[MAX_PATH_ICM - 1] = L'\0';
  }
  size = bytes;
}

int KimICMGetICMProfileW(HDC dc, DWORD* size, wchar_t* buffer) {
  if (!size || !buffer) return 0;
  MonitorSearch search{buffer, *size, 0, RECT{}};
  buffer[0] = L'\0';
  if (EnumDisplayMonitors(dc, nullptr, MonitorEnumProc, reinterpret_cast<LPARAM>(&search)) && buffer[0]) {
    *size = search.length;
    return 1;
  }
  // The search worked on its own copy of the length, so *size still holds the caller's capacity
  // here.
  return GetICMProfileW(dc, size, buffer);
}

int KimICMAssociateProfile(DWORD role, const wchar_t* device) {
  const std::wstring profile = PrinterProfile(role);
  if (profile.empty()) return 0;
  InstallColorProfileW(nullptr, profile.c_str());
  if (!device) return Answer(FALSE);
  return Answer(AssociateColorProfileWithDeviceW(nullptr, profile.c_str(), device));
}

int KimICMDisassociateProfile(DWORD role, const wchar_t* device) {
  const std::wstring profile = PrinterProfile(role);
  if (profile.empty()) return 0;
  if (!device) return Answer(FALSE);
  return Answer(DisassociateColorProfileFromDeviceW(nullptr, profile.c_str(), device));
}
