// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/services/document_classes.h"

#include <cstring>
#include <vector>

#include "klu/shell/services/file_type_registrar.h"
#include "platform/shell/change_notify.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/module.h"
#include "platform/win/registry.h"
#include "platform/win/resource.h"
#include "platform/win/text.h"

namespace {

// Registers the suite's page document and archive types in the registry at start-up and answers
// whether an extension belongs to the program. Each registration prepares a CFileTypeRegistrar
// with the running program's path and the document prog ID, lets it write the class keys, and
// sends SHCNE_ASSOCCHANGED when an extension was written. The hive comes from ChosenMachine, which
// yields the current user's because IsNTPlatform is true here. The registry string helpers open
// and close their keys within the call, except OpenSoftwareKey, whose caller must close the
// handle.
constexpr UINT kPageDocumentText = 30598;
constexpr UINT kArchiveText = 30992;
constexpr wchar_t kExplorerKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";
// As a fallback it tells a missing default value from one stored as empty text;
// RegisterPageDocument creates ".mdm" only in the first case.
constexpr wchar_t kNotThere[] = L"error";

std::string ProgramPath() {
  wchar_t path[4096] = {};
  GetModuleFileNameW(nullptr, path, 4096);
  return kp::WideToUtf8(path);
}

std::string Text(UINT id) {
  wchar_t text[512] = {};
  LoadStringW(AfxGetResourceHandle(), id, text, 512);
  return kp::WideToUtf8(text);
}

// The hive of the start-up registrations: the current user's on this platform.
BOOL ChosenMachine() { return CFileTypeRegistrar::IsNTPlatform() ? FALSE : TRUE; }

std::wstring ExplorerValue(const wchar_t* extension, const wchar_t* name) {
  HKEY key = nullptr;
  const std::wstring path = std::wstring(kExplorerKey) + extension;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {};
  wchar_t data[256] = {};  // 512 bytes of UTF-16 text
  // One character stays back so that the zeroed buffer ends the text; a longer value makes the
  // read fail and counts as no choice.
  DWORD size = sizeof data - sizeof(wchar_t), type = 0;
  const bool read =
      RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS &&
      type == REG_SZ;
  RegCloseKey(key);
  return read ? std::wstring(data) : std::wstring();
}

}  // namespace

HKEY OpenSoftwareKey(BOOL machine) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, L"Software", 0, nullptr,
                      REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return nullptr;
  }
  return key;
}

BOOL SetSoftwareString(const wchar_t* subkey, const wchar_t* name, const wchar_t* text, BOOL machine) {
  HKEY software = OpenSoftwareKey(machine);
  if (!software) return FALSE;
  HKEY key = nullptr;
  bool set = false;
  if (RegCreateKeyExW(software, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr) ==
      ERROR_SUCCESS) {
    const std::wstring value = text ? text : L"";
    // The size is in bytes and takes in the terminator: "open" counts as 5 * sizeof(wchar_t).
    set = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    RegCloseKey(key);
  }
  RegCloseKey(software);
  return set ? TRUE : FALSE;
}

std::wstring GetSoftwareString(const wchar_t* subkey, const wchar_t* name, const wchar_t* fallback, BOOL machine) {
  const std::wstring path = std::wstring(L"Software\\") + subkey;
  HKEY key = nullptr;
  if (RegOpenKeyExW(machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS) {
    return fallback ? fallback : L"";
  }
  DWORD type = 0, size = 0;
  std::wstring result = fallback ? fallback : L"";
  // The first read only asks for type and size, the second fetches the text. The buffer has one
  // zeroed element more than the size needs, so a value stored without a terminator still ends; a
  // value of another type gives the fallback.
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, 0);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) == ERROR_SUCCESS) {
      result = data.data();
    }
  }
  RegCloseKey(key);
  return result;
}

std::string ApplicationFileName() {
  const std::string path = ProgramPath();
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
  return path.substr(path.rfind('/') + 1);
}

void SetExplorerApplication(const wchar_t* extension) {
  const std::wstring path = std::wstring(kExplorerKey) + extension;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return;
  }
  const std::wstring name = kp::Utf8ToWide(ApplicationFileName());
  RegSetValueExW(key, L"Application", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                 static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

BOOL IsExplorerChoiceOurs(const wchar_t* extension) {
  if (ExplorerValue(extension, L"Progid") == kp::Utf8ToWide(kDocumentProgId)) return TRUE;
  return ExplorerValue(extension, L"Application") == kp::Utf8ToWide(ApplicationFileName()) ? TRUE : FALSE;
}

BOOL RegisterPageDocument() {
  const BOOL machine = ChosenMachine();
  // A class entry for ".mdm" must exist in either hive.
  if (GetSoftwareString(L"Classes\\.mdm", L"", kNotThere, machine) == kNotThere &&
      GetSoftwareString(L"Classes\\.mdm", L"", kNotThere, TRUE) == kNotThere) {
    SetSoftwareString(L"Classes\\.mdm", L"", L"", machine);
  }
  const std::wstring owner = GetSoftwareString(L"Classes\\.kvp", L"", kNotThere, machine);
  // An empty owner counts as free. Once registered, the owner is our own prog ID, so later starts
  // leave here with FALSE and do not register again.
  if (owner != kNotThere && !owner.empty()) return FALSE;
  if (IsExplorerChoiceOurs(L".kvp")) return FALSE;
  CFileTypeRegistrar registrar;
  registrar.Init(ProgramPath().c_str(), kDocumentProgId, Text(kPageDocumentText).c_str(), nullptr);
  // Writes the base class without an extension, which is what ".kvp" is pointed at further down,
  // so the class is written before the extension names it.
  registrar.RegisterBaseProgIdAndApplication(0, machine);
  // The newest behaviour of the per-user choice applies on this platform.
  if (CFileTypeRegistrar::GetWindowsLevel() >= 2) SetExplorerApplication(L".kvp");
  if (SetSoftwareString(L"Classes\\.kvp", L"", kp::Utf8ToWide(kDocumentProgId).c_str(), machine)) {
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  }
  return TRUE;
}

BOOL RegisterArchiveTypes() {
  const BOOL machine = ChosenMachine();
  CFileTypeRegistrar registrar;
  registrar.Init(ProgramPath().c_str(), kDocumentProgId, Text(kArchiveText).c_str(), nullptr);
  // Both updates run before their results are combined, so a failure of the first does not skip
  // the second.
  const BOOL definitions = registrar.UpdateExtension("._kdaoameddef", 32, nullptr, machine);
  const BOOL discs = registrar.UpdateExtension("._kdaoamedcd", 31, nullptr, machine);
  if (definitions || discs) SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  // UpdateExtension also gives FALSE for a type that is already right, so FALSE here does not by
  // itself mean a failure.
  return definitions && discs ? TRUE : FALSE;
}

BOOL RegisterStillImageLaunch() { return FALSE; }

BOOL IsDocumentTypeAssociated(const wchar_t* extension) {
  CFileTypeRegistrar registrar;
  registrar.Init(ProgramPath().c_str(), kDocumentProgId, Text(kPageDocumentText).c_str(), nullptr);
  return registrar.IsAssociatedW(extension);
}

BOOL GetStiLaunchDevice(wchar_t*, int) { return FALSE; }
