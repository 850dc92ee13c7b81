// SPDX-License-Identifier: GPL-3.0-or-later
// Nested message loops of modal states and the message filter hooks they run.
#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/hook_chain.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

bool Done(const ModalLoop& loop) { return loop.done && loop.done(loop.context); }

// WM_QUIT ends every loop: it goes back into the queue for the outer one.
bool IsQuit(const MSG& msg) {
  if (msg.message != WM_QUIT) return false;
  PostQuitMessage(static_cast<int>(msg.wParam));
  return true;
}

// The next message; the idle step runs when the queue is empty, before the wait. A look at
// the queue answers messages sent by other threads, and their handling may end the loop, so
// the end is checked after each look as well as after each wait.
bool NextMessage(const ModalLoop& loop, MSG& msg) {
  if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return true;
  if (loop.idle) loop.idle(loop.context);
  for (;;) {
    if (Done(loop)) return false;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return true;
    if (Done(loop)) return false;
    WaitMessage();
  }
}

bool Run(const ModalLoop& loop) {
  while (!Done(loop)) {
    MSG msg{};
    if (!NextMessage(loop, msg)) continue;
    if (IsQuit(msg)) return false;
    if (CallMsgFilterW(&msg, loop.msgf_code)) continue;
    if (loop.filter && loop.filter(msg, loop.context)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

}  // namespace

bool RunModalLoop(const ModalLoop& loop) { return RunGuarded<bool>(false, [&] { return Run(loop); }); }

}  // namespace kp::ui

BOOL CallMsgFilterW(LPMSG lpMsg, int nCode) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&]() -> BOOL {
    if (!lpMsg) return FALSE;
    const auto param = reinterpret_cast<LPARAM>(lpMsg);
    if (kp::ui::CallHookChain(WH_SYSMSGFILTER, nCode, 0, param)) return TRUE;
    return kp::ui::CallHookChain(WH_MSGFILTER, nCode, 0, param) ? TRUE : FALSE;
  });
}
