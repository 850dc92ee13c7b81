// SPDX-License-Identifier: GPL-3.0-or-later
// The options of the import: what a transfer leaves out and does to the copies, whether the
// list shows thumbnails and subfolders, the date subfolder and its name template, where the
// destination starts and how the file names are written.
#pragma once

#include "klu/acquire/import/import_settings.h"
#include "klu/controls/values/history_combo_box.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxdlg.h"

class CDiskDevicePreferences : public CDialog {
 public:
  static constexpr UINT kTemplate = 3072;
  static constexpr int kExcludeId = 20541, kTransformId = 20548, kReadOnlyId = 20544, kThumbnailsId = 20543;
  static constexpr int kRecursiveId = 20542, kAuthorId = 20532, kAuthorTextId = 20533, kCopyrightId = 20536;
  static constexpr int kCopyrightTextId = 20537, kCloseId = 20535, kNoSubfolderId = 20540;
  static constexpr int kTransferDateId = 20538, kPhotoDateId = 20545, kRememberedId = 20539;
  static constexpr int kBrowserFolderId = 39500, kTemplateId = 20546, kNameCaseId = 20534;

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
  CHistoryComboBox template_;
  CComboBox nameCase_;
};
