// SPDX-License-Identifier: GPL-3.0-or-later
// The panel tree and the Manager tab bar on the headless host: how columns share the room,
// the default layout, a layout stored with version 1 and read back into a new bar, an older or
// missing layout giving the default, a closed panel coming back at its remembered place,
// splitters, and a panel dragged by its caption onto a dock spot or back with Escape.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "klu/shell/panels/manager_tab_bar.h"
#include "klu/shell/panels/panel_view.h"
#include "klu/shell/panels/tests/panel_host.h"
#include "platform/ui/keys.h"
#include "platform/ui/layered.h"
#include "platform/ui/messages.h"

namespace {

// Each column's panel types, top to bottom; a browser area shows as its browser panels.
using Columns = std::vector<std::vector<int>>;

Columns ColumnsOf(CTabPanel& root) {
  Columns columns;
  for (int i = 0; i < root.ChildCount(); ++i) {
    std::vector<int> types;
    CTabPanel* column = root.Child(i);
    for (int j = 0; j < column->ChildCount(); ++j) types.push_back(column->GetChildView(j)->GetPanelType());
    columns.push_back(types);
  }
  return columns;
}

LPARAM At(POINT point) { return MAKELPARAM(point.x, point.y); }

class PanelLayoutTest : public PanelHostTest {
 protected:
  void TearDown() override {
    for (CManagerTabBar* bar : bars_) {
      if (bar->GetSafeHwnd() != nullptr) bar->CloseAllPanelViews();
      delete bar;
    }
    PanelHostTest::TearDown();
  }
  CManagerTabBar* NewBar() {
    auto* bar = new CManagerTabBar;
    bars_.push_back(bar);
    Place(*bar, CMasterTabBar::kManager);
    return bar;
  }
  static RECT RectOf(CManagerTabBar* bar, int type) {
    RECT rect{};
    ::GetWindowRect(bar->FindPanelViewOfType(type)->GetSafeHwnd(), &rect);
    ::MapWindowPoints(nullptr, bar->GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }
  // Presses on the panel's caption and moves the mouse by the offset (tab bar coordinates).
  static void PressCaptionAndMove(CManagerTabBar* bar, int type, POINT to) {
    const HWND panel = bar->FindPanelViewOfType(type)->GetSafeHwnd();
    ::SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 8));
    ::SendMessageW(bar->GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, At(to));
  }

  std::vector<CManagerTabBar*> bars_;
};

TEST_F(PanelLayoutTest, ColumnsShareTheRoomByFractionsIdealsAndMinimums) {
  struct Case {
    const char* name;
    std::vector<int> kinds;  // one panel per column
    bool withShare;          // each later column inserted with a share of 0.3 of the width
    int width;
    std::vector<int> widths;
  };
  const std::vector<Case> cases = {
      // Columns keep their shares of the width.
      {"shares", {2, 3}, true, 2000, {1400, 600}},
      // The first column asks for all of it, the later ones for 0.25: pixels come off every
      // column above its minimum (190) in turn.
      {"minimums hold", {2, 3, 4}, false, 1000, {620, 190, 190}},
      // The browser area takes what the other columns' ideal widths (250) leave.
      {"main area", {2, 5, 4}, false, 1000, {250, 500, 250}},
      // When not all minimums fit, only the other columns shrink below theirs.
      {"minimums give", {2, 5, 4}, false, 500, {155, 190, 155}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CManagerTabBar bar;
    std::vector<CPanelView*> views;
    PanelDockInfo share;
    share.fRowSize = 0.3f;
    for (int kind : c.kinds) {
      views.push_back(new CPanelView);
      views.back()->SetPanelType(kind);
      bar.Root().InsertAsNewGroup(views.back(), -1, c.withShare ? &share : nullptr);
      bar.Root().Layout(0, 0, 1000, 400);
    }
    bar.Root().Layout(0, 0, c.width, 400);
    std::vector<int> widths;
    for (int i = 0; i < bar.Root().ChildCount(); ++i) {
      const RECT r = bar.Root().Child(i)->Rect();
      widths.push_back(r.right - r.left);
    }
    EXPECT_EQ(widths, c.widths);
    bar.Root().RemoveAllChildren();
    for (CPanelView* view : views) delete view;
  }
}

// Depth and number of nodes of a tree, this node counting as depth 0.
int DepthOf(const CTabPanel& node) {
  int depth = 0;
  for (int i = 0; i < node.ChildCount(); ++i) depth = std::max(depth, 1 + DepthOf(*node.Child(i)));
  return depth;
}

int NodesOf(const CTabPanel& node) {
  int nodes = 1;
  for (int i = 0; i < node.ChildCount(); ++i) nodes += NodesOf(*node.Child(i));
  return nodes;
}

// A bar that makes no views and notes the kinds it was asked for.
class RecordingBar : public CMasterTabBar {
 public:
  CPanelView* CreatePanelView(int type) override {
    asked.push_back(type);
    return nullptr;
  }
  std::vector<int> asked;
};

TEST_F(PanelLayoutTest, AStoredTreeLoadsBounded) {
  const std::wstring root = L"Tabs\\Stored";
  struct Case {
    const char* name;
    std::function<void()> store;
    int depth;
    int nodes;
  };
  // A chain of single children far deeper than a layout ever is.
  const auto chain = [&root] {
    std::wstring key = root;
    for (int level = 0; level < 4 * CTabPanel::kMaxStoredDepth; ++level) {
      KbaSaveRegIntW(key.c_str(), L"PanelCount", 1, 0);
      key += L"\\Panel0";
    }
  };
  // Two full levels of children: more nodes than a layout ever has.
  const auto wide = [&root] {
    KbaSaveRegIntW(root.c_str(), L"PanelCount", CTabPanel::kMaxStoredChildren, 0);
    for (int i = 0; i < CTabPanel::kMaxStoredChildren; ++i) {
      KbaSaveRegIntW((root + L"\\Panel" + std::to_wstring(i)).c_str(), L"PanelCount", CTabPanel::kMaxStoredChildren, 0);
    }
  };
  const std::vector<Case> cases = {
      {"no children", [&root] { KbaSaveRegIntW(root.c_str(), L"PanelCount", 0, 0); }, 0, 1},
      {"too deep", chain, CTabPanel::kMaxStoredDepth, CTabPanel::kMaxStoredDepth + 1},
      {"too many", wide, 2, CTabPanel::kMaxStoredNodes + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KbaDeleteRegKeyRecursiveW(root.c_str(), 0);
    c.store();
    CTabPanel tree(nullptr, nullptr, FALSE, CTabPanel::kContainer);
    tree.Load(root.c_str());
    EXPECT_EQ(DepthOf(tree), c.depth);
    EXPECT_EQ(NodesOf(tree), c.nodes);
  }
}

TEST_F(PanelLayoutTest, AStoredKindTheBarDoesNotKnowLoadsAsAContainerWithoutView) {
  const std::wstring root = L"Tabs\\Stored";
  KbaSaveRegIntW(root.c_str(), L"PanelCount", 3, 0);
  const std::vector<int> stored = {kPanelTasks, 99, -7};
  for (size_t i = 0; i < stored.size(); ++i) {
    KbaSaveRegIntW((root + L"\\Panel" + std::to_wstring(i)).c_str(), L"PanelType", stored[i], 0);
  }
  RecordingBar bar;
  CTabPanel tree(&bar, nullptr, FALSE, CTabPanel::kContainer);
  tree.SetRoot();
  tree.Load(root.c_str());
  std::vector<int> kinds;
  for (int i = 0; i < tree.ChildCount(); ++i) kinds.push_back(tree.Child(i)->Kind());
  EXPECT_EQ(kinds, (std::vector<int>{kPanelTasks, CTabPanel::kContainer, CTabPanel::kContainer}));
  EXPECT_EQ(bar.asked, std::vector<int>{kPanelTasks});
}

TEST_F(PanelLayoutTest, ASplitterIsCaughtCloseToItsBoundaryAndWithinItsEnds) {
  CMasterTabBar bar;
  CPanelView left;
  CPanelView right;
  left.SetPanelType(kPanelNavigator);
  right.SetPanelType(kPanelInformation);
  bar.Root().InsertAsNewGroup(&left, -1, nullptr);
  bar.Root().InsertAsNewGroup(&right, -1, nullptr);
  bar.Root().Layout(0, 0, 1000, 400);
  const int edge = bar.Root().Child(1)->Rect().left;
  struct Case {
    int dx;
    int y;
    bool hit;
  };
  const std::vector<Case> cases = {
      {-4, 200, false}, {-3, 200, true}, {-1, 200, true}, {0, 200, true}, {2, 200, true}, {3, 200, true},
      {4, 200, false},  {0, 0, false},   {0, 1, true},    {0, 399, true}, {0, 400, false}, {0, -5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.y);
    BOOL stacked = TRUE;
    CTabPanel* container = nullptr;
    int index = -1;
    EXPECT_EQ(bar.Root().HitTestSplitter(POINT{edge + c.dx, c.y}, &stacked, &container, &index) != FALSE, c.hit);
    if (c.hit) {
      EXPECT_FALSE(stacked);
      EXPECT_EQ(container, &bar.Root());
      EXPECT_EQ(index, 0);
    }
  }
  // Dragged far either way, neither side gets below the first side's minimum.
  for (int x : {-500, 0, 100, 900, 1000, 5000}) {
    SCOPED_TRACE(x);
    bar.Root().MoveSplitter(0, POINT{x, 200});
    const RECT first = bar.Root().Child(0)->Rect();
    const RECT second = bar.Root().Child(1)->Rect();
    EXPECT_GE(first.right - first.left, 190);
    EXPECT_GE(second.right - second.left, 190);
    EXPECT_EQ(second.right, 1000);
  }
  bar.Root().RemoveAllChildren();
}

TEST_F(PanelLayoutTest, TheDefaultLayoutIsStoredWithVersionOneAndReadBack) {
  CManagerTabBar* bar = NewBar();
  bar->LoadLayout(CManagerTabBar::kLayoutKey);
  const Columns expected = {{kPanelNavigator, kPanelPreview}, {kPanelBrowse}, {kPanelInformation}};
  ASSERT_EQ(ColumnsOf(bar->Root()), expected);
  EXPECT_EQ(bar->Root().Child(1)->Kind(), CTabPanel::kBrowserArea);
  EXPECT_EQ(bar->GetBrowsePanelCount(), 1);
  // The single browser keeps its close button hidden; the panels fill the bar.
  EXPECT_FALSE(bar->FindPanelViewOfType(kPanelBrowse)->IsCloseButtonVisible());
  EXPECT_EQ(RectOf(bar, kPanelInformation).right, kWidth);

  // Move the information panel under the preview, then store the layout.
  bar->RemovePanelView(bar->FindPanelViewOfType(kPanelInformation));
  PanelDockInfo below;
  below.iRow = 0;
  below.iPos = 2;
  CPanelView* information = bar->CreatePanelView(kPanelInformation);
  bar->DockPanelView(information, below);
  bar->SaveLayout(CManagerTabBar::kLayoutKey);
  EXPECT_EQ(KbaLoadRegIntW(CManagerTabBar::kLayoutKey, L"version", -1, INT32_MIN, INT32_MAX, 0), 1);
  EXPECT_EQ(KbaLoadRegIntW(CManagerTabBar::kLayoutKey, L"PanelCount", -1, INT32_MIN, INT32_MAX, 0), 2);
  EXPECT_EQ(KbaLoadRegIntW(L"Tabs\\0\\Manager\\Panel0\\Panel2", L"PanelType", -1, INT32_MIN, INT32_MAX, 0),
            kPanelInformation);
  const RECT saved = RectOf(bar, kPanelInformation);

  CManagerTabBar* reread = NewBar();
  reread->LoadLayout(CManagerTabBar::kLayoutKey);
  const Columns moved = {{kPanelNavigator, kPanelPreview, kPanelInformation}, {kPanelBrowse}};
  EXPECT_EQ(ColumnsOf(reread->Root()), moved);
  EXPECT_EQ(reread->GetPanelCount(), 4);
  const RECT read = RectOf(reread, kPanelInformation);
  EXPECT_EQ(read.top, saved.top);
  EXPECT_EQ(read.right, saved.right);

  // Another version is ignored, and so is a stored tree without a browser: the default layout
  // comes back.
  KbaSaveRegIntW(CManagerTabBar::kLayoutKey, L"version", 2, 0);
  reread->LoadLayout(CManagerTabBar::kLayoutKey);
  EXPECT_EQ(ColumnsOf(reread->Root()), expected);
  KbaSaveRegIntW(CManagerTabBar::kLayoutKey, L"version", 1, 0);
  KbaSaveRegIntW(L"Tabs\\0\\Manager\\Panel1\\Panel0", L"PanelType", kPanelTasks, 0);
  reread->LoadLayout(CManagerTabBar::kLayoutKey);
  EXPECT_EQ(ColumnsOf(reread->Root()), expected);
  EXPECT_EQ(reread->FindPanelViewOfType(kPanelTasks), nullptr);
}

TEST_F(PanelLayoutTest, AClosedPanelComesBackAtItsRememberedPlace) {
  CManagerTabBar* bar = NewBar();
  bar->LoadLayout(CManagerTabBar::kLayoutKey);
  bar->ClosePanelOfType(kPanelPreview);
  EXPECT_EQ(bar->FindPanelViewOfType(kPanelPreview), nullptr);
  EXPECT_EQ(KbaLoadRegIntW(L"Tabs\\0\\PosInfo\\Preview", L"iPos", -1, INT32_MIN, INT32_MAX, 0), 1);
  bar->ShowPanelOfType(kPanelPreview);
  const Columns expected = {{kPanelNavigator, kPanelPreview}, {kPanelBrowse}, {kPanelInformation}};
  EXPECT_EQ(ColumnsOf(bar->Root()), expected);

  // The information panel's column goes with it; shown again it gets a column of its own.
  bar->ClosePanelOfType(kPanelInformation);
  EXPECT_EQ(bar->Root().ChildCount(), 2);
  bar->ShowPanelOfType(kPanelInformation);
  EXPECT_EQ(ColumnsOf(bar->Root()), expected);
  // Types the Manager has no panel for change nothing; the last panel never closes.
  bar->ShowPanelOfType(kPanelViewer);
  EXPECT_EQ(bar->GetPanelCount(), 4);
  for (int type : {kPanelNavigator, kPanelPreview, kPanelInformation}) bar->ClosePanelOfType(type);
  bar->ClosePanelOfType(kPanelBrowse);
  EXPECT_EQ(bar->GetPanelCount(), 1);
}

TEST_F(PanelLayoutTest, ASplitterMovesWithinTheMinimumsAndStaysThroughLayouts) {
  CManagerTabBar* bar = NewBar();
  bar->LoadLayout(CManagerTabBar::kLayoutKey);
  const int edge = RectOf(bar, kPanelBrowse).left;
  BOOL stacked = TRUE;
  CTabPanel* container = nullptr;
  int index = -1;
  ASSERT_TRUE(bar->Root().HitTestSplitter(POINT{edge + 3, 300}, &stacked, &container, &index));
  EXPECT_FALSE(stacked);
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(bar->Root().HitTestSplitter(POINT{edge + 4, 300}, &stacked, &container, &index));

  ::SendMessageW(bar->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(edge, 300));
  ::SendMessageW(bar->GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(edge + 60, 300));
  ::SendMessageW(bar->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(edge + 60, 300));
  EXPECT_EQ(RectOf(bar, kPanelBrowse).left, edge + 60);
  ::SendMessageW(bar->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(edge + 60, 300));
  ::SendMessageW(bar->GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 300));
  ::SendMessageW(bar->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(20, 300));
  EXPECT_EQ(RectOf(bar, kPanelBrowse).left, 190);
  bar->LayoutPanels();
  EXPECT_EQ(RectOf(bar, kPanelBrowse).left, 190);
}

TEST_F(PanelLayoutTest, ADockedPanelGoesIntoAPlainColumnAndBesideAMainAreaColumn) {
  struct Case {
    const char* name;
    int row;
    int pos;
    Columns columns;
  };
  const std::vector<Case> cases = {
      {"into a column", 0, 1, {{kPanelNavigator, kPanelInformation, kPanelPreview}, {kPanelBrowse}}},
      {"a column of its own", 0, -1, {{kPanelInformation}, {kPanelNavigator, kPanelPreview}, {kPanelBrowse}}},
      {"in front of the main area", 1, 0, {{kPanelNavigator, kPanelPreview}, {kPanelInformation}, {kPanelBrowse}}},
      {"past the last column", 7, 0, {{kPanelNavigator, kPanelPreview}, {kPanelBrowse}, {kPanelInformation}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CManagerTabBar* bar = NewBar();
    bar->LoadLayout(CManagerTabBar::kLayoutKey);
    bar->RemovePanelView(bar->FindPanelViewOfType(kPanelInformation));
    PanelDockInfo info;
    info.iRow = c.row;
    info.iPos = c.pos;
    bar->DockPanelView(bar->CreatePanelView(kPanelInformation), info);
    EXPECT_EQ(ColumnsOf(bar->Root()), c.columns);
    EXPECT_EQ(bar->FindPanelViewOfType(kPanelBrowse), bar->Root().FindPanelOfType(CTabPanel::kBrowserArea)->GetChildView(0));
  }
}

TEST_F(PanelLayoutTest, APanelDraggedByItsCaptionDocksAtTheHoveredSpot) {
  CManagerTabBar* bar = NewBar();
  bar->LoadLayout(CManagerTabBar::kLayoutKey);
  const RECT before = RectOf(bar, kPanelInformation);
  // Five pixels or less do not detach the panel.
  PressCaptionAndMove(bar, kPanelInformation, POINT{before.left + 43, 12});
  EXPECT_FALSE(bar->IsDragging());
  ::SendMessageW(bar->GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(before.left + 60, 40));
  ASSERT_TRUE(bar->IsDragging());
  const HWND drag = bar->DragWindow().GetSafeHwnd();
  RECT dragRect{};
  ::GetWindowRect(drag, &dragRect);
  EXPECT_EQ(dragRect.right - dragRect.left, before.right - before.left);
  POINT cursor{before.left + 60, 40};
  ::ClientToScreen(bar->GetSafeHwnd(), &cursor);
  EXPECT_EQ(dragRect.top, cursor.y);
  EXPECT_EQ(dragRect.left, cursor.x - (before.right - before.left + 1) / 2);
  BYTE alpha = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(drag, nullptr, &alpha, nullptr));
  EXPECT_EQ(alpha, CPanelViewDragWnd::kAlpha);

  // The remaining two columns offer three spots between columns and three in the navigator's.
  std::vector<int> kinds;
  for (const auto& spot : bar->DockSpots()) kinds.push_back(spot->GetKind());
  EXPECT_EQ(kinds, (std::vector<int>{0, 3, 4, 5, 1, 2}));

  // Hover the spot below the navigator column's last panel (kind 5) and drop there.
  const HWND spot = bar->DockSpots()[3]->GetSafeHwnd();
  RECT spotRect{};
  ::GetWindowRect(spot, &spotRect);
  POINT over{spotRect.left + 5, spotRect.top + 5};
  ::ScreenToClient(bar->GetSafeHwnd(), &over);
  ::SendMessageW(bar->GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, At(over));
  EXPECT_TRUE(bar->DockSpots()[3]->IsHovered());
  EXPECT_FALSE(bar->DockSpots()[0]->IsHovered());
  ASSERT_TRUE(GetLayeredWindowAttributes(spot, nullptr, &alpha, nullptr));
  EXPECT_EQ(alpha, CDockSpotWnd::kHoverAlpha);
  ASSERT_TRUE(GetLayeredWindowAttributes(drag, nullptr, &alpha, nullptr));
  EXPECT_EQ(alpha, CPanelViewDragWnd::kOverSpotAlpha);
  ::SendMessageW(bar->GetSafeHwnd(), WM_LBUTTONUP, 0, At(over));
  EXPECT_FALSE(bar->IsDragging());
  EXPECT_FALSE(::IsWindow(drag));
  EXPECT_TRUE(bar->DockSpots().empty());
  const Columns docked = {{kPanelNavigator, kPanelPreview, kPanelInformation}, {kPanelBrowse}};
  EXPECT_EQ(ColumnsOf(bar->Root()), docked);
  EXPECT_EQ(::GetParent(bar->FindPanelViewOfType(kPanelInformation)->GetSafeHwnd()), bar->GetSafeHwnd());

  // Escape puts a floating panel back exactly where it was: group, index and fractions.
  const RECT preview = RectOf(bar, kPanelPreview);
  PanelDockInfo was;
  ASSERT_TRUE(bar->Root().GetDockInfo(bar->FindPanelViewOfType(kPanelPreview), &was));
  PressCaptionAndMove(bar, kPanelPreview, POINT{preview.left + 100, preview.top + 100});
  ASSERT_TRUE(bar->IsDragging());
  ::SendMessageW(bar->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(bar->IsDragging());
  EXPECT_EQ(ColumnsOf(bar->Root()), docked);
  PanelDockInfo is;
  ASSERT_TRUE(bar->Root().GetDockInfo(bar->FindPanelViewOfType(kPanelPreview), &is));
  EXPECT_EQ(std::make_tuple(is.iRow, is.iPos), std::make_tuple(was.iRow, was.iPos));
  EXPECT_NEAR(is.fcx, was.fcx, 0.01f);
  EXPECT_NEAR(is.fcy, was.fcy, 0.01f);
  EXPECT_NEAR(is.fRowSize, was.fRowSize, 0.01f);
  const RECT back = RectOf(bar, kPanelPreview);
  EXPECT_EQ(back.top, preview.top);
  EXPECT_EQ(back.bottom, preview.bottom);

  // Losing the mouse to another window while floating puts the panel back too.
  PressCaptionAndMove(bar, kPanelPreview, POINT{preview.left + 100, preview.top + 100});
  ASSERT_TRUE(bar->IsDragging());
  ::SetCapture(frame_);
  ::ReleaseCapture();
  EXPECT_FALSE(bar->IsDragging());
  EXPECT_EQ(ColumnsOf(bar->Root()), docked);
  EXPECT_FALSE(::IsWindow(bar->DragWindow().GetSafeHwnd()));

  // A floating panel that is closed goes back into the tree first and leaves it from there.
  PressCaptionAndMove(bar, kPanelPreview, POINT{preview.left + 100, preview.top + 100});
  ASSERT_TRUE(bar->IsDragging());
  bar->ClosePanelOfType(kPanelPreview);
  EXPECT_FALSE(bar->IsDragging());
  EXPECT_EQ(ColumnsOf(bar->Root()), (Columns{{kPanelNavigator, kPanelInformation}, {kPanelBrowse}}));
  EXPECT_EQ(KbaLoadRegIntW(L"Tabs\\0\\PosInfo\\Preview", L"iPos", -1, INT32_MIN, INT32_MAX, 0), 1);

  // The browser panel's caption only focuses; it never floats.
  const RECT browse = RectOf(bar, kPanelBrowse);
  PressCaptionAndMove(bar, kPanelBrowse, POINT{browse.left + 100, 100});
  EXPECT_FALSE(bar->IsDragging());
  ::SendMessageW(bar->GetSafeHwnd(), WM_LBUTTONUP, 0, 0);
}

}  // namespace
