// SPDX-License-Identifier: GPL-3.0-or-later
// The location chooser's list: entries of folder-model locations (history, special folders,
// drives, favourites) under grey headings, its history kept in the registry.
#pragma once

#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "platform/com/unknown.h"
#include "klu/controls/themed/theme_combo_box.h"

// One combo entry: a location entry (kind 0) holding the items of its locations (more than
// one for a group), or a heading (kind 1, no items).
struct SDriveComboEntry {
  enum Flags { kOrdinary = 1, kFavoritesHeading = 2, kFavorite = 4, kNeverReselected = 8 };
  int32_t kind = 0;
  int32_t flags = kOrdinary;
  std::vector<IKdaItem*> items;  // one reference each, released with the entry
  ~SDriveComboEntry();
};

class CDriveComboBoxCtl : public CThemeComboBox {
 public:
  // A location entry at `index` (-1: the end) shown by the item's file-system path, or by its
  // display name when `displayName` is set or the item has none. -1 when no item is made.
  int AddLocation(int index, IKluPath* path, BOOL displayName);
  // One entry holding all the locations, shown by `text`; -1 when an item is not made.
  int AddGroup(int index, const std::vector<IKluPath*>& paths, const wchar_t* text, int32_t flags);
  // A heading at the end; nothing (-1) for an empty text.
  int AddHeading(const wchar_t* text, int32_t flags);
  // The photo folder and the first three folders derived from the data folder after the
  // heading, those that are set; the first entry added or -1.
  int AddSpecialFolders(const wchar_t* heading);
  // The children of the computer folder after the heading; the first entry added or -1.
  int AddMyComputer(const wchar_t* heading);
  // Selects the first plain entry of exactly this location, else inserts it at the top.
  int SelectLocation(IKluPath* path);
  const SDriveComboEntry* Entry(int index) const;
  // The favourites section is rebuilt, the history pruned and the selected entry moved up.
  void PrepareDropDown();
  void SaveHistory(const wchar_t* key) const;
  void LoadHistory(const wchar_t* key);

  BOOL showFavorites = FALSE;

  void MeasureItem(LPMEASUREITEMSTRUCT item) override;
  void DeleteItem(LPDELETEITEMSTRUCT item) override;

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  int Insert(int index, const wchar_t* text, SDriveComboEntry* entry);
  int FirstHeading() const;
  bool HoldsLocation(int index, IKluPath* path) const;
  void AddFavorites();
  void PruneHistory();
};

// The location a typed text names, resolved against `base` (null or empty: none): a catalogue
// query as typed ("index://"), a group of quoted folders ('*"a"+"b"'), an existing folder, or
// else a full-text query of the words. Null when a path-shaped text names no folder.
kp::ComPtr<IKluPath> LocationFromTypedText(const std::wstring& text, const wchar_t* base);

// What the location chooser tells its parent in WM_NOTIFY: the location of the selected entry
// (valid during the call) or, for a base-folder request, room for the parent's answer.
struct NMDRIVECOMBO {
  NMHDR hdr;
  IKluPath* path;
};
constexpr UINT kDriveComboSelChange = 1;

// The location chooser: the list above filling its window. The owner fills it, then the user's
// choice of an entry that holds one location is told to the parent.
class CDriveComboBox : public CWnd {
 public:
  static constexpr int kComboId = 100;
  using CWnd::Create;
  BOOL Create(CWnd* parent, const RECT& rect, UINT id, DWORD style);
  void SetFileSystemOnly(BOOL on) { fileSystemOnly = on; }
  void ShowFavorites() { combo.showFavorites = TRUE; }
  int AddSpecialFolders();
  int AddMyComputer();
  // With file-system-only on, a location without a file-system path is ignored.
  void SelectPath(IKluPath* path);
  void SetCurSel(int index) { combo.SetCurSel(index); }
  // The number of locations of the selected entry, and one of them with a reference (null
  // when out of range or nothing is selected).
  int GetSelectedPathDepth() const;
  void GetSelectedPathPart(int n, IKluPath** out) const;
  void SaveHistory(const wchar_t* key) const { combo.SaveHistory(key); }
  void LoadHistory(const wchar_t* key) { combo.LoadHistory(key); }

  CDriveComboBoxCtl combo;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Layout();
  void NotifySelection(UINT code);

  BOOL fileSystemOnly = FALSE;
};
