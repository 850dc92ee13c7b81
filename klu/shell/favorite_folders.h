// SPDX-License-Identifier: GPL-3.0-or-later
// The user's favourite locations: named entries, each holding a persistent location of the
// folder model, loaded from and saved to the registry key Favorites as a whole.
#pragma once

#include <list>
#include <string>

#include "kba/folder_items.h"
#include "platform/com/unknown.h"

// The favourites' menu (adding, removing, organising) and its commands; the favourites button's
// drop-down numbers the stored favourites from kFirstFavoriteCommand on, in list order.
constexpr UINT kFavoritesMenu = 2020;
constexpr UINT kAddFavoriteCommand = 10355;
constexpr UINT kRemoveFavoriteCommand = 10356;
constexpr UINT kOrganizeFavoritesCommand = 10357;
constexpr UINT kFirstFavoriteCommand = 1224;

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
  // Replaces the entry at the position; nothing when out of range.
  void SetAt(int index, const SFavoriteFolder& entry);
  // Takes the entry (as GetAt gave it) out of the list.
  void Remove(const SFavoriteFolder* entry);
  // Puts the moved entry in front of the target entry, or at the end when the target is null
  // (both as GetAt gave them); nothing when the moved entry is not in the list.
  void MoveBefore(const SFavoriteFolder* target, const SFavoriteFolder* moved);

 private:
  std::list<SFavoriteFolder>::iterator Find(const SFavoriteFolder* entry);

  std::list<SFavoriteFolder> entries;
};
