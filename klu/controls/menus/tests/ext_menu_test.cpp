// SPDX-License-Identifier: GPL-3.0-or-later
// Context menus of the suite: choosing by keys and by the mouse, sub-menus, presses outside,
// Alt, one menu at a time, and where a menu opens near the screen's edges.
#include "klu/controls/menus/ext_menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kba/kim_info.h"
#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_log.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"

namespace {

namespace null_host = kp::ui::null_host;

// Input queued from an idle step, as the host hands it over: the menu's own loop reads it.
void QueueKey(UINT vk) {
  null_host::WhenIdle([vk] {
    kp::ui::InjectKey(vk, true);
    kp::ui::InjectKey(vk, false);
  });
}
void QueueMove(std::function<POINT()> where) {
  null_host::WhenIdle([where] { kp::ui::InjectMouseMove(where()); });
}
void QueuePress(std::function<POINT()> where) {
  null_host::WhenIdle([where] {
    kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, true, where());
    kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, false, where());
  });
}
constexpr UINT kOpen = 100, kSave = 101, kGrey = 102, kInner = 200, kInnerToo = 201;

class Menus : public testing::Test {
 protected:
  void SetUp() override {
    theThemeManager.Initialize(3, 0, 100, 0);
    log_.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
      if (message == WM_COMMAND) commands_.push_back(LOWORD(wParam));
      if (message == WM_LBUTTONDOWN) ++presses_;
      return std::nullopt;
    });
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 600, 500, nullptr,
                             nullptr, nullptr, nullptr);
    SetFocus(owner_);  // a context menu's owner has the keyboard
    sub_ = CreatePopupMenu();
    AppendMenuW(sub_, MF_STRING, kInner, L"&Inner");
    AppendMenuW(sub_, MF_STRING, kInnerToo, L"Inner &too");
    menu_ = CreatePopupMenu();
    AppendMenuW(menu_, MF_STRING, kOpen, L"&Open\tCtrl+O");
    AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu_, MF_STRING, kSave, L"&Save");
    AppendMenuW(menu_, MF_STRING | MF_GRAYED, kGrey, L"&Grey");
    AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(sub_), L"&More");
  }
  void TearDown() override {
    DestroyMenu(menu_);
    DestroyWindow(owner_);
    theThemeManager.Release();
  }
  UINT Track(UINT flags = TPM_RETURNCMD, POINT at = POINT{200, 200}) {
    return ExtTrackPopupMenu(menu_, flags, at.x, at.y, 0, owner_, nullptr, TRUE);
  }
  // The screen point in the middle of item `index` of the open level `level`.
  static POINT ItemPoint(const CExtMenuPopup* level, int index) {
    const RECT& r = level->Item(index).rcItem;
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(level->m_hWnd, &p);
    return p;
  }
  // The first level of the open menu: the one the menu's owner owns.
  static CExtMenuPopup* OpenLevel() {
    for (HWND w = FindWindowExW(nullptr, nullptr, L"KLU_WND_EXTMENUPOPUP", nullptr); w;
         w = FindWindowExW(nullptr, w, L"KLU_WND_EXTMENUPOPUP", nullptr)) {
      const HWND owner = GetWindow(w, GW_OWNER);
      wchar_t name[64]{};
      GetClassNameW(owner, name, 64);
      if (std::wstring(name) != L"KLU_WND_EXTMENUPOPUP") return static_cast<CExtMenuPopup*>(CWnd::FromHandlePermanent(w));
    }
    return nullptr;
  }

  null_host::Scope host_;
  null_host::MessageLog log_{L"MenuOwner"};
  HWND owner_ = nullptr;
  HMENU menu_ = nullptr, sub_ = nullptr;
  std::vector<UINT> commands_;
  int presses_ = 0;
};

struct KeyCase {
  std::vector<UINT> keys;
  UINT command;
};

TEST_F(Menus, KeysWalkTheItemsAndEnterChooses) {
  const KeyCase cases[] = {
      {{VK_DOWN, VK_RETURN}, kOpen},
      {{VK_DOWN, VK_DOWN, VK_RETURN}, kSave},                   // the separator is skipped
      {{VK_UP, VK_RIGHT, VK_DOWN, VK_DOWN, VK_RETURN}, kInnerToo},  // into the sub-menu
      {{'S'}, kSave},                                           // a mnemonic chooses at once
      {{VK_UP, VK_UP, VK_RETURN, VK_ESCAPE}, 0},                // a greyed item is not chosen
      {{VK_UP, VK_RIGHT, VK_ESCAPE, VK_ESCAPE}, 0},             // Escape closes level by level
  };
  for (const KeyCase& c : cases) {
    for (UINT vk : c.keys) QueueKey(vk);
    EXPECT_EQ(Track(), c.command) << c.keys.size() << " keys";
    EXPECT_EQ(OpenLevel(), nullptr);
  }
  EXPECT_TRUE(commands_.empty()) << "with TPM_RETURNCMD nothing is posted";
}

TEST_F(Menus, APressChoosesAndTheFirstMoveOnlyRecords) {
  const auto on_save = [] { return ItemPoint(OpenLevel(), 2); };
  QueueMove(on_save);
  null_host::WhenIdle([] { EXPECT_EQ(OpenLevel()->HotItem(), -1) << "a pointer that has not moved highlights nothing"; });
  QueueMove([on_save] { return POINT{on_save().x + 1, on_save().y}; });
  null_host::WhenIdle([] { EXPECT_EQ(OpenLevel()->HotItem(), 2); });
  QueuePress([] { return ItemPoint(OpenLevel(), 3); });  // greyed: nothing
  null_host::WhenIdle([] { EXPECT_NE(OpenLevel(), nullptr); });
  QueuePress(on_save);
  EXPECT_EQ(Track(0), 0u) << "without TPM_RETURNCMD the command is posted";
  null_host::PumpMessages();
  EXPECT_EQ(commands_, std::vector<UINT>{kSave});
}

TEST_F(Menus, ASubMenuOpensAfterTheDelayAndAnItemInsideIsChosen) {
  const auto on_more = [] { return ItemPoint(OpenLevel(), 4); };
  QueueMove(on_more);
  QueueMove([on_more] { return POINT{on_more().x + 1, on_more().y}; });
  null_host::WhenIdle([] { EXPECT_EQ(OpenLevel()->Child(), nullptr) << "not before the show delay"; });
  // The show delay passes on the virtual clock: the level's timer opens the sub-menu.
  null_host::WhenIdle([] {
    null_host::AdvanceClock(1000);
    EXPECT_NE(OpenLevel()->Child(), nullptr);
  });
  const auto on_inner = [] {
    const CExtMenuPopup* sub = OpenLevel()->Child();
    return sub ? ItemPoint(sub, 0) : POINT{0, 0};
  };
  QueueMove(on_inner);
  QueueMove([on_inner] { return POINT{on_inner().x + 1, on_inner().y}; });
  QueuePress(on_inner);
  EXPECT_EQ(Track(), kInner);
}

TEST_F(Menus, APressOutsideClosesAndReachesTheWindowBelow) {
  QueueMove([] { return POINT{150, 150}; });
  QueuePress([] { return POINT{150, 150}; });
  EXPECT_EQ(Track(), 0u);
  null_host::PumpMessages();
  EXPECT_EQ(presses_, 1) << "the press that closed the menu reached the owner";
  // Alt closes it as well.
  QueueKey(VK_MENU);
  EXPECT_EQ(Track(), 0u);
}

TEST_F(Menus, OneMenuAtATimeAndMenusStayOnScreen) {
  UINT nested = 1;
  null_host::WhenIdle([&] {
    nested = Track();
    RECT r{};
    GetWindowRect(OpenLevel()->m_hWnd, &r);
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 200);
  });
  QueueKey(VK_ESCAPE);
  EXPECT_EQ(Track(), 0u);
  EXPECT_EQ(nested, 0u) << "a second menu while one is open shows nothing";
  // Near the bottom right corner the menu opens to the left of and above the point.
  null_host::WhenIdle([] {
    RECT r{};
    GetWindowRect(OpenLevel()->m_hWnd, &r);
    EXPECT_EQ(r.right, 1910);
    EXPECT_EQ(r.bottom, 1070);
  });
  QueueKey(VK_ESCAPE);
  EXPECT_EQ(Track(TPM_RETURNCMD, POINT{1910, 1070}), 0u);
}

TEST_F(Menus, LabelItemsShowTheColourOfTheirLabel) {
  KbaInit();
  const sLabelInfo labels[2] = {{L"Keep", RGB(0, 200, 0)}, {L"Print", RGB(0, 0, 255)}};
  KimInfoSetLabelInfo(2, labels);
  const HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 1925, L"Keep");
  AppendMenuW(menu, MF_STRING, 1926, L"Print");
  CExtMenuMaster master;
  master.SetOwner(owner_);
  CExtMenuPopup level;
  const RECT anchor{0, 0, 10, 10};
  ASSERT_TRUE(level.Create(owner_, &master, &anchor, menu, TRUE, FALSE, TRUE, TRUE, TRUE));
  const HDC screen = GetDC(nullptr);
  const HDC dc = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 400);
  const HGDIOBJ previous = SelectObject(dc, bitmap);
  for (int i = 0; i < 2; ++i) {
    level.DrawItem(dc, i, FALSE, FALSE);
    const RECT& r = level.Item(i).rcItem;
    // The middle of the 14-pixel swatch in the icon column.
    const int x = r.left + (22 - 14) / 2 + 7, y = r.top + (r.bottom - r.top - 14) / 2 + 7;
    EXPECT_EQ(GetPixel(dc, x, y), labels[i].color) << i;
  }
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  level.DestroyWindow();
  DestroyMenu(menu);
  KbaDone();
}

}  // namespace
