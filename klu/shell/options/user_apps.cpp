// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/options/user_apps.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "kba/registry.h"
#include "klu/shell/options/registry_values.h"
#include "platform/win/format.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"

namespace {

constexpr int kMaxCount = 1024;

bool SameText(const std::wstring& a, const std::wstring& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; }

// Appends a program under the next number unless its name is taken: its number, or 0.
int AddApp(KluUserApps& apps, std::wstring name, std::wstring path) {
  for (const KluUserApps::App& app : apps.apps) {
    if (SameText(app.name, name)) return 0;
  }
  const int id = static_cast<int>(apps.apps.size()) + 1;
  apps.apps.push_back({id, std::move(name), std::move(path)});
  return id;
}

KluUserApps::Extension& FindOrAddExtension(KluUserApps& apps, std::wstring text) {
  text.resize(std::min(text.size(), kUserAppExtensionLength));
  for (KluUserApps::Extension& extension : apps.extensions) {
    if (SameText(extension.extension, text)) return extension;
  }
  apps.extensions.push_back({std::move(text), {}});
  return apps.extensions.back();
}

void AddAppToExtension(KluUserApps::Extension& extension, int id) {
  if (id <= 0 || extension.appIds.size() >= kUserAppsPerExtension) return;
  if (std::find(extension.appIds.begin(), extension.appIds.end(), id) == extension.appIds.end()) {
    extension.appIds.push_back(id);
  }
}

// The stored ids of "id;id;" in order: reading stops where no number stands, and after a
// number that no ";" follows.
std::vector<int> ReadIdList(const std::wstring& text) {
  std::vector<int> ids;
  const wchar_t* p = text.c_str();
  while (*p) {
    wchar_t* end = nullptr;
    const long id = std::wcstol(p, &end, 10);
    if (end == p) break;
    ids.push_back(static_cast<int>(id));
    if (*end != L';') break;
    p = end + 1;
  }
  return ids;
}

}  // namespace

void LoadUserApps(const wchar_t* key, KluUserApps& apps) {
  apps = {};
  // Stored ids and the numbers their programs now carry (0 for a dropped repeat).
  std::vector<std::pair<int, int>> renumbered;
  const int appCount = KbaLoadRegIntW(key, L"AppCount", 0, 0, kMaxCount, 0);
  for (int n = 0; n < appCount; ++n) {
    const int stored = KbaLoadRegIntW(key, kp::FormatW(L"App%dID", n).c_str(), 0, 0, 65535, 0);
    std::wstring name = LoadRegString(key, kp::FormatW(L"App%dName", n).c_str(), L"");
    std::wstring path = LoadRegString(key, kp::FormatW(L"App%dPath", n).c_str(), L"");
    renumbered.emplace_back(stored, AddApp(apps, std::move(name), std::move(path)));
  }
  const int extensionCount = KbaLoadRegIntW(key, L"ExtCount", 0, 0, kMaxCount, 0);
  for (int n = 0; n < extensionCount; ++n) {
    const std::wstring text = LoadRegString(key, kp::FormatW(L"Ext%d", n).c_str(), L"");
    const std::vector<int> stored = ReadIdList(LoadRegString(key, text.c_str(), L""));
    for (const int id : stored) {
      const auto last = std::find_if(renumbered.rbegin(), renumbered.rend(), [id](const auto& p) { return p.first == id; });
      if (last != renumbered.rend()) AddAppToExtension(FindOrAddExtension(apps, text), last->second);
    }
  }
}

void SaveUserApps(const wchar_t* key, const KluUserApps& apps) {
  if (const HKEY root = KbaGetRegRootKey(0, 0)) {
    KbaDeleteValuesInRegKeyW(root, key);
    RegCloseKey(root);
  }
  int n = 0;
  for (const KluUserApps::App& app : apps.apps) {
    KbaSaveRegIntW(key, kp::FormatW(L"App%dID", n).c_str(), app.id, 0);
    KbaSaveRegStringW(key, kp::FormatW(L"App%dName", n).c_str(), app.name.c_str(), 0);
    KbaSaveRegStringW(key, kp::FormatW(L"App%dPath", n).c_str(), app.path.c_str(), 0);
    ++n;
  }
  KbaSaveRegIntW(key, L"AppCount", n, 0);
  int m = 0;
  for (const KluUserApps::Extension& extension : apps.extensions) {
    std::wstring ids;
    for (const int id : extension.appIds) {
      if (id != 0) ids += kp::FormatW(L"%d;", id);
    }
    if (ids.empty()) continue;
    KbaSaveRegStringW(key, kp::FormatW(L"Ext%d", m).c_str(), extension.extension.c_str(), 0);
    KbaSaveRegStringW(key, extension.extension.c_str(), ids.c_str(), 0);
    ++m;
  }
  KbaSaveRegIntW(key, L"ExtCount", m, 0);
}
