// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/support_dialog.h"

#include "klu/shell/options/registry_values.h"
#include "klu/shell/services/system_report.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kSubjectText = 30209;
constexpr char kReportName[] = "sysinfo.txt";

}  // namespace

// An empty address falls back to the default just as null does. Both texts are copied, so the
// caller's pointers need not outlive the call.
CMSgCenterHotlineDlg::CMSgCenterHotlineDlg(CWnd* parent, const wchar_t* pagePath, const char* address)
    : CDialog(kTemplate, parent),
      m_browser(SimpleBrowser::SBF_TRUSTED | SimpleBrowser::SBF_NOSCROLL),
      m_strPagePath(pagePath ? pagePath : L""),
      m_strAddress(address && *address ? address : kDefaultSupportAddress) {}

BOOL CMSgCenterHotlineDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The browser takes the placeholder's place; without one the placeholder's text stays.
  const HWND placeholder = ::GetDlgItem(m_hWnd, kPlaceholderId);
  // GetWindowRect gives screen coordinates, while a child is placed in the dialog's client area,
  // so both corners are mapped.
  RECT rect{};
  ::GetWindowRect(placeholder, &rect);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
  if (m_browser.Create(WS_CHILD | WS_VISIBLE, rect, this, kPlaceholderId)) {
    ::ShowWindow(placeholder, SW_HIDE);
    if (!m_strPagePath.empty()) m_browser.Navigate(m_strPagePath.c_str());
  }
  return FALSE;
}

void CMSgCenterHotlineDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  // The member starts at 1, so the box opens ticked.
  DDX_Check(dx, kAttachReportId, m_bAttachReport);
}

BOOL CMSgCenterHotlineDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Other commands, OK and Cancel among them, go on to the base class.
  if (LOWORD(wParam) == kSendId && HIWORD(wParam) == BN_CLICKED) {
    OnSendMail();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CMSgCenterHotlineDlg::OnSendMail() {
  // Reads the check box into m_bAttachReport first; otherwise a tick changed since the dialog
  // opened would be missed.
  UpdateData(TRUE);
  const std::wstring subject = LoadText(kSubjectText);
  SystemReportSources sources;
  // Without a main window the caption in the sources stays at its default.
  if (const HWND frame = GetMainWindowHandle()) {
    wchar_t caption[512] = {};
    ::GetWindowTextW(frame, caption, 512);
    sources.programCaption = caption;
  }
  // The attach flag and the report name go together: unticked, they are FALSE and null.
  SendSupportMail(m_hWnd, m_strAddress.c_str(), kp::WideToUtf8(subject).c_str(),
                  m_bAttachReport ? TRUE : FALSE, m_bAttachReport ? kReportName : nullptr, sources);
}
