// SPDX-License-Identifier: GPL-3.0-or-later
// The list of outside programs the user has named, and per file extension the programs
// offered for it. The settings keep programs by number ("App%dID", "App%dName", "App%dPath",
// "AppCount") and extensions by number ("Ext%d", "ExtCount") with a value named after each
// extension holding its program ids as "id;id;".
#pragma once

#include <array>
#include <string>
#include <vector>

#include "kba/folder_items.h"

// At most eight programs per extension; an extension text keeps 15 characters.
constexpr size_t kUserAppsPerExtension = 8;
constexpr size_t kUserAppExtensionLength = 15;

struct UserApp {
  unsigned id = 0;
  std::wstring name, path;
};

// An extension without its dot and the ids of its programs; 0 marks a free slot and an id
// stands at most once.
struct UserAppExtension {
  std::wstring extension;
  std::array<unsigned, kUserAppsPerExtension> appIds{};
};

class CUserAppList {
 public:
  CUserAppList() { Init(); }

  // Empty lists; the next program gets id 1.
  void Init();
  // Drops every record; the id of the next program stays.
  void Clear();

  // Appends a program under the next id unless its name is taken (in any case): its id, or 0.
  unsigned AddApp(const std::wstring& name, const std::wstring& path);
  // Removes the first program with the id and takes the id out of every extension.
  void RemoveApp(unsigned id);
  void RemoveAppEverywhere(unsigned id);

  // The first record whose text equals the given one in its first 16 characters, case ignored.
  const UserAppExtension* FindExtension(const wchar_t* text) const;
  const UserApp* FindApp(unsigned id) const;
  // Finds or makes the record (text cut to 15 characters) and puts the id in its first free
  // slot: 0 when the id is listed already or all slots are taken, else 1.
  int AddAppToExtension(const wchar_t* text, unsigned id);
  // Clears the id in the extension's record: 1 when it was there, else 0.
  int RemoveAppFromExtension(const wchar_t* text, unsigned id);

  // Walks the programs in order: the first, then the one after `app`; null at the end.
  const UserApp* FirstApp() const;
  const UserApp* NextApp(const UserApp* app) const;
  const std::vector<UserApp>& Apps() const { return apps_; }
  const std::vector<UserAppExtension>& Extensions() const { return extensions_; }

  // Takes a copy of the other list with its ids and next id: 0 for null, else 1.
  int CopyFrom(const CUserAppList* other);

  // The programs offered for every one of the folder's items: those of the first item's
  // extension that the extension of each further item lists too (an extension without a record
  // leaves them). `count` gives the room in `result` and receives how many were written. 0 for
  // a null argument, no item, or an item whose object cannot be had.
  int GetAppsForItems(IKdaFolder* folder, const KDAITEM* items, int itemCount, const UserApp** result,
                      int* count) const;

  // Replaces the list by the stored one. Programs are numbered 1, 2, 3... in stored order; a
  // program whose name repeats an earlier one is dropped, and the extensions that named it keep
  // only the first. Stored ids that name no program are skipped.
  void Load(const wchar_t* key);
  // Deletes the key's values and writes the list; an extension without programs is not written.
  void Save(const wchar_t* key) const;

 private:
  UserAppExtension* FindExtensionRecord(const wchar_t* text);

  std::vector<UserAppExtension> extensions_;
  std::vector<UserApp> apps_;
  unsigned nextId_ = 1;
};
