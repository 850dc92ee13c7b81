// SPDX-License-Identifier: GPL-3.0-or-later
// The user's favourite locations: named entries, each holding a persistent location of the
// folder model, loaded from and saved to the registry key Favorites as a whole.
#pragma once

#include <list>
#include <string>

#include "kba/folder_items.h"
#include "platform/com/unknown.h"

struct SFavoriteFolder {
  std::wstring name;
  kp::ComPtr<IKluPath> path;
};

class CFavoriteFolders {
 public:
  // Replaces the list with the stored one: at most 100 entries; an entry whose location can be
  // made neither from its stored object nor from its "path" text is skipped. Returns TRUE.
  BOOL Load();
  // Writes the count and every entry, then tells the folder journal to check the favourites
  // again. Numbered keys of an earlier, longer list stay and are not read. Returns TRUE.
  BOOL Save() const;
  void Add(const SFavoriteFolder& entry) { entries.push_back(entry); }
  void RemoveAll() { entries.clear(); }
  int GetCount() const { return static_cast<int>(entries.size()); }
  // The entry at the position (from 0), null when out of range; copied into `copy` when given.
  const SFavoriteFolder* GetAt(int index, SFavoriteFolder* copy) const;

 private:
  std::list<SFavoriteFolder> entries;
};
