// SPDX-License-Identifier: GPL-3.0-or-later
// The file list generator of the browser: one line a file of the browser's folder, formed from
// a token template, written as text or as the rows of an XHTML table, optionally with lines for
// the folders, into a file the user names or a temporary file opened afterwards. A preview
// shows the lines of the first nine entries while the settings change.
#pragma once

#include <string>

#include "kba/media_context.h"
#include "platform/com/unknown.h"
#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/values/history_combo_box.h"
#include "platform/ui/afx/afxdlg.h"

class CGenFileListDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3176;
  static constexpr int kBrowseId = 21290, kTemplateId = 21291, kPreviewId = 21292, kInsertTokenId = 21293;
  static constexpr int kFolderNamesId = 21294, kFromId = 21295, kHtmlId = 21298, kProgressId = 21299;
  static constexpr int kOutputPathId = 21300, kUseFileId = 21301, kByteOrderMarkId = 21302;
  static constexpr const wchar_t* kRegistryKey = L"Dialogs\\GenerateFileList";

  CGenFileListDlg(IUnknown* folder, tagKdaContext* context, CWnd* parent);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // Writes the list to the file, the preview buffer, or both (at most `maxEntries`, -1 all);
  // FALSE when cancelled or nothing was found.
  BOOL GenerateList(FILE* file, wchar_t* preview, int previewSize, int maxEntries);

  // The output path with the extension the form asks for (".html" or ".txt"), the extension
  // taken from the path's last point.
  static std::wstring PathForForm(const std::wstring& path, bool html);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void OnInsertToken();
  void OnPreviewChange();
  void OnTemplateSelected();
  void OnPathChange();
  void OnBrowse();
  void OnHtmlClicked();
  void UpdatePreview();
  void SaveSettings();
  std::wstring FolderPath() const;
  // Shows the text with the path as a warning; the run is over and Cancel closes again.
  void RefuseOutput(UINT textId, const std::wstring& path);

  CKBitmapButton browseButton;
  CKBitmapButton insertTokenButton;
  CHistoryComboBox templateCombo;
  int from;
  int html;
  int folderNames;
  CString outputPath;
  int useFile;
  int insertByteOrderMark;
  tagKdaContext* context;
  IUnknown* folder;
  int cancelRequested = 0;
  int running = 0;
  int initialized = 0;
};
