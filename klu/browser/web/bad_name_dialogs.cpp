// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/web/bad_name_dialogs.h"

#include "kba/registry.h"
#include "klu/dialogs/warning/warning_dialog.h"

namespace {

// The question needs two values: this one says that an answer is remembered, kUseNewName which
// one. A notice has one answer, so a single value does.
constexpr wchar_t kHideBadName[] = L"HideHtmlSiteBadName";
constexpr wchar_t kUseNewName[] = L"HideHtmlSiteBadName_UseNewName";
constexpr wchar_t kHideBadName2[] = L"HideHtmlSiteBadName2";
constexpr wchar_t kHideBadName3[] = L"HideHtmlSiteBadName3";

// A value never stored reads as byDefault.
bool Remembered(const wchar_t* value, bool byDefault) {
  return KbaLoadRegBOOLW(kShowOnceKey, value, byDefault ? TRUE : FALSE, 0) != 0;
}

bool DontAskAgain(const CDialog& dialog, int checkBox) { return dialog.IsDlgButtonChecked(checkBox) == BST_CHECKED; }

}  // namespace

BEGIN_MESSAGE_MAP(CHtmlSiteBadNameDlg, CDialog)
  ON_BN_CLICKED(kKeepNameId, OnKeepName)
  ON_BN_CLICKED(kUseSafeNameId, OnUseSafeName)
END_MESSAGE_MAP()

CHtmlSiteBadNameDlg::CHtmlSiteBadNameDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

void CHtmlSiteBadNameDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kNameId, m_strName);
  // The button handlers end the dialog without UpdateData, so both members keep what the caller
  // set before DoModal.
  DDX_Text(pDX, kSafeNameId, m_strSafeName);
}

BOOL CHtmlSiteBadNameDlg::OnInitDialog() {
  if (Remembered(kHideBadName, false)) {
    // With only the hide flag stored, the default true gives IDYES. The base call is skipped, so
    // the name controls stay unfilled.
    EndDialog(Remembered(kUseNewName, true) ? IDYES : IDNO);
    return TRUE;
  }
  // The base class runs DoDataExchange, which puts the names into their controls.
  return CDialog::OnInitDialog();
}

void CHtmlSiteBadNameDlg::OnKeepName() { Answer(false); }

void CHtmlSiteBadNameDlg::OnUseSafeName() { Answer(true); }

void CHtmlSiteBadNameDlg::Answer(bool useSafeName) {
  // Read while the dialog still exists. Keeping the name with the box checked stores TRUE and
  // FALSE, so the next run answers IDNO.
  if (DontAskAgain(*this, kDontAskId)) {
    KbaSaveRegBOOLW(kShowOnceKey, kHideBadName, TRUE, 0);
    KbaSaveRegBOOLW(kShowOnceKey, kUseNewName, useSafeName ? TRUE : FALSE, 0);
  }
  EndDialog(useSafeName ? IDYES : IDNO);
}

CHtmlSiteNameNoticeDlg::CHtmlSiteNameNoticeDlg(UINT templateId, CWnd* parent, const Controls& controls)
    : CDialog(templateId, parent), controls_(controls) {}

void CHtmlSiteNameNoticeDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, controls_.nameId, m_strName);
}

BOOL CHtmlSiteNameNoticeDlg::OnInitDialog() {
  if (Remembered(controls_.hideValue, false)) {
    EndDialog(IDYES);
    return TRUE;
  }
  return CDialog::OnInitDialog();
}

void CHtmlSiteNameNoticeDlg::OnContinue() {
  if (DontAskAgain(*this, controls_.dontAskId)) KbaSaveRegBOOLW(kShowOnceKey, controls_.hideValue, TRUE, 0);
  EndDialog(IDYES);
}

// Each notice has its own map because the button ids differ; the handler is the shared one.
BEGIN_MESSAGE_MAP(CHtmlSiteBadNameDlg2, CHtmlSiteNameNoticeDlg)
  ON_BN_CLICKED(kContinueId, OnContinue)
END_MESSAGE_MAP()

CHtmlSiteBadNameDlg2::CHtmlSiteBadNameDlg2(CWnd* parent)
    : CHtmlSiteNameNoticeDlg(kTemplate, parent, {kContinueId, kDontAskId, kNameId, kHideBadName2}) {}

BOOL CHtmlSiteBadNameDlg2::OnInitDialog() {
  CString explanation;
  explanation.LoadStringW(AfxGetResourceHandle(), m_bFolder ? kFolderText : kFileText);
  // The explanation is not part of DoDataExchange, so it is set here, before the base class
  // decides whether the notice shows.
  SetDlgItemText(kExplanationId, explanation.GetString());
  return CHtmlSiteNameNoticeDlg::OnInitDialog();
}

BEGIN_MESSAGE_MAP(CHtmlSiteBadNameDlg3, CHtmlSiteNameNoticeDlg)
  ON_BN_CLICKED(kContinueId, OnContinue)
END_MESSAGE_MAP()

CHtmlSiteBadNameDlg3::CHtmlSiteBadNameDlg3(CWnd* parent)
    : CHtmlSiteNameNoticeDlg(kTemplate, parent, {kContinueId, kDontAskId, kNameId, kHideBadName3}) {}
