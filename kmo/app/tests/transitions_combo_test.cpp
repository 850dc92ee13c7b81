// SPDX-License-Identifier: GPL-3.0-or-later
// The transition chooser on the headless host with the language module: its entries under the
// family headers with the codes as item data, header rows skipped in the direction of the last
// Up or Down key when a click in the open list ends on one, and the closed box's text.
#include "kmo/app/transitions_combo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/tests/language_module.h"
#include "kmo/engine/code_names.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/listbox.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace null_host = kp::ui::null_host;
constexpr UINT kPlaceholder = 22698;

class TransitionsCombo : public testing::Test {
 protected:
  // The runtime and the theme manager are up before any window is created, and the static control
  // exists before the combo box is made from it through the same control ID. A failed ASSERT here
  // skips the test body, but TearDown still runs.
  void SetUp() override {
    KbaInit();
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(-1, -1, 100, 0);
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr));
    ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 10, 250, 20, parent_.m_hWnd,
                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kPlaceholder)), nullptr, nullptr);
    ASSERT_GE(combo_.CreateFromPlaceholder(&parent_, kPlaceholder), 0);
  }
  // Undoes SetUp in reverse: the child window goes before its parent, and the theme manager and
  // the runtime go last.
  void TearDown() override {
    combo_.DestroyWindow();
    parent_.DestroyWindow();
    theThemeManager.Release();
    KbaDone();
  }
  // The entry index of the header of family `family` (1 for the first).
  int Header(int family) {
    int seen = 0;
    for (int index = 0; index < combo_.GetCount(); ++index) {
      // The count goes up on header rows only, because && stops at the first false operand. With
      // fewer than `family` headers the loop runs out and the answer is -1.
      if (combo_.IsGroupHeader(index) && ++seen == family) return index;
    }
    return -1;
  }
  // Opens the list, presses the key in it (none for 0) and clicks the entry.
  void ClickInOpenList(UINT key, int entry) {
    ::SetFocus(combo_.m_hWnd);
    // The list is opened before the key is pressed, so that the key acts in the open list and not
    // on the closed box.
    combo_.ShowDropDown(TRUE);
    if (key) null_host::PressKey(key);
    COMBOBOXINFO info{};
    // CB_GETCOMBOBOXINFO needs the structure's size filled in beforehand; without it no list
    // window handle comes back.
    info.cbSize = sizeof info;
    ::SendMessageW(combo_.m_hWnd, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
    ::SendMessageW(info.hwndList, LB_SETTOPINDEX, static_cast<WPARAM>(entry), 0);
    // Read after the scroll to `entry`, since the rectangle depends on the scroll position. It is
    // in the list's client coordinates, so its middle is converted to screen coordinates for the
    // click.
    RECT rect{};
    ::SendMessageW(info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(&rect));
    POINT at{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ::ClientToScreen(info.hwndList, &at);
    null_host::Click(at);
  }
  // Gives the code and not the list index: the two differ because header rows take up indexes too.
  int ChosenCode() { return static_cast<int>(combo_.GetItemData(combo_.GetCurSel())); }

  // Declared first, so it is constructed before the window objects and destroyed after them.
  null_host::Scope host_;
  const KluLanguageModule texts_;
  CWnd parent_;
  CTransitionsComboBox combo_;
};

TEST_F(TransitionsCombo, EveryTransitionStandsUnderItsFamilysHeaderWithItsCodeAsData) {
  // 155 transitions (code 0 and codes 2 to 155) and 37 headers make 192 rows.
  ASSERT_EQ(combo_.GetCount(), 192);
  std::vector<int> codes;
  int headers = 0;
  for (int index = 0; index < combo_.GetCount(); ++index) {
    CString text;
    combo_.GetLBText(index, text);
    if (!combo_.IsGroupHeader(index)) {
      codes.push_back(static_cast<int>(combo_.GetItemData(index)));
      EXPECT_EQ(std::wstring(text.GetString()), std::wstring(GetTransitionName(codes.back(), L"", FALSE).GetString()));
      continue;
    }
    // `headers` is both the position in the family table and the running count: the first header
    // reads element 0, and after the loop the value is the number of headers.
    const SKmoTransitionFamily& family = GetTransitionFamilies()[static_cast<size_t>(headers++)];
    CString caption;
    caption.LoadStringW(family.caption);
    EXPECT_EQ(std::wstring(text.GetString()), std::wstring(caption.GetString()));
    // A header in the last row would fail here too, as the index past the end counts as a header.
    ASSERT_FALSE(combo_.IsGroupHeader(index + 1)) << "a header is followed by its family's first transition";
    EXPECT_EQ(static_cast<int>(combo_.GetItemData(index + 1)), family.first);
  }
  EXPECT_EQ(headers, 37);
  // Code 1 is not in the list, so the expected codes go from 0 straight to 2.
  std::vector<int> expected{0};
  for (int code = 2; code <= 155; ++code) expected.push_back(code);
  EXPECT_EQ(codes, expected);
  for (const int outside : {-1, 192}) EXPECT_TRUE(combo_.IsGroupHeader(outside)) << outside;
}

TEST_F(TransitionsCombo, AChoiceEndingOnAHeaderMovesPastItInTheLastKeysDirection) {
  struct Case {
    UINT key;
    int family;
    int code;
  };
  // Family 5 starts at code 25: with no key the choice moves down to 25, with Up it moves back to
  // 24, the last of family 4. Above the first header there is no entry, so Up ends on code 0 just
  // as Down does.
  const Case cases[] = {{0, 5, 25}, {VK_UP, 5, 24}, {VK_UP, 2, 6}, {VK_DOWN, 2, 7}, {VK_UP, 1, 0}, {VK_DOWN, 1, 0}};
  for (const Case& c : cases) {
    combo_.SetCurSel(Header(c.family) + 3);
    ClickInOpenList(c.key, Header(c.family));
    EXPECT_FALSE(combo_.GetDroppedState());
    EXPECT_EQ(ChosenCode(), c.code) << "family " << c.family << " key " << c.key;
    // Skipping a header uses up the key's direction, so it cannot steer a later choice.
    EXPECT_EQ(combo_.KeyDirection(), 0);
  }
  ClickInOpenList(VK_UP, Header(3) + 2);
  EXPECT_EQ(ChosenCode(), 16) << "a transition stays chosen";
  // The click ended on a transition, nothing was skipped, and the direction of Up is still held.
  EXPECT_EQ(combo_.KeyDirection(), -1);
}

// The pixels of a 250 x 20 picture drawn by `paint` in the combo box's font.
template <typename Paint>
std::vector<COLORREF> Pixels(HWND combo, Paint paint) {
  const HDC screen = ::GetDC(combo);
  const HDC dc = ::CreateCompatibleDC(screen);
  // Made from the window's DC: a fresh memory DC holds a monochrome bitmap, and a bitmap
  // compatible with it would lose the colours.
  const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 250, 20);
  const HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
  const HGDIOBJ oldFont = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(combo, WM_GETFONT, 0, 0)));
  paint(dc, RECT{0, 0, 250, 20});
  // Row by row from the top, so front() is the upper left pixel and back() the lower right one.
  std::vector<COLORREF> pixels;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 250; ++x) pixels.push_back(::GetPixel(dc, x, y));
  }
  ::SelectObject(dc, oldFont);
  ::SelectObject(dc, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::ReleaseDC(combo, screen);
  return pixels;
}

TEST_F(TransitionsCombo, TheClosedBoxShowsFamilyAndNameExceptForNoTransition) {
  CString family;
  family.LoadStringW(GetTransitionFamilies()[0].caption);
  struct Case {
    int code;
    CString shown;
  };
  const Case cases[] = {{4, family + L" - " + GetTransitionName(4, L"", FALSE)}, {0, GetTransitionName(0, L"", FALSE)}};
  for (const Case& c : cases) {
    // The first family's codes run 0, 2, 3, 4, so code 4 stands four rows below the header, while
    // code 0 stands one row below it.
    const int entry = static_cast<int>(Header(1) + (c.code == 0 ? 1 : c.code));
    ASSERT_EQ(static_cast<int>(combo_.GetItemData(entry)), c.code);
    combo_.SetCurSel(entry);
    const auto drawn = Pixels(combo_.m_hWnd, [&](HDC dc, RECT rect) {
      DRAWITEMSTRUCT draw{};
      draw.CtlType = ODT_COMBOBOX;
      draw.itemID = static_cast<UINT>(entry);
      draw.itemAction = ODA_DRAWENTIRE;
      // This state marks the drawing as that of the closed box's own field; without it the entry
      // would be drawn as a row of the list.
      draw.itemState = ODS_COMBOBOXEDIT;
      draw.hDC = dc;
      draw.rcItem = rect;
      draw.itemData = combo_.GetItemData(entry);
      combo_.DrawItem(&draw);
    });
    const auto expected = Pixels(combo_.m_hWnd, [&](HDC dc, RECT rect) {
      ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
      ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
      ::ExtTextOutW(dc, 2, 2, ETO_OPAQUE | ETO_CLIPPED, &rect, c.shown.GetString(), static_cast<UINT>(c.shown.GetLength()),
                    nullptr);
    });
    // Compares whole pictures, background included, and names the expected text on failure instead
    // of listing pixel values.
    EXPECT_TRUE(drawn == expected) << kp::WideToUtf8(c.shown.GetString());
  }
}

TEST_F(TransitionsCombo, ADisabledChooserDrawsEveryEntryOnTheButtonFaceWithoutHighlight) {
  struct Case {
    BOOL enabled;
    int entry;
    int background;
  };
  // Entry 2 is a transition and entry 0 the first family's header, which gets no highlight even in
  // an enabled box.
  const Case cases[] = {{TRUE, 2, COLOR_HIGHLIGHT}, {TRUE, 0, COLOR_BTNFACE}, {FALSE, 2, COLOR_BTNFACE}};
  for (const Case& c : cases) {
    combo_.EnableWindow(c.enabled);
    const auto drawn = Pixels(combo_.m_hWnd, [&](HDC dc, RECT rect) {
      DRAWITEMSTRUCT draw{};
      draw.CtlType = ODT_COMBOBOX;
      draw.itemID = static_cast<UINT>(c.entry);
      draw.itemAction = ODA_DRAWENTIRE;
      // Every case says selected and none says disabled, so the last case passes only if DrawItem
      // takes the disabled state from the window itself.
      draw.itemState = ODS_SELECTED;
      draw.hDC = dc;
      draw.rcItem = rect;
      draw.itemData = combo_.GetItemData(c.entry);
      combo_.DrawItem(&draw);
    });
    // The two opposite corners show that the background fills the whole rectangle and not just the
    // area behind the text.
    EXPECT_EQ(drawn.front(), ::GetSysColor(c.background)) << c.enabled << " " << c.entry;
    EXPECT_EQ(drawn.back(), ::GetSysColor(c.background));
  }
}

}  // namespace
