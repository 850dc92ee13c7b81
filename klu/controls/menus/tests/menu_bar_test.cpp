// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar: its layouts (full, compact, aligned, the icon bar), the mouse on its items
// and on an open drop-down, the keys through the menu hook (Alt with a mnemonic, arrows,
// Enter, Escape and keyboard mode), the expander, and the open item's face.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/tests/control_pixels.h"
#include "klu/tests/resource_module_suite.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_log.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

constexpr UINT kBarMenu = 3100, kIconMenu = 2026;
constexpr UINT kCopy = 10386, kPaste = 10420, kCut = 10391, kRename = 10434, kCopyTo = 10387;
constexpr int kFile = 0, kEdit = 1, kNow = 3;
// A key pressed with Alt held.
constexpr UINT kAlt = 0x10000;

class MenuBarTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { module_ = resource_module_suite::Open("Software\\KelvoMenuBarTest", "barmenus.res"); }
  static void TearDownTestSuite() { resource_module_suite::Close(module_); }
  void SetUp() override {
    KbaDeleteRegKeyRecursiveW(L"CommandConfig", 0);
    CCommandTable::Initialize();
    theThemeManager.Initialize(3, 0, 100, 0);
    log_.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
      if (message == WM_COMMAND) commands_.push_back(LOWORD(wParam));
      if (message == WM_SYSKEYDOWN) sysKeys_.push_back(static_cast<UINT>(wParam));
      if (message == WM_KEYDOWN) keys_.push_back(static_cast<UINT>(wParam));
      return std::nullopt;
    });
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 50, 300, 600, 200, nullptr,
                             nullptr, nullptr, nullptr);
    // The bar's window lives in a frame of its own; the owner, which gets the commands, has no
    // update handlers, so its commands stay enabled.
    frame_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 50, 50, 600, 30, nullptr,
                             nullptr, nullptr, nullptr);
    parent_.Attach(frame_);
    SetFocus(owner_);
  }
  void TearDown() override {
    CExtMenuMaster::SetModuleBarMaster(nullptr);
    host_.reset();
    master_.reset();
    parent_.Detach();
    DestroyWindow(frame_);
    DestroyWindow(owner_);
    theThemeManager.Release();
    CCommandTable::Shutdown(false);
  }
  // A bar of the menu in a host `width` wide, registered as the module bar.
  void Make(UINT menu = kBarMenu, int width = 400, int align = 0, BOOL alwaysCompact = FALSE) {
    master_ = std::make_unique<CExtMenuMaster>();
    master_->bUseScheme = TRUE;
    master_->bAlwaysCompact = alwaysCompact;
    ASSERT_TRUE(master_->CreateBar(&parent_, menu, align, 0, FALSE));
    host_ = std::make_unique<CExtMenuHost>();
    ASSERT_TRUE(host_->Create(&parent_, RECT{0, 0, 1, 24}));
    host_->pMaster = master_.get();
    master_->SetBarWindow(host_->m_hWnd);
    master_->SetOwner(owner_);
    host_->ShowWindow(SW_SHOW);
    Resize(width);
    CExtMenuMaster::SetModuleBarMaster(master_.get());
  }
  void Resize(int width) { ::SetWindowPos(host_->m_hWnd, nullptr, 0, 0, width, 24, SWP_NOMOVE | SWP_NOZORDER); }
  POINT ItemPoint(int index) const {
    const RECT& r = master_->BarItem(index).rcItem;
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(host_->m_hWnd, &p);
    return p;
  }
  // The commands of the open drop-down, or an empty list.
  std::vector<UINT> OpenCommands() const {
    std::vector<UINT> out;
    const CExtMenuPopup* level = master_->OpenLevel();
    for (int i = 0; level && i < level->ItemCount(); ++i) out.push_back(level->Item(i).nCommand);
    return out;
  }
  static void Keys(const std::vector<UINT>& keys) {
    for (const UINT key : keys) {
      if (key & kAlt) {
        null_host::KeyDown(VK_MENU);
        null_host::PressKey(key & 0xFFFF);
        null_host::KeyUp(VK_MENU);
      } else {
        null_host::PressKey(key);
      }
    }
  }
  static int TextWidth(const wchar_t* text) {
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, theThemeManager.GetMenuFont());
    SIZE size{};
    GetTextExtentPoint32W(dc, text, static_cast<int>(std::wcslen(text)), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size.cx;
  }

  static HMODULE module_;
  null_host::Scope hostScope_;
  null_host::MessageLog log_{L"MenuBarOwner"};
  HWND owner_ = nullptr, frame_ = nullptr;
  CWnd parent_;
  std::unique_ptr<CExtMenuMaster> master_;
  std::unique_ptr<CExtMenuHost> host_;
  std::vector<UINT> commands_, sysKeys_, keys_;
};

HMODULE MenuBarTest::module_ = nullptr;

TEST_F(MenuBarTest, ItemsAreAsWideAsTheirTextsAndNarrowHostsGetTheCompactLayout) {
  Make(kBarMenu, 400, 2);
  const int height = theThemeManager.GetMenuMetric(8);
  ASSERT_EQ(master_->BarItemCount(), 4);
  EXPECT_EQ(master_->BarItem(kFile).rcItem.right - master_->BarItem(kFile).rcItem.left, TextWidth(L"File") + 12);
  EXPECT_EQ(master_->BarItem(2).rcItem.right - master_->BarItem(2).rcItem.left, 6);
  EXPECT_EQ(master_->BarItem(kNow).rcItem.bottom - master_->BarItem(kNow).rcItem.top, height);
  EXPECT_EQ(master_->BarItem(kNow).rcItem.right, 400);  // right-aligned in the host
  EXPECT_EQ(master_->BarItem(kEdit).chMnemonic, L'E');

  const int full = master_->GetBarWidth(TRUE);
  Resize(full - 1);
  ASSERT_TRUE(master_->IsCompact());
  ASSERT_EQ(master_->BarItemCount(), 1);
  EXPECT_EQ(master_->BarItem(0).pszText, L"Bar");
  Resize(full + 50);
  EXPECT_FALSE(master_->IsCompact());
  EXPECT_EQ(master_->BarItemCount(), 4);
  EXPECT_EQ(master_->BarItem(kNow).rcItem.right, full + 50);
}

TEST_F(MenuBarTest, TheIconBarShowsTextAndPictureOrThePictureAlone) {
  Make(kIconMenu);
  ASSERT_EQ(master_->BarItemCount(), 2);
  EXPECT_EQ(master_->BarItem(1).rcItem.right - master_->BarItem(1).rcItem.left, TextWidth(L"Help") + 32);
  Make(kIconMenu, 400, 0, TRUE);
  ASSERT_EQ(master_->BarItemCount(), 2);
  EXPECT_EQ(master_->BarItem(0).rcItem.right - master_->BarItem(0).rcItem.left, 23);
  EXPECT_EQ(master_->GetBarWidth(FALSE), 46);
}

TEST_F(MenuBarTest, ClicksOpenAndCloseDropDownsAndHoveringMovesAnOpenOne) {
  Make();
  null_host::Click(ItemPoint(kFile));
  EXPECT_EQ(OpenCommands(), (std::vector<UINT>{kCopy, kPaste}));
  EXPECT_EQ(CExtMenuMaster::ActiveMaster(), master_.get());
  null_host::MoveMouse(ItemPoint(kEdit));
  EXPECT_EQ(OpenCommands(), (std::vector<UINT>{kCut, kRename, kCopyTo}));
  EXPECT_EQ(master_->HotBarItem(), kEdit);
  // A click on any bar item while a drop-down is open closes it and opens nothing (the
  // pointer comes first, which moves the drop-down).
  null_host::MoveMouse(ItemPoint(kFile));
  null_host::Click(ItemPoint(kFile));
  EXPECT_TRUE(OpenCommands().empty());
  EXPECT_EQ(master_->HotBarItem(), kFile);
  null_host::Click(ItemPoint(kFile));
  EXPECT_EQ(OpenCommands(), (std::vector<UINT>{kCopy, kPaste}));
  // An item of the drop-down runs its command.
  const CExtMenuPopup* level = master_->OpenLevel();
  RECT paste = level->Item(1).rcItem;
  POINT at{(paste.left + paste.right) / 2, (paste.top + paste.bottom) / 2};
  ClientToScreen(level->m_hWnd, &at);
  null_host::MoveMouse(POINT{at.x, at.y - 1});
  null_host::Click(at);
  EXPECT_EQ(commands_, (std::vector<UINT>{kPaste}));
  EXPECT_EQ(master_->HotBarItem(), -1);
  // An item without a sub-menu does nothing.
  null_host::Click(ItemPoint(kNow));
  EXPECT_TRUE(OpenCommands().empty());
  EXPECT_EQ(commands_.size(), 1u);
}

TEST_F(MenuBarTest, KeysOpenMenusMoveBetweenThemAndRunCommands) {
  struct Case {
    const char* what;
    std::vector<UINT> keys;
    std::vector<UINT> commands;
    int hotAfter;
    BOOL keyboardModeAfter;
  };
  const Case cases[] = {
      {"Alt and a mnemonic open the menu with its first item hot", {kAlt | 'F', VK_RETURN}, {kCopy}, -1, FALSE},
      {"arrows walk the drop-down", {kAlt | 'F', VK_DOWN, VK_RETURN}, {kPaste}, -1, FALSE},
      {"Right opens the next menu", {kAlt | 'F', VK_RIGHT, VK_RETURN}, {kCut}, -1, FALSE},
      {"Left wraps to an item without a menu and goes on past the separator",
       {kAlt | 'E', VK_LEFT, VK_LEFT, VK_LEFT, VK_DOWN, VK_DOWN, VK_RETURN}, {kRename}, -1, FALSE},
      {"Escape keeps the bar in keyboard mode", {kAlt | 'F', VK_ESCAPE}, {}, kFile, TRUE},
      {"keyboard mode: Right moves, Enter opens", {kAlt | 'F', VK_ESCAPE, VK_RIGHT, VK_RETURN, VK_RETURN}, {kCut}, -1,
       FALSE},
      {"keyboard mode: a mnemonic alone opens", {kAlt | 'F', VK_ESCAPE, 'E', VK_UP, VK_RETURN}, {kCopyTo}, -1, FALSE},
      {"an item's key alone picks it in the open drop-down", {kAlt | 'F', 'S'}, {kPaste}, -1, FALSE},
      {"a second Escape leaves keyboard mode", {kAlt | 'F', VK_ESCAPE, VK_ESCAPE}, {}, -1, FALSE},
      {"Alt pressed and released ends keyboard mode", {kAlt | 'F', VK_ESCAPE, VK_MENU}, {}, -1, FALSE},
  };
  Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    commands_.clear();
    Keys(c.keys);
    EXPECT_EQ(commands_, c.commands);
    EXPECT_EQ(master_->HotBarItem(), c.hotAfter);
    EXPECT_EQ(master_->KeyboardMode(), c.keyboardModeAfter);
    master_->CancelMenu();
    EXPECT_EQ(CExtMenuMaster::ActiveMaster(), nullptr);
  }
}

TEST_F(MenuBarTest, APressOutsideTheBarEndsKeyboardModeAndTheKeysGoToTheWindow) {
  Make();
  Keys({kAlt | 'F', VK_ESCAPE});
  ASSERT_TRUE(master_->KeyboardMode());
  null_host::Click(POINT{300, 400});  // on the owner
  EXPECT_FALSE(master_->KeyboardMode());
  EXPECT_EQ(master_->HotBarItem(), -1);
  EXPECT_EQ(CExtMenuMaster::ActiveMaster(), nullptr);
  Keys({'Q'});
  EXPECT_EQ(keys_, (std::vector<UINT>{'Q'}));
  // A press on the bar itself is the bar's.
  Keys({kAlt | 'F', VK_ESCAPE});
  null_host::Click(ItemPoint(kEdit));
  EXPECT_EQ(OpenCommands(), (std::vector<UINT>{kCut, kRename, kCopyTo}));
}

TEST_F(MenuBarTest, AnAltKeyWithoutAMnemonicReachesTheWindow) {
  Make();
  Keys({kAlt | 'Q'});
  EXPECT_TRUE(OpenCommands().empty());
  EXPECT_EQ(sysKeys_, (std::vector<UINT>{VK_MENU, 'Q'}));
}

TEST_F(MenuBarTest, TheExpanderKeepsItsMenuWholeUntilADropDownOpensAfresh) {
  CCommandTable::SetVisible(kRename, false);
  CCommandTable::SetVisible(kCopyTo, false);
  Make();
  Keys({kAlt | 'E'});
  const std::vector<UINT> shortened = OpenCommands();
  ASSERT_EQ(shortened.size(), 3u);
  EXPECT_EQ(shortened[0], kCut);
  EXPECT_EQ(shortened[2], kMenuExpanderCommand);
  Keys({VK_UP, VK_RETURN});  // the expander
  const std::vector<UINT> whole{kCut, kRename, kCopyTo};
  EXPECT_EQ(OpenCommands(), whole);
  EXPECT_EQ(master_->HotBarItem(), kEdit);
  EXPECT_TRUE(commands_.empty());
  Keys({VK_LEFT, VK_RIGHT});  // between open drop-downs
  EXPECT_EQ(OpenCommands(), whole);
  master_->CancelMenu();
  Keys({kAlt | 'E'});
  EXPECT_EQ(OpenCommands(), shortened);
}

TEST_F(MenuBarTest, TheOpenItemHasThePressedFaceAndTheOthersTheSchemeFace) {
  Make();
  Keys({kAlt | 'E'});
  const RECT open = master_->BarItem(kEdit).rcItem, closed = master_->BarItem(kFile).rcItem;
  const POINT probe{open.left + 2, open.top + 2};
  const std::vector<COLORREF> bar = control_pixels::PixelsAfter(SIZE{400, 24}, RECT{0, 0, 400, 24}, [&](HDC dc) {
    master_->PaintBar(dc);
  });
  const std::vector<COLORREF> pressed = control_pixels::PixelsAfter(SIZE{400, 24}, RECT{0, 0, 400, 24}, [&](HDC dc) {
    FillSolidRect(dc, RECT{0, 0, 401, 25}, theThemeManager.GetColorScheme(TRUE)->clrFace);
    theThemeManager.DrawButtonFace(dc, open, 3, TRUE);  // blended over the bar's face
  });
  const auto at = [](const std::vector<COLORREF>& pixels, int x, int y) { return pixels[static_cast<size_t>(y * 400 + x)]; };
  EXPECT_EQ(at(bar, probe.x, probe.y), at(pressed, probe.x, probe.y));
  EXPECT_EQ(at(bar, closed.left + 1, closed.top + 1), theThemeManager.GetColorScheme(TRUE)->clrFace);
  EXPECT_NE(at(bar, probe.x, probe.y), theThemeManager.GetColorScheme(TRUE)->clrFace);
}

}  // namespace
