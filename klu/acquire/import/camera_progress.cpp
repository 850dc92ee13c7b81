// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/import/camera_progress.h"

#include <chrono>

#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/progress.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// Both messages are posted, not sent, so the thread that reports progress never waits for the
// window's thread.
constexpr UINT kShowState = WM_APP + 71;  // the window thread shows the shared texts and position
constexpr UINT kClose = WM_APP + 72;      // the window thread ends the window

}  // namespace

// The window runs on a thread of its own, so it can repaint and take Cancel while the caller is
// busy. Everything that thread reads without the lock, such as the owner's rectangle and the wait
// text, is set before the thread starts.
CProgressDlg::CProgressDlg(HWND owner)
    : captionTemplate_(LoadText(kCaptionTemplate)), waitText_(LoadText(kWaitText)) {
  if (waitText_.empty()) waitText_ = L"Wait...";
  if (owner) ::GetWindowRect(owner, &ownerRect_);
  try {
    thread_ = std::thread(&CProgressDlg::Run, this);
  } catch (...) {
    // Without a thread nobody would ever set ready_, so the wait below must be skipped. The object
    // still works: window_ stays null and Refresh posts nothing.
    return;
  }
  // The caller's messages are handled during the wait, so its own windows keep responding.
  while (!ready_.load()) {
    PumpThreadMessages(nullptr, 0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The thread works on this object's members, so it has to end before they go. kClose ends the
// dialog's loop, Run returns and join completes.
CProgressDlg::~CProgressDlg() {
  if (const HWND window = window_.load()) ::PostMessageW(window, kClose, 0, 0);
  if (thread_.joinable()) thread_.join();
}

void CProgressDlg::Run() {
  ::DialogBoxParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kTemplate), nullptr, ProgressDlgProc,
                    reinterpret_cast<LPARAM>(this));
  // Cleared once the dialog has ended, so that a later Refresh doesn't post to a window that is
  // gone.
  window_.store(nullptr);
  ready_.store(true);  // also when the window could not be made
}

void CProgressDlg::SetTitle(const wchar_t* text) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    title_ = text ? text : L"";
  }
  Refresh();
}

void CProgressDlg::SetRange(int range) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    range_ = range;
    position_ = 0;
  }
  Refresh();
}

void CProgressDlg::Step(const wchar_t* name) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Steps beyond the range change nothing, so the counter can't read "13/12"; with a range of 0
    // every step ends here.
    if (position_ >= range_) return;
    ++position_;
    const std::wstring counter = std::to_wstring(position_) + L"/" + std::to_wstring(range_);
    text_ = captionTemplate_;
    // Each value replaces the first "%s" still in the text: the counter, such as "3/12", goes in
    // first and the name takes the next place. The counter holds no "%s" itself, so the name can't
    // land inside it.
    for (const std::wstring& value : {counter, std::wstring(name ? name : L"")}) {
      const size_t place = text_.find(L"%s");
      if (place != std::wstring::npos) text_.replace(place, 2, value);
    }
  }
  Refresh();
  PumpThreadMessages(nullptr, 0, 0);
}

void CProgressDlg::Refresh() {
  // Only a signal is posted; the values stay in the members under the lock. If several signals
  // queue up, each shows the newest state, and without a window nothing is posted.
  if (const HWND window = window_.load()) ::PostMessageW(window, kShowState, 0, 0);
}

// On the window thread.
void CProgressDlg::Show(HWND window) {
  std::lock_guard<std::mutex> hold(lock_);
  ::SetWindowTextW(window, title_.c_str());
  const HWND bar = ::GetDlgItem(window, kBarId);
  ::SendMessageW(bar, PBM_SETRANGE32, 0, range_);
  ::SendMessageW(bar, PBM_SETPOS, position_, 0);
  ::SetDlgItemTextW(window, kTextId, text_.c_str());
}

INT_PTR CProgressDlg::ProgressDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The pointer is null for messages that arrive before WM_INITDIALOG has stored it, which is why
  // the cases below test self.
  auto* self = reinterpret_cast<CProgressDlg*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_INITDIALOG: {
      self = reinterpret_cast<CProgressDlg*>(lParam);
      ::SetWindowLongPtrW(window, GWLP_USERDATA, lParam);
      self->window_.store(window);
      ::SendDlgItemMessageW(window, kBarId, PBM_SETRANGE32, 0, 100);
      RECT own{};
      ::GetWindowRect(window, &own);
      // Centred over the owner: with the owner from 100 to 900 and a width of 300, the left edge
      // is (100 + 900 - 300) / 2 = 350.
      const RECT& over = self->ownerRect_;
      const int width = own.right - own.left, height = own.bottom - own.top;
      ::SetWindowPos(window, nullptr, (over.left + over.right - width) / 2, (over.top + over.bottom - height) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
      self->Show(window);
      // Set last, because it releases the constructor: by then window_ is stored and the first
      // texts are shown.
      self->ready_.store(true);
      return TRUE;
    }
    case WM_COMMAND:
      // Cancel asks the transfer to stop; the window stays until the transfer ends it.
      if (LOWORD(wParam) == IDCANCEL && self) {
        ++self->cancelled_;
        ::SetDlgItemTextW(window, IDCANCEL, self->waitText_.c_str());
      }
      return TRUE;
    case kShowState:
      if (self) self->Show(window);
      return TRUE;
    case kClose:
      ::EndDialog(window, 0);
      return TRUE;
    default:
      return FALSE;
  }
}
