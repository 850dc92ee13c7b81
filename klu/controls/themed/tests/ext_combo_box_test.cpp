// SPDX-License-Identifier: GPL-3.0-or-later
// The combo box base: the dropped list as wide as the box or as the longest entry with the
// list's borders, and the focus back on the box when the list closes; the parent still hears
// both notifications.
#include "klu/controls/themed/ext_combo_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klu/controls/theme/theme_manager.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

constexpr UINT kId = 7;

// The drop-down list's borders and scroll bar as they stand when the list is about to open.
int ListFrame(HWND combo) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
  RECT window{}, client{};
  GetWindowRect(info.hwndList, &window);
  GetClientRect(info.hwndList, &client);
  return (window.right - window.left) - (client.right - client.left);
}

class Parent : public CWnd {
 public:
  std::vector<int> codes;
  int frame = -1;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    const int code = HIWORD(wParam);
    if (message == WM_COMMAND && LOWORD(wParam) == kId && (code == CBN_DROPDOWN || code == CBN_CLOSEUP)) {
      codes.push_back(code);
      if (code == CBN_DROPDOWN) frame = ListFrame(reinterpret_cast<HWND>(lParam));
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class ExtComboBoxTest : public testing::Test {
 protected:
  void SetUp() override {
    theThemeManager.Initialize(3, 0, 100, 0);
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    ASSERT_TRUE(combo_.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, RECT{10, 10, 130, 200}, &parent_, kId));
    other_ = CreateWindowExW(0, L"Edit", nullptr, WS_CHILD | WS_VISIBLE, 200, 10, 80, 20, parent_.m_hWnd, nullptr,
                             nullptr, nullptr);
  }
  void TearDown() override {
    combo_.DestroyWindow();
    parent_.DestroyWindow();
    theThemeManager.Release();
  }
  int Dropped() {
    combo_.ShowDropDown(TRUE);
    const int width = combo_.GetDroppedWidth();
    combo_.ShowDropDown(FALSE);
    return width;
  }
  int BoxWidth() const {
    RECT box{};
    GetWindowRect(combo_.m_hWnd, &box);
    return box.right - box.left;
  }
  // The entry's width in the look object's dialog font, and the list's borders and bar.
  int TextWidth(const std::wstring& text) {
    const HDC dc = GetDC(combo_.m_hWnd);
    const HGDIOBJ old = SelectObject(dc, theThemeManager.GetDialogFont());
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(combo_.m_hWnd, dc);
    return size.cx;
  }

  null_host::Scope host_;
  Parent parent_;
  CExtComboBox combo_;
  HWND other_ = nullptr;
};

TEST_F(ExtComboBoxTest, TheListIsAsWideAsTheBoxOrTheLongestEntry) {
  EXPECT_EQ(BoxWidth(), Dropped()) << "no entries";
  combo_.AddString(L"Red");
  combo_.AddString(L"Green");
  EXPECT_EQ(BoxWidth(), Dropped()) << "short entries never make it narrower";
  const std::wstring longest = L"A rather long entry that needs far more room than the box offers";
  combo_.AddString(longest.c_str());
  ASSERT_GT(TextWidth(longest), BoxWidth());
  const int dropped = Dropped();
  ASSERT_GT(parent_.frame, 0);
  EXPECT_EQ(TextWidth(longest) + parent_.frame + 6, dropped);
  EXPECT_EQ((std::vector<int>{CBN_DROPDOWN, CBN_CLOSEUP, CBN_DROPDOWN, CBN_CLOSEUP, CBN_DROPDOWN, CBN_CLOSEUP}),
            parent_.codes)
      << "the parent hears both notifications too";
}

TEST_F(ExtComboBoxTest, TheBoxTakesTheFocusWhenTheListCloses) {
  combo_.AddString(L"Red");
  combo_.ShowDropDown(TRUE);
  SetFocus(other_);
  combo_.ShowDropDown(FALSE);
  EXPECT_EQ(combo_.m_hWnd, GetFocus());
}

}  // namespace
