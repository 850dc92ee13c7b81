// SPDX-License-Identifier: GPL-3.0-or-later
// What the standard controls share: a new font (WM_SETFONT with redraw) and a change of the
// enabled state show at once or with the next paint, and focus rectangles follow the
// keyboard cues (owner-drawn items learn of hidden ones through ODS_NOFOCUSRECT).
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/button.h"
#include "platform/ui/controls/tests/button_test_parent.h"
#include "platform/ui/controls/tests/edit_listbox_tooltip_support.h"
#include "platform/ui/edit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/listbox.h"
#include "platform/ui/scrollbar_control.h"
#include "platform/ui/static_control.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

using testing::MakeSettledControl;
using testing::RecordingParent;

constexpr RECT kRect{10, 10, 170, 90};
// WM_UPDATEUISTATE actions and the cue it names.
constexpr WORD kUisSet = 1;
constexpr WORD kUisClear = 2;
constexpr WORD kUisfHideFocus = 0x1;

struct ControlKind {
  const char* name;
  const wchar_t* class_name;
  DWORD style;
};

// Whether `control` was drawn since the parent's records were cleared and its update
// region emptied: at once (it asked the parent for its colours) or pending (an update
// region waits for the next paint).
bool Repainted(const RecordingParent& parent, HWND control) {
  if (GetUpdateRect(control, nullptr, FALSE)) return true;
  for (const testing::ParentRecord& record : parent.records) {
    const bool colour = record.message >= WM_CTLCOLORMSGBOX && record.message <= WM_CTLCOLORSTATIC;
    if (colour && reinterpret_cast<HWND>(record.lParam) == control) return true;
  }
  return false;
}

class ControlRepaint : public ::testing::TestWithParam<ControlKind> {
 protected:
  HWND Make() {
    HWND control = MakeSettledControl(parent_, GetParam().class_name, L"Text", GetParam().style, kRect, 5);
    ValidateRect(control, nullptr);
    parent_.records.clear();
    return control;
  }
  RecordingParent parent_;
};

TEST_P(ControlRepaint, NewFontWithRedrawIsShownAndAnswered) {
  HWND control = Make();
  HFONT font = CreateFontW(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"DejaVu Sans");
  ASSERT_NE(font, nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  EXPECT_TRUE(Repainted(parent_, control));
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), font);
  DestroyWindow(control);
  DeleteObject(font);
}

TEST_P(ControlRepaint, EnablingAndDisablingRepaints) {
  HWND control = Make();
  for (const BOOL enable : {FALSE, TRUE}) {
    EnableWindow(control, enable);
    EXPECT_TRUE(Repainted(parent_, control)) << "enable " << enable;
    null_host::PumpMessages();
    ValidateRect(control, nullptr);
    parent_.records.clear();
  }
}

INSTANTIATE_TEST_SUITE_P(Controls, ControlRepaint,
                         ::testing::Values(ControlKind{"PushButton", WC_BUTTONW, BS_PUSHBUTTON},
                                           ControlKind{"CheckBox", WC_BUTTONW, BS_AUTOCHECKBOX},
                                           ControlKind{"Static", WC_STATICW, SS_LEFT},
                                           ControlKind{"Edit", WC_EDITW, ES_AUTOHSCROLL},
                                           ControlKind{"ListBox", WC_LISTBOXW, LBS_NOTIFY}),
                         [](const ::testing::TestParamInfo<ControlKind>& info) { return info.param.name; });

// The control's client pixels as it shows them now.
std::vector<COLORREF> Snapshot(HWND control) {
  UpdateWindow(control);
  RECT client{};
  GetClientRect(control, &client);
  HDC dc = GetDC(control);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < client.bottom; ++y) {
    for (int x = 0; x < client.right; ++x) pixels.push_back(GetPixel(dc, x, y));
  }
  ReleaseDC(control, dc);
  return pixels;
}

// A focused control draws its focus rectangle only while the cues do not hide it.
class FocusRectangleCues : public ::testing::TestWithParam<ControlKind> {};

TEST_P(FocusRectangleCues, FocusRectangleFollowsTheCues) {
  RecordingParent parent;
  HWND control = MakeSettledControl(parent, GetParam().class_name, L"Focus", GetParam().style, kRect, 7);
  if (GetParam().class_name == std::wstring_view(WC_LISTBOXW)) {
    SendMessageW(control, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"item"));
  }
  SetFocus(control);
  SendMessageW(control, WM_UPDATEUISTATE, MAKEWPARAM(kUisSet, kUisfHideFocus), 0);
  const std::vector<COLORREF> hidden = Snapshot(control);
  SendMessageW(control, WM_UPDATEUISTATE, MAKEWPARAM(kUisClear, kUisfHideFocus), 0);
  const std::vector<COLORREF> shown = Snapshot(control);
  EXPECT_NE(hidden, shown);
  SendMessageW(control, WM_UPDATEUISTATE, MAKEWPARAM(kUisSet, kUisfHideFocus), 0);
  EXPECT_EQ(Snapshot(control), hidden);
}

INSTANTIATE_TEST_SUITE_P(Controls, FocusRectangleCues,
                         ::testing::Values(ControlKind{"PushButton", WC_BUTTONW, BS_PUSHBUTTON},
                                           ControlKind{"CheckBox", WC_BUTTONW, BS_AUTOCHECKBOX},
                                           ControlKind{"ListBox", WC_LISTBOXW, LBS_NOTIFY}),
                         [](const ::testing::TestParamInfo<ControlKind>& info) { return info.param.name; });

// Owner-drawn buttons and list items are told ODS_NOFOCUSRECT while the cues hide focus
// rectangles, and the control answers WM_QUERYUISTATE with its cues.
class OwnerDrawFocusCues : public ::testing::TestWithParam<ControlKind> {};

TEST_P(OwnerDrawFocusCues, HiddenFocusRectanglesReachTheOwner) {
  RecordingParent parent;
  HWND control = MakeSettledControl(parent, GetParam().class_name, L"Owner", GetParam().style, kRect, 6);
  if (GetParam().class_name == std::wstring_view(WC_LISTBOXW)) SendMessageW(control, LB_ADDSTRING, 0, 1);
  SetFocus(control);
  for (const WORD action : {kUisSet, kUisClear}) {
    SendMessageW(control, WM_UPDATEUISTATE, MAKEWPARAM(action, kUisfHideFocus), 0);
    EXPECT_EQ(SendMessageW(control, WM_QUERYUISTATE, 0, 0) & kUisfHideFocus, action == kUisSet ? kUisfHideFocus : 0);
    parent.records.clear();
    InvalidateRect(control, nullptr, TRUE);
    UpdateWindow(control);
    const auto drawn = parent.Of(WM_DRAWITEM);
    ASSERT_FALSE(drawn.empty());
    EXPECT_TRUE(drawn.back().item.itemState & ODS_FOCUS);
    EXPECT_EQ((drawn.back().item.itemState & ODS_NOFOCUSRECT) != 0, action == kUisSet);
  }
}

INSTANTIATE_TEST_SUITE_P(Controls, OwnerDrawFocusCues,
                         ::testing::Values(ControlKind{"Button", WC_BUTTONW, BS_OWNERDRAW},
                                           ControlKind{"ListBox", WC_LISTBOXW, LBS_OWNERDRAWFIXED}),
                         [](const ::testing::TestParamInfo<ControlKind>& info) { return info.param.name; });

}  // namespace
}  // namespace kp::ui
