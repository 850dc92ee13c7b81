// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publish_progress.h"

#include <string>

#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "platform/gdi/objects.h"
#include "platform/ui/dialog.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/format.h"

namespace {

// Runs a progress popup of fixed pixel size with a text line, a bar and a Cancel button.
// CreateProgressWindow registers the class, creates the window centred on the parent and only then
// has MakeChildren fill it. The button, the close command and Escape all end in the cancelled flag
// and leave the window standing, so whoever created it must read the flag and destroy it.
constexpr const wchar_t* kClass = L"WND_KDAPUBLISHPROGRESS";
constexpr UINT kCancelText = 30899;

}  // namespace

// Before MakeChildren has run there is no text line, and the call is ignored.
void CPublishProgress::SetProgressText(int a, int b, UINT stringId) {
  if (text_ == nullptr) return;
  const std::wstring text = kp::FormatW(LoadText(stringId).c_str(), a, b);
  ::SetWindowTextW(text_, text.c_str());
}

void SetProgressText(CPublishProgress* progress, int a, int b, UINT stringId) {
  if (progress != nullptr) progress->SetProgressText(a, b, stringId);
}

// Needs the window to exist, as the positions come from its client area. The text and bar keep 10
// pixels at either side, hence the width less 20; the button, 80 wide and starting 90 from the
// right, keeps the same margin.
void CPublishProgress::MakeChildren() {
  RECT c{};
  ::GetClientRect(m_hWnd, &c);
  // A stock object, so nothing here has to delete it.
  const HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  text_ = ::CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 10, 10, c.right - 20, 18, m_hWnd,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextId)), nullptr, nullptr);
  bar_ = ::CreateWindowExW(0, L"msctls_progress32", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 34, c.right - 20, 14,
                           m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kBarId)), nullptr, nullptr);
  const std::wstring cancel = LoadText(kCancelText);
  const HWND button =
      ::CreateWindowExW(0, L"Button", cancel.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                        c.right - 90, c.bottom - 32, 80, 24, m_hWnd,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)), nullptr, nullptr);
  for (const HWND child : {text_, bar_, button}) ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
}

LRESULT CPublishProgress::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const bool escape = message == WM_KEYDOWN && wParam == VK_ESCAPE;
  // Returning 0 keeps these messages from the base class. For WM_CLOSE this matters most: the
  // default handling would destroy the window in the middle of the run.
  if ((message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || message == WM_CLOSE || escape) {
    Cancel();
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CreateProgressWindow(CPublishProgress* progress, CWnd* parent, const wchar_t* title) {
  if (progress == nullptr) return FALSE;
  if (!RegisterControlClass(kClass, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW)) return FALSE;
  RECT around{0, 0, 0, 0};
  if (parent != nullptr && parent->m_hWnd != nullptr) ::GetWindowRect(parent->m_hWnd, &around);
  // Half the sum of opposite edges is the parent's centre, and taking off the window's width first
  // gives the left edge directly.
  const int x = (around.left + around.right - CPublishProgress::kWidth) / 2;
  const int y = (around.top + around.bottom - CPublishProgress::kHeight) / 2;
  if (!progress->CreateEx(0, kClass, title, WS_POPUP | WS_VISIBLE | WS_CAPTION, x, y, CPublishProgress::kWidth,
                          CPublishProgress::kHeight, parent != nullptr ? parent->m_hWnd : nullptr, nullptr)) {
    return FALSE;
  }
  // The children are made before the messages are let through, so that the window first appears
  // complete.
  progress->MakeChildren();
  PumpMessages(progress->m_hWnd, 0, 0);
  return TRUE;
}
