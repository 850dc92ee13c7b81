// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/warning/warning_dialog.h"

#include <algorithm>

#include "kba/registry.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "platform/gdi/draw.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/button.h"
#include "platform/ui/cursor.h"
#include "platform/ui/static_control.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Fills a dialog template with a warning's text, sizes it to that text and turns button clicks
// into a result. OnInitDialog sets up in a fixed order: it subclasses the band and the text, sets
// the HTML text, fits the height, then picks the buttons and replaces the icon. OnConfirm saves
// the check box and ends with IDOK, OnDecline ends with IDCANCEL, and OnChoice ends with the id of
// the clicked button. OnCtlColor lets the controls on the band blend into it.
constexpr UINT kApplicationName = 100;
// The HTML area is this much taller than its text, and never lower than the least height.
constexpr int kTextMargin = 15;
constexpr int kLeastTextHeight = 50;
// The controls under the HTML area, which move down when it grows.
constexpr int kControlsBelow[] = {CWarningDlg::kNoticeOkId, CWarningDlg::kConfirmId, CWarningDlg::kDeclineId,
                                  CWarningDlg::kDontShowId, -1, IDABORT, IDRETRY, IDIGNORE};

// An id of 0 skips the lookup and gives an empty text.
CString LoadText(UINT id) {
  CString text;
  if (id != 0) text.LoadStringW(AfxGetResourceHandle(), id);
  return text;
}

RECT ChildRect(HWND dialog, HWND child) {
  RECT place{};
  ::GetWindowRect(child, &place);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
  return place;
}

void SetHeight(HWND dialog, HWND child, int height) {
  // Only the height is to change, so the present width is read first and passed back; SWP_NOMOVE
  // makes the zero position count for nothing.
  const RECT place = ChildRect(dialog, child);
  ::SetWindowPos(child, nullptr, 0, 0, place.right - place.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

BEGIN_MESSAGE_MAP(CWarningDlg, CDialog)
  ON_BN_CLICKED(CWarningDlg::kConfirmId, OnConfirm)
  ON_BN_CLICKED(CWarningDlg::kNoticeOkId, OnConfirm)
  ON_BN_CLICKED(CWarningDlg::kDeclineId, OnDecline)
  ON_CONTROL_RANGE(BN_CLICKED, IDABORT, IDIGNORE, OnChoice)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CWarningDlg::CWarningDlg(CWnd* owner, UINT heading, UINT body, const wchar_t* valueName, int kind, UINT templateId)
    : CWarningDlg(owner, LoadText(heading).GetString(), LoadText(body).GetString(), valueName, kind, templateId) {}

// The constructor with string ids delegates here too. Null texts become empty, and the members
// keep copies, so the caller's strings need not outlive this call.
CWarningDlg::CWarningDlg(CWnd* owner, const wchar_t* heading, const wchar_t* body, const wchar_t* valueName, int kind,
                         UINT templateId)
    : CDialog(templateId, owner),
      strHeading(heading ? heading : L""),
      strBody(body ? body : L""),
      strValueName(valueName ? valueName : L""),
      nKind(kind) {}

CWarningDlg::~CWarningDlg() {
  if (hIcon) ::DestroyIcon(hIcon);
}

std::wstring CWarningDlg::HtmlText(const CString& heading, const CString& body) {
  // The texts may carry names the user chose (files, folders): markup in them must show as text.
  return L"<alb><b>" + EscapeHtmlText(heading.GetString()) + L"</b><br /><br />" + EscapeHtmlText(body.GetString()) +
         L"</alb>";
}

void CWarningDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // The exchange is skipped when the template has no check box; m_bDontShow then keeps its value.
  if (::GetDlgItem(m_hWnd, kDontShowId)) DDX_Check(pDX, kDontShowId, m_bDontShow);
}

BOOL CWarningDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(LoadText(kApplicationName).GetString());
  // Both controls have to be attached before FitHeight, which works on their window handles.
  background.SubclassDlgItem(kBandId, this);
  windowBrush.CreateSysColorBrush(COLOR_WINDOW);
  htmlText.SubclassDlgItem(kTextId, this);
  htmlText.SetBkColor(::GetSysColor(COLOR_WINDOW));
  // Must come before FitHeight, because TextHeight measures the text the window holds at that
  // moment.
  htmlText.SetWindowText(HtmlText(strHeading, strBody).c_str());
  FitHeight();
  ShowButtons();
  CreateIcon();
  // TRUE leaves the first focus to the system. A notice sets it on its OK button itself and
  // returns FALSE so that it stays there.
  if (nKind != kNotice) return TRUE;
  ::SetFocus(::GetDlgItem(m_hWnd, kNoticeOkId));
  return FALSE;
}

void CWarningDlg::FitHeight() {
  const RECT text = ChildRect(m_hWnd, htmlText.m_hWnd);
  const int height = std::max(htmlText.TextHeight(text.right - text.left) + kTextMargin, kLeastTextHeight);
  // The difference to the template's height drives the other changes. A text of 100 pixels needs
  // 115; in an area of 60 the growth is 55, so the band gains 53 and the window 55. It is negative
  // when the area shrinks.
  const int growth = height - (text.bottom - text.top);
  SetHeight(m_hWnd, htmlText.m_hWnd, height);
  const RECT band = ChildRect(m_hWnd, background.m_hWnd);
  SetHeight(m_hWnd, background.m_hWnd, band.bottom - band.top + growth - 2);
  for (const int id : kControlsBelow) MoveDlgItemBy(m_hWnd, id, 0, growth);
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left, window.bottom - window.top + growth,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWarningDlg::ShowButtons() {
  const bool notice = nKind == kNotice;
  for (const int id : {kConfirmId, kDeclineId}) {
    if (const HWND button = ::GetDlgItem(m_hWnd, id)) ::ShowWindow(button, notice ? SW_HIDE : SW_SHOW);
  }
  if (const HWND ok = ::GetDlgItem(m_hWnd, kNoticeOkId)) {
    ::ShowWindow(ok, notice ? SW_SHOW : SW_HIDE);
    // Makes Enter press the notice's OK, as the question's buttons are hidden.
    if (notice) ::SendMessageW(m_hWnd, DM_SETDEFID, kNoticeOkId, 0);
  }
}

void CWarningDlg::CreateIcon() {
  const HWND place = ::GetDlgItem(m_hWnd, kIconId);
  if (!place) return;
  // The place has to be read before the window is destroyed. The new control takes over the same
  // id, by which OnCtlColor recognises it.
  const RECT rect = ChildRect(m_hWnd, place);
  ::DestroyWindow(place);
  hIcon = ::LoadIconW(nullptr, nKind == kNotice ? IDI_EXCLAMATION : IDI_QUESTION);
  const HWND icon = ::CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE | WS_DISABLED | SS_ICON, rect.left,
                                      rect.top, rect.right - rect.left, rect.bottom - rect.top, m_hWnd,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIconId)), nullptr, nullptr);
  if (icon && hIcon) ::SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(hIcon), 0);
}

void CWarningDlg::OnConfirm() {
  // Brings the check box into m_bDontShow before it is saved. A clear box writes 0, and without a
  // value name nothing is written.
  UpdateData(TRUE);
  if (!strValueName.IsEmpty()) KbaSaveRegIntW(kShowOnceKey, strValueName.GetString(), m_bDontShow ? 1 : 0, 0);
  EndDialog(IDOK);
}

void CWarningDlg::OnDecline() { EndDialog(IDCANCEL); }

void CWarningDlg::OnChoice(UINT id) {
  // Callers can read m_bDontShow after the dialog has ended, although this path stores nothing.
  UpdateData(TRUE);
  EndDialog(static_cast<int>(id));
}

HBRUSH CWarningDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  const int id = pWnd ? ::GetDlgCtrlID(pWnd->m_hWnd) : 0;
  if (id == kDontShowId || id == kTextId || id == kIconId) {
    pDC->SetBkMode(TRANSPARENT);
    // The brush is a member because the system paints with it after this handler has returned.
    return windowBrush;
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
