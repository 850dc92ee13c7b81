// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog that chooses the folders whose photos are prepared for the catalogue ahead of
// time: the current folder (when the dialog was opened for one) or a list of folders that the
// registry remembers. OK runs the preparation on a worker thread behind a modal progress
// dialog; only a run that reaches its end closes the dialog and keeps the list.
#pragma once

#include <memory>

#include "klu/browser/buttons/bitmap_button.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxlist.h"

struct IKluPath;

class CCatalogueIndexFoldersDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3046;
  static constexpr int kAddId = 20268, kCurrentFolderId = 20269, kListId = 20270;
  static constexpr int kCurrentChoiceId = 20271, kListChoiceId = 20272, kRemoveId = 20273;
  static constexpr UINT kAddBitmap = 4032, kRemoveBitmap = 4037, kBrowseTitle = 31154;
  // Below the application's root key.
  static constexpr const wchar_t* kRegistryKey = L"Dialogs\\CatalogueAddFolders";
  static constexpr const wchar_t* kRegistryValue = L"FolderList";

  // `location` is the folder the dialog is opened for; null, or one without a file-system
  // path, offers the list alone.
  CCatalogueIndexFoldersDlg(CWnd* parent, IKluPath* location);

  BOOL OnInitDialog() override;
  // The index of the folder in the list (compared in any letter case), appended when it is
  // not there; -1 for an empty path.
  int AddFolder(const wchar_t* path);
  // A new double-zero-terminated list of the listed folders.
  std::unique_ptr<wchar_t[]> GetFolderList();
  void UpdateControls();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void FillList();
  void OnAdd();
  void OnRemove();
  void StoreList();
  // Reads the choice back from the radios and updates the controls.
  void Refresh();

  CListCtrl m_wndList;
  CKBitmapButton m_btnAdd, m_btnRemove;
  wchar_t m_szCurrentFolder[MAX_PATH] = {};
  int m_nChoice = 1;
};

// Prepares the folders of the double-zero-terminated list: 1 at once when the thumbnail disk
// cache is off, 2 for an empty list or when the work cannot start, else the progress dialog's
// result (IDOK when the work reached its end, IDCANCEL when the user cancelled).
INT_PTR RunCatalogueIndexing(CWnd* owner, const wchar_t* folders);
