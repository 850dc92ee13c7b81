// SPDX-License-Identifier: GPL-3.0-or-later
// What the value-control tests share: a top-level window standing in for a dialog, with
// placeholder controls and a record of the WM_COMMAND messages it receives, on the headless
// host with the look object set up.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "klu/controls/theme/theme_manager.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace value_test {

namespace null_host = kp::ui::null_host;

struct Command {
  UINT id;
  UINT code;
  HWND control;
  friend bool operator==(const Command&, const Command&) = default;
};

class ValueDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(0, 0, 100, 0);
    log_.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
      if (message == WM_COMMAND) {
        commands_.push_back(Command{LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
      }
      if (message == answered_message_) return answer_;
      return std::nullopt;
    });
    window_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 400, 300,
                              nullptr, nullptr, nullptr, nullptr);
    dialog_.Attach(window_);
  }
  void TearDown() override {
    dialog_.Detach();
    DestroyWindow(window_);
    theThemeManager.Release();
  }
  // A placeholder control of the dialog's template.
  HWND AddPlaceholder(int id, const RECT& rect, const wchar_t* cls = L"Static") {
    return CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           nullptr, nullptr);
  }
  static POINT Screen(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
  }
  std::vector<Command> Changes() const {
    std::vector<Command> out;
    for (const Command& c : commands_) {
      if (c.code == EN_CHANGE) out.push_back(c);
    }
    return out;
  }
  // The dialog answers this message with the value (a refusal when nonzero).
  void Answer(UINT message, LRESULT answer) {
    answered_message_ = message;
    answer_ = answer;
  }

  null_host::Scope host_;
  null_host::MessageLog log_{L"ValueDialog"};
  HWND window_ = nullptr;
  CWnd dialog_;
  std::vector<Command> commands_;
  UINT answered_message_ = 0;
  LRESULT answer_ = 0;
};

}  // namespace value_test
