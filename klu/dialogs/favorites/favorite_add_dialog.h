// SPDX-License-Identifier: GPL-3.0-or-later
// Adding a location to the user's favourites and editing one favourite. Both show a name and,
// for a location on disk, its folder, which the user may type or pick with the folder browser;
// the add dialog appends a new favourite, the edit dialog changes one entry of the organiser's
// list. Each saves the list on OK only.
#pragma once

#include "kba/folder_items.h"
#include "klu/browser/buttons/bitmap_button.h"
#include "klu/shell/favorite_folders.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/win/types.h"

// What the two dialogs share: the name, the path text and the location it stands for, and the
// browse button that replaces both path and location.
class CFavLocationDlg : public CDialog {
 public:
  // The folder browser's title.
  static constexpr UINT kBrowseTitleText = 30476;

  // The name and the path text; the location after OK.
  CString m_strName;
  CString m_strPath;
  IKluPath* GetLocation() const { return m_location.Get(); }
  // Whether the location has a folder on disk (then the path text is enabled).
  BOOL HasFileSystemPath() const { return m_bFileSystemPath; }

 protected:
  CFavLocationDlg(UINT templateId, CWnd* parent, int nameId, int pathId, int browseId);

  // Takes the location and its folder, when it has one, as the path text.
  void SetLocation(IKluPath* location);
  // The browse bitmap, the path text enabled by the flag, the whole name selected and focused.
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The folder browser, starting at the path text; a picked folder becomes path and location.
  void OnBrowse();

  kp::ComPtr<IKluPath> m_location;
  BOOL m_bFileSystemPath = FALSE;

 private:
  const int m_nameId;
  const int m_pathId;
  const int m_browseId;
  CKBitmapButton m_browse;
};

class CFavAddDlg : public CFavLocationDlg {
 public:
  static constexpr UINT kTemplate = 3088;
  static constexpr int kBrowseId = 20760;
  static constexpr int kNameId = 20761;
  static constexpr int kPathId = 20762;

  CFavAddDlg(CWnd* parent, IKluPath* location);

  // The name proposed is the location's shown name.
  BOOL OnInitDialog() override;
  // Appends the favourite, name as typed (an empty one too), to the stored list and saves it.
  void OnOK() override;
};

class CFavEditDlg : public CFavLocationDlg {
 public:
  static constexpr UINT kTemplate = 3089;
  static constexpr int kBrowseId = 20763;
  static constexpr int kNameId = 20764;
  static constexpr int kPathId = 20765;

  // Edits the entry at the index of the list, which outlives the dialog.
  CFavEditDlg(CWnd* parent, CFavoriteFolders& favorites, int index);

  BOOL OnInitDialog() override;
  // The entry gets the name and, for a location on disk, the folder of the path text as typed;
  // the list is saved.
  void OnOK() override;

 private:
  CFavoriteFolders& m_favorites;
  const int m_index;
};
