// SPDX-License-Identifier: GPL-3.0-or-later
// Installed themed scroll bars: laid over a window's own bars, mirroring its scroll
// information, following it, and taken away with it; the parent's hook lives as long as one
// of its children has bars.
#include "klu/controls/themed/theme_scrollbar_install.h"

#include <gtest/gtest.h>

#include <vector>

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_scrollbar.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"

namespace {

namespace null_host = kp::ui::null_host;

// Installs themed bars over windows that have scroll bars of their own and checks the covers
// against what the system reports for those bars. Target makes a window with known scroll
// information, InstallThemeScrollBars adds the covers, and Bars and Cover find them again by
// window class and by the target they serve. Scroll messages that reach a logged window gather in
// scrolls_, while Proc shows whether a window's procedure has been replaced. Child targets share
// parent_ and go with it at the latest; top-level targets must be destroyed by their own test.
class InstalledBars : public testing::Test {
 protected:
  void SetUp() override {
    theThemeManager.Initialize(3, 0, 100, 0);
    // The handler notes scroll messages and gives no result of its own, so recording does not
    // answer them.
    log_.SetHandler([this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
      if (message == WM_VSCROLL || message == WM_HSCROLL) scrolls_.push_back({hwnd, message, wParam, lParam});
      return std::nullopt;
    });
    parent_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 50, 50, 400, 300, nullptr,
                              nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    if (IsWindow(parent_)) DestroyWindow(parent_);
    theThemeManager.Release();
  }
  HWND Target(HWND parent, DWORD style, int x = 10, int y = 10) {
    const HWND target = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, style | WS_VISIBLE, x, y, 200, 150,
                                        parent, nullptr, nullptr, nullptr);
    // With 0 to 99 and a page of 10, the last reachable position is 99 - 10 + 1 = 90. The tests
    // rely on the starting position 20.
    SCROLLINFO vertical{sizeof(SCROLLINFO), SIF_ALL, 0, 99, 10, 20, 0};
    SetScrollInfo(target, SB_VERT, &vertical, TRUE);
    SCROLLINFO horizontal{sizeof(SCROLLINFO), SIF_ALL, 0, 49, 10, 0, 0};
    // Scroll information for a bar the window lacks would show that bar.
    if (style & WS_HSCROLL) SetScrollInfo(target, SB_HORZ, &horizontal, TRUE);
    return target;
  }
  // The bar windows of the class beside (or over) the target, in creation order.
  std::vector<HWND> Bars() const {
    // Covers of a child target are children of its parent, while those of a top-level target are
    // pop-ups, so both the thread's top-level windows and their descendants are searched.
    std::vector<HWND> bars;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM found) {
          EnumChildWindows(
              hwnd, [](HWND child, LPARAM list) { return AddBar(child, list); }, found);
          return AddBar(hwnd, found);
        },
        reinterpret_cast<LPARAM>(&bars));
    return bars;
  }
  // The cover of the target's vertical or horizontal bar.
  CThemeScrollBar* Cover(HWND target, bool vertical) const {
    // The cast relies on Bars having matched the class name. Handles without a permanent CWnd are
    // passed over, and null comes back when no cover fits.
    for (HWND bar : Bars()) {
      auto* cover = static_cast<CThemeScrollBar*>(CWnd::FromHandlePermanent(bar));
      if (cover && cover->target == target && (cover->vertical != 0) == vertical) return cover;
    }
    return nullptr;
  }
  // Returns TRUE for windows of other classes too, since FALSE would end the enumeration early.
  static BOOL AddBar(HWND hwnd, LPARAM list) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    if (std::wstring(name) == L"KLUThemeScrollBar") reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
    return TRUE;
  }
  // The system's rectangle is in screen coordinates, so it can be compared directly with
  // ScreenRect. cbSize has to be filled in before the call.
  static RECT OwnBar(HWND target, LONG object) {
    SCROLLBARINFO info{};
    info.cbSize = sizeof info;
    EXPECT_TRUE(GetScrollBarInfo(target, object, &info));
    return info.rcScrollBar;
  }
  static RECT ScreenRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
  }
  // Serves as a fingerprint: the value differs while the window is hooked and is equal again once
  // the hook is gone.
  static LONG_PTR Proc(HWND window) { return GetWindowLongPtrW(window, GWLP_WNDPROC); }

  struct Scroll {
    HWND to;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  null_host::Scope host_;
  null_host::MessageLog log_{L"InstalledBarsWindow"};
  HWND parent_ = nullptr;
  std::vector<Scroll> scrolls_;
};

TEST_F(InstalledBars, BarsCoverTheWindowsOwnBarsAndMirrorItsScrollInformation) {
  const HWND target = Target(parent_, WS_CHILD | WS_VSCROLL | WS_HSCROLL);
  ASSERT_EQ(InstallThemeScrollBars(target, 4), S_OK);
  // A window that already has bars is refused, not given a second pair.
  EXPECT_EQ(InstallThemeScrollBars(target, 4), E_INVALIDARG);
  EXPECT_EQ(InstallThemeScrollBars(parent_, 4), E_INVALIDARG) << "the parent is hooked by the mechanism";
  EXPECT_EQ(InstallThemeScrollBars(static_cast<HWND>(nullptr), 0), E_INVALIDARG);

  ASSERT_EQ(Bars().size(), 2u);
  ASSERT_TRUE(Cover(target, true) && Cover(target, false));
  const HWND horizontal = Cover(target, false)->m_hWnd, vertical = Cover(target, true)->m_hWnd;
  EXPECT_EQ(GetParent(vertical), parent_);
  const RECT own_vertical = OwnBar(target, OBJID_VSCROLL);
  const RECT bar_vertical = ScreenRect(vertical);
  EXPECT_TRUE(EqualRect(&bar_vertical, &own_vertical));
  const RECT own_horizontal = OwnBar(target, OBJID_HSCROLL);
  const RECT bar_horizontal = ScreenRect(horizontal);
  EXPECT_TRUE(EqualRect(&bar_horizontal, &own_horizontal));
  // GetWindowRgn copies into a region that must already exist, and returns ERROR for a window that
  // has none.
  const HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_NE(GetWindowRgn(target, region), ERROR) << "the window's own bars are cut away";
  DeleteObject(region);

  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(ThemeGetScrollInfo(target, SB_VERT, &info));
  EXPECT_EQ(info.nMax, 99);
  EXPECT_EQ(info.nPage, 10u);
  EXPECT_EQ(info.nPos, 20);
  // The result is the position before the change, 20 from Target; the next query shows the new 50.
  EXPECT_EQ(ThemeSetScrollPos(target, SB_VERT, 50, TRUE), 20);
  ASSERT_TRUE(ThemeGetScrollInfo(target, SB_VERT, &info));
  EXPECT_EQ(info.nPos, 50);
  EXPECT_FALSE(ThemeGetScrollInfo(target, SB_CTL, &info));

  // A press on the second arrow reaches the window in the form of its own bar's message.
  const POINT arrow{bar_vertical.left + 3, bar_vertical.bottom - 3};
  null_host::MoveMouse(arrow);
  null_host::MoveMouse(arrow);
  null_host::MouseDown(arrow);
  null_host::MouseUp(arrow);
  ASSERT_FALSE(scrolls_.empty());
  EXPECT_EQ(scrolls_.front().to, target);
  EXPECT_EQ(scrolls_.front().message, static_cast<UINT>(WM_VSCROLL));
  EXPECT_EQ(LOWORD(scrolls_.front().wParam), SB_LINEDOWN);
  // A window's own bar sends 0 here; a scroll bar control would send its handle.
  EXPECT_EQ(scrolls_.front().lParam, 0);

  // Hiding a bar hides its cover; moving the window takes the covers along.
  EXPECT_TRUE(ThemeShowScrollBar(target, SB_HORZ, FALSE));
  EXPECT_FALSE(IsWindowVisible(horizontal));
  // Only the target is moved; the cover has to follow without a further call to the theme
  // functions.
  SetWindowPos(target, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  const RECT moved_own = OwnBar(target, OBJID_VSCROLL);
  const RECT moved_bar = ScreenRect(vertical);
  EXPECT_TRUE(EqualRect(&moved_bar, &moved_own));
  EXPECT_EQ(moved_bar.bottom - moved_bar.top, 150) << "alone, the vertical bar takes the whole height";
}

TEST_F(InstalledBars, TheParentHookEndsWithItsLastInstalledChild) {
  const LONG_PTR original = Proc(parent_);
  const HWND first = Target(parent_, WS_CHILD | WS_VSCROLL);
  const HWND second = Target(parent_, WS_CHILD | WS_VSCROLL, 220, 10);
  ASSERT_EQ(InstallThemeScrollBars(first, 0), S_OK);
  ASSERT_EQ(InstallThemeScrollBars(second, 0), S_OK);
  EXPECT_NE(Proc(parent_), original);
  // Two covers for each target, although neither has a horizontal bar.
  EXPECT_EQ(Bars().size(), 4u);
  // Destroying the target is enough to remove its covers; no uninstall call comes first. The hook
  // stays because the second child still needs it.
  DestroyWindow(first);
  EXPECT_NE(Proc(parent_), original);
  EXPECT_EQ(Bars().size(), 2u);
  DestroyWindow(second);
  EXPECT_EQ(Proc(parent_), original);
  EXPECT_TRUE(Bars().empty());
  // Without installed bars the replacements ask the system.
  const HWND plain = Target(parent_, WS_CHILD | WS_VSCROLL);
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
  ASSERT_TRUE(ThemeGetScrollInfo(plain, SB_VERT, &info));
  EXPECT_EQ(info.nPos, 20);
  // Neither this call nor the next has an expectation: they have to return normally for a window
  // without covers.
  ThemeRefreshScrollBars(plain);
  UninstallThemeScrollBars(plain);
}

TEST_F(InstalledBars, ATopLevelWindowGetsNoActivatePopUpBarsThatFollowIt) {
  const LONG_PTR desktop = Proc(GetDesktopWindow());
  const HWND target = Target(nullptr, WS_POPUP | WS_VSCROLL, 300, 200);
  ASSERT_EQ(InstallThemeScrollBars(target, 0), S_OK);
  // A top-level window has no parent to hook, and the desktop window must not be hooked in its
  // place.
  EXPECT_EQ(Proc(GetDesktopWindow()), desktop);
  ASSERT_EQ(Bars().size(), 2u);
  ASSERT_TRUE(Cover(target, true) && Cover(target, false));
  const HWND vertical = Cover(target, true)->m_hWnd;
  EXPECT_TRUE(GetWindowLongW(vertical, GWL_STYLE) & WS_POPUP);
  EXPECT_TRUE(GetWindowLongW(vertical, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
  EXPECT_TRUE(IsWindowVisible(vertical));
  EXPECT_FALSE(IsWindowVisible(Cover(target, false)->m_hWnd)) << "no horizontal bar to cover";
  SetWindowPos(target, nullptr, 120, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  const RECT own = OwnBar(target, OBJID_VSCROLL);
  const RECT bar = ScreenRect(vertical);
  EXPECT_TRUE(EqualRect(&bar, &own));
  // The target stays alive here, so the test can see that uninstalling alone removes the covers
  // and the region.
  UninstallThemeScrollBars(target);
  EXPECT_TRUE(Bars().empty());
  const HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(target, region), ERROR) << "the region goes with the bars";
  DeleteObject(region);
  // TearDown destroys parent_ and its children, and this window is not among them.
  DestroyWindow(target);
}

// The bars of a topmost pop-up (an open drop-down list) stay over it once it is raised.
TEST_F(InstalledBars, BarsOfATopmostPopUpStayOverIt) {
  const HWND target = Target(nullptr, WS_POPUP | WS_VSCROLL, 300, 200);
  SetWindowPos(target, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ASSERT_EQ(InstallThemeScrollBars(target, 0), S_OK);
  const HWND vertical = Cover(target, true)->m_hWnd;
  // Without SWP_NOZORDER this raises the target again as well as moving it, which would leave the
  // cover underneath if it did not follow in the stacking order too.
  SetWindowPos(target, HWND_TOPMOST, 320, 210, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(GetWindowLongW(vertical, GWL_EXSTYLE) & WS_EX_TOPMOST);
  const RECT own = OwnBar(target, OBJID_VSCROLL);
  const POINT middle{(own.left + own.right) / 2, (own.top + own.bottom) / 2};
  EXPECT_EQ(WindowFromPoint(middle), vertical);
  bool above = false;
  // GW_HWNDPREV steps to the next window higher up, so the loop meets the cover only if it is
  // stacked above the target.
  for (HWND w = GetWindow(target, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV)) above = above || w == vertical;
  EXPECT_TRUE(above) << "stacked over the list";
  UninstallThemeScrollBars(target);
  DestroyWindow(target);
}

TEST_F(InstalledBars, ATreeViewsThumbDragMovesItsRealPosition) {
  for (const int kind : {kThemeScrollTree, kThemeScrollEdit}) {
    const HWND target = Target(parent_, WS_CHILD | WS_VSCROLL);
    ASSERT_EQ(InstallThemeScrollBars(target, kind), S_OK);
    const RECT bar = OwnBar(target, OBJID_VSCROLL);
    CThemeScrollBar* cover = Cover(target, true);
    ASSERT_NE(cover, nullptr);
    const CThemeScrollBar::Layout layout = cover->ComputeLayout();
    // The layout counts from the cover's own top, and the cover lies exactly on the bar, so adding
    // bar.top gives screen coordinates, two pixels into the thumb.
    const POINT grab{bar.left + 3, bar.top + layout.thumb.top + 2};
    null_host::MoveMouse(grab);
    null_host::MoveMouse(grab);
    null_host::MouseDown(grab);
    null_host::MoveMouse(POINT{grab.x, grab.y + 1000});
    null_host::MouseUp(POINT{grab.x, grab.y + 1000});
    // The drag runs 1000 pixels, far past the track, so it asks for the last position, 99 - 10 + 1
    // = 90. The tree kind moves the target there; with the edit kind it keeps the 20 from Target.
    EXPECT_EQ(GetScrollPos(target, SB_VERT), kind == kThemeScrollTree ? 90 : 20) << kind;
    DestroyWindow(target);
  }
}

}  // namespace
