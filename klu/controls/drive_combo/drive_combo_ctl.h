// SPDX-License-Identifier: GPL-3.0-or-later
// The location chooser's list: entries of folder-model locations (history, special folders,
// drives, favourites) under grey headings, drawn with their icons, its history kept in the
// registry, and the in-place edit that lies over its selection field while a text is typed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "klu/controls/themed/theme_combo_box.h"
#include "platform/com/unknown.h"
#include "platform/win/volumes.h"

// One combo entry: a location entry (kind 0) holding the items of its locations (more than
// one for a group), or a heading (kind 1, no items).
struct SDriveComboEntry {
  enum Flags { kOrdinary = 1, kFavoritesHeading = 2, kFavorite = 4, kNeverReselected = 8 };
  int32_t kind = 0;
  int32_t flags = kOrdinary;
  std::vector<IKdaItem*> items;  // one reference each, released with the entry
  ~SDriveComboEntry();
};

class CDriveComboBoxCtl;
class CDriveComboEditCtl;

// What hears of the in-place edit: told when it opens and, with the text to commit (empty
// when cancelled), when it closes.
class IDriveComboEditSink {
 public:
  virtual void OnEditOpened() = 0;
  virtual void OnEditClosed(const std::wstring& text) = 0;

 protected:
  ~IDriveComboEditSink() = default;
};

// The combo's drop-down list, keeping the themed list's border: a left click or double click
// on a heading chooses nothing and leaves the list open.
class CDriveComboListBoxCtl : public CThemeComboListBox {
 public:
  explicit CDriveComboListBoxCtl(CDriveComboBoxCtl* owningCombo) : combo(owningCombo) {}
  // Whether the point of the list's client area lies on a heading.
  bool IsHeadingAt(POINT client) const;

  CDriveComboBoxCtl* const combo;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CDriveComboBoxCtl : public CThemeComboBox {
 public:
  CDriveComboBoxCtl();
  ~CDriveComboBoxCtl() override;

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
  // The user's own folders after the heading, those that exist: the desktop, the home folder
  // and the pictures folder of the user folder settings; the pictures folder's index, else the
  // first entry added, else -1.
  int AddUserFolders(const wchar_t* heading);
  // The heading and the computer folder's volumes but floppy disks, the volumes' kinds read
  // from the mount table; `cdIndex` (when given) receives the index of the first optical disc
  // (-1 for none). The first entry added or -1.
  int AddMyComputer(const wchar_t* heading, int* cdIndex, const std::vector<kp::MountedVolume>& mounted);
  // The heading, one group entry of the table's fixed drives when there are two or more
  // (named "<groupName> (/;/home;...)"), then the computer folder's volumes as above; the
  // group's index, else the first volume's, else -1.
  int AddDrives(const wchar_t* heading, const wchar_t* groupName, const std::vector<kp::MountedVolume>& mounted);
  // Selects the first plain entry of exactly this location, else inserts it at the top.
  int SelectLocation(IKluPath* path);
  const SDriveComboEntry* Entry(int index) const;
  // The favourites section is rebuilt, the history pruned and the selected entry moved up.
  void PrepareDropDown();
  void SaveHistory(const wchar_t* key) const;
  void LoadHistory(const wchar_t* key);

  // Opens the edit over the selection field with the selected entry's text, all of it
  // selected and focused; FALSE when no entry is selected.
  BOOL OpenEdit();
  // Closes the edit and tells the sink its text (empty when it was cancelled); nothing when
  // no edit is open or it is closing already.
  void CommitEdit();
  BOOL IsEditing() const { return edit != nullptr; }
  CDriveComboEditCtl* GetEdit() const { return edit.get(); }
  // The text the edit starts with for an entry: its single item's file-system path, else the
  // item's target; empty for headings and groups.
  std::wstring EditText(int index) const;

  void MeasureItem(LPMEASUREITEMSTRUCT item) override;
  void DeleteItem(LPDELETEITEMSTRUCT item) override;
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  // `inList`: drawn in the dropped list (else in the selection field); `type` ODT_COMBOBOX
  // for the selection field, whose text ends before the drop-down button.
  void DrawComboItem(HDC dc, const RECT* rect, int index, BOOL selected, int inList, int type) override;
  CThemeComboListBox* CreateListBox() override;

  BOOL showFavorites = FALSE;
  // A left click on the selection field opens the edit instead of the list.
  BOOL editable = FALSE;
  IDriveComboEditSink* editSink = nullptr;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  int Insert(int index, const wchar_t* text, SDriveComboEntry* entry);
  int FirstHeading() const;
  bool HoldsLocation(int index, IKluPath* path) const;
  int AddComputerVolumes(int* cdIndex, const std::vector<kp::MountedVolume>& mounted);
  void AddFavorites();
  void PruneHistory();
  RECT EditRect() const;
  // Whether a left press at the point (client coordinates) is taken: on a heading of the
  // open list, or on the field of an editable combo, where it opens the edit.
  bool TakesPress(UINT message, POINT point);

  std::unique_ptr<CDriveComboEditCtl> edit;
  // The last closed edit: its window is gone, the object waits until the next edit opens, as
  // it may still be in its own focus-loss handling.
  std::unique_ptr<CDriveComboEditCtl> closedEdit;
};
