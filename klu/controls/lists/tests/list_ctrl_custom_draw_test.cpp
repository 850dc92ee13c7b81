// SPDX-License-Identifier: GPL-3.0-or-later
// The list view with custom-draw hooks: a list that overrides nothing paints like a plain one,
// each drawing stage asks its hooks and answers with their flags, hooks see the list's own
// selection, and an item's font holds for that item alone.
#include "klu/controls/lists/list_ctrl_custom_draw.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/ui/host_null.h"
#include "platform/ui/notify.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

namespace {

// Hooks that answer as told and remember what they saw.
class HookedList : public CListCtrlWithCustomDraw {
 public:
  // The defaults say no to everything: no flag, no colour, no font, and item -1, which matches no
  // row. A test therefore names only what it switches on, and assigning a new set resets the rest.
  struct Answers {
    BOOL prePaintDrawn = FALSE, prePaintSkips = FALSE, items = FALSE, postPaint = FALSE, postPaintDrawn = FALSE;
    BOOL itemDrawn = FALSE, itemSkips = FALSE, subItems = FALSE, itemPostPaint = FALSE;
    COLORREF itemText = CLR_DEFAULT, subItemBack = CLR_DEFAULT;
    HFONT itemFont = nullptr;
    int fontItem = -1;
  } answers;
  std::vector<std::string> calls;
  std::vector<UINT> itemStates;          // the state each item prepaint saw
  std::vector<HGDIOBJ> subItemFonts;     // the font in the context at each sub-item prepaint

  // Hands the list one custom-draw notification straight through OnChildNotify, so a stage can be
  // tested alone without any painting. The colours the list leaves behind are kept in lastText and
  // lastBack.
  LRESULT Notify(DWORD stage, int item, UINT state, int sub = 0, HDC dc = nullptr) {
    NMLVCUSTOMDRAW draw{};
    draw.nmcd.hdr = {m_hWnd, 1, static_cast<UINT>(NM_CUSTOMDRAW)};
    draw.nmcd.dwDrawStage = stage;
    draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item);
    draw.nmcd.uItemState = state;
    draw.nmcd.hdc = dc;
    draw.iSubItem = sub;
    // Marker colours: a test that still finds 1, 2, 3 or 4, 5, 6 afterwards knows the list left
    // that colour alone.
    draw.clrText = RGB(1, 2, 3);
    draw.clrTextBk = RGB(4, 5, 6);
    // No case expects -1, so a handler that took the message without writing its answer would be
    // noticed.
    LRESULT result = -1;
    EXPECT_TRUE(OnChildNotify(WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&draw), &result));
    lastText = draw.clrText;
    lastBack = draw.clrTextBk;
    return result;
  }
  COLORREF lastText = 0, lastBack = 0;

 protected:
  BOOL IsPrePaintDrawn() override { return answers.prePaintDrawn; }
  // Only the drawing hooks go through Call. The ones that merely answer a question stay out of
  // `calls`, which therefore shows whether drawing was really requested.
  BOOL DrawPrePaint(CDC*) override { return Call("DrawPrePaint", answers.prePaintSkips); }
  BOOL IsItemNotifyWanted() override { return answers.items; }
  BOOL IsPostPaintNotifyWanted() override { return answers.postPaint; }
  BOOL IsPostPaintDrawn() override { return answers.postPaintDrawn; }
  void DrawPostPaint(CDC*) override { Call("DrawPostPaint", FALSE); }
  HFONT GetItemFont(int item, UINT, LPARAM) override { return item == answers.fontItem ? answers.itemFont : nullptr; }
  // Records the state the list passes on, which may differ from the one given to Notify.
  COLORREF GetItemTextColor(int, UINT state, LPARAM) override {
    itemStates.push_back(state);
    return answers.itemText;
  }
  BOOL IsItemDrawn(int, UINT, LPARAM) override { return answers.itemDrawn; }
  BOOL DrawItem(CDC*, int, UINT, LPARAM) override { return Call("DrawItem", answers.itemSkips); }
  BOOL IsSubItemNotifyWanted(int, UINT, LPARAM) override { return answers.subItems; }
  BOOL IsItemPostPaintNotifyWanted(int, UINT, LPARAM) override { return answers.itemPostPaint; }
  COLORREF GetSubItemBkColor(int, int, UINT, LPARAM) override { return answers.subItemBack; }
  // Used as a probe, because it runs at the sub-item stage. It gets no context as an argument and
  // so reads lastDc; the check on subItems keeps it from doing so in tests that set no context.
  BOOL IsSubItemDrawn(int, int, UINT, LPARAM) override {
    if (answers.subItems) subItemFonts.push_back(::GetCurrentObject(lastDc, OBJ_FONT));
    return FALSE;
  }

 public:
  // Has to be the same context the test passes to Notify, or the recorded fonts would belong to
  // another one.
  HDC lastDc = nullptr;

 private:
  BOOL Call(const char* name, BOOL answer) {
    calls.emplace_back(name);
    return answer;
  }
};

class CustomDrawList : public testing::Test {
 protected:
  void SetUp() override {
    // The list view class has to be registered before Fill can create a list.
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr));
  }
  void TearDown() override { parent_.DestroyWindow(); }
  // Makes a list 190 wide, so that two fit side by side in the parent of 400, at 0 and at 200.
  void Fill(CListCtrl& list, int left) {
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{left, 0, left + 190, 120}, &parent_, 7));
    list.InsertColumn(0, L"Name", LVCFMT_LEFT, 90);
    list.InsertColumn(1, L"Size", LVCFMT_LEFT, 80);
    for (int i = 0; i < 3; ++i) {
      list.InsertItem(i, (L"photo " + std::to_wstring(i)).c_str());
      list.SetItemText(i, 1, L"12 MB");
    }
    // One selected row between two unselected ones gives both the painting and the state tests
    // something to tell apart.
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  }
  // Samples every second pixel both ways, 95 by 60 points. The coordinates are the list's own, so
  // lists at different places in the parent can be compared directly.
  static std::vector<COLORREF> Pixels(CListCtrl& list) {
    // Paints what is still pending; without it the pixels could be read before the rows are drawn.
    list.UpdateWindow();
    const HDC dc = GetDC(list.m_hWnd);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 120; y += 2) {
      for (int x = 0; x < 190; x += 2) pixels.push_back(GetPixel(dc, x, y));
    }
    ReleaseDC(list.m_hWnd, dc);
    return pixels;
  }

  // Declared before the parent, so the host is set up first and outlives the window.
  kp::ui::null_host::Scope host_;
  CWnd parent_;
};

TEST_F(CustomDrawList, AListThatOverridesNothingPaintsLikeAPlainListView) {
  CListCtrl plain;
  CListCtrlWithCustomDraw hooked;
  Fill(plain, 0);
  Fill(hooked, 200);
  const std::vector<COLORREF> pixels = Pixels(plain);
  // Two blank lists would also be equal, so this first makes sure that something was painted.
  EXPECT_GT(std::set<COLORREF>(pixels.begin(), pixels.end()).size(), 3u) << "texts, selection and background";
  EXPECT_EQ(pixels, Pixels(hooked));
}

TEST_F(CustomDrawList, EachStageAnswersWithWhatItsHooksSay) {
  HookedList list;
  Fill(list, 0);
  using A = HookedList::Answers;
  struct Case {
    const char* what;
    A answers;
    DWORD stage;
    // 0x30 is CDRF_NOTIFYPOSTPAINT (0x10) with 0x20, the bit that asks for items at the list's
    // prepaint and for sub-items at an item's.
    LRESULT result;
    std::vector<std::string> calls;
  } const cases[] = {
      {"nothing wanted", {}, CDDS_PREPAINT, 0, {}},
      {"items and the post-paint", {.items = TRUE, .postPaint = TRUE}, CDDS_PREPAINT, 0x30, {}},
      {"a pre-paint that draws", {.prePaintDrawn = TRUE}, CDDS_PREPAINT, 0, {"DrawPrePaint"}},
      {"a pre-paint that draws all", {.prePaintDrawn = TRUE, .prePaintSkips = TRUE}, CDDS_PREPAINT, CDRF_SKIPDEFAULT,
       {"DrawPrePaint"}},
      {"no drawing is not asked", {.prePaintSkips = TRUE}, CDDS_PREPAINT, 0, {}},
      {"the post-paint", {.postPaintDrawn = TRUE}, CDDS_POSTPAINT, 0, {"DrawPostPaint"}},
      {"an item drawn over", {.itemDrawn = TRUE}, CDDS_ITEMPREPAINT, 0, {"DrawItem"}},
      {"an item drawn whole", {.itemDrawn = TRUE, .itemSkips = TRUE}, CDDS_ITEMPREPAINT, CDRF_SKIPDEFAULT,
       {"DrawItem"}},
      {"sub-items and the item post-paint", {.subItems = TRUE, .itemPostPaint = TRUE}, CDDS_ITEMPREPAINT, 0x30, {}},
  };
  for (const Case& c : cases) {
    list.answers = c.answers;
    list.calls.clear();
    // Runs the stage and fills `calls`, so it has to come before the comparison of the calls.
    EXPECT_EQ(c.result, list.Notify(c.stage, 0, 0)) << c.what;
    EXPECT_EQ(c.calls, list.calls) << c.what;
  }
  list.answers = {.itemText = RGB(200, 0, 0)};
  list.Notify(CDDS_ITEMPREPAINT, 0, 0);
  EXPECT_EQ(RGB(200, 0, 0), list.lastText);
  EXPECT_EQ(RGB(4, 5, 6), list.lastBack) << "CLR_DEFAULT leaves the list's colour";
  // Now only a background is given, at the sub-item stage: the text keeps its marker colour and
  // the background changes.
  list.answers = {.subItemBack = RGB(0, 0, 90)};
  list.Notify(CDDS_SUBITEMPREPAINT, 0, 0, 1);
  EXPECT_EQ(RGB(1, 2, 3), list.lastText);
  EXPECT_EQ(RGB(0, 0, 90), list.lastBack);
}

TEST_F(CustomDrawList, HooksSeeTheListsOwnSelection) {
  HookedList list;
  Fill(list, 0);
  // The notifications lie on purpose: row 1 is selected but sent with state 0, row 2 is not but
  // sent as selected and focused. The hooks must get CDIS_SELECTED for row 1 and only CDIS_FOCUS
  // for row 2, so the selected bit comes from the list and the focus bit from the notification.
  list.Notify(CDDS_ITEMPREPAINT, 1, 0);
  list.Notify(CDDS_ITEMPREPAINT, 2, CDIS_SELECTED | CDIS_FOCUS);
  EXPECT_EQ((std::vector<UINT>{CDIS_SELECTED, CDIS_FOCUS}), list.itemStates);
}

TEST_F(CustomDrawList, AnItemsFontHoldsForThatItemAlone) {
  HookedList list;
  Fill(list, 0);
  LOGFONTW wide{};
  wide.lfHeight = -20;
  wide.lfWeight = FW_BOLD;
  const HFONT bold = CreateFontIndirectW(&wide);
  list.answers = {.items = TRUE, .subItems = TRUE, .itemFont = bold, .fontItem = 1};
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ before = GetCurrentObject(dc, OBJ_FONT);
  list.lastDc = dc;
  // Plays the three stages in painting order. For item 1 the prepaint selects the bold font, the
  // sub-item hook sees it and the post-paint puts the old one back. Items 0 and 2 get a post-paint
  // too, which must change nothing.
  for (int item = 0; item < 3; ++item) {
    const LRESULT answer = list.Notify(CDDS_ITEMPREPAINT, item, 0, 0, dc);
    EXPECT_EQ(item == 1, (answer & CDRF_NOTIFYPOSTPAINT) != 0) << "the font is selected back afterwards";
    list.Notify(CDDS_SUBITEMPREPAINT, item, 0, 0, dc);
    list.Notify(CDDS_ITEMPOSTPAINT, item, 0, 0, dc);
    EXPECT_EQ(before, GetCurrentObject(dc, OBJ_FONT)) << "after item " << item;
  }
  EXPECT_EQ((std::vector<HGDIOBJ>{before, bold, before}), list.subItemFonts);
  DeleteDC(dc);
  // Painted for real, the bold row is the one whose text reaches furthest into its cell.
  list.answers = {.items = TRUE, .itemFont = bold, .fontItem = 1};
  // The first update clears pending painting; the invalidation then makes every row paint again
  // with the new answers.
  list.UpdateWindow();
  list.Invalidate();
  list.UpdateWindow();
  const HDC window = GetDC(list.m_hWnd);
  std::vector<int> reach(3, 0);
  for (int item = 0; item < 3; ++item) {
    RECT row{};
    list.GetItemRect(item, &row, LVIR_BOUNDS);
    // Taken near the right edge of the first column, which is 90 wide, beyond the text. It is read
    // per row because the selected row has another background.
    const COLORREF back = GetPixel(window, 88, (row.top + row.bottom) / 2);
    for (int x = 0; x < 88; ++x) {
      for (int y = row.top; y < row.bottom; ++y) {
        // x only grows, so the last hit left in `reach` is the rightmost column with text.
        if (GetPixel(window, x, y) != back) reach[item] = x;
      }
    }
  }
  ReleaseDC(list.m_hWnd, window);
  // Rows 0 and 2 differ only in their last digit and must end at the same column; if the bold font
  // leaked into the next row, row 2 would reach further.
  EXPECT_GT(reach[1], reach[0] + 5);
  EXPECT_EQ(reach[0], reach[2]);
  DeleteObject(bold);
}

}  // namespace
