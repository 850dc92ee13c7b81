// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/core/src/desktop_wallpaper.h"

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/ui/sysmetrics.h"
#include "platform/win/errors.h"
#include "platform/win/process.h"
#include "platform/win/registry.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace kp::ui {
namespace {

constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
constexpr char kSchema[] = "org.gnome.desktop.background";

std::wstring DesktopValue(const wchar_t* name) {
  wchar_t text[1024] = {};
  DWORD size = sizeof text - sizeof(wchar_t), type = 0;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  const LSTATUS read = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return read == ERROR_SUCCESS && type == REG_SZ ? std::wstring(text) : std::wstring();
}

bool KeepDesktopValue(const wchar_t* name, const std::wstring& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const LSTATUS written = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                         static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return written == ERROR_SUCCESS;
}

// The desktop's placement for the Windows values: tiled, stretched, else centred.
const char* Placement(bool shown) {
  if (!shown) return "none";
  if (DesktopValue(L"TileWallpaper") == L"1") return "wallpaper";
  return DesktopValue(L"WallpaperStyle") == L"2" ? "stretched" : "centered";
}

// A file URI of the path, every byte but the unreserved ones and '/' percent-encoded.
std::string FileUri(const std::string& path) {
  std::string uri = "file://";
  for (const unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  return uri;
}

// Runs gsettings with the arguments and waits for it; true when it ended with 0.
bool Gsettings(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "gsettings");
  PROCESS_INFORMATION started{};
  if (!kp::CreateProcessFromArguments(arguments, &started)) return false;
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(started.hProcess, &code);
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return code == 0;
}

}  // namespace

BOOL SetDeskWallpaper(const wchar_t* path, UINT flags) {
  const std::wstring wide = path ? path : L"";
  const std::string uri = wide.empty() ? std::string() : FileUri(kp::WideToUtf8(wide));
  const bool shown = Gsettings({"set", kSchema, "picture-uri", uri}) &&
                     Gsettings({"set", kSchema, "picture-uri-dark", uri}) &&
                     Gsettings({"set", kSchema, "picture-options", Placement(!wide.empty())});
  if (!shown) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  if ((flags & SPIF_UPDATEINIFILE) && !KeepDesktopValue(L"Wallpaper", wide)) return FALSE;
  return TRUE;
}

BOOL GetDeskWallpaper(wchar_t* path, UINT room) {
  const std::wstring kept = DesktopValue(L"Wallpaper");
  if (!path || kept.size() + 1 > room) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::wmemcpy(path, kept.c_str(), kept.size() + 1);
  return TRUE;
}

}  // namespace kp::ui
