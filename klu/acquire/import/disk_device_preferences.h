// SPDX-License-Identifier: GPL-3.0-or-later
// The options of the import: what a transfer leaves out and does to the copies, whether the
// list shows thumbnails and subfolders, the date subfolder and its name template (whose "/"
// makes folders within folders, and whose tokens a button beside it inserts), where the
// destination starts and how the file names are written.
#pragma once

#include <string>

#include "klu/acquire/import/import_settings.h"
#include "klu/controls/templates/template_editors.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxdlg.h"

// Tells over the window that the import's destination folder, or the template of its date
// subfolders, cannot be made a folder (text 30501 with the path or the template).
void RefuseImportFolder(HWND owner, const std::wstring& path);

class CDiskDevicePreferences : public CDialog {
 public:
  static constexpr UINT kTemplate = 3072;
  static constexpr int kExcludeId = 20541, kTransformId = 20548, kReadOnlyId = 20544, kThumbnailsId = 20543;
  static constexpr int kRecursiveId = 20542, kAuthorId = 20532, kAuthorTextId = 20533, kCopyrightId = 20536;
  static constexpr int kCopyrightTextId = 20537, kCloseId = 20535, kNoSubfolderId = 20540;
  static constexpr int kTransferDateId = 20538, kPhotoDateId = 20545, kRememberedId = 20539;
  static constexpr int kBrowserFolderId = 39500, kTemplateId = 20546, kTokensId = 20547, kNameCaseId = 20534;

  CDiskDevicePreferences(CWnd* parent, const ImportSettings& settings);

  BOOL OnInitDialog() override;
  // After OK: the edited settings.
  const ImportSettings& Settings() const { return settings_; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  void UpdateEnabling();

  ImportSettings settings_;
  CPathTemplateCombo template_;
  CPathTemplateButton tokens_;  // opens the template's token menu
  CComboBox nameCase_;
};
