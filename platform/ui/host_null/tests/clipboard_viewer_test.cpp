// SPDX-License-Identifier: GPL-3.0-or-later
// The clipboard viewer chain: viewers that pass the change notice on to the viewer they kept,
// told of the process's own changes and of another program's, and the chain mended when a
// viewer in its middle or at its head leaves.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "platform/ui/clipboard.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/user.h"

namespace {

using kp::ui::null_host::MessageLog;

// Windows that behave as well-mannered viewers: each keeps its next viewer, passes both
// messages on and counts the change notices it was given.
class ClipboardViewers : public testing::Test {
 protected:
  void SetUp() override {
    log_.SetHandler([this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
      if (message == WM_DRAWCLIPBOARD) {
        ++told_[hwnd];
        if (next_[hwnd]) SendMessageW(next_[hwnd], message, wParam, lParam);
        return 0;
      }
      if (message == WM_CHANGECBCHAIN) {
        if (reinterpret_cast<HWND>(wParam) == next_[hwnd]) {
          next_[hwnd] = reinterpret_cast<HWND>(lParam);
        } else if (next_[hwnd]) {
          SendMessageW(next_[hwnd], message, wParam, lParam);
        }
        return 0;
      }
      return std::nullopt;
    });
  }

  HWND Join() {
    const HWND hwnd = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      nullptr, nullptr);
    next_[hwnd] = SetClipboardViewer(hwnd);
    kp::ui::null_host::PumpMessages();
    told_.clear();
    return hwnd;
  }
  void Leave(HWND hwnd) {
    EXPECT_TRUE(ChangeClipboardChain(hwnd, next_[hwnd]));
    DestroyWindow(hwnd);
  }
  std::vector<int> Told(const std::vector<HWND>& viewers) {
    std::vector<int> counts;
    for (HWND hwnd : viewers) counts.push_back(told_[hwnd]);
    told_.clear();
    return counts;
  }

  kp::ui::null_host::Scope host_;
  MessageLog log_{L"ClipboardViewerLog"};
  std::map<HWND, HWND> next_;
  std::map<HWND, int> told_;
};

TEST_F(ClipboardViewers, EveryViewerHearsOfEachChange) {
  const HWND a = Join();
  const HWND b = Join();
  const HWND c = Join();
  EXPECT_EQ(GetClipboardViewer(), c);
  ASSERT_TRUE(OpenClipboard(nullptr) && EmptyClipboard() && CloseClipboard());
  kp::ui::null_host::PumpMessages();
  EXPECT_EQ(Told({a, b, c}), (std::vector<int>{1, 1, 1}));
  kp::ui::null_host::DesktopClipboardChanged();
  EXPECT_EQ(Told({a, b, c}), (std::vector<int>{1, 1, 1}));
  // Opening and closing without a change tells nobody.
  ASSERT_TRUE(OpenClipboard(nullptr) && CloseClipboard());
  kp::ui::null_host::PumpMessages();
  EXPECT_EQ(Told({a, b, c}), (std::vector<int>{0, 0, 0}));
  for (HWND hwnd : {c, b, a}) Leave(hwnd);
}

TEST_F(ClipboardViewers, LeavingMendsTheChain) {
  const HWND a = Join();
  const HWND b = Join();
  const HWND c = Join();
  Leave(b);  // from the middle: c learns that a comes after it now
  EXPECT_EQ(next_[c], a);
  kp::ui::null_host::DesktopClipboardChanged();
  EXPECT_EQ(Told({a, c}), (std::vector<int>{1, 1}));
  Leave(c);  // the head: a is first now
  EXPECT_EQ(GetClipboardViewer(), a);
  kp::ui::null_host::DesktopClipboardChanged();
  EXPECT_EQ(Told({a}), (std::vector<int>{1}));
  Leave(a);
  EXPECT_EQ(GetClipboardViewer(), nullptr);
  kp::ui::null_host::DesktopClipboardChanged();  // nobody to tell
}

TEST_F(ClipboardViewers, AJoiningViewerIsToldOnce) {
  const HWND hwnd = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                    nullptr, nullptr);
  EXPECT_EQ(SetClipboardViewer(hwnd), nullptr);
  kp::ui::null_host::PumpMessages();
  EXPECT_EQ(Told({hwnd}), (std::vector<int>{1}));
  EXPECT_EQ(SetClipboardViewer(nullptr), nullptr);
  EXPECT_EQ(GetClipboardViewer(), hwnd);
  Leave(hwnd);
}

}  // namespace
