// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/options/user_apps.h"

#include <algorithm>
#include <cwchar>
#include <utility>

#include "kba/registry.h"
#include "klu/shell/options/registry_values.h"
#include "platform/com/unknown.h"
#include "platform/win/format.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"

namespace {

// Programs and extensions live in two vectors joined only by program id: an extension record has a
// fixed row of id slots, and the program is looked up when it is needed. Load rebuilds both
// through AddApp and AddAppToExtension, so stored data passes the same checks for repeats and full
// rows as a user's changes, and Save writes the layout that Load reads. GetAppsForItems narrows
// the first item's row by the rows of the other items. Pointers handed out point into the vectors
// and last only until the list changes.
constexpr int kMaxCount = 1024;
// One more than a record can hold, so a longer text does not pass for its cut form: a record of 15
// characters and a text of 16 with the same beginning differ. AddAppToExtension cuts the text
// before it searches and so finds the record.
constexpr size_t kCompareLength = kUserAppExtensionLength + 1;

// lstrcmpiW ignores case and compares by the user's locale, not by character code.
bool SameName(const std::wstring& a, const std::wstring& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; }

bool SameExtension(const std::wstring& record, const wchar_t* text) {
  std::wstring given(text);
  given.resize(std::min(given.size(), kCompareLength));
  return lstrcmpiW(record.substr(0, kCompareLength).c_str(), given.c_str()) == 0;
}

// The stored ids of "id;id;" in order: reading stops where no number stands, and after a
// number that no ";" follows.
std::vector<long> ReadIdList(const std::wstring& text) {
  // "3;7;x" gives 3 and 7, "3;7" gives the same, and "5 6;" gives only 5. A sign is accepted, so
  // negative numbers can come back and the caller has to sort them out.
  std::vector<long> ids;
  const wchar_t* p = text.c_str();
  while (*p) {
    wchar_t* end = nullptr;
    const long id = std::wcstol(p, &end, 10);
    // wcstol leaves end at the start when it finds no number; its result of 0 must not be taken
    // for an id.
    if (end == p) break;
    ids.push_back(id);
    if (*end != L';') break;
    p = end + 1;
  }
  return ids;
}

// The extension of an item's file (after the last dot of its name, without the dot), or
// false when the folder cannot give the item's object.
bool ItemExtension(IKdaFolder* folder, KDAITEM item, std::wstring& extension) {
  kp::ComPtr<IKdaItem> object;
  if (FAILED(folder->GetItem(item, object.Put(), 5)) || !object) return false;
  // Zeroed, so that a call that writes nothing leaves an empty path and hence an empty extension.
  wchar_t path[MAX_PATH] = {};
  object->GetFilePath(path, MAX_PATH);
  const std::wstring text(path);
  // The folder part goes first, or a dot in a folder name would count: "C:\a.b\readme" has no
  // extension, "x.tar.gz" has "gz".
  const size_t slash = text.find_last_of(L"/\\");
  const std::wstring name = slash == std::wstring::npos ? text : text.substr(slash + 1);
  const size_t dot = name.rfind(L'.');
  extension = dot == std::wstring::npos ? std::wstring() : name.substr(dot + 1);
  return true;
}

}  // namespace

void CUserAppList::Init() {
  Clear();
  nextId_ = 1;
}

void CUserAppList::Clear() {
  extensions_.clear();
  apps_.clear();
}

unsigned CUserAppList::AddApp(const std::wstring& name, const std::wstring& path) {
  for (const UserApp& app : apps_) {
    if (SameName(app.name, name)) return 0;
  }
  apps_.push_back({nextId_, name, path});
  // The number is used up only when a program is really added; a refused name leaves nextId_ as it
  // was.
  return nextId_++;
}

void CUserAppList::RemoveApp(unsigned id) {
  const auto it = std::find_if(apps_.begin(), apps_.end(), [id](const UserApp& app) { return app.id == id; });
  if (it != apps_.end()) apps_.erase(it);
  // Runs even if no program had the id, so no slot can go on naming it.
  RemoveAppEverywhere(id);
}

void CUserAppList::RemoveAppEverywhere(unsigned id) {
  // Slots are set to 0 where they stand and the others do not move up. From 3, 5, 7 removing 5
  // leaves 3, 0, 7, and the next id added takes the gap in the middle.
  for (UserAppExtension& extension : extensions_) std::replace(extension.appIds.begin(), extension.appIds.end(), id, 0u);
}

UserAppExtension* CUserAppList::FindExtensionRecord(const wchar_t* text) {
  if (!text) return nullptr;
  for (UserAppExtension& extension : extensions_) {
    if (SameExtension(extension.extension, text)) return &extension;
  }
  return nullptr;
}

const UserAppExtension* CUserAppList::FindExtension(const wchar_t* text) const {
  return const_cast<CUserAppList*>(this)->FindExtensionRecord(text);
}

const UserApp* CUserAppList::FindApp(unsigned id) const {
  const auto it = std::find_if(apps_.begin(), apps_.end(), [id](const UserApp& app) { return app.id == id; });
  return it == apps_.end() ? nullptr : &*it;
}

int CUserAppList::AddAppToExtension(const wchar_t* text, unsigned id) {
  if (!text) return 0;
  std::wstring cut(text);
  cut.resize(std::min(cut.size(), kUserAppExtensionLength));
  // The search must use the cut text; with the full text a long extension would miss its record
  // and get a second one.
  UserAppExtension* extension = FindExtensionRecord(cut.c_str());
  if (!extension) {
    extensions_.push_back({cut, {}});
    extension = &extensions_.back();
  }
  auto& ids = extension->appIds;
  // An id of 0 ends here for a row with a free slot, since free slots hold 0; the record made
  // above stays, with no program in it.
  if (std::find(ids.begin(), ids.end(), id) != ids.end()) return 0;
  const auto free = std::find(ids.begin(), ids.end(), 0u);
  if (free == ids.end()) return 0;
  *free = id;
  return 1;
}

int CUserAppList::RemoveAppFromExtension(const wchar_t* text, unsigned id) {
  UserAppExtension* extension = FindExtensionRecord(text);
  // An id of 0 would match a free slot and report a removal that never happened.
  if (!extension || id == 0) return 0;
  const auto it = std::find(extension->appIds.begin(), extension->appIds.end(), id);
  if (it == extension->appIds.end()) return 0;
  *it = 0;
  return 1;
}

const UserApp* CUserAppList::FirstApp() const { return apps_.empty() ? nullptr : apps_.data(); }

// Matches by address, so the argument must come from this list; a pointer to a copy gives null, as
// the last program does. Writing i + 1 < size keeps the unsigned bound from wrapping on an empty
// list.
const UserApp* CUserAppList::NextApp(const UserApp* app) const {
  for (size_t i = 0; i + 1 < apps_.size(); ++i) {
    if (&apps_[i] == app) return &apps_[i + 1];
  }
  return nullptr;
}

int CUserAppList::CopyFrom(const CUserAppList* other) {
  if (!other) return 0;
  if (other != this) *this = *other;
  return 1;
}

int CUserAppList::GetAppsForItems(IKdaFolder* folder, const KDAITEM* items, int itemCount, const UserApp** result,
                                  int* count) const {
  if (!folder || !items || !result || !count || itemCount < 1) return 0;
  // The room has to be read before the count is reset; a negative value counts as no room. From
  // here on a failure leaves a count of 0 and null entries.
  const int capacity = std::max(*count, 0);
  *count = 0;
  std::fill(result, result + capacity, nullptr);
  std::wstring extension;
  if (!ItemExtension(folder, items[0], extension)) return 0;
  std::array<unsigned, kUserAppsPerExtension> candidates{};
  if (const UserAppExtension* record = FindExtension(extension.c_str())) candidates = record->appIds;
  // Strikes the candidates the next extension does not list. With 1, 2, 3 for the first item and
  // 3, 2 for the second, the row becomes 0, 2, 3, and the result holds 2 and 3 in the first item's
  // order.
  for (int i = 1; i < itemCount; ++i) {
    if (!ItemExtension(folder, items[i], extension)) return 0;
    const UserAppExtension* record = FindExtension(extension.c_str());
    if (!record) continue;
    for (unsigned& id : candidates) {
      if (std::find(record->appIds.begin(), record->appIds.end(), id) == record->appIds.end()) id = 0;
    }
  }
  for (const unsigned id : candidates) {
    if (*count >= capacity) break;
    if (const UserApp* app = id ? FindApp(id) : nullptr) result[(*count)++] = app;
  }
  return 1;
}

void CUserAppList::Load(const wchar_t* key) {
  // A load numbers the programs from 1 whatever was loaded before.
  Init();
  // Stored ids and the ids their programs now carry (0 for a dropped repeat).
  std::vector<std::pair<long, unsigned>> renumbered;
  const int appCount = KbaLoadRegIntW(key, L"AppCount", 0, 0, kMaxCount, 0);
  for (int n = 0; n < appCount; ++n) {
    const int stored = KbaLoadRegIntW(key, kp::FormatW(L"App%dID", n).c_str(), 0, 0, 65535, 0);
    const std::wstring name = LoadRegString(key, kp::FormatW(L"App%dName", n).c_str(), L"");
    const std::wstring path = LoadRegString(key, kp::FormatW(L"App%dPath", n).c_str(), L"");
    // A refused program is kept as well, with new id 0, so its stored id is known but leads
    // nowhere. Stored ids 7 "Edit" and 9 "edit" give the pairs 7 to 1 and 9 to 0, and a list
    // "7;9;" then yields program 1 alone.
    renumbered.emplace_back(stored, AddApp(name, path));
  }
  const int extensionCount = KbaLoadRegIntW(key, L"ExtCount", 0, 0, kMaxCount, 0);
  for (int n = 0; n < extensionCount; ++n) {
    const std::wstring text = LoadRegString(key, kp::FormatW(L"Ext%d", n).c_str(), L"");
    for (const long id : ReadIdList(LoadRegString(key, text.c_str(), L""))) {
      // Searched from the back, so if two stored programs share an id the later one is meant.
      const auto last =
          std::find_if(renumbered.rbegin(), renumbered.rend(), [id](const auto& pair) { return pair.first == id; });
      // A dropped repeat (new id 0) adds nothing but still makes the record.
      if (id >= 0 && last != renumbered.rend()) AddAppToExtension(text.c_str(), last->second);
    }
  }
}

void CUserAppList::Save(const wchar_t* key) const {
  if (const HKEY root = KbaGetRegRootKey(0, 0)) {
    // Must come before the writing: values are named after extensions and numbers, so those of
    // dropped entries would otherwise stay behind.
    KbaDeleteValuesInRegKeyW(root, key);
    RegCloseKey(root);
  }
  int n = 0;
  for (const UserApp& app : apps_) {
    KbaSaveRegIntW(key, kp::FormatW(L"App%dID", n).c_str(), static_cast<int>(app.id), 0);
    KbaSaveRegStringW(key, kp::FormatW(L"App%dName", n).c_str(), app.name.c_str(), 0);
    KbaSaveRegStringW(key, kp::FormatW(L"App%dPath", n).c_str(), app.path.c_str(), 0);
    ++n;
  }
  KbaSaveRegIntW(key, L"AppCount", n, 0);
  int m = 0;
  for (const UserAppExtension& extension : extensions_) {
    std::wstring ids;
    for (const unsigned id : extension.appIds) {
      if (id != 0) ids += kp::FormatW(L"%u;", id);
    }
    // Skipped before m advances, so the numbered names have no gaps and ExtCount matches what was
    // written.
    if (ids.empty()) continue;
    KbaSaveRegStringW(key, kp::FormatW(L"Ext%d", m).c_str(), extension.extension.c_str(), 0);
    KbaSaveRegStringW(key, extension.extension.c_str(), ids.c_str(), 0);
    ++m;
  }
  KbaSaveRegIntW(key, L"ExtCount", m, 0);
}
