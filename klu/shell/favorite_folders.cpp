// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/favorite_folders.h"

#include <iterator>

#include "kba/change_journal.h"
#include "kba/registry.h"

namespace {

constexpr wchar_t kFavoritesKey[] = L"Favorites";
constexpr int kMaxFavorites = 100;

// Index 3 gives the key "Favorites\3".
std::wstring EntryKey(int index) { return std::wstring(kFavoritesKey) + L"\\" + std::to_wstring(index); }

// The library's buffer is copied before it is freed, and a null result becomes an empty string, so
// callers need not tell the two apart.
std::wstring LoadString(const std::wstring& key, const wchar_t* name) {
  wchar_t* text = KbaLoadRegStringW(key.c_str(), name, L"", 0);
  std::wstring result = text ? text : L"";
  KbaFreeLoadedStringW(text);
  return result;
}

// The stored location object, or else a file-system location made from the "path" text.
kp::ComPtr<IKluPath> LoadLocation(const std::wstring& key) {
  kp::ComPtr<IKluPath> path;
  // Success alone is not enough: a null object also leads to the "path" text.
  if (SUCCEEDED(KbaLoadRegObjectInterfaceW(key.c_str(), L"PathObj", IID_IKluPath, path.PutVoid(), 0)) && path) {
    return path;
  }
  path.Reset();
  const std::wstring text = LoadString(key, L"path");
  // Null is the sign for Load to leave the entry out.
  if (text.empty() || FAILED(KluCreateShellPathFromPath(text.c_str(), path.Put()))) path.Reset();
  return path;
}

}  // namespace

BOOL CFavoriteFolders::Load() {
  const int count = KbaLoadRegIntW(kFavoritesKey, L"count", 0, 0, kMaxFavorites, 0);
  RemoveAll();
  for (int i = 0; i < count; ++i) {
    const std::wstring key = EntryKey(i);
    SFavoriteFolder entry{LoadString(key, L"name"), LoadLocation(key)};
    // Skipping closes the gap: if entry 1 of the stored 0, 1, 2 has no location, the list holds
    // two entries at positions 0 and 1, and the next Save numbers them that way.
    if (entry.path) entries.push_back(std::move(entry));
  }
  return TRUE;
}

BOOL CFavoriteFolders::Save() const {
  KbaSaveRegIntW(kFavoritesKey, L"count", GetCount(), 0);
  int index = 0;
  for (const SFavoriteFolder& entry : entries) {
    const std::wstring key = EntryKey(index++);
    KbaSaveRegStringW(key.c_str(), L"name", entry.name.c_str(), 0);
    // Only the object is written here, not the "path" text that LoadLocation falls back to.
    KbaSaveRegObjectW(key.c_str(), L"PathObj", entry.path.Get(), 0);
  }
  // Sent after the last entry is written, so that whoever reads the key in response finds the
  // whole list.
  KluJournalNotifyValidateFavorites(nullptr);
  return TRUE;
}

// The returned pointer is the entry's identity for Remove and MoveBefore. It stays valid while
// other entries are added, moved or removed, but Load and RemoveAll end it.
const SFavoriteFolder* CFavoriteFolders::GetAt(int index, SFavoriteFolder* copy) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  const SFavoriteFolder& entry = *std::next(entries.begin(), index);
  if (copy) *copy = entry;
  return &entry;
}

void CFavoriteFolders::SetAt(int index, const SFavoriteFolder& entry) {
  if (index < 0 || index >= GetCount()) return;
  *std::next(entries.begin(), index) = entry;
}

// Compares addresses and not contents, so two favourites with the same name and location stay
// distinct, and a copy filled by GetAt is not found. Null gives end().
std::list<SFavoriteFolder>::iterator CFavoriteFolders::Find(const SFavoriteFolder* entry) {
  auto found = entries.begin();
  while (found != entries.end() && &*found != entry) ++found;
  return found;
}

void CFavoriteFolders::Remove(const SFavoriteFolder* entry) {
  const auto found = Find(entry);
  // Erasing end() would be undefined behaviour, so an entry that is not in the list has to be
  // caught here.
  if (found != entries.end()) entries.erase(found);
}

void CFavoriteFolders::MoveBefore(const SFavoriteFolder* target, const SFavoriteFolder* moved) {
  const auto from = Find(moved);
  if (from == entries.end() || target == moved) return;
  // Splicing relinks the node without copying it, so pointers from GetAt stay valid. With A, B, C,
  // moving C before A gives C, A, B. A target that is not in the list acts like null, and the
  // entry goes to the end.
  entries.splice(target ? Find(target) : entries.end(), entries, from);
}
