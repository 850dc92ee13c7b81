// SPDX-License-Identifier: GPL-3.0-or-later
// The data disc wizard's two pages: the disc viewer's options and the summary with the outputs.
#pragma once

#include "klu/controls/themed/tip_button.h"
#include "klu/controls/values/spin_edit.h"
#include "platform/ui/afx/afxsheet.h"

class CBurnDataCDWizard;

class CBurnDataCDCDViewer : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 3043;
  static constexpr int kAddViewerId = 20263, kThumbnailsId = 20288, kToolbarId = 20289, kExifId = 20276,
                       kInfoId = 20280, kAutoSlideshowId = 20274, kLoopSlideshowId = 20283, kIntervalId = 20281,
                       kForceIniId = 20279, kStartFolderId = 20277;
  static constexpr UINT kDiscRootText = 30167;
  static constexpr const wchar_t* kSettingsKey = L"Dialogs\\BurnDataCD\\CDViewer";

  explicit CBurnDataCDCDViewer(CBurnDataCDWizard& wizard);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  // Every option only while the viewer is added; the start folder only when the disc has folders.
  void UpdateControlStates();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void FillStartFolders();
  void ShowSettings();
  void SaveSettings() const;
  bool HasFolderEntry() const;

  CBurnDataCDWizard& m_wizard;
  CExtSpinEdit m_spinInterval;
  // Whether the disc viewer program is there to be added at all.
  bool m_bViewerAvailable = false;
};

class CBurnDataCDSummary : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 3045;
  static constexpr int kSummaryId = 39701, kBurnId = 20262, kImageId = 20264, kCopyId = 20265;
  static constexpr UINT kSummaryText = 30130;

  explicit CBurnDataCDSummary(CBurnDataCDWizard& wizard);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowSummary();

  CBurnDataCDWizard& m_wizard;
  CTipButton m_btnBurn, m_btnImage, m_btnCopy;
};

// The file and folder counts and the total size of the summary: folder entries count as
// folders, everything else as files; the viewer's entries only when added.
struct DiscSummary {
  int files = 0;
  int folders = 0;
  uint64_t bytes = 0;
};
DiscSummary SummariseDisc(const CBurnDataCDWizard& wizard);
