// SPDX-License-Identifier: GPL-3.0-or-later
// The themed combo box: frame and button states from the pointer, the dropped list and
// enabling, as the look object draws them, in schemes 0 and 3; the item in the grey text
// colour when disabled; the list's one-colour border, or the system border with keep list;
// the scheme's colours for its parts; Enter swallowed and the focus handed on.
#include "klu/controls/themed/theme_combo_box.h"

#include <gtest/gtest.h>

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/tests/themed_paint.h"
#include "platform/gdi/draw.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;
using themed_test::Drawn;
using themed_test::kTextTolerance;
using themed_test::Shown;
using themed_test::ShownNear;

constexpr UINT kId = 9;

// The parameter is the scheme number. The combo box is not created in SetUp, because the tests
// choose its keep-list setting first.
class ThemeComboBoxTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // The standard classes have to be registered before the windows that use them are created
    // below.
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(GetParam(), 0, 100, 0);
    // Placed at (50, 50), so that the screen point (5, 5) lies outside the parent and the combo
    // box; the tests use it for a pointer that is elsewhere.
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE, 50, 50, 400, 300, nullptr, nullptr));
    other_ = CreateWindowExW(0, L"Edit", nullptr, WS_CHILD | WS_VISIBLE, 200, 10, 80, 20, parent_.m_hWnd, nullptr,
                             nullptr, nullptr);
  }
  void Create(int keepList = 0) {
    combo_.useScheme = 1;
    // Both settings are made before the window exists, since creation is when the list is
    // subclassed or left alone. A test may call this again after destroying the window.
    combo_.keepList = keepList;
    // The height of 190 includes the dropped list; the closed box takes its height from its font.
    ASSERT_TRUE(
        combo_.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, RECT{10, 10, 150, 200}, &parent_, kId));
    for (const wchar_t* text : {L"Luminance", L"Red", L"Green"}) combo_.AddString(text);
    combo_.SetCurSel(0);
  }
  void TearDown() override {
    combo_.DestroyWindow();
    parent_.DestroyWindow();
    theThemeManager.Release();
  }
  COMBOBOXINFO Info() const {
    COMBOBOXINFO info{};
    // The size must be filled in, or the query fails. The structure is fetched anew on each call,
    // so its handles stay right after the box is created again.
    info.cbSize = sizeof info;
    combo_.GetComboBoxInfo(&info);
    return info;
  }
  POINT Screen(POINT client) const {
    ClientToScreen(combo_.m_hWnd, &client);
    return client;
  }
  RECT Client() const {
    RECT client{};
    GetClientRect(combo_.m_hWnd, &client);
    return client;
  }
  // The frame's left column and top row, and the whole button, as shown and as the look
  // object draws them for the states.
  void ExpectDrawnIn(int frame, int button) {
    const RECT client = Client();
    const RECT rcButton = Info().rcButton;
    // Three columns at the left edge over the full height, which keeps the comparison away from
    // the item's text.
    const RECT frameEdge{0, 0, 3, client.bottom};
    // The button is drawn after the frame, since it lies on top of it. The same drawing serves
    // both comparisons.
    const auto draw = [&](HDC dc) {
      theThemeManager.DrawComboFrame(dc, combo_.m_hWnd, client, frame, 0, TRUE);
      theThemeManager.DrawComboDropButton(dc, combo_.m_hWnd, rcButton, button, TRUE);
    };
    EXPECT_EQ(Drawn(combo_.m_hWnd, frameEdge, draw), Shown(combo_.m_hWnd, frameEdge)) << "frame state " << frame;
    EXPECT_EQ(Drawn(combo_.m_hWnd, rcButton, draw), Shown(combo_.m_hWnd, rcButton)) << "button state " << button;
  }

  null_host::Scope host_;
  CWnd parent_;
  CThemeComboBox combo_;
  HWND other_ = nullptr;
};

TEST_P(ThemeComboBoxTest, FrameAndButtonStatesFollowPointerListAndEnabling) {
  Create();
  const RECT button = Info().rcButton;
  const POINT onButton{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
  // The expected numbers are 1 for normal, 2 for hot, 3 for dropped and 4 for disabled. Over the
  // field the frame is hot while the button stays normal; over the button both are hot.
  struct Case {
    const char* what;
    std::function<void()> act;
    int frame, button;
  };
  // The cases run in order and build on each other: the pointer stays at (5, 5) from the fourth
  // case on, which is why closing the list leads back to normal and not to hot.
  const Case cases[] = {
      {"pointer away",
       [&] {
         null_host::MoveMouse(POINT{5, 5});
       },
       1, 1},
      {"over the field",
       [&] {
         null_host::MoveMouse(Screen(POINT{20, 8}));
       },
       2, 1},
      {"over the button", [&] { null_host::MoveMouse(Screen(onButton)); }, 2, 2},
      {"left through the button",
       [&] {
         null_host::MoveMouse(POINT{5, 5});
       },
       1, 1},
      {"dropped", [&] { combo_.ShowDropDown(TRUE); }, 3, 3},
      {"closed", [&] { combo_.ShowDropDown(FALSE); }, 1, 1},
      {"disabled", [&] { combo_.EnableWindow(FALSE); }, 4, 4},
  };
  for (const Case& c : cases) {
    c.act();
    EXPECT_EQ(c.frame, combo_.GetFrameState()) << c.what;
    EXPECT_EQ(c.button, combo_.GetButtonState()) << c.what;
    ExpectDrawnIn(c.frame, c.button);
  }
}

TEST_P(ThemeComboBoxTest, TheItemTakesTheWindowTextOrTheGreyTextColour) {
  Create();
  const RECT item = Info().rcItem;
  const int scheme = theThemeManager.GetScheme(TRUE);
  const COLORREF text = theThemeManager.GetSysColor(COLOR_WINDOWTEXT, scheme);
  const COLORREF grey = theThemeManager.GetSysColor(COLOR_GRAYTEXT, scheme);
  // Counts pixels inside the item's rectangle only, so the arrow on the drop-down button does not
  // add to the result.
  const auto ink = [&](COLORREF colour) { return ShownNear(combo_.m_hWnd, item, colour, kTextTolerance / 2); };
  EXPECT_GT(ink(text), 10);
  combo_.EnableWindow(FALSE);
  // The grey has to replace the text colour completely; glyphs painted in both would fail here.
  EXPECT_EQ(0, ink(text));
  EXPECT_GT(ink(grey), 10);
  combo_.SetCurSel(-1);
  const std::vector<COLORREF> empty = Shown(combo_.m_hWnd, item);
  // Comparing with a row of copies of the first pixel checks that the whole area has one colour,
  // whatever that colour is.
  EXPECT_EQ(std::vector<COLORREF>(empty.size(), empty.front()), empty) << "no selection, no text";
}

TEST_P(ThemeComboBoxTest, TheListBorderIsTheShadowColourUnlessTheListIsKept) {
  Create();
  // A list object exists right after creation, before the list has been dropped for the first
  // time.
  ASSERT_NE(nullptr, combo_.GetListBox());
  combo_.ShowDropDown(TRUE);
  const HWND list = Info().hwndList;
  const COLORREF shadow = theThemeManager.GetSysColor(COLOR_BTNSHADOW, -1);
  // Forces the border to be painted at once, so that the pixels read below are not left over from
  // an earlier painting.
  RedrawWindow(list, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  RECT window{};
  GetWindowRect(list, &window);
  // The border lies outside the client area, so a window DC is needed; its origin is the window's
  // top left corner.
  const HDC dc = GetWindowDC(list);
  // One point each on the top left corner, the right edge and the bottom edge.
  for (const POINT p :
       {POINT{0, 0}, POINT{window.right - window.left - 1, 5}, POINT{5, window.bottom - window.top - 1}}) {
    EXPECT_EQ(shadow, GetPixel(dc, p.x, p.y)) << p.x << "," << p.y;
  }
  ReleaseDC(list, dc);
  combo_.ShowDropDown(FALSE);
  combo_.DestroyWindow();
  // Destroying the combo box must also let go of the list's object, so that the same C++ object
  // can be created again with other settings.
  EXPECT_EQ(nullptr, combo_.GetListBox());
  Create(1);
  EXPECT_EQ(nullptr, combo_.GetListBox()) << "keep list never subclasses";
  EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(Info().hwndList));
}

TEST_P(ThemeComboBoxTest, PartsAreColouredInTheScheme) {
  Create();
  const int scheme = theThemeManager.GetScheme(TRUE);
  const HDC dc = GetDC(combo_.m_hWnd);
  for (const UINT message : {WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX}) {
    // The answer to a colour request is a brush handle. The brush gives the background, while the
    // text colours are set in the DC that came with the message.
    const auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(combo_.m_hWnd, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(Info().hwndList)));
    ASSERT_NE(nullptr, brush);
    LOGBRUSH logged{};
    GetObjectW(brush, sizeof logged, &logged);
    EXPECT_EQ(theThemeManager.GetSysColor(COLOR_WINDOW, scheme), logged.lbColor);
    EXPECT_EQ(theThemeManager.GetSysColor(COLOR_WINDOWTEXT, scheme), GetTextColor(dc));
    EXPECT_EQ(theThemeManager.GetSysColor(COLOR_WINDOW, scheme), GetBkColor(dc));
  }
  ReleaseDC(combo_.m_hWnd, dc);
}

TEST_P(ThemeComboBoxTest, TheDroppedListAsksTheComboForItsColours) {
  Create();
  const HWND list = Info().hwndList;
  const HDC dc = GetDC(list);
  // The list's colour request, as its window reflects it back to the list's object.
  ASSERT_TRUE(CWnd::FromHandlePermanent(list) != nullptr);
  // Sent to the parent, which passes it on to the object that belongs to the list's handle. This
  // depends on the permanent object asserted above.
  const auto brush = reinterpret_cast<HBRUSH>(
      SendMessageW(parent_.m_hWnd, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(list)));
  LOGBRUSH logged{};
  GetObjectW(brush, sizeof logged, &logged);
  const int scheme = theThemeManager.GetScheme(TRUE);
  EXPECT_EQ(theThemeManager.GetSysColor(COLOR_WINDOW, scheme), logged.lbColor);
  EXPECT_EQ(theThemeManager.GetSysColor(COLOR_WINDOWTEXT, scheme), GetTextColor(dc));
  ReleaseDC(list, dc);
}

TEST_P(ThemeComboBoxTest, EnterIsSwallowedAndTheFocusHandedOn) {
  Create();
  combo_.focusWindow = other_;
  SetFocus(combo_.m_hWnd);
  // The message is passed straight to the walk without a message loop; TRUE means it was handled
  // there and would not be dispatched.
  MSG enter{combo_.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_TRUE(CWnd::WalkPreTranslateTree(parent_.m_hWnd, &enter));
  EXPECT_EQ(other_, GetFocus());
  // Other keys must pass through, or the arrow keys could no longer change the selection.
  MSG other{combo_.m_hWnd, WM_KEYDOWN, VK_DOWN, 0, 0, {}};
  EXPECT_FALSE(CWnd::WalkPreTranslateTree(parent_.m_hWnd, &other));
}

INSTANTIATE_TEST_SUITE_P(Schemes, ThemeComboBoxTest, testing::Values(0, 3));

}  // namespace
