// SPDX-License-Identifier: GPL-3.0-or-later
#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/gdi/src/device_context.h"
#include "platform/icm/icm.h"
#include "platform/shell/special_folders.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"

namespace {

// Atomic because a host may install its source while another thread asks for a profile. Null means
// no host has answered.
std::atomic<kp::MonitorProfileSource> monitor_source{nullptr};

constexpr const wchar_t* kDeviceKey = L"SOFTWARE\\KELVO\\ICM\\Devices";

// Only composes the path. The folder may not exist until InstallColorProfileW creates it.
std::wstring ColorFolder() { return kp::shell::DataHomeFolder() + L"/icc"; }

// The error_code overload turns an unreadable or missing path into false instead of an exception.
// A directory is false too.
bool FileExists(const std::wstring& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(kp::WideToUtf8(path), error);
}

// Copies text into a buffer whose capacity is given in bytes of UTF-16 and answers the
// text's UTF-16 byte size (terminator included) in *size.
BOOL AnswerPath(const std::wstring& text, LPWSTR buffer, DWORD* size) {
  if (!size) return FALSE;
  // Read before the next line overwrites it. Sizes count two bytes a character although wchar_t
  // may be wider here: a 9-character path needs 20, and a caller passing 18 has room for 9, gets
  // FALSE and finds 20 in *size.
  const DWORD capacity = *size / 2;
  *size = static_cast<DWORD>((kp::Utf16Length(text) + 1) * 2);
  // The size is already answered, so a null buffer serves to ask for it.
  if (!buffer || capacity < text.size() + 1) return FALSE;
  std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  return TRUE;
}

std::wstring DeviceKey(LPCWSTR device) { return std::wstring(kDeviceKey) + L"\\" + device; }

}  // namespace

BOOL GetColorDirectoryW(LPCWSTR, LPWSTR buffer, DWORD* size) { return AnswerPath(ColorFolder(), buffer, size); }

BOOL GetStandardColorSpaceProfileW(LPCWSTR, DWORD colorSpace, LPWSTR buffer, DWORD* size) {
  if (colorSpace != kStandardSRGB || !size) return FALSE;
  const std::wstring candidates[] = {ColorFolder() + L"/sRGB.icc", L"/usr/share/color/icc/sRGB.icc",
                                     L"/usr/share/color/icc/colord/sRGB.icc"};
  // The user's own file wins over the system ones. The first that exists decides the answer: a
  // buffer too small for it gives FALSE with its size, and later candidates are not tried.
  for (const std::wstring& path : candidates) {
    if (FileExists(path)) return AnswerPath(path, buffer, size);
  }
  return FALSE;
}

BOOL GetICMProfileW(HDC dc, DWORD* size, LPWSTR buffer) {
  if (!size) return FALSE;
  // Loaded once, so the pointer tested below is the one called even if the host replaces it
  // meanwhile.
  const kp::MonitorProfileSource source = monitor_source.load();
  std::wstring path = kp::gdi::SelectedColorProfile(dc);
  if (path.empty() && source) path = source(dc);
  if (path.empty()) return FALSE;
  // Counted in characters, unlike AnswerPath: a 20-character path needs 21.
  const DWORD capacity = *size;
  *size = static_cast<DWORD>(path.size() + 1);
  if (!buffer || capacity < path.size() + 1) return FALSE;
  std::memcpy(buffer, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
  return TRUE;
}

BOOL InstallColorProfileW(LPCWSTR, LPCWSTR profile) {
  if (!profile || !FileExists(profile)) return FALSE;
  const std::filesystem::path from(kp::WideToUtf8(profile));
  const std::filesystem::path folder(kp::WideToUtf8(ColorFolder()));
  std::error_code error;
  // A failure here is not tested, since the copy below then fails and gives FALSE.
  std::filesystem::create_directories(folder, error);
  const std::filesystem::path to = folder / from.filename();
  // A profile already in the colour folder counts as installed, as copying a file onto itself
  // would fail. When the target does not exist yet this is false and the copy goes ahead.
  if (std::filesystem::equivalent(from, to, error)) return TRUE;
  return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error) ? TRUE
                                                                                                       : FALSE;
}

BOOL AssociateColorProfileWithDeviceW(LPCWSTR, LPCWSTR profile, LPCWSTR device) {
  if (!profile || !device || !*device || !FileExists(profile)) return FALSE;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, DeviceKey(device).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return FALSE;
  }
  // The stored size includes the terminator. The status is kept so that the key is closed on
  // failure as well.
  const LSTATUS status = RegSetValueExW(key, L"Profile", 0, REG_SZ, reinterpret_cast<const BYTE*>(profile),
                                        static_cast<DWORD>((wcslen(profile) + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? TRUE : FALSE;
}

BOOL DisassociateColorProfileFromDeviceW(LPCWSTR, LPCWSTR profile, LPCWSTR device) {
  // Removes the association only while it still names this very profile, compared character by
  // character. The whole device key goes, not just its value.
  if (!profile || !device || kp::AssociatedDeviceProfile(device) != profile) return FALSE;
  return RegDeleteKeyW(HKEY_CURRENT_USER, DeviceKey(device).c_str()) == ERROR_SUCCESS ? TRUE : FALSE;
}

namespace kp {

void SetMonitorProfileSource(MonitorProfileSource source) { monitor_source.store(source); }

std::wstring AssociatedDeviceProfile(std::wstring_view device) {
  HKEY key = nullptr;
  // The view may lack a terminator, which DeviceKey needs, hence the copy into a string.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, DeviceKey(std::wstring(device).c_str()).c_str(), 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return {};
  }
  wchar_t text[MAX_PATH_ICM * 2] = {};
  DWORD size = sizeof text;
  DWORD type = 0;
  const LSTATUS status = RegQueryValueExW(key, L"Profile", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  // A missing value, one too long for the array or one of another type all read as no association.
  return status == ERROR_SUCCESS && type == REG_SZ ? std::wstring(text) : std::wstring();
}

}  // namespace kp
