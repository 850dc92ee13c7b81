// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/fileops/file_operation_owner.h"

#include <unistd.h>

#include <cwchar>
#include <iterator>

#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/cursor.h"
#include "platform/ui/messages.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"

namespace {

// Creates, finds and signals a hidden window that marks a running background operation. The window
// is recognised by its class and by the process id in its title, so no handle has to be shared.
// Requests to come forward are posted, so the caller does not wait, and the owned windows are
// raised on the owner's thread.
constexpr UINT kAppIcon = 100;
// Posted to the owner: bring what it owns to the front.
constexpr UINT kBringForwardMessage = WM_APP + 0x2E;

// Process 48879 gives "BEEF"; a 32-bit id needs at most 8 digits, so 16 characters are enough.
void ProcessTitle(wchar_t (&title)[16]) {
  std::swprintf(title, std::size(title), L"%X", static_cast<unsigned>(::getpid()));
}

BOOL BringOwnedForward(HWND window, LPARAM owner) {
  // TRUE continues the enumeration, here and at the end, so every top-level window with this owner
  // is handled.
  if (::GetWindow(window, GW_OWNER) != reinterpret_cast<HWND>(owner)) return TRUE;
  ::ShowWindow(window, ::IsIconic(window) ? SW_RESTORE : SW_SHOW);
  ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::SetForegroundWindow(window);
  return TRUE;
}

LRESULT OwnerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kBringForwardMessage) {
    ::EnumWindows(BringOwnedForward, reinterpret_cast<LPARAM>(window));
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// Registered once for the process, whichever operation's thread comes first.
bool RegisterOwnerClass() {
  // A static local is initialised once even when threads race for it. A failed registration is
  // kept too, so later calls also return false.
  static const bool registered = [] {
    WNDCLASSW type{};
    type.lpfnWndProc = OwnerWindowProc;
    type.hInstance = ::GetModuleHandleW(nullptr);
    type.hIcon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kAppIcon));
    type.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    type.lpszClassName = kFileOperationOwnerClass;
    return ::RegisterClassW(&type) != 0;
  }();
  return registered;
}

}  // namespace

HWND CreateFileOperationOwner() {
  if (!RegisterOwnerClass()) return nullptr;
  wchar_t title[16] = {};
  ProcessTitle(title);
  return ::CreateWindowExW(0, kFileOperationOwnerClass, title, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           ::GetModuleHandleW(nullptr), nullptr);
}

HWND FindFileOperationOwner() {
  wchar_t title[16] = {};
  ProcessTitle(title);
  // The class name is the same in every process; the title limits the match to this one.
  return ::FindWindowW(kFileOperationOwnerClass, title);
}

void BringFileOperationForward(HWND owner) { ::PostMessageW(owner, kBringForwardMessage, 0, 0); }
