// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail control's keyboard inside a real browser over a folder of named photos, on the
// headless host with its virtual clock: the moving keys in rows and in columns, Home, End and
// Space, type-ahead over the names, the context menu asked from the keyboard and the rename edit
// over a label.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/commands/manager_layout.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/items/browser_item.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/browser/thumbs/thumb_ctrl.h"
#include "klu/browser/thumbs/view_modes.h"
#include "klu/tests/folder_entries.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/sysmetrics.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using Cells = std::vector<int>;

// The gap in pixels both across and down. UseLayout takes it off each cell's share of the view, so
// changing it alone leaves the number of cells in view as it is.
constexpr int kSpacing = 10;
// Stands for no focus both ways: Start leaves the focus dropped when given it, and FocusCell
// returns it.
constexpr int kNone = -1;
// In name order, which is the view's order.
const char* const kNames[] = {"abacus", "apple", "avocado", "axe",   "banana", "berry",
                              "cherry", "date",  "fig",     "grape", "kiwi",   "lime"};

// Cells of a fixed size in rows or in columns; they draw nothing and show no label.
class FixedCells final : public klu::browser::CKluBrowserItem {
 public:
  // The layout kind is a parameter because the control asks its item class for it, so one class
  // serves the rows cases and the columns cases.
  FixedCells(int kind, int width, int height) : kind_(kind), width_(width), height_(height) {}
  HRESULT Initialize() override { return S_OK; }
  int GetLayoutKind() const override { return kind_; }
  int GetItemWidth() const override { return width_; }
  int GetItemHeight() const override { return height_; }
  int GetSpacingX() const override { return kSpacing; }
  int GetSpacingY() const override { return kSpacing; }
  HRESULT DrawItem(const klu::browser::BrowserCellDrawing&) override { return S_OK; }

 private:
  const int kind_, width_, height_;
};

// A cell is named by its index into items_, and the same index picks its name in kNames. A test
// sets the layout, puts the selection and focus in place with Start, sends a message straight to
// the control and reads the result back from the folder through Selected and FocusCell.
class ThumbKeysTest : public BrowserWindowTest {
 protected:
  ThumbKeysTest() : BrowserWindowTest("Software\\KelvoThumbKeysTest", L"ThumbKeysTestMain", "thumbkeys") {}
  // The photos are written before the browser goes to the folder, and the items are fetched only
  // once the listing holds twelve. A failed wait ends SetUp with a fatal failure, and the test
  // body then does not run.
  void SetUp() override {
    BrowserWindowTest::SetUp();
    const fs::path photos = root_ / "photos";
    fs::create_directories(photos);
    for (const char* name : kNames) browser_test::MakePhoto(photos / (std::string(name) + ".jpg"), "16x12");
    browser_.SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    browser_.BrowseToPath(kp::Utf8ToWide(photos.string()).c_str());
    ASSERT_TRUE(browser_test::WaitUntil(
        [&] { return browser_.Folder().GetItemArray(KDA_LIST_ITEMS).size() == std::size(kNames); }, true));
    // Taken once, while the list is in name order. The indices in the tables below count on that
    // order.
    items_ = browser_.Folder().GetItemArray(KDA_LIST_ITEMS);
    ::SetFocus(Thumbs().m_hWnd);
  }
  CKluBrowserThumbCtrl& Thumbs() { return browser_.Thumbs(); }
  // Three cells a row with three rows in view; or four cells a column with two columns in view.
  void UseLayout(int kind) {
    // Each cell is cut 2 pixels below its share, so the wanted number fits with a little to spare
    // and one more does not. With 600 pixels left beside the bar a cell is 600 / 3 - 10 - 2 = 188
    // wide; three steps of 198 take 594 and a fourth would need 792. Twelve items then make four
    // rows with three in view, or three columns with two in view, so there is something to scroll
    // and a page is shorter than the list.
    const RECT view = Thumbs().GetViewRect();
    const int width = view.right - view.left, height = view.bottom - view.top;
    // In rows the view scrolls down, so the vertical bar costs width; in columns it scrolls
    // sideways and the horizontal bar costs height. Without taking the bar off first, the third
    // cell of a row or the fourth of a column could wrap.
    const int narrowed = width - ::GetSystemMetrics(SM_CXVSCROLL);
    const int lowered = height - ::GetSystemMetrics(SM_CYHSCROLL);
    if (kind == klu::browser::kLayoutRows)
      Thumbs().SetItemClass(new FixedCells(kind, narrowed / 3 - kSpacing - 2, height / 3 - kSpacing - 2));
    else
      Thumbs().SetItemClass(new FixedCells(kind, width / 2 - kSpacing - 2, lowered / 4 - kSpacing - 2));
  }
  // Ctrl-clicks the cells in order (the last is the anchor), then moves only the focus.
  void Start(const Cells& selected, int focus) {
    // The focus and the selection are dropped first, so nothing of the previous case is left and a
    // case that passes kNone really begins without a focus.
    browser_.Folder().SetFocusItem(nullptr, 0x40000000);
    browser_.ClearSelection();
    for (const int cell : selected) browser_.ClickItem(items_[cell], FALSE, TRUE, TRUE);
    // Runs after the clicks because a click moves the focus as well. The case that starts with {1}
    // selected and the focus on 4 depends on this last step.
    if (focus != kNone) browser_.KeySelectItem(items_[focus], false, true, false);
  }
  // Walks the items in view order, so the result ascends whatever order the cells were clicked in
  // and can be compared with a plain list.
  Cells Selected() {
    Cells cells;
    for (size_t i = 0; i < items_.size(); ++i)
      if (browser_.Folder().IsItemSelected(items_[i])) cells.push_back(static_cast<int>(i));
    return cells;
  }
  // A null focus is not among the items, so it comes out as kNone just as an item from elsewhere
  // would.
  int FocusCell() {
    const auto found = std::find(items_.begin(), items_.end(), browser_.Folder().GetFocusItem());
    return found == items_.end() ? kNone : static_cast<int>(found - items_.begin());
  }
  // WM_KEYDOWN carries only the key itself, so the modifier is held down on the host, where key
  // state is looked up. SendMessage returns after the control has handled the key, so letting the
  // modifier go afterwards cannot change the outcome. A modifier of 0 means none.
  void Key(UINT vk, UINT modifier) {
    if (modifier) null_host::KeyDown(modifier);
    Thumbs().SendMessage(WM_KEYDOWN, vk, 0);
    if (modifier) null_host::KeyUp(modifier);
  }
  // Gives an empty string without a focus, which equals no name in the tables, so a lost focus
  // shows up as a mismatch and not as a bad index.
  std::string FocusName() {
    const int cell = FocusCell();
    return cell == kNone ? "" : kNames[cell];
  }

  // In view order: items_[i] is the photo named kNames[i].
  std::vector<KDAITEM> items_;
};

TEST_F(ThumbKeysTest, KeysMoveTheFocusInTheGeometryOfTheLayoutAndSelectAsKeysDo) {
  struct Case {
    const char* what;
    int kind;
    // The order matters: the last cell clicked becomes the anchor that Shift ranges start from.
    Cells selected;
    int focus;
    UINT vk, modifier;
    int focusAfter;
    Cells selectedAfter;
  };
  const int rows = klu::browser::kLayoutRows, columns = klu::browser::kLayoutColumns;
  // In rows a step is 1 sideways and 3 up or down, and a page is (3 - 1) x 3 = 6 cells: 8 + 6 = 14
  // stops at 11, and 4 - 6 = -2 stops at 0. In columns down is 1, right is 4 and a page is one
  // column of 4. Past the end the keys differ: from cell 9 a page goes to 9 + 4 = 13 and stops at
  // 11, while right stays on 9.
  const Case cases[] = {
      {"right on the last cell stays and keeps only it", rows, {5, 11}, 11, VK_RIGHT, 0, 11, {11}},
      {"left on the first cell stays", rows, {0}, 0, VK_LEFT, 0, 0, {0}},
      {"down moves a row", rows, {1}, 1, VK_DOWN, 0, 4, {4}},
      {"page down moves by the rows in view but one", rows, {1}, 1, VK_NEXT, 0, 7, {7}},
      {"page down on the last cell stays", rows, {11}, 11, VK_NEXT, 0, 11, {11}},
      {"page down near the end stops on the last cell", rows, {8}, 8, VK_NEXT, 0, 11, {11}},
      {"page up near the start stops on the first cell", rows, {4}, 4, VK_PRIOR, 0, 0, {0}},
      {"shift down selects the range from the anchor", rows, {1}, 1, VK_DOWN, VK_SHIFT, 4, {1, 2, 3, 4}},
      {"ctrl down moves only the focus", rows, {1}, 1, VK_DOWN, VK_CONTROL, 4, {1}},
      {"ctrl space toggles the focused cell on", rows, {1}, 4, VK_SPACE, VK_CONTROL, 4, {1, 4}},
      {"ctrl space toggles the focused cell off", rows, {1, 4}, 4, VK_SPACE, VK_CONTROL, 4, {1}},
      {"space adds the focused cell", rows, {1}, 4, VK_SPACE, 0, 4, {1, 4}},
      {"home takes the first cell alone", rows, {5, 7}, 7, VK_HOME, 0, 0, {0}},
      {"shift end selects from the anchor to the last cell", rows, {9}, 9, VK_END, VK_SHIFT, 11, {9, 10, 11}},
      {"without a focus a moving key takes the first cell", rows, {}, kNone, VK_DOWN, 0, 0, {0}},
      {"down in columns moves one cell", columns, {1}, 1, VK_DOWN, 0, 2, {2}},
      {"right in columns moves a column", columns, {1}, 1, VK_RIGHT, 0, 5, {5}},
      {"right in the last column stays", columns, {9}, 9, VK_RIGHT, 0, 9, {9}},
      {"page down in columns moves by the columns in view but one", columns, {1}, 1, VK_NEXT, 0, 5, {5}},
      {"page down in the last column stops on the last cell", columns, {9}, 9, VK_NEXT, 0, 11, {11}},
  };
  for (const Case& c : cases) {
    // The layout goes in before the start position, so the selection and focus are made in the
    // geometry the key will move through.
    UseLayout(c.kind);
    Start(c.selected, c.focus);
    Key(c.vk, c.modifier);
    // Expectations that are not fatal let the remaining cases run, and the case's text says which
    // one failed.
    EXPECT_EQ(FocusCell(), c.focusAfter) << c.what;
    EXPECT_EQ(Selected(), c.selectedAfter) << c.what;
  }
}

// Stands in for the module tabs and records where the keyboard was sent.
class TabsRecorder final : public IManagerLayoutState {
 public:
  int GetActiveSplitMode() const override { return 0; }
  uint32_t GetActivePanelTypesShown() const override { return 0; }
  // Each call adds a word with a trailing space, so a second call or a call to the wrong place
  // changes the string that is compared.
  void FocusTabBar() override { calls += "bar "; }
  void FocusActiveView() override { calls += "view "; }
  std::string calls;
};

// Each round types a letter first and then presses Tab, so the text that must vanish is known to
// have been there.
TEST_F(ThumbKeysTest, TabGoesToTheTabBarOrTheActiveViewAndEveryTabEndsTheTyping) {
  TabsRecorder tabs;
  // The control finds the tabs through this global registration. It points at a local object and
  // is taken back at the end of the test.
  SetManagerLayoutState(&tabs);
  struct Case {
    std::vector<UINT> held;
    // The whole record expected for one Tab; empty means that neither the bar nor the view was
    // given the keyboard.
    const char* calls;
  };
  const Case cases[] = {
      {{}, "view "},
      {{VK_SHIFT}, "bar "},
      {{VK_CONTROL}, ""},  // the side panel, which this browser does not show
      {{VK_MENU}, ""},
      {{VK_SHIFT, VK_MENU}, ""},
  };
  for (const Case& c : cases) {
    tabs.calls.clear();
    // Gives the Tab something to end. The text being exactly "a" also shows that the Tab of the
    // round before left nothing behind, or it would read "aa".
    Thumbs().SendMessage(WM_CHAR, L'a', 0);
    ASSERT_EQ(Thumbs().GetTypedText(), L"a");
    // The modifiers go down after the letter, so the letter is typed plainly, and stay down until
    // the Tab has been handled.
    for (const UINT vk : c.held) null_host::KeyDown(vk);
    Thumbs().SendMessage(WM_KEYDOWN, VK_TAB, 0);
    for (const UINT vk : c.held) null_host::KeyUp(vk);
    EXPECT_EQ(tabs.calls, c.calls) << c.held.size();
    // Checked for the combinations that move the keyboard nowhere as well: the typing ends whether
    // or not the focus goes anywhere.
    EXPECT_EQ(Thumbs().GetTypedText(), L"") << c.calls;
  }
  // Withdraws the pointer to the local recorder so that later tests do not reach it.
  SetManagerLayoutState(nullptr);
}

TEST_F(ThumbKeysTest, TypedLettersWithinASecondSearchTheNamesAndALongerPauseStartsAfresh) {
  struct Typed {
    wchar_t letter;
    // Milliseconds of virtual time let pass before the letter, so the limits are met exactly and
    // without real waiting.
    uint32_t pauseBefore;
    UINT keyBefore;  // a key of the control's table pressed before the letter, or 0
    const char* focusAfter;
    // The text keeps the case as typed, as in "aaA", although the search takes no notice of it.
    const wchar_t* textAfter;
  };
  struct Case {
    const char* what;
    std::vector<Typed> typed;
  };
  // Four names begin with a, so the fifth a comes back to abacus; no name begins with "aa", so a
  // run of one letter steps on instead of searching for itself. At 1000 ms the x still makes "ax"
  // and finds axe, while at 1001 ms the f stands alone and finds fig, where "af" would find
  // nothing. After the moving key the v finds no name and the focus stays on apple; had the typing
  // gone on, "av" would have reached avocado.
  const Case cases[] = {
      {"the same letter walks through the names beginning with it and wraps",
       {{L'a', 0, 0, "abacus", L"a"},
        {L'a', 0, 0, "apple", L"aa"},
        {L'A', 0, 0, "avocado", L"aaA"},
        {L'a', 0, 0, "axe", L"aaAa"},
        {L'a', 0, 0, "abacus", L"aaAaa"}}},
      {"letters typed quickly search the whole prefix",
       {{L'a', 0, 0, "abacus", L"a"}, {L'v', 500, 0, "avocado", L"av"}}},
      {"a failed search drops the text and the next letter starts anew",
       {{L'a', 0, 0, "abacus", L"a"},
        {L'p', 0, 0, "apple", L"ap"},
        {L'x', 0, 0, "apple", L""},
        {L'b', 0, 0, "banana", L"b"}}},
      {"a pause of a second still extends the text", {{L'a', 0, 0, "abacus", L"a"}, {L'x', 1000, 0, "axe", L"ax"}}},
      {"a longer pause starts a new search", {{L'a', 0, 0, "abacus", L"a"}, {L'f', 1001, 0, "fig", L"f"}}},
      {"a moving key ends the typing", {{L'a', 0, 0, "abacus", L"a"}, {L'v', 0, VK_RIGHT, "apple", L""}}},
  };
  UseLayout(klu::browser::kLayoutRows);
  for (const Case& c : cases) {
    // Starts on cherry, which begins with none of the letters typed. The first a must therefore
    // move the focus, and must wrap past the end to reach abacus.
    Start({6}, 6);
    // Well over the one-second limit, so text left by the previous case cannot join the first
    // letter of this one.
    null_host::AdvanceClock(5000);
    for (const Typed& t : c.typed) {
      null_host::AdvanceClock(t.pauseBefore);
      // The moving key comes after the pause and right before the letter, so the key and not the
      // time is what ends the typing.
      if (t.keyBefore) Key(t.keyBefore, 0);
      Thumbs().SendMessage(WM_CHAR, t.letter, 0);
      EXPECT_EQ(FocusName(), t.focusAfter) << c.what << ": " << static_cast<char>(t.letter);
      EXPECT_EQ(Thumbs().GetTypedText(), t.textAfter) << c.what;
      // Holds after a failed search too: the last name found stays selected alone.
      EXPECT_EQ(Selected().size(), 1u) << c.what;
    }
  }
}

TEST_F(ThumbKeysTest, TheKeyboardsContextMenuStandsAtTheCornerWithoutASelectionElseOnTheFirstSelectedCell) {
  UseLayout(klu::browser::kLayoutRows);
  struct Seen {
    POINT point;
    KDAITEM item;
  };
  const auto ask = [&](LPARAM at) {
    // Values that no menu would give. If the menu never ran, they would stay in place and fail the
    // comparisons.
    Seen seen{{-100, -100}, reinterpret_cast<KDAITEM>(1)};
    // Queued before the message is sent, because the send does not return until the menu closes.
    // The callback runs inside the menu's own loop, reads the point and the item while they are
    // valid, and then closes the menu with Escape.
    null_host::WhenIdle([&] {
      seen = {browser_.m_ptContextMenu, browser_.GetContextItem()};
      null_host::PressKey(VK_ESCAPE);
    });
    Thumbs().SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Thumbs().m_hWnd), at);
    EXPECT_EQ(browser_.GetContextItem(), nullptr) << "the context item lasts only while the menu runs";
    return seen;
  };
  // Windows sends both coordinates as -1 when the context menu is asked from the keyboard.
  const LPARAM keyboard = MAKELPARAM(-1, -1);

  Start({}, kNone);
  Seen seen = ask(keyboard);
  EXPECT_EQ(seen.point.x, 30);
  EXPECT_EQ(seen.point.y, 30);
  EXPECT_EQ(seen.item, nullptr);

  // Cell 10 lies in the fourth row (10 / 3 = 3), below the three rows that fit, so the menu can
  // stand on it only if the view scrolls.
  Start({10}, 10);
  seen = ask(keyboard);
  SThumbLayoutEntry entry;
  // Read after the menu has run: the conversion to the screen uses the current scroll position,
  // and before that the cell might still have been out of view.
  ASSERT_TRUE(Thumbs().GetItemEntry(items_[10], &entry));
  RECT cell{entry.left, entry.top, entry.right, entry.bottom};
  Thumbs().ConvertRect(&cell, kThumbSpaceContent, kThumbSpaceScreen, nullptr);
  EXPECT_EQ(seen.point.x, (cell.left + cell.right) / 2) << "the cell was scrolled into view";
  EXPECT_EQ(seen.point.y, (cell.top + cell.bottom) / 2);
  EXPECT_GE(cell.top, 0);
  EXPECT_EQ(seen.item, nullptr) << "no item is clicked from the keyboard";

  // Five pixels inside the cell is neither the keyboard's -1 pair nor the centre, so the item must
  // come from looking up the point.
  const POINT over{cell.left + 5, cell.top + 5};
  seen = ask(MAKELPARAM(over.x, over.y));
  EXPECT_EQ(seen.item, items_[10]) << "the mouse names the item under it";
}

TEST_F(ThumbKeysTest, TheRenameEditOpensOverTheLabelWidensWithinTheViewAndRenamesOnlyWhenAccepted) {
  const fs::path photos = root_ / "photos";
  // The fixed cells of the other tests show no label for the edit to stand over, so this test
  // keeps the view's own cells.
  browser_.SetListMode(kViewThumbnails);
  // The file names the folder should hold, updated only when a case renames. Comparing the whole
  // set also catches a stray or lost file.
  std::set<std::string> names;
  for (const char* name : kNames) names.insert(std::string(name) + ".jpg");
  // Window rectangles come in screen coordinates; the two corners are mapped to the control's
  // client area, where the cell and the view are measured as well.
  const auto rectIn = [&](HWND window) {
    RECT r{};
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, Thumbs().m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  // Uses expectations throughout, since the fatal assertions of gtest cannot stand in a function
  // that returns a value.
  const auto open = [&](const wchar_t* name) {
    EXPECT_TRUE(browser_.Folder().FocusItemByName(name));
    const KDAITEM focus = browser_.Folder().GetFocusItem();
    EXPECT_TRUE(Thumbs().BeginRename(focus, FALSE));
    EXPECT_TRUE(Thumbs().IsRenaming());
    CRenameFileEdit* edit = Thumbs().RenameSession()->Edit();
    EXPECT_EQ(::GetParent(edit->m_hWnd), Thumbs().m_hWnd) << "the control owns the edit";
    EXPECT_EQ(::GetFocus(), edit->m_hWnd);
    SThumbLayoutEntry entry;
    EXPECT_TRUE(Thumbs().GetItemEntry(focus, &entry));
    // A layout entry names its last pixel and a RECT the one after it, hence the two additions of
    // 1.
    RECT cell{entry.left, entry.top, entry.right + 1, entry.bottom + 1};
    Thumbs().ConvertRect(&cell, kThumbSpaceContent, kThumbSpaceClient, nullptr);
    const RECT label = rectIn(edit->m_hWnd);
    EXPECT_TRUE(label.left >= cell.left && label.right <= cell.right && label.top >= cell.top &&
                label.bottom <= cell.bottom)
        << "the edit stands over the label inside the cell";
    return edit;
  };
  const auto type = [](CRenameFileEdit* edit, const std::wstring& text) {
    // Selecting everything first makes the new text replace the old, and an empty text leaves the
    // edit blank.
    edit->SetSel(0, -1);
    edit->ReplaceSel(text.c_str());
  };

  CRenameFileEdit* edit = open(L"cherry.jpg");
  const RECT view = Thumbs().GetViewRect();
  const LONG first = rectIn(edit->m_hWnd).right - rectIn(edit->m_hWnd).left;
  type(edit, L"a cherry with a considerably longer name.jpg");
  const RECT longer = rectIn(edit->m_hWnd);
  EXPECT_GT(longer.right - longer.left, first) << "the edit widens as the name grows";
  // Far wider than the view can hold, so the width must stop at the view's edges and not follow
  // the text.
  type(edit, std::wstring(300, L'w'));
  const RECT widest = rectIn(edit->m_hWnd);
  EXPECT_GT(widest.right - widest.left, longer.right - longer.left);
  EXPECT_GE(widest.left, view.left);
  EXPECT_LE(widest.right, view.right) << "never beyond the view";
  type(edit, L"c.jpg");
  // The right edge stays where the widest text put it, even for a name as short as "c.jpg".
  EXPECT_EQ(rectIn(edit->m_hWnd).right, widest.right) << "nor does it shrink";

  struct Case {
    const char* what;
    const wchar_t* typed;
    WPARAM key;
    const char* renamedTo;  // null: the folder keeps its names
  };
  const Case cases[] = {
      {"escape keeps the name", L"cherries.jpg", VK_ESCAPE, nullptr},
      {"an empty name renames nothing", L"", VK_RETURN, nullptr},
      {"return renames the file on disk", L"quince.jpg", VK_RETURN, "quince.jpg"},
  };
  for (const Case& c : cases) {
    // The first case goes on with the edit still open from the width checks; later ones open it
    // anew. That works because the cases before the last rename nothing, so cherry.jpg still
    // exists. A case added after the renaming one would need another file.
    if (!Thumbs().IsRenaming()) edit = open(L"cherry.jpg");
    type(edit, c.typed);
    // The key is offered to the edit as the message loop would offer it before dispatch, and TRUE
    // means that the edit took it.
    MSG press{edit->m_hWnd, WM_KEYDOWN, c.key, 0, 0, {}};
    EXPECT_TRUE(edit->PreTranslateMessage(&press)) << c.what;
    // Lets anything the key posted run before the results are checked. The old edit pointer is not
    // used again after this.
    null_host::PumpMessages();
    EXPECT_FALSE(Thumbs().IsRenaming()) << c.what;
    EXPECT_EQ(::GetFocus(), Thumbs().m_hWnd) << c.what;
    if (c.renamedTo) {
      names.erase("cherry.jpg");
      names.insert(c.renamedTo);
    }
    EXPECT_EQ(folder_entries::EntryNames(photos), names) << c.what;
  }
}

}  // namespace
