// SPDX-License-Identifier: GPL-3.0-or-later
// The warning dialog: a bold heading over a body text, a check box that asks not to show the
// warning again, and OK alone (a notice) or OK and Cancel (a question). OK stores the check
// box in the warning's value under Dialogs\ShowOnce, which callers read before they show it.
#pragma once

#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"

// The key of the values that silence warnings, below the application's root key.
constexpr wchar_t kShowOnceKey[] = L"Dialogs\\ShowOnce";

class CWarningDlg : public CDialog {
 public:
  // The template of the once-only warnings and its controls.
  static constexpr UINT kTemplate = 3074;
  static constexpr int kHeadingId = 1001;
  static constexpr int kBodyId = 1002;
  static constexpr int kDontShowId = 1003;

  // Heading and body as string ids of the language module.
  CWarningDlg(CWnd* owner, UINT heading, UINT body, const wchar_t* valueName, BOOL informationOnly,
              UINT templateId = kTemplate);
  // Heading and body as ready texts.
  CWarningDlg(CWnd* owner, const wchar_t* heading, const wchar_t* body, const wchar_t* valueName, BOOL informationOnly,
              UINT templateId = kTemplate);

  BOOL OnInitDialog() override;
  void OnOK() override;

  CString strHeading;
  CString strBody;
  CString strValueName;
  BOOL bInformationOnly;
};
