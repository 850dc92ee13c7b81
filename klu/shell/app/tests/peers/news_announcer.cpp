// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the updater in the tests of the message centre: another process of the user
// that tells every running application's communication window that new news are stored, as
// the updater does after a check. Exits 0 once the message is posted, 2 when no window is found
// or the post fails.
#include "platform/ui/ipc.h"
#include "platform/ui/user.h"

int main() {
  constexpr UINT kReloadMessages = WM_APP + 0xAE;
  kp::ui::ipc::DeclareMessage(kReloadMessages, 0);
  const HWND window = FindWindowW(L"KLU13_COMM_WND", nullptr);
  if (!window) return 2;
  return PostMessageW(window, kReloadMessages, 0, 0) ? 0 : 2;
}
