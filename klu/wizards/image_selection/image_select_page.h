// SPDX-License-Identifier: GPL-3.0-or-later
// The first page of the wizards that work on several photos: the photos of one folder as
// ticked thumbnails, the folder picked from a combo with a history or a folder picker, and a
// count of the ticked photos. The wizard holds the folder, the media context and the choice
// to skip this page; the page opens and replaces the folder, which the wizard then owns.
#pragma once

#include <string>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/lists/select/image_select_list.h"
#include "klu/controls/values/history_combo_box.h"
#include "klu/wizards/ext_wizard/ext_property_page.h"
#include "platform/ui/afx/afxstr.h"

class CExtWizard;
struct IKdaFolder;
struct IKdaItem;
struct KdaNotify;
struct KdaOperation;
struct tagKdaContext;

class CExtImageSelectPage : public CExtPropertyPage {
 public:
  static constexpr UINT kTemplate = 3367;
  static constexpr int kBrowseId = 22804;
  static constexpr int kFolderComboId = 22805;
  static constexpr int kCheckNoneId = 22806;
  static constexpr int kCountId = 22807;
  static constexpr int kListId = 22808;
  static constexpr int kCheckAllId = 22809;
  static constexpr int kSkipId = 22810;
  // Kinds of items offered.
  static constexpr int kRasterImages = 4;
  static constexpr int kVectorDocuments = 8;

  CExtImageSelectPage();
  ~CExtImageSelectPage() override;

  void SetRegistryKey(const wchar_t* key) { m_strRegistryKey = key; }
  // The command whose help topic F1 opens; 0 leaves F1 to the default handling.
  void SetHelpTopic(int command) { m_nHelpTopic = command; }
  int GetImageCount() const;
  int GetCheckedCount() const;
  BOOL IsImageChecked(int index) const;
  // The row's full path; empty for an invalid index.
  std::wstring GetImagePath(int index) const;
  // After the user changed tick states (one toggle, all, none).
  virtual void OnCheckedChanged() {}

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;

  // Opens the folder in the wizard's context, lists it and makes it the wizard's own folder;
  // a path that does not open leaves folder and list as they were.
  void OpenFolder(const wchar_t* path);
  CImageSelectListCtrl& List() { return m_list; }
  CHistoryComboBox& FolderCombo() { return m_folderCombo; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The registry value of the wizard's source-folder history, e.g. "PanoramaSourceFolder".
  CString m_strHistoryName;
  // A page comes before this one: Back is allowed and the skip box hidden.
  BOOL m_bHasPreviousPage = FALSE;
  int m_nKindMask = kRasterImages;

 private:
  void LoadFolderHistory();
  void OpenDefaultFolder();
  void FillList();
  // The page is a sink of the folder it lists: a folder whose listing arrives while the page is
  // open (a folder handed over before it was read, or one that changes) is listed again once
  // the events of one delivery are in, keeping the ticks of the rows it had.
  void ListenTo(IKdaFolder* folder);
  static HRESULT OnFolderEvent(void* page, tagKdaContext* context, int32_t code, KdaOperation* operation, void* data);
  void FolderChanged();
  void RefillList();
  int FolderItemCount() const;
  bool IsOffered(IKdaItem* item) const;
  // The count and the wizard's buttons: Next enabled once a photo is ticked, Back and Next
  // always visible.
  void UpdateState();
  void SetButtons();
  void CheckAll(int state);
  void Browse();
  std::wstring ComboText() const;

  CHistoryComboBox m_folderCombo;
  CKBitmapButton m_browseButton;
  CImageSelectListCtrl m_list;
  CString m_strRegistryKey;
  CExtWizard* m_pWizard = nullptr;
  int m_nHelpTopic = 0;
  // The folder's item count when the list was last filled.
  int m_nListedItems = 0;
  // The page's sink, advised on the listed folder (one reference held) while the page lives.
  KdaNotify* m_pFolderSink = nullptr;
  IKdaFolder* m_pListenedFolder = nullptr;
  // A check of the folder is posted and not yet made.
  bool m_bFolderCheckPosted = false;
};
