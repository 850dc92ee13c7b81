// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/updown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls/tests/button_test_parent.h"
#include "platform/ui/edit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/scroll.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

using testing::RecordingParent;

constexpr RECT kEdit{20, 20, 120, 42};

std::wstring TextOf(HWND hwnd) {
  wchar_t text[64] = {};
  GetWindowTextW(hwnd, text, 64);
  return text;
}

struct MessageCase {
  const char* what;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT answer;
};

TEST(UpDownTest, RangeAndPositionMessages) {
  const MessageCase cases[] = {
      {"the default range: upper 0, lower 100", UDM_GETRANGE, 0, 0, MAKELONG(0, 100)},
      {"a position in the range", UDM_SETPOS, 0, MAKELPARAM(40, 0), 0},
      {"a range of signed words: upper low, lower high", UDM_SETRANGE, 0,
       MAKELPARAM(360, static_cast<WORD>(-360)), 0},
      {"range read back", UDM_GETRANGE, 0, 0, MAKELONG(360, static_cast<WORD>(-360))},
      {"a negative position answers the one before", UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(-300), 0), 40},
      {"past the upper end clamps", UDM_SETPOS32, 0, 100000, -300},
      {"clamped", UDM_GETPOS32, 0, 0, 360},
  };
  RecordingParent parent;
  HWND updown = parent.Add(UPDOWN_CLASSW, nullptr, 0, RECT{130, 20, 146, 42}, 7);
  ASSERT_NE(updown, nullptr);
  for (const MessageCase& c : cases) EXPECT_EQ(SendMessageW(updown, c.message, c.wParam, c.lParam), c.answer) << c.what;
}

TEST(UpDownTest, BuddyIntegerTextIsWrittenAndReadBack) {
  RecordingParent parent;
  HWND edit = parent.Add(L"Edit", L"", 0, kEdit, 6);
  HWND updown = parent.Add(UPDOWN_CLASSW, nullptr, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY, RECT{}, 7);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(updown, UDM_GETBUDDY, 0, 0)), edit);
  RECT own{};
  RECT buddy{};
  GetWindowRect(updown, &own);
  GetWindowRect(edit, &buddy);
  EXPECT_EQ(own.right - own.left, GetSystemMetrics(SM_CXVSCROLL)) << "no width of its own: a scroll bar's";
  EXPECT_EQ(buddy.right, own.left) << "over the buddy's right end";
  EXPECT_EQ(buddy.right - buddy.left + own.right - own.left, kEdit.right - kEdit.left);
  EXPECT_EQ(own.bottom - own.top, kEdit.bottom - kEdit.top);
  SendMessageW(updown, UDM_SETRANGE32, static_cast<WPARAM>(-5000), 5000);
  struct TextCase {
    const wchar_t* text;
    int position;
    bool error;
  };
  const TextCase cases[] = {
      {L" 42 ", 42, false}, {L"-1,234", -1234, false}, {L"12a", -1234, true},
      {L"", -1234, true},   {L"6000", -1234, true},    {L"+7", 7, false},
  };
  for (const TextCase& c : cases) {
    SetWindowTextW(edit, c.text);
    const LRESULT answer = SendMessageW(updown, UDM_GETPOS, 0, 0);
    EXPECT_EQ(static_cast<SHORT>(LOWORD(answer)), c.position) << static_cast<const void*>(c.text);
    EXPECT_EQ(HIWORD(answer) != 0, c.error) << static_cast<const void*>(c.text);
  }
  SendMessageW(updown, UDM_SETPOS32, 0, -4321);
  EXPECT_EQ(TextOf(edit), L"-4,321");
}

struct Delta {
  int position;
  int delta;
};

class UpDownInput : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_.notify_answer = [this](const NMHDR& header) -> LRESULT {
      if (header.code != UDN_DELTAPOS) return 0;
      const auto& change = reinterpret_cast<const NMUPDOWN&>(header);
      deltas_.push_back({change.iPos, change.iDelta});
      return refuse_;
    };
    edit_ = parent_.Add(L"Edit", L"", 0, kEdit, 6);
    updown_ = parent_.Add(UPDOWN_CLASSW, nullptr, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, RECT{0, 0, 16, 0}, 7);
    SendMessageW(updown_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit_), 0);
  }

  POINT Arrow(bool up) const {
    RECT client{};
    GetClientRect(updown_, &client);
    return RecordingParent::ScreenPoint(updown_, client.right / 2, up ? 2 : client.bottom - 2);
  }
  int Position() const { return static_cast<int>(SendMessageW(updown_, UDM_GETPOS32, 0, 0)); }

  RecordingParent parent_;
  std::vector<Delta> deltas_;
  LRESULT refuse_ = 0;
  HWND edit_ = nullptr;
  HWND updown_ = nullptr;
};

TEST_F(UpDownInput, TheUpArrowCountsDownUnderTheDefaultRangeAndAsksAtTheEnd) {
  null_host::Click(Arrow(true));
  ASSERT_EQ(deltas_.size(), 1u);
  EXPECT_EQ(deltas_[0].position, 0);
  EXPECT_EQ(deltas_[0].delta, -1) << "lower 100 above upper 0";
  EXPECT_EQ(Position(), 0) << "already at the upper end";
  null_host::Click(Arrow(false));
  EXPECT_EQ(deltas_.back().delta, 1);
  EXPECT_EQ(Position(), 1);
  EXPECT_EQ(TextOf(edit_), L"1");
  const std::vector<int> codes{SB_THUMBPOSITION, SB_ENDSCROLL, SB_THUMBPOSITION, SB_ENDSCROLL};
  EXPECT_EQ(parent_.ScrollCodes(WM_VSCROLL, updown_), codes);
}

TEST_F(UpDownInput, AHeldArrowRepeatsAndARefusalKeepsThePosition) {
  SendMessageW(updown_, UDM_SETRANGE32, 0, 10);
  null_host::MouseDown(Arrow(true));
  null_host::AdvanceClock(500 + 3 * 100);
  null_host::MouseUp(Arrow(true));
  EXPECT_EQ(Position(), 5) << "one at once, one after half a second, then one each 100 ms";
  refuse_ = 1;
  null_host::Click(Arrow(true));
  EXPECT_EQ(Position(), 5);
  EXPECT_EQ(TextOf(edit_), L"5");
}

TEST_F(UpDownInput, ArrowKeysInTheBuddyAndWrapping) {
  SendMessageW(updown_, UDM_SETRANGE32, 0, 3);
  SetWindowLongPtrW(updown_, GWL_STYLE, GetWindowLongPtrW(updown_, GWL_STYLE) | UDS_WRAP);
  SetFocus(edit_);
  for (int i = 0; i < 3; ++i) null_host::PressKey(VK_UP);
  EXPECT_EQ(Position(), 3);
  null_host::PressKey(VK_UP);
  EXPECT_EQ(Position(), 0) << "wrapped to the lower end";
  null_host::PressKey(VK_DOWN);
  EXPECT_EQ(Position(), 3);
  EXPECT_EQ(TextOf(edit_), L"3");
  EXPECT_EQ(GetFocus(), edit_);
  DestroyWindow(updown_);
  null_host::PressKey(VK_DOWN);  // the buddy's own handling again
  EXPECT_EQ(TextOf(edit_), L"3");
}

}  // namespace
}  // namespace kp::ui
