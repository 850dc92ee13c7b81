// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/updater_start.h"

#include <cwchar>
#include <cwctype>
#include <string>
#include <tuple>

#include "platform/com/hresult.h"
#include "platform/shell/special_folders.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/clock.h"
#include "platform/win/format.h"
#include "platform/win/module.h"
#include "platform/win/registry.h"

namespace {

// Decides whether the updater should run for a given reason, builds its command line and starts
// it. StartUpdater lets PrepareUpdaterProcess do the checks, which read the updater's settings in
// the registry, and goes on only when that returns 0. The reason is matched without regard to case
// and passed on as it was given.
constexpr wchar_t kUpdaterProgram[] = L"KluAutoupdate.exe";
constexpr int kCurrentBuild = 5;
// This installation's product record.
constexpr InstalledProduct kProduct{1, 0};

bool SameNoCase(const wchar_t* a, const wchar_t* b) {
  for (; *a && *b; ++a, ++b) {
    if (std::towlower(*a) != std::towlower(*b)) return false;
  }
  // The loop stops at the end of the shorter text, so this is true only when both ended together:
  // "auto" and "autos" differ here.
  return *a == *b;
}

// A DWORD value of the updater's settings key (current user), or the default.
int UpdaterValue(const std::wstring& key, const wchar_t* name, int def) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return def;
  DWORD value = 0, type = 0, size = sizeof(value);
  const bool read =
      RegQueryValueExW(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
      type == REG_DWORD;
  RegCloseKey(opened);
  return read ? static_cast<int>(value) : def;
}

// The language module's file extension, upper-cased, without its dot.
std::wstring LanguageCode() {
  wchar_t path[MAX_PATH] = {};
  const HMODULE module = AfxGetResourceHandle();
  if (!module || !GetModuleFileNameW(module, path, MAX_PATH)) return std::wstring();
  const std::wstring name(path);
  const size_t slash = name.find_last_of(L"/\\");
  const size_t dot = name.rfind(L'.');
  // The dot must lie in the file name: "C:\\app\\lang.deu" gives "DEU", while "C:\\app.x\\lang"
  // has its last dot in a folder and gives an empty code.
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return std::wstring();
  std::wstring code = name.substr(dot + 1);
  for (wchar_t& c : code) c = static_cast<wchar_t>(std::towupper(c));
  return code;
}

}  // namespace

InstalledProduct GetInstalledProduct() { return kProduct; }

std::wstring StoredMessagesPath() {
  // The number is padded to four digits, so product 1 lives in "product.0001"; the settings key
  // below is formed the same way.
  return kp::shell::DataHomeFolder() +
         kp::FormatW(L"/Kelvo/Autoupdater/product.%04d/messages.xml", GetInstalledProduct().product);
}

HRESULT PrepareUpdaterProcess(CProcess* process, const wchar_t* reason, const wchar_t* messageId) {
  if (!process || !reason) return E_INVALIDARG;
  const InstalledProduct product = GetInstalledProduct();
  const std::wstring key = kp::FormatW(L"Software\\KELVO\\Autoupdater\\product.%04d", product.product);
  if (SameNoCase(reason, L"forced") && UpdaterValue(key, L"Disable", 0)) return E_ABORT;
  // Either setting, when not zero, skips the date test and lets every automatic start go ahead.
  if (SameNoCase(reason, L"auto") && !UpdaterValue(key, L"CheckAlways", 0) &&
      !UpdaterValue(key, L"RemindOnStartup", 0)) {
    SYSTEMTIME today{};
    GetSystemTime(&today);
    // Tuples compare year first, then month, then day, so (2023, 12, 31) comes before (2024, 1,
    // 1). Missing values make (0, 0, 0), which is earlier than any real date, so a first run
    // checks. Today's date is in UTC.
    const auto last = std::make_tuple(UpdaterValue(key, L"LastCheckYear", 0), UpdaterValue(key, L"LastCheckMonth", 0),
                                      UpdaterValue(key, L"LastCheckDay", 0));
    // A date in the future (the clock turned back) also counts as checked.
    if (!(last < std::make_tuple(int{today.wYear}, int{today.wMonth}, int{today.wDay}))) return E_ABORT;
  }
  std::wstring extra;
  if (SameNoCase(reason, L"showmessage")) {
    // The id is one argument: blanks or quotes would let it add switches of its own.
    if (!messageId || !*messageId || std::wcspbrk(messageId, L" \t\r\n\"")) return E_INVALIDARG;
    extra = std::wstring(L" /messageid ") + messageId;
  }
  // The process description is filled only after all the checks, so on an error the caller's
  // object is unchanged.
  process->strArguments = kp::FormatW(
                              L"/reason %s /kluplatform x64 /currentbuild %d /productid %d "
                              L"/customizationid %d /language %s",
                              reason, kCurrentBuild, product.product, product.customization, LanguageCode().c_str()) +
                          extra;
  process->strProgram = kUpdaterProgram;
  process->dwFlags = CProcess::kProgramInFolder | CProcess::kWorkInFolder;
  return 0;
}

void StartUpdater(const wchar_t* reason, const wchar_t* messageId) {
  // A refused reason ends in the first half of the condition, so Start is reached only with a
  // complete description.
  CProcess process;
  // A missing updater means no update check; nothing is shown.
  if (PrepareUpdaterProcess(&process, reason, messageId) == 0 && process.Start() == S_OK) process.Detach();
}
