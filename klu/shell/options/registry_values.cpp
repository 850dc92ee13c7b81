// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/options/registry_values.h"

#include <cwchar>

#include "kba/paths.h"
#include "kba/registry.h"
#include "platform/ui/afx/afxapp.h"

namespace {

// Wraps the Kba registry functions: each text they allocate is copied into a standard string and
// handed back to them at once, so callers have nothing to free. Paths go through fixed buffers of
// 260 characters. WriteRegPath derives the plain and the "Rel" value from the same input, and
// ReadRegPath asks for the "Rel" one first. The list functions convert between a vector and
// zero-separated text without touching the registry.
constexpr int kMaxPath = 260;

std::wstring RelName(const wchar_t* name) { return std::wstring(name) + L"Rel"; }

// The stored text; false when the value does not exist.
bool ReadString(const wchar_t* key, const wchar_t* name, std::wstring& out, bool machine) {
  // No default is passed, so a null result can stand for a missing value.
  wchar_t* text = KbaLoadRegStringW(key, name, nullptr, machine ? 1 : 0);
  if (!text) return false;
  out = text;
  KbaFreeLoadedStringW(text);
  return true;
}

std::wstring Cut(std::wstring text) {
  if (text.size() > kMaxPath - 1) text.resize(kMaxPath - 1);
  return text;
}

}  // namespace

std::wstring LoadRegString(const wchar_t* key, const wchar_t* name, const wchar_t* def, bool machine) {
  std::wstring out;
  LoadRegStringInto(key, name, out, def, machine);
  return out;
}

std::string LoadRegStringA(const char* key, const char* name, const char* def, bool machine) {
  char* text = KbaLoadRegString(key, name, def, machine ? 1 : 0);
  if (!text) return {};
  std::string out = text;
  KbaFreeLoadedString(text);
  return out;
}

void LoadRegStringInto(const wchar_t* key, const wchar_t* name, std::wstring& out, const wchar_t* def, bool machine) {
  out = def ? def : L"";
  wchar_t* text = KbaLoadRegStringW(key, name, def, machine ? 1 : 0);
  if (!text) return;
  out = text;
  KbaFreeLoadedStringW(text);
}

bool ReadRegPath(const wchar_t* key, const wchar_t* name, std::wstring& out, bool machine) {
  out.clear();
  std::wstring stored;
  if (ReadString(key, RelName(name).c_str(), stored, machine)) {
    wchar_t path[kMaxPath] = {};
    // At most 259 characters are copied into the zeroed buffer, so a terminator always remains.
    std::wcsncpy(path, stored.c_str(), kMaxPath - 1);
    // A result of 259 characters counts as too long because it may have been cut to fit; 258 is
    // the longest accepted. On failure the output stays empty.
    if (!Kba::PathResolvePathUsingEnv(path, kMaxPath) || std::wcslen(path) >= kMaxPath - 1) return false;
    out = path;
    return true;
  }
  if (!ReadString(key, name, stored, machine)) return false;
  out = Cut(stored);
  return true;
}

void WriteRegPath(const wchar_t* key, const wchar_t* name, const wchar_t* path, bool machine) {
  const std::wstring rel = RelName(name);
  KbaSaveRegStringW(key, name, path, machine ? 1 : 0);
  if (!path) {
    // ReadRegPath prefers the "Rel" value, so one left behind would bring the deleted path back.
    KbaSaveRegStringW(key, rel.c_str(), nullptr, machine ? 1 : 0);
    return;
  }
  wchar_t relative[kMaxPath] = {};
  std::wcsncpy(relative, path, kMaxPath - 1);
  Kba::PathMakePathRelativeUsingEnv(relative, kMaxPath);
  KbaSaveRegStringW(key, rel.c_str(), relative, machine ? 1 : 0);
}

std::wstring JoinPathList(const std::vector<std::wstring>& list) {
  std::wstring joined;
  // The list {"a", "bc"} becomes a, 0, b, c, 0, 0; an empty list is a single zero.
  for (const std::wstring& item : list) joined.append(item).push_back(L'\0');
  joined.push_back(L'\0');
  return joined;
}

std::vector<std::wstring> SplitPathList(const wchar_t* list) {
  std::vector<std::wstring> items;
  // An empty item looks like the end of the list, so {"a", "", "b"} joined and split again gives
  // only {"a"}. A null list gives no items.
  for (const wchar_t* item = list; item && *item; item += std::wcslen(item) + 1) items.emplace_back(item);
  return items;
}

HWND GetMainWindowHandle() {
  CWnd* main = AfxGetMainWnd();
  return main ? main->GetSafeHwnd() : nullptr;
}
