// SPDX-License-Identifier: GPL-3.0-or-later
// The warning dialog: a system icon, a bold heading over a body text drawn as HTML text on a
// white band, a check box that asks not to show the warning again, and OK with Cancel (a
// question) or OK alone (a notice). Confirming stores the check box in the warning's value
// under Dialogs\ShowOnce, which callers read before they show it; with the file-operation
// template the dialog ends with the abort, retry or ignore id instead and stores nothing.
#pragma once

#include <string>

#include "klu/dialogs/warning/html_text_static.h"
#include "klu/dialogs/warning/owner_draw_background.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxgdi.h"
#include "platform/ui/afx/afxstr.h"

// The key of the values that silence warnings, below the application's root key.
constexpr wchar_t kShowOnceKey[] = L"Dialogs\\ShowOnce";

class CWarningDlg : public CDialog {
 public:
  // The templates: the once-only warnings and the file-operation error with its three choices.
  static constexpr UINT kTemplate = 3074;
  static constexpr UINT kChoicesTemplate = 3075;
  // Their controls.
  static constexpr int kBandId = 20628;
  static constexpr int kDontShowId = 20629;
  static constexpr int kIconId = 20630;
  static constexpr int kDeclineId = 20631;
  static constexpr int kNoticeOkId = 20632;
  static constexpr int kTextId = 20633;
  static constexpr int kConfirmId = 20634;
  // The kinds.
  static constexpr int kQuestion = 0;
  static constexpr int kNotice = 1;

  // Heading and body as string ids of the language module (0 leaves that text empty).
  CWarningDlg(CWnd* owner, UINT heading, UINT body, const wchar_t* valueName, int kind, UINT templateId = kTemplate);
  // Heading and body as ready texts.
  CWarningDlg(CWnd* owner, const wchar_t* heading, const wchar_t* body, const wchar_t* valueName, int kind,
              UINT templateId = kTemplate);
  ~CWarningDlg() override;

  // The HTML text of the heading in bold over the body; both are shown as they stand.
  static std::wstring HtmlText(const CString& heading, const CString& body);

  BOOL OnInitDialog() override;

  int m_bDontShow = 0;
  CString strHeading;
  CString strBody;
  CString strValueName;
  int nKind;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  virtual void OnConfirm();
  virtual void OnDecline();
  void OnChoice(UINT id);
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  void FitHeight();
  void ShowButtons();
  void CreateIcon();

  HICON hIcon = nullptr;
  CBrush windowBrush;
  CHtmlTextStatic htmlText;
  COwnerDrawBackground background;
};
