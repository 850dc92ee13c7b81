// SPDX-License-Identifier: GPL-3.0-or-later
// Giving one or more disk folders an icon of their own, taken from an icon file (an .ico file or
// a PNG picture), or taking it away. The folder's "desktop.ini" records the icon; afterwards the
// folder model rescans the parent folder, so the browser shows the new icon at once.
#pragma once

#include <string>
#include <vector>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/templates/template_editors.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/list_view.h"
#include "platform/win/types.h"

class CDlgCustomizeFolder : public CDialog {
 public:
  static constexpr UINT kTemplate = 3065;
  static constexpr int kIconListId = 20489;
  static constexpr int kResetId = 20490;
  static constexpr int kBrowseId = 20491;
  static constexpr int kSourceId = 20492;
  // The open dialog's filter ("|" between its parts) and the message for a missing icon file.
  static constexpr UINT kFilterText = 30235;
  static constexpr UINT kMissingFileText = 30236;
  static constexpr wchar_t kSettingsKey[] = L"Dialogs\\CustomizeFolder";
  static constexpr wchar_t kHistoryName[] = L"CustomizeFolderSourceFiles";
  // The icon file offered while the history is empty: the folder icon of the icon theme that the
  // suite installs.
  static constexpr wchar_t kDefaultIconFile[] = L"/usr/share/icons/Tango/32x32/places/folder.png";

  // The folders to change are the list when it is not empty, else the single folder. The
  // context is the caller's and not used here.
  CDlgCustomizeFolder(CWnd* parent, void* context, const wchar_t* folder,
                      const std::vector<std::wstring>* folders = nullptr);

  BOOL OnInitDialog() override;
  // Applies the selected icon to every folder and closes.
  void OnOK() override;

  // The icon file as shown (environment variables unexpanded).
  const std::wstring& GetIconFile() const { return m_iconFile; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::vector<std::wstring> Folders() const;
  void FillIconList();
  void ClearIconList();
  void OnSourceChanged();
  void OnBrowse();
  void OnResetIcon();
  void UpdateTitle();
  int SelectedIcon() const;
  LRESULT DrawIcon(NMLVCUSTOMDRAW* draw);
  void ApplyIcon(const std::wstring& folder) const;
  void ResetIcon(const std::wstring& folder) const;
  void OnDestroy();

  std::wstring m_folder;
  const std::vector<std::wstring>* m_folders;
  std::wstring m_iconFile;
  std::wstring m_templateTitle;
  HIMAGELIST m_images = nullptr;
  CPathTemplateCombo m_source;
  CKBitmapButton m_browse;
};
