// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/html/html_progress_dlg.h"

#include <vector>

#include "klu/publish/html/script_engine.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/clipboard_text.h"
#include "platform/ui/listbox.h"
#include "platform/ui/afx/afxprogress.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Runs the progress window and fills its log list box. Begin creates the window, disables the
// owner and shows Cancel; the run then reports through the status, bar and log methods. Finish
// puts Close in the place of Cancel, and CloseWindow enables the owner again and destroys the
// window. Controls are looked up by id on each use, so a report that arrives without a window
// changes nothing on screen.
constexpr UINT kRunningText = 30707;
constexpr UINT kEndedText = 30706;

}  // namespace

void AppendLogLines(HWND log, const wchar_t* text) {
  if (!log || !text) return;
  ::SendMessageW(log, WM_SETREDRAW, FALSE, 0);
  const LRESULT count = ::SendMessageW(log, LB_GETCOUNT, 0, 0);
  // An index of -1 makes LB_SETSEL act on all entries, so the whole selection goes, but only when
  // the last entry is part of it; a selection further up stays.
  if (count > 0 && ::SendMessageW(log, LB_GETSEL, count - 1, 0) > 0) ::SendMessageW(log, LB_SETSEL, FALSE, -1);
  std::wstring lines = text;
  // The pairs must shrink to "\n" before lone "\r" are turned, or each pair would count as two
  // breaks: "a\r\nb\rc" becomes "a\nb\nc", three entries.
  for (size_t at = lines.find(L"\r\n"); at != std::wstring::npos; at = lines.find(L"\r\n", at)) lines.erase(at, 1);
  for (wchar_t& c : lines) {
    if (c == L'\r') c = L'\n';
  }
  size_t start = 0;
  // At least one entry is added, so an empty text gives an empty line.
  for (;;) {
    const size_t feed = lines.find(L'\n', start);
    const std::wstring line = lines.substr(start, feed == std::wstring::npos ? std::wstring::npos : feed - start);
    ::SendMessageW(log, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    if (feed == std::wstring::npos) break;
    start = feed + 1;
  }
  ::SendMessageW(log, LB_SETCARETINDEX, ::SendMessageW(log, LB_GETCOUNT, 0, 0) - 1, FALSE);
  ::SendMessageW(log, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(log, nullptr, TRUE);
}

std::wstring LogLines(HWND log) {
  std::wstring text;
  const LRESULT count = log ? ::SendMessageW(log, LB_GETCOUNT, 0, 0) : 0;
  for (LRESULT i = 0; i < count; ++i) {
    // LB_GETTEXTLEN leaves out the closing zero, which LB_GETTEXT writes too; hence the extra
    // character.
    std::vector<wchar_t> line(static_cast<size_t>(::SendMessageW(log, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
    ::SendMessageW(log, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()));
    text += line.data();
    text += L"\r\n";
  }
  return text;
}

CHtmlProgressDlg::CHtmlProgressDlg() : CDialog(kTemplate) {}

// A hidden window counts as closed, which is how a run without a log ends in Finish.
BOOL CHtmlProgressDlg::IsClosed() { return !m_hWnd || !::IsWindowVisible(m_hWnd); }

void CHtmlProgressDlg::Show(int id, bool visible) const {
  if (HWND item = Item(id)) ::ShowWindow(item, visible ? SW_SHOW : SW_HIDE);
}

void CHtmlProgressDlg::Begin(JSEngine* engine, HWND owner, BOOL showLog) {
  m_engine = engine;
  m_showLog = showLog;
  if (m_hWnd) ::DestroyWindow(m_hWnd);
  if (!CDialog::Create(kTemplate, owner ? CWnd::FromHandle(owner) : nullptr)) return;
  // The window given is disabled and enabled again, also when it is a child (a wizard page),
  // whose dialog is owned by its top-level window.
  m_owner = owner;
  if (owner) ::EnableWindow(owner, FALSE);
  RECT own{}, close{}, log{};
  ::GetWindowRect(m_hWnd, &own);
  ::GetWindowRect(Item(kCloseId), &close);
  ::GetWindowRect(Item(kLogId), &log);
  const int width = own.right - own.left;
  int height = own.bottom - own.top;
  // Room for the log plus the margin below Close: with a log 100 high and Close ending 12 above
  // the window's bottom, the window grows by 112.
  if (showLog) height += (log.bottom - log.top) + (own.bottom - close.bottom);
  // The window is centred on the owner, or on the screen without one: over an owner from 100 to
  // 500, a window 200 wide starts at (100 + 500 - 200) / 2 = 200.
  RECT over{};
  if (owner) {
    ::GetWindowRect(owner, &over);
  } else {
    over = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  }
  ::SetWindowPos(m_hWnd, nullptr, (over.left + over.right - width) / 2, (over.top + over.bottom - height) / 2, width,
                 height, SWP_NOZORDER);
  Show(IDCANCEL, true);
  Show(kCloseId, false);
  Show(kCopyId, showLog != 0);
  Show(kLogId, showLog != 0);
  ::SendMessageW(Item(kLogId), LB_RESETCONTENT, 0, 0);
  SetStatus(LoadText(kRunningText).c_str());
  ::ShowWindow(m_hWnd, SW_SHOW);
}

void CHtmlProgressDlg::Finish() {
  SetStatus(LoadText(kEndedText).c_str());
  // Without a log there is nothing left to read, so the owner is freed and the window hidden at
  // once. With a log the owner stays disabled until CloseWindow.
  if (!m_showLog) {
    if (m_owner) ::EnableWindow(m_owner, TRUE);
    if (m_hWnd) ::ShowWindow(m_hWnd, SW_HIDE);
  }
  if (Item(IDCANCEL)) {
    Show(IDCANCEL, false);
    Show(kCloseId, true);
  }
}

void CHtmlProgressDlg::CloseWindow() {
  if (!m_hWnd) return;
  if (m_owner) ::EnableWindow(m_owner, TRUE);
  // Forgotten so that a later Finish does not enable a window this dialog no longer holds.
  m_owner = nullptr;
  ::DestroyWindow(m_hWnd);
}

void CHtmlProgressDlg::Close() { CloseWindow(); }

void CHtmlProgressDlg::AddLog(const wchar_t* text) {
  if (m_showLog) AppendLogLines(Item(kLogId), text);
}

void CHtmlProgressDlg::SetStatus(const wchar_t* text) {
  if (HWND status = Item(kStatusId)) ::SetWindowTextW(status, text);
}

void CHtmlProgressDlg::SetRange(int low, int high) {
  if (HWND bar = Item(kBarId)) {
    ::SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(low), static_cast<WORD>(high)));
  }
}

void CHtmlProgressDlg::SetProgressEx(int position, int low, int high) {
  // InitProgress sets this flag; SetRange and SetProgress do not test it, so the script's own
  // calls still move the bar.
  if (m_scriptOwnsBar) return;
  SetRange(low, high);
  SetProgress(position);
}

void CHtmlProgressDlg::InitProgress(int count) {
  m_scriptOwnsBar = 1;
  SetRange(0, count);
  SetProgress(0);
}

void CHtmlProgressDlg::SetProgress(int position) {
  if (HWND bar = Item(kBarId)) ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

std::wstring CHtmlProgressDlg::LogText() const { return LogLines(Item(kLogId)); }

// Only asks the engine to stop; the base method is not called, so the window stays up until Finish
// or CloseWindow.
void CHtmlProgressDlg::OnCancel() {
  if (m_engine) m_engine->Cancel();
}

BOOL CHtmlProgressDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case kCloseId:
      CloseWindow();
      return TRUE;
    case kCopyId:
      PutTextOnClipboard(m_hWnd, LogText());
      return TRUE;
    default:
      return CDialog::OnCommand(wParam, lParam);
  }
}
