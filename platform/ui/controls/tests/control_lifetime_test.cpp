// SPDX-License-Identifier: GPL-3.0-or-later
// A parent may destroy a control while it answers one of the control's notifications. The
// control must then finish its work without touching its freed state (the sanitizer build
// reports any such access) and be gone afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "platform/ui/button.h"
#include "platform/ui/controls/tests/button_test_parent.h"
#include "platform/ui/controls/tests/edit_listbox_tooltip_support.h"
#include "platform/ui/edit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/listbox.h"
#include "platform/ui/notify.h"
#include "platform/ui/scrollbar_control.h"
#include "platform/ui/static_control.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

using testing::MakeSettledControl;
using testing::OwnerMessages;
using testing::RecordingParent;

constexpr int kControlId = 21;
// The control is 160 wide and 80 high, and the fixed points the cases click, such as (5, 5) and
// (5, 30), count from its own top left corner, so a smaller rectangle could move them outside it.
constexpr RECT kControlRect{10, 10, 170, 90};

// Drops the result, since the cases judge only the notification and the window's end. A trigger
// may keep sending after the control is gone.
void Send(HWND control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  SendMessageW(control, message, wParam, lParam);
}

void AddItems(HWND list) {
  for (const wchar_t* text : {L"one", L"two", L"three"}) {
    Send(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
}

// One row of the test: a control to create, the notification that destroys it, and two steps run
// on either side of installing the destroying handler.
struct DestroyCase {
  // Becomes part of the gtest name, so it must be unique in the list and free of spaces and
  // punctuation.
  const char* name;
  const wchar_t* class_name;
  DWORD style;
  UINT message;  // what the parent receives: WM_COMMAND or WM_HSCROLL
  WORD code;     // the notification code (WM_COMMAND) or scroll request (WM_HSCROLL)
  // Runs before the handler exists, so notifications raised by setting focus or adding items
  // destroy nothing.
  std::function<void(HWND)> prepare;
  std::function<void(HWND)> trigger;
};

// Stands in where a case needs no preparation; an empty std::function would throw when called.
void Nothing(HWND) {}

class DestroyedInNotification : public ::testing::TestWithParam<DestroyCase> {};

TEST_P(DestroyedInNotification, ControlFinishesWithoutItsStateAndIsGone) {
  const DestroyCase& c = GetParam();
  RecordingParent parent;
  // The caption is also test data: its seven characters exactly fill the limit of 7 that EditFull
  // sets, so the next typed character is refused with EN_MAXTEXT.
  HWND control = MakeSettledControl(parent, c.class_name, L"Caption", c.style, kControlRect, kControlId);
  ASSERT_NE(control, nullptr);
  c.prepare(control);
  int destroyed = 0;
  parent.on_message = [&](UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != c.message || reinterpret_cast<HWND>(lParam) != control || LOWORD(wParam) == 0xFFFF) return;
    // WM_COMMAND carries the code in the high word and the control id in the low one, while
    // WM_HSCROLL carries its request in the low word.
    const WORD code = message == WM_COMMAND ? HIWORD(wParam) : LOWORD(wParam);
    // A control may send several notifications in one action, so the others pass by, and a repeat
    // that arrives once the handle is dead does not destroy twice.
    if (code != c.code || !IsWindow(control)) return;
    ++destroyed;
    DestroyWindow(control);
  };
  c.trigger(control);
  // Delivers what is still queued, so that work left over for the destroyed control runs before
  // the checks.
  null_host::PumpMessages();
  // Zero would mean that the expected notification never came and the case proved nothing.
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(IsWindow(control));
}

// BS_NOTIFY, SS_NOTIFY and LBS_NOTIFY are needed in their cases: without them the control does not
// send the focus, static click or list codes waited for.
INSTANTIATE_TEST_SUITE_P(
    Controls, DestroyedInNotification,
    ::testing::Values(
        DestroyCase{"PushButtonClickedByMessage", WC_BUTTONW, BS_PUSHBUTTON, WM_COMMAND, BN_CLICKED, Nothing,
                    [](HWND c) { Send(c, BM_CLICK); }},
        DestroyCase{"CheckBoxClickedBySpace", WC_BUTTONW, BS_AUTOCHECKBOX, WM_COMMAND, BN_CLICKED,
                    [](HWND c) { SetFocus(c); },
                    [](HWND c) {
                      Send(c, WM_KEYDOWN, VK_SPACE, 1);
                      // A button clicks when the space key is released, so the control is
                      // destroyed inside this message, not the one before.
                      Send(c, WM_KEYUP, VK_SPACE, 1);
                    }},
        DestroyCase{"RadioClickedByMouse", WC_BUTTONW, BS_AUTORADIOBUTTON, WM_COMMAND, BN_CLICKED, Nothing,
                    [](HWND c) {
                      Send(c, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
                      Send(c, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
                    }},
        DestroyCase{"ButtonLosingFocus", WC_BUTTONW, BS_PUSHBUTTON | BS_NOTIFY, WM_COMMAND, BN_KILLFOCUS,
                    [](HWND c) { SetFocus(c); }, [](HWND) { SetFocus(nullptr); }},
        DestroyCase{"StaticClicked", WC_STATICW, SS_LEFT | SS_NOTIFY, WM_COMMAND, STN_CLICKED, Nothing,
                    [](HWND c) { Send(c, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); }},
        DestroyCase{"EditTypedBeforeUpdate", WC_EDITW, ES_AUTOHSCROLL, WM_COMMAND, EN_UPDATE, Nothing,
                    [](HWND c) { Send(c, WM_CHAR, L'x', 1); }},
        DestroyCase{"EditTextChanged", WC_EDITW, ES_AUTOHSCROLL, WM_COMMAND, EN_CHANGE, Nothing,
                    [](HWND c) { Send(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"new text")); }},
        DestroyCase{"EditFull", WC_EDITW, ES_AUTOHSCROLL, WM_COMMAND, EN_MAXTEXT,
                    [](HWND c) { Send(c, EM_LIMITTEXT, 7); }, [](HWND c) { Send(c, WM_CHAR, L'x', 1); }},
        DestroyCase{"EditScrolledByTyping", WC_EDITW, ES_AUTOHSCROLL, WM_COMMAND, EN_HSCROLL, Nothing,
                    [](HWND c) {
                      Send(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
                      // Eighty characters in a control 160 pixels wide would have two pixels each,
                      // so typing must scroll; the loop ends as soon as the control is gone.
                      for (int i = 0; i < 80 && IsWindow(c); ++i) Send(c, WM_CHAR, L'w', 1);
                    }},
        DestroyCase{"ListSelectionChangedByKey", WC_LISTBOXW, LBS_NOTIFY | WS_VSCROLL, WM_COMMAND, LBN_SELCHANGE,
                    [](HWND c) {
                      AddItems(c);
                      SetFocus(c);
                    },
                    [](HWND c) { Send(c, WM_KEYDOWN, VK_DOWN, 1); }},
        DestroyCase{"ListSelectionChangedByMouse", WC_LISTBOXW, LBS_NOTIFY | LBS_EXTENDEDSEL, WM_COMMAND,
                    LBN_SELCHANGE, AddItems,
                    [](HWND c) {
                      Send(c, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 3));
                      Send(c, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 30));
                      Send(c, WM_LBUTTONUP, 0, MAKELPARAM(5, 30));
                    }},
        DestroyCase{"ListDoubleClicked", WC_LISTBOXW, LBS_NOTIFY, WM_COMMAND, LBN_DBLCLK, AddItems,
                    [](HWND c) {
                      // The first press and release may report LBN_SELCHANGE, which does not match
                      // this case's code, so the list survives until the double click.
                      Send(c, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 3));
                      Send(c, WM_LBUTTONUP, 0, MAKELPARAM(5, 3));
                      Send(c, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 3));
                      Send(c, WM_LBUTTONUP, 0, MAKELPARAM(5, 3));
                    }},
        DestroyCase{"ScrollBarArrowPressed", WC_SCROLLBARW, SBS_HORZ, WM_HSCROLL, SB_LINERIGHT,
                    [](HWND c) { SetScrollRange(c, SB_CTL, 0, 100, FALSE); },
                    [](HWND c) {
                      // 170 - 10 - 3 gives x = 157, three pixels inside the right edge and so on
                      // the right arrow.
                      Send(c, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kControlRect.right - kControlRect.left - 3, 5));
                    }},
        DestroyCase{"ScrollBarThumbDragged", WC_SCROLLBARW, SBS_HORZ, WM_HSCROLL, SB_THUMBTRACK,
                    [](HWND c) { SetScrollRange(c, SB_CTL, 0, 100, FALSE); },
                    [](HWND c) {
                      SCROLLBARINFO info{};
                      info.cbSize = sizeof(info);
                      GetScrollBarInfo(c, OBJID_CLIENT, &info);
                      // The thumb's place is asked for rather than assumed; two pixels past its
                      // start the press grabs it instead of paging.
                      const int x = info.xyThumbTop + 2;
                      Send(c, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 5));
                      Send(c, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 40, 5));
                      Send(c, WM_LBUTTONUP, 0, MAKELPARAM(x + 40, 5));
                    }}),
    [](const ::testing::TestParamInfo<DestroyCase>& info) { return info.param.name; });

// The tip asks its tool's window for the text; that window destroys the tip while it
// answers.
TEST(TooltipLifetime, TipDestroyedWhileItsTextIsAskedForIsGone) {
  RecordingParent parent;
  HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                             parent.hwnd(), nullptr, nullptr, nullptr);
  ASSERT_NE(tip, nullptr);
  TTTOOLINFOW info{};
  info.cbSize = sizeof(info);
  info.uFlags = TTF_TRACK;
  info.hwnd = parent.hwnd();
  info.uId = 3;
  info.rect = kControlRect;
  // Makes the tip request its text through TTN_GETDISPINFOW instead of storing a string, which
  // opens the moment to destroy it.
  info.lpszText = LPSTR_TEXTCALLBACKW;
  ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
  OwnerMessages owner(parent.hwnd());
  int asked = 0;
  owner.answer = [&](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    // The message is tested first because lParam points to an NMHDR only for WM_NOTIFY.
    if (message != WM_NOTIFY || reinterpret_cast<const NMHDR*>(lParam)->code != TTN_GETDISPINFOW) return std::nullopt;
    ++asked;
    auto* display = reinterpret_cast<NMTTDISPINFOW*>(lParam);
    // Filled in before the window goes, as the structure belongs to the tip that sent it; the
    // literal itself outlives both.
    display->lpszText = const_cast<LPWSTR>(L"Going");
    DestroyWindow(tip);
    return 0;
  };
  // A tracking tool is shown by this message, not by hovering, so the request for text needs no
  // mouse or timer.
  SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
  null_host::PumpMessages();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(IsWindow(tip));
}

}  // namespace
}  // namespace kp::ui
