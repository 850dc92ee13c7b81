// SPDX-License-Identifier: GPL-3.0-or-later
// The start's paints on the headless host: the frame and its bars, which nothing changes after
// the start, are painted once by it, however many placements the start makes.
#include <gtest/gtest.h>

#include <map>

#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_bar.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/main_rebar_panel.h"
#include "klu/shell/frame/module_tab_set.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"

namespace {

namespace host = kp::ui::null_host;

// The WM_PAINT messages each window of the thread received, sent (UpdateWindow, RedrawWindow)
// or taken from the queue.
std::map<HWND, int>& Paints() {
  static std::map<HWND, int> paints;
  return paints;
}

LRESULT SentPaint(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (sent->message == WM_PAINT) ++Paints()[sent->hwnd];
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT TakenPaint(int code, WPARAM wParam, LPARAM lParam) {
  const auto* taken = reinterpret_cast<const MSG*>(lParam);
  if (wParam == PM_REMOVE && taken->message == WM_PAINT) ++Paints()[taken->hwnd];
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(StartPaints, TheFrameAndItsBarsArePaintedOnce) {
  host::Scope scope;
  CKluApp app;
  Paints().clear();
  const HHOOK sent = SetWindowsHookExW(WH_CALLWNDPROC, SentPaint, nullptr, GetCurrentThreadId());
  const HHOOK taken = SetWindowsHookExW(WH_GETMESSAGE, TakenPaint, nullptr, GetCurrentThreadId());
  ASSERT_TRUE(app.InitInstance());
  host::PumpMessages();
  UnhookWindowsHookEx(sent);
  UnhookWindowsHookEx(taken);
  const HWND frame = app.GetFrame()->GetSafeHwnd();
  const struct {
    const char* name;
    HWND hwnd;
  } windows[] = {
      {"frame", frame},
      {"main bar", theModuleTabSet.GetMainBar()->GetSafeHwnd()},
      {"rebar panel", theModuleTabSet.GetReBarPanel()->GetSafeHwnd()},
  };
  for (const auto& window : windows) EXPECT_EQ(Paints()[window.hwnd], 1) << window.name;
  ::SendMessageW(frame, WM_CLOSE, 0, 0);
  app.ExitInstance();
}

}  // namespace
