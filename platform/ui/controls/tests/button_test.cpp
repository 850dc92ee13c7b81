// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/ui/controls/tests/button_test_parent.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/scrollbar_control.h"
#include "platform/ui/static_control.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace kp::ui {
namespace {

using testing::RecordingParent;

// In the parent's client coordinates, 100 wide and 30 high. Several tests depend on that size: a
// button point such as (50, 15) lies inside, (300, 15) lies to the right of it, and the owner-draw
// rectangle must end at 100 and 30.
constexpr RECT kButtonRect{10, 10, 110, 40};

// Packs a position the way mouse messages carry it, x in the low word and y in the high word, so
// Point(5, 5) is 0x00050005.
LPARAM Point(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// BM_GETSTATE mixes the check state in the low two bits with flags such as BST_PUSHED and
// BST_FOCUS, so callers mask the part they want. BM_GETCHECK, used by Check, answers the check
// state alone.
UINT State(HWND button) { return static_cast<UINT>(SendMessageW(button, BM_GETSTATE, 0, 0)); }
LRESULT Check(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0); }

// A dialog learns from these codes which button is the default one and which are radio buttons. A
// group box answers as static text does, because it is not something to press.
TEST(ButtonTest, AnswersDialogCodesByType) {
  struct Case {
    DWORD style;
    LRESULT code;
  };
  const Case cases[] = {
      {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
      {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
      {BS_CHECKBOX, DLGC_BUTTON},
      {BS_AUTO3STATE, DLGC_BUTTON},
      {BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {BS_GROUPBOX, DLGC_STATIC},
      {BS_OWNERDRAW, DLGC_BUTTON},
  };
  RecordingParent parent;
  for (const Case& c : cases) {
    // The type is part of the style given at creation, so each case makes a button of its own and
    // destroys it before the next one takes the same place.
    HWND button = parent.Add(WC_BUTTONW, L"B", c.style, kButtonRect, 1);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(SendMessageW(button, WM_GETDLGCODE, 0, 0), c.code) << "style " << c.style;
    DestroyWindow(button);
  }
}

// An owner that reads the check state while handling BN_CLICKED must find the new state, so the
// state is sampled twice: inside the notification and after the click has returned.
TEST(ButtonTest, AutomaticButtonsChangeStateBeforeClickNotification) {
  struct Case {
    DWORD style;
    std::vector<LRESULT> checks;  // after each of three clicks
  };
  // The automatic types step by themselves, the three-state one through checked, indeterminate and
  // back to unchecked. BS_CHECKBOX stays unchecked through all three clicks, since changing it is
  // left to its owner.
  const Case cases[] = {
      {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
      {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
      {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
      {BS_PUSHBUTTON, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
  };
  RecordingParent parent;
  for (const Case& c : cases) {
    HWND button = parent.Add(WC_BUTTONW, L"Box", c.style, kButtonRect, 7);
    std::vector<LRESULT> seen_at_notification;
    // Runs inside the parent's window procedure while BM_CLICK is still being handled, so Check
    // asks the button in the middle of its own click.
    parent.on_message = [&](UINT message, WPARAM, LPARAM) {
      if (message == WM_COMMAND) seen_at_notification.push_back(Check(button));
    };
    std::vector<LRESULT> checks;
    for (int click = 0; click < 3; ++click) {
      SendMessageW(button, BM_CLICK, 0, 0);
      checks.push_back(Check(button));
    }
    EXPECT_EQ(checks, c.checks) << "style " << c.style;
    // If the notification came before the change, the automatic check box would be seen here as
    // unchecked, checked, unchecked instead.
    EXPECT_EQ(seen_at_notification, c.checks) << "style " << c.style;
    // The parent keeps the records of earlier cases, so the exact match of three codes also relies
    // on each button having a window handle of its own.
    EXPECT_EQ(parent.Commands(button), (std::vector<WORD>{BN_CLICKED, BN_CLICKED, BN_CLICKED}));
    // The callback refers to locals of this loop pass while the parent outlives the pass, so it
    // has to be dropped before they go out of scope.
    parent.on_message = nullptr;
    DestroyWindow(button);
  }
}

TEST(ButtonTest, ClicksOnlyWhenReleasedInside) {
  RecordingParent parent;
  HWND button = parent.Add(WC_BUTTONW, L"Push", BS_PUSHBUTTON, kButtonRect, 3);
  // Both points are at half the button's height of 30, so they differ only in being within or
  // beyond its width of 100.
  const POINT inside = RecordingParent::ScreenPoint(button, 50, 15);
  const POINT outside = RecordingParent::ScreenPoint(button, 300, 15);

  // The press takes the capture, and that is what brings the later move and release to the button
  // although they happen outside it.
  null_host::MouseDown(inside);
  EXPECT_EQ(GetCapture(), button);
  EXPECT_EQ(GetFocus(), button);
  EXPECT_TRUE(State(button) & BST_PUSHED);
  // Dragging out lifts the button without ending the press. The release out there then gives up
  // the capture and sends no command.
  null_host::MoveMouse(outside);
  EXPECT_FALSE(State(button) & BST_PUSHED);
  null_host::MouseUp(outside);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(parent.Commands(button).empty());

  // A second press leaves the button and comes back before the release. It must be pushed again on
  // return, and the list of commands must hold one click, since the first press added none.
  null_host::MouseDown(inside);
  null_host::MoveMouse(outside);
  null_host::MoveMouse(inside);
  EXPECT_TRUE(State(button) & BST_PUSHED);
  null_host::MouseUp(inside);
  EXPECT_FALSE(State(button) & BST_PUSHED);
  EXPECT_EQ(parent.Commands(button), std::vector<WORD>{BN_CLICKED});
}

TEST(ButtonTest, LosingCaptureOrFocusWhilePressedCancelsTheClick) {
  RecordingParent parent;
  HWND button = parent.Add(WC_BUTTONW, L"Push", BS_PUSHBUTTON, kButtonRect, 3);
  // Something else that can take the capture and the focus away. Neither button has BS_NOTIFY, so
  // moving the focus between them adds no codes to the command list.
  HWND other = parent.Add(WC_BUTTONW, L"Other", BS_PUSHBUTTON, RECT{10, 50, 110, 80}, 4);

  // Sent straight to the button, so that the capture can be taken away between the press and the
  // release.
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
  // The button is told that it has lost the capture and must forget the press, not just stop
  // looking pushed; otherwise the late WM_LBUTTONUP below would still count as a click.
  SetCapture(other);
  EXPECT_FALSE(State(button) & BST_PUSHED);
  // Leaves no capture behind for the keyboard half of the test.
  ReleaseCapture();
  SendMessageW(button, WM_LBUTTONUP, 0, Point(5, 5));

  SetFocus(button);
  SendMessageW(button, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_TRUE(State(button) & BST_PUSHED);
  // The same rule for the space key: losing the focus ends the press, and the key release that
  // follows finds nothing to complete.
  SetFocus(other);
  EXPECT_FALSE(State(button) & BST_PUSHED);
  SendMessageW(button, WM_KEYUP, VK_SPACE, 0);
  // Judges both halves at once, as the records were not cleared between them.
  EXPECT_TRUE(parent.Commands(button).empty());
}

TEST(ButtonTest, SpaceKeyClicksOnRelease) {
  RecordingParent parent;
  HWND box = parent.Add(WC_BUTTONW, L"Box", BS_AUTOCHECKBOX, kButtonRect, 5);
  SetFocus(box);
  // Holding the key down pushes the button but neither clicks nor changes the check state. That
  // waits for the key release, as it does with the mouse.
  SendMessageW(box, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_TRUE(State(box) & BST_PUSHED);
  EXPECT_TRUE(parent.Commands(box).empty());
  SendMessageW(box, WM_KEYUP, VK_SPACE, 0);
  // Compared as a whole, not masked, so a BST_PUSHED left over after the release would fail here.
  EXPECT_EQ(State(box), static_cast<UINT>(BST_CHECKED | BST_FOCUS));
  EXPECT_EQ(parent.Commands(box), std::vector<WORD>{BN_CLICKED});
}

TEST(ButtonTest, AutoRadioUnchecksTheOthersOfItsGroupOnly) {
  RecordingParent parent;
  const DWORD radio = BS_AUTORADIOBUTTON;
  // A group runs from a control with WS_GROUP up to the next one that has it, so A1, A2 and A3
  // form one group and B1 starts another.
  HWND a1 = parent.Add(WC_BUTTONW, L"A1", radio | WS_GROUP, RECT{10, 10, 110, 30}, 11);
  HWND a2 = parent.Add(WC_BUTTONW, L"A2", radio, RECT{10, 30, 110, 50}, 12);
  HWND a3 = parent.Add(WC_BUTTONW, L"A3", radio, RECT{10, 50, 110, 70}, 13);
  HWND b1 = parent.Add(WC_BUTTONW, L"B1", radio | WS_GROUP, RECT{10, 70, 110, 90}, 14);
  // Checks one button in each group. The click on A3 then has something to clear in its own group
  // and something it must leave alone in the other.
  SendMessageW(a1, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(b1, BM_SETCHECK, BST_CHECKED, 0);

  SendMessageW(a3, BM_CLICK, 0, 0);
  EXPECT_EQ(Check(a1), BST_UNCHECKED);
  EXPECT_EQ(Check(a2), BST_UNCHECKED);
  EXPECT_EQ(Check(a3), BST_CHECKED);
  EXPECT_EQ(Check(b1), BST_CHECKED);
  // The checked radio button of a group is its tab stop.
  EXPECT_FALSE(WindowStyle(a1) & WS_TABSTOP);
  EXPECT_TRUE(WindowStyle(a3) & WS_TABSTOP);
  EXPECT_EQ(parent.Commands(a3), std::vector<WORD>{BN_CLICKED});
  // A1 was unchecked by its neighbour and not by a click, so it tells the parent nothing.
  EXPECT_TRUE(parent.Commands(a1).empty());
}

TEST(ButtonTest, ReportsFocusAndDoubleClicksByStyle) {
  struct Case {
    DWORD style;
    std::vector<WORD> codes;  // focus in, double click, focus out
  };
  // Without BS_NOTIFY a push button treats the second press of a double click as another click,
  // hence two BN_CLICKED. With it, the second press becomes BN_DOUBLECLICKED and the focus codes
  // appear. A radio button reports the double click even without the style, but not the focus.
  const Case cases[] = {
      {BS_PUSHBUTTON, {BN_CLICKED, BN_CLICKED}},
      {BS_PUSHBUTTON | BS_NOTIFY, {BN_SETFOCUS, BN_CLICKED, BN_DOUBLECLICKED, BN_KILLFOCUS}},
      {BS_RADIOBUTTON, {BN_CLICKED, BN_DOUBLECLICKED}},
  };
  RecordingParent parent;
  HWND elsewhere = parent.Add(WC_BUTTONW, L"Other", BS_PUSHBUTTON, RECT{10, 100, 110, 130}, 99);
  for (const Case& c : cases) {
    // The focus is parked on another button first, so that the press itself brings it to the new
    // button. Moving it away again afterwards produces BN_KILLFOCUS before the codes are read.
    SetFocus(elsewhere);
    HWND button = parent.Add(WC_BUTTONW, L"B", c.style, kButtonRect, 8);
    null_host::DoubleClick(RecordingParent::ScreenPoint(button, 5, 5));
    SetFocus(elsewhere);
    EXPECT_EQ(parent.Commands(button), c.codes) << "style " << c.style;
    DestroyWindow(button);
  }
}

// BM_SETCHECK is fitted to what the type can show: a two-state check box turns BST_INDETERMINATE
// (2) into BST_CHECKED (1), while push buttons and group boxes stay at 0 whatever they are sent.
TEST(ButtonTest, KeepsTheCheckStatesItsTypeHas) {
  struct Case {
    DWORD style;
    WPARAM set;
    LRESULT check;
  };
  const Case cases[] = {
      {BS_3STATE, BST_INDETERMINATE, BST_INDETERMINATE}, {BS_AUTO3STATE, BST_CHECKED, BST_CHECKED},
      {BS_CHECKBOX, BST_INDETERMINATE, BST_CHECKED},     {BS_RADIOBUTTON, BST_CHECKED, BST_CHECKED},
      {BS_PUSHBUTTON, BST_CHECKED, BST_UNCHECKED},       {BS_GROUPBOX, BST_CHECKED, BST_UNCHECKED},
  };
  RecordingParent parent;
  for (const Case& c : cases) {
    HWND button = parent.Add(WC_BUTTONW, L"B", c.style, kButtonRect, 9);
    SendMessageW(button, BM_SETCHECK, c.set, 0);
    EXPECT_EQ(Check(button), c.check) << "style " << c.style;
    // The mask keeps the two check bits of BM_GETSTATE, which have to agree with BM_GETCHECK.
    EXPECT_EQ(State(button) & 0x3u, static_cast<UINT>(c.check)) << "style " << c.style;
    DestroyWindow(button);
  }
}

TEST(ButtonTest, ParentMayDestroyTheButtonWhileItNotifies) {
  RecordingParent parent;
  HWND button = parent.Add(WC_BUTTONW, L"Close", BS_AUTOCHECKBOX | BS_NOTIFY, kButtonRect, 10);
  // The window goes away while its own click handling is still running, so the button may not rely
  // on it once the notification returns. Testing for BN_CLICKED matters, since DestroyWindow leads
  // to BN_KILLFOCUS, which enters this callback again.
  parent.on_message = [&](UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) DestroyWindow(button);
  };
  const POINT inside = RecordingParent::ScreenPoint(button, 20, 10);
  null_host::Click(inside);
  EXPECT_FALSE(IsWindow(button));
  // The press took the capture, and it must not stay with a window that no longer exists.
  EXPECT_EQ(GetCapture(), nullptr);
  // Losing the focus on the way out is still reported.
  EXPECT_EQ(parent.Commands(button), (std::vector<WORD>{BN_SETFOCUS, BN_CLICKED, BN_KILLFOCUS}));
}

TEST(ButtonTest, OwnerDrawGetsDrawItemForEachChange) {
  RecordingParent parent;
  HWND button = parent.Add(WC_BUTTONW, L"Owner", BS_OWNERDRAW, kButtonRect, 21);
  // Gets the first full drawing out of the way, so that after the clear the first record belongs
  // to the focus change.
  UpdateWindow(parent.hwnd());
  parent.records.clear();

  // Three kinds of drawing are provoked in turn: the focus gives ODA_FOCUS, the pushed state
  // ODA_SELECT, and the forced repaint ODA_DRAWENTIRE.
  SetFocus(button);
  SendMessageW(button, BM_SETSTATE, TRUE, 0);
  EnableWindow(button, FALSE);
  InvalidateRect(button, nullptr, TRUE);
  UpdateWindow(button);

  const std::vector<testing::ParentRecord> draws = parent.Of(WM_DRAWITEM);
  // A lower bound, because the number of drawings around the disabling is left open. The checks
  // use the first two and the last.
  ASSERT_GE(draws.size(), 3u);
  const DRAWITEMSTRUCT& focus = draws[0].item;
  EXPECT_EQ(focus.CtlType, ODT_BUTTON);
  EXPECT_EQ(focus.CtlID, 21u);
  EXPECT_EQ(focus.hwndItem, button);
  EXPECT_EQ(focus.itemAction, ODA_FOCUS);
  EXPECT_EQ(focus.itemState, ODS_FOCUS);
  // The rectangle is in the button's own client coordinates: 110 - 10 = 100 wide and 40 - 10 = 30
  // high.
  EXPECT_EQ(focus.rcItem.right, 100);
  EXPECT_EQ(focus.rcItem.bottom, 30);
  EXPECT_EQ(draws[1].item.itemAction, ODA_SELECT);
  // The item state describes the button as a whole and not just what changed, so the focus is
  // still in it when the button becomes selected.
  EXPECT_EQ(draws[1].item.itemState, ODS_SELECTED | ODS_FOCUS);
  const DRAWITEMSTRUCT& entire = draws.back().item;
  EXPECT_EQ(entire.itemAction, ODA_DRAWENTIRE);
  EXPECT_TRUE(entire.itemState & ODS_DISABLED);
  EXPECT_EQ(draws[0].wParam, 21u);
}

TEST(ButtonTest, AsksTheParentForColoursByType) {
  struct Case {
    DWORD style;
    UINT message;
  };
  // Push buttons have a colour message of their own. Check boxes, radio buttons and group boxes
  // ask with the one that static controls use.
  const Case cases[] = {
      {BS_PUSHBUTTON, WM_CTLCOLORBTN},
      {BS_AUTOCHECKBOX, WM_CTLCOLORSTATIC},
      {BS_AUTORADIOBUTTON, WM_CTLCOLORSTATIC},
      {BS_GROUPBOX, WM_CTLCOLORSTATIC},
  };
  RecordingParent parent;
  for (const Case& c : cases) {
    HWND button = parent.Add(WC_BUTTONW, L"Colour", c.style, kButtonRect, 30);
    // Drops what creation may have caused, so that the first record found comes from the repaint
    // forced below.
    parent.records.clear();
    InvalidateRect(button, nullptr, TRUE);
    UpdateWindow(button);
    const std::vector<testing::ParentRecord> asked = parent.Of(c.message);
    ASSERT_FALSE(asked.empty()) << "style " << c.style;
    EXPECT_EQ(reinterpret_cast<HWND>(asked[0].lParam), button);
    // wParam carries the device context that the parent may set colours in, so it must not be
    // null.
    EXPECT_NE(asked[0].wParam, 0u);
    DestroyWindow(button);
  }
}

// The bounding box (parent client coordinates) of the pixels inside `area` that differ
// from `background`; empty when there are none.
RECT InkBox(const RecordingParent& parent, const RECT& area, COLORREF background) {
  // Starts inside out, so the first differing pixel replaces all four sides, and with no such
  // pixel left stays at or beyond right. An area of {16, 16, 204, 104} starts as {204, 104, 16,
  // 16}; a pixel at (50, 40) makes it {50, 40, 51, 41}.
  RECT box{area.right, area.bottom, area.left, area.top};
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (parent.PixelAt(x, y) == background) continue;
      box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                 std::max<LONG>(box.bottom, y + 1)};
    }
  }
  return box;
}

TEST(ButtonTest, PlacesTheCaptionByAlignmentStyle) {
  struct Case {
    DWORD align;
    bool near_left, near_right, near_top, near_bottom;
  };
  // Each style moves the caption along one axis and leaves it centred on the other, which is why a
  // row has a single true.
  const Case cases[] = {
      {BS_LEFT, true, false, false, false},
      {BS_RIGHT, false, true, false, false},
      {BS_TOP, false, false, true, false},
      {BS_BOTTOM, false, false, false, true},
  };
  // Large enough to tell centred from aligned: inside the inset 188 by 88 pixels remain, so a
  // centred caption of up to 164 by 64 keeps at least 12 pixels from each side.
  constexpr RECT kTall{10, 10, 210, 110};
  constexpr int kInset = 6;  // inside the edges and the focus rectangle
  constexpr int kNear = 12;
  RecordingParent parent;
  for (const Case& c : cases) {
    HWND button = parent.Add(WC_BUTTONW, L"Caption", BS_PUSHBUTTON | c.align, kTall, 70);
    UpdateWindow(parent.hwnd());
    const RECT inside{kTall.left + kInset, kTall.top + kInset, kTall.right - kInset, kTall.bottom - kInset};
    const RECT ink = InkBox(parent, inside, GetSysColor(COLOR_BTNFACE));
    // Without any ink the box is inside out and the distances below would mean nothing.
    ASSERT_LT(ink.left, ink.right) << "align " << c.align;
    // The comparison itself is compared with the flag, so a false entry demands a distance of at
    // least kNear.
    EXPECT_EQ(ink.left - inside.left < kNear, c.near_left) << "align " << c.align;
    EXPECT_EQ(inside.right - ink.right < kNear, c.near_right) << "align " << c.align;
    EXPECT_EQ(ink.top - inside.top < kNear, c.near_top) << "align " << c.align;
    EXPECT_EQ(inside.bottom - ink.bottom < kNear, c.near_bottom) << "align " << c.align;
    DestroyWindow(button);
    UpdateWindow(parent.hwnd());
  }
}

TEST(ButtonTest, LeftTextPutsTheCheckBoxOnTheRight) {
  RecordingParent parent;
  // The square of a check box is filled with the window colour and its surroundings are not, so
  // one pixel near each end shows where the square is. The boxes stay unchecked, so no mark covers
  // the sampled pixel.
  const COLORREF box_face = GetSysColor(COLOR_WINDOW);
  HWND normal = parent.Add(WC_BUTTONW, L"Box", BS_AUTOCHECKBOX, RECT{10, 10, 150, 30}, 71);
  HWND left_text = parent.Add(WC_BUTTONW, L"Box", BS_AUTOCHECKBOX | BS_LEFTTEXT, RECT{10, 40, 150, 60}, 72);
  UpdateWindow(parent.hwnd());
  EXPECT_EQ(parent.PixelAt(10 + 6, 20), box_face);
  EXPECT_NE(parent.PixelAt(150 - 6, 20), box_face);
  EXPECT_NE(parent.PixelAt(10 + 6, 50), box_face);
  EXPECT_EQ(parent.PixelAt(150 - 6, 50), box_face);
  DestroyWindow(normal);
  DestroyWindow(left_text);
}

TEST(ButtonTest, SetStyleAndImagesChangeTheButton) {
  RecordingParent parent;
  HWND button = parent.Add(WC_BUTTONW, L"Push", BS_PUSHBUTTON | BS_BITMAP, kButtonRect, 40);
  SendMessageW(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(SendMessageW(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  // Changing the button type must leave the general window style bits as they were.
  EXPECT_TRUE(WindowStyle(button) & WS_CHILD);

  HBITMAP first = CreateBitmap(8, 8, 1, 32, nullptr);
  HBITMAP second = CreateBitmap(8, 8, 1, 32, nullptr);
  // Setting an image answers with the one it replaces, which is null the first time. The button
  // does not own the bitmaps: both are deleted here, after the window that used them is gone.
  EXPECT_EQ(SendMessageW(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(first)), 0);
  EXPECT_EQ(SendMessageW(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(second)),
            reinterpret_cast<LRESULT>(first));
  EXPECT_EQ(SendMessageW(button, BM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(second));
  EXPECT_EQ(SendMessageW(button, BM_GETIMAGE, IMAGE_ICON, 0), 0);
  DestroyWindow(button);
  DeleteObject(first);
  DeleteObject(second);
}

TEST(ButtonTest, GroupBoxLetsTheMouseThrough) {
  RecordingParent parent;
  HWND group = parent.Add(WC_BUTTONW, L"Group", BS_GROUPBOX, RECT{5, 5, 200, 150}, 50);
  HWND push = parent.Add(WC_BUTTONW, L"Push", BS_PUSHBUTTON, kButtonRect, 51);
  // HTTRANSPARENT passes the mouse on to a sibling underneath, so a group box can surround other
  // controls without taking their clicks.
  EXPECT_EQ(SendMessageW(group, WM_NCHITTEST, 0, Point(100, 100)), HTTRANSPARENT);
  EXPECT_NE(SendMessageW(push, WM_NCHITTEST, 0, Point(60, 60)), HTTRANSPARENT);
  // Even mouse messages sent straight to the group box, past any hit test, must not make it click.
  SendMessageW(group, WM_LBUTTONDOWN, MK_LBUTTON, Point(50, 50));
  SendMessageW(group, WM_LBUTTONUP, 0, Point(50, 50));
  EXPECT_TRUE(parent.Commands(group).empty());
}

TEST(ButtonTest, HidesMnemonicUnderlinesWhenCuesAreHidden) {
  RecordingParent parent;
  HWND button = parent.Add(WC_BUTTONW, L"&Underlined", BS_PUSHBUTTON, kButtonRect, 60);
  constexpr WORD kSet = 1;        // UIS_SET
  constexpr WORD kHideAccel = 2;  // UISF_HIDEACCEL
  // Forces a complete repaint and copies the button's 100 by 30 pixels, so two captures differ
  // only if the button draws itself differently.
  auto capture = [&] {
    UpdateWindow(parent.hwnd());
    InvalidateRect(button, nullptr, TRUE);
    UpdateWindow(button);
    std::vector<COLORREF> pixels;
    for (int y = kButtonRect.top; y < kButtonRect.bottom; ++y) {
      for (int x = kButtonRect.left; x < kButtonRect.right; ++x) pixels.push_back(parent.PixelAt(x, y));
    }
    return pixels;
  };
  const std::vector<COLORREF> shown = capture();
  // The action goes in the low word and the flags in the high word, here 0x00020001. The query
  // below must return the accelerator flag alone, with the focus cue still shown.
  SendMessageW(button, WM_UPDATEUISTATE, MAKEWPARAM(kSet, kHideAccel), 0);
  EXPECT_EQ(SendMessageW(button, WM_QUERYUISTATE, 0, 0), kHideAccel);
  const std::vector<COLORREF> hidden = capture();
  EXPECT_NE(shown, hidden);
}

// The number of colours in a rectangle of a PNG file, counted by ImageMagick.
int ColoursIn(const std::filesystem::path& png, const RECT& rect) {
  // ImageMagick's geometry is width x height + left + top, so {130, 10, 260, 110} becomes
  // 130x100+130+10.
  const std::string crop = std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top) + "+" +
                           std::to_string(rect.left) + "+" + std::to_string(rect.top);
  const kelvo::test::RunResult run =
      kelvo::test::RunProgram("/usr/bin/convert", {png.string(), "-crop", crop, "+repage", "-format", "%k", "info:"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Output that is not a number gives 0, which also fails the caller's check for more than one
  // colour.
  return std::atoi(run.out.c_str());
}

TEST(ButtonTest, SurfaceDumpShowsEveryControlPainted) {
  RecordingParent parent;
  const HWND controls[] = {
      parent.Add(WC_BUTTONW, L"Push", BS_PUSHBUTTON, RECT{10, 10, 110, 40}, 1),
      parent.Add(WC_BUTTONW, L"Check", BS_AUTOCHECKBOX, RECT{10, 50, 110, 70}, 2),
      parent.Add(WC_BUTTONW, L"Radio", BS_AUTORADIOBUTTON, RECT{10, 80, 110, 100}, 3),
      parent.Add(WC_BUTTONW, L"Group", BS_GROUPBOX, RECT{130, 10, 260, 110}, 4),
      parent.Add(WC_STATICW, L"Label text", SS_LEFT, RECT{10, 120, 110, 140}, 5),
      parent.Add(WC_STATICW, L"", SS_ETCHEDFRAME, RECT{130, 120, 260, 160}, 6),
      parent.Add(WC_SCROLLBARW, L"", SBS_HORZ, RECT{10, 170, 260, 187}, 7),
      parent.Add(WC_SCROLLBARW, L"", SBS_VERT, RECT{280, 10, 297, 187}, 8),
      parent.Add(WC_SCROLLBARW, L"", SBS_SIZEGRIP, RECT{300, 170, 317, 187}, 9),
  };
  // Everything has to be painted before the dump, which is a picture of the surface as it stands.
  UpdateWindow(parent.hwnd());
  const std::filesystem::path png = kelvo::test::MakeTempDir("dump") / "controls.png";
  ASSERT_TRUE(null_host::DumpSurfacePng(parent.hwnd(), png.string()));
  RECT frame{};
  GetWindowRect(parent.hwnd(), &frame);
  for (HWND control : controls) {
    ASSERT_NE(control, nullptr);
    RECT rect{};
    GetWindowRect(control, &rect);
    // The picture begins at the corner of the parent's window, frame included, while control
    // rectangles are in screen coordinates, so the window's origin is subtracted.
    OffsetRect(&rect, -frame.left, -frame.top);
    // A control that painted nothing would leave its rectangle in a single colour. This shows that
    // something was drawn, not that it looks right.
    EXPECT_GT(ColoursIn(png, rect), 1) << "control " << GetDlgCtrlID(control);
  }
}

}  // namespace
}  // namespace kp::ui
