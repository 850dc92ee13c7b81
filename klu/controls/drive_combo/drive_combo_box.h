// SPDX-License-Identifier: GPL-3.0-or-later
// The location chooser: the drive combo across its window, with an optional command button and
// an optional browse button at its right end. The owner fills the list; the user's choice of
// an entry that holds one location, and the command, are told to the parent.
#pragma once

#include <string>

#include "klu/controls/drive_combo/drive_combo_ctl.h"
#include "klu/controls/themed/theme_button.h"
#include "klu/controls/themed/theme_tool_bar_button.h"

// What the location chooser tells its parent in WM_NOTIFY: the location of the selected entry
// (valid during the call) or, for a base-folder request, room for the parent's answer.
struct NMDRIVECOMBO {
  NMHDR hdr;
  IKluPath* path;
};
constexpr UINT kDriveComboSelChange = 1;
// The parent that has a current folder stores its location there with a reference and
// answers nonzero; typed paths are resolved against that folder.
constexpr UINT kDriveComboBaseFolder = 2;
constexpr UINT kDriveComboCommand = 3;

// Window style bits of the chooser's parts.
constexpr DWORD kDriveComboEditable = 1;
constexpr DWORD kDriveComboCommandButton = 2;
constexpr DWORD kDriveComboBrowseButton = 4;

class CDriveComboBox : public CWnd, private IDriveComboEditSink {
 public:
  static constexpr int kComboId = 100;
  static constexpr int kCommandId = 101;
  static constexpr int kBrowseId = 102;

  using CWnd::Create;
  // `style`'s low bits choose the parts (kDriveComboEditable, ...CommandButton, ...BrowseButton).
  BOOL Create(CWnd* parent, const RECT& rect, UINT id, DWORD style);
  // Scheme colours for the control and its parts; call before Create.
  void SetThemed(BOOL on);
  void SetFileSystemOnly(BOOL on) { fileSystemOnly = on; }
  void ShowFavorites() { combo.showFavorites = TRUE; }
  int AddSpecialFolders();
  int AddMyComputer(int* cdIndex);
  int AddDrives();
  // The places a search starts from: the user's desktop, home and pictures folders, then the
  // drives; the default entry (the pictures folder, else the first place, else the drives').
  int AddStandardEntries();
  // The picture folders of the options under their heading: the photo folder and the folders
  // derived from the data folder; the first one added or -1.
  int AddPictureFolders();
  // With file-system-only on, a location without a file-system path is ignored.
  void SelectPath(IKluPath* path);
  void SetCurSel(int index) { combo.SetCurSel(index); }
  // The number of locations of the selected entry, and one of them with a reference (null
  // when out of range or nothing is selected).
  int GetSelectedPathDepth() const;
  void GetSelectedPathPart(int n, IKluPath** out) const;
  BOOL IsEditing() const { return combo.IsEditing(); }
  void SaveHistory(const wchar_t* key) const { combo.SaveHistory(key); }
  void LoadHistory(const wchar_t* key) { combo.LoadHistory(key); }
  // 1: the command button sends the command; 0: it commits the typed text.
  int GetCommandMode() const { return commandMode; }

  CDriveComboBoxCtl combo;
  CThemeButton browseButton;
  CThemeToolBarButton commandButton;
  CToolTipCtrl tooltip;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Hands the mouse messages of the control and its parts to the tip control.
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  void OnEditOpened() override;
  void OnEditClosed(const std::wstring& text) override;
  BOOL CreateParts();
  // The rectangles of the combo (its field; the list drops below), the command button and
  // the browse button for the client area; an absent button's rectangle is empty.
  void PartRects(RECT& comboRect, RECT& command, RECT& browse) const;
  void Layout();
  void SetCommandMode(int mode);
  void NotifySelection(UINT code);
  // The file-system folder the parent answers to a base-folder request; empty for none.
  std::wstring BaseFolder();
  void CommitTypedText(const std::wstring& text);
  void Browse();

  BOOL fileSystemOnly = FALSE;
  int commandMode = 1;
  BOOL themed = FALSE;
  DWORD parts = 0;
};
