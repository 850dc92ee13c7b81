// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls/tests/button_test_parent.h"
#include "platform/ui/controls/tests/edit_listbox_tooltip_support.h"
#include "platform/ui/dialog.h"
#include "platform/ui/listbox.h"
#include "platform/ui/scroll.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

using testing::OwnerMessages;
using testing::RecordingParent;

// Checks the list box control: its messages, the notifications it sends, the questions it puts to
// its owner, and its scrolling and painting. The short helpers send messages straight to the box
// in client coordinates, while the tests at the end use the simulated host, with screen
// coordinates, held keys and a clock that they move themselves. The fixture's recording parent
// keeps commands and draw requests, and OwnerMessages supplies the answers where the owner has a
// say. It has to be in place before the box is made when creation or adding already asks
// something.
constexpr RECT kListRect{10, 10, 170, 130};
constexpr int kListId = 9;

// Returns the index the item got, which in a sorted box need not be the last one.
LRESULT Add(HWND list, const wchar_t* text) {
  return SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

void AddAll(HWND list, const std::vector<const wchar_t*>& texts) {
  for (const wchar_t* text : texts) Add(list, text);
}

// Gives "<err>" for an index the box rejects, so a failed comparison shows the reason instead of
// an empty text.
std::wstring ItemText(HWND list, int index) {
  const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR) return L"<err>";
  // LB_GETTEXTLEN leaves out the terminator but LB_GETTEXT writes it. For "two" the buffer has 4
  // characters and is cut back to 3 afterwards.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

std::vector<std::wstring> Items(HWND list) {
  std::vector<std::wstring> items;
  const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) items.push_back(ItemText(list, i));
  return items;
}

// An empty result means either nothing selected or a single-selection box, which answers LB_ERR.
// At most 64 indexes are fetched.
std::vector<int> SelectedItems(HWND list) {
  std::vector<int> items(64, -1);
  const LRESULT count = SendMessageW(list, LB_GETSELITEMS, items.size(), reinterpret_cast<LPARAM>(items.data()));
  items.resize(count == LB_ERR ? 0 : static_cast<size_t>(count));
  return items;
}

// The middle of an item, for clicks.
LPARAM ItemPoint(HWND list, int index) {
  RECT rect{};
  SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
  // Packs the point as mouse messages carry it, x in the low word and y in the high word, relative
  // to the box's client area.
  return MAKELPARAM(static_cast<WORD>((rect.left + rect.right) / 2), static_cast<WORD>((rect.top + rect.bottom) / 2));
}

// Sends the two messages directly, so neither the pointer nor the real key state takes part. Shift
// and Control have to be given as MK_ flags in keys.
void Click(HWND list, int index, WPARAM keys = 0) {
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON | keys, ItemPoint(list, index));
  // The button is already up at this point, so its own flag is left out of wParam.
  SendMessageW(list, WM_LBUTTONUP, keys, ItemPoint(list, index));
}

// The lParam of 1 is a repeat count of one. WM_KEYDOWN has no room for modifiers, so tests with
// held keys use the simulated keyboard instead.
void Key(HWND list, int key) { SendMessageW(list, WM_KEYDOWN, static_cast<WPARAM>(key), 1); }

// Boxes made in one test share a parent and the id kListId. Commands are therefore looked up by
// window handle, which keeps two boxes apart.
class ListBoxTest : public ::testing::Test {
 protected:
  HWND Make(DWORD style, RECT rect = kListRect) {
    HWND list = testing::MakeSettledControl(parent_, WC_LISTBOXW, L"", style, rect, kListId);
    EXPECT_NE(list, nullptr);
    return list;
  }

  RecordingParent parent_;
};

TEST_F(ListBoxTest, AddsInsertsAndDeletesItems) {
  HWND list = Make(0);
  EXPECT_EQ(Add(list, L"one"), 0);
  EXPECT_EQ(Add(list, L"two"), 1);
  EXPECT_EQ(SendMessageW(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(L"zero")), 0);
  // An index of -1 appends, so the new item gets index 3 behind the three present.
  EXPECT_EQ(SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"end")), 3);
  EXPECT_EQ(Items(list), (std::vector<std::wstring>{L"zero", L"one", L"two", L"end"}));
  // LB_DELETESTRING answers with the number of items left, not with an index.
  EXPECT_EQ(SendMessageW(list, LB_DELETESTRING, 1, 0), 3);
  EXPECT_EQ(Items(list), (std::vector<std::wstring>{L"zero", L"two", L"end"}));
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(ListBoxTest, RejectsIndexesOutOfRange) {
  HWND list = Make(0);
  AddAll(list, {L"a", L"b"});
  wchar_t buffer[8] = {};
  RECT rect{};
  // The box has items 0 and 1 and allows a single selection. The first rows use indexes beyond
  // these; after them come a height of 300, which is over the limit of 255, and two messages that
  // need a multiple-selection box. All have to give LB_ERR.
  const struct {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  } cases[] = {
      {LB_INSERTSTRING, 5, reinterpret_cast<LPARAM>(L"x")},
      {LB_DELETESTRING, 2, 0},
      {LB_GETTEXT, 2, reinterpret_cast<LPARAM>(buffer)},
      {LB_GETTEXTLEN, static_cast<WPARAM>(-1), 0},
      {LB_SETCURSEL, 2, 0},
      {LB_GETSEL, 9, 0},
      {LB_GETITEMDATA, 2, 0},
      {LB_SETITEMDATA, 2, 5},
      {LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&rect)},
      {LB_SETTOPINDEX, 4, 0},
      {LB_SETCARETINDEX, 2, 0},
      {LB_SETITEMHEIGHT, 0, 300},
      {LB_GETSELCOUNT, 0, 0},
      {LB_SETSEL, TRUE, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SendMessageW(list, c.message, c.wParam, c.lParam), LB_ERR) << "message " << std::hex << c.message;
  }
  // A rejected message must leave the content alone.
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 2);
}

TEST_F(ListBoxTest, SortedBoxesInsertInCaseInsensitiveOrderButInsertStringDoesNot) {
  HWND list = Make(LBS_SORT);
  AddAll(list, {L"delta", L"Alpha", L"charlie", L"bravo"});
  EXPECT_EQ(Items(list), (std::vector<std::wstring>{L"Alpha", L"bravo", L"charlie", L"delta"}));
  // Compared without case, "BRAVO2" comes after "bravo" at 1 and before "charlie", so it lands at
  // 2.
  EXPECT_EQ(Add(list, L"BRAVO2"), 2);
  // LB_INSERTSTRING obeys the given index even in a sorted box, so the order no longer holds from
  // here on.
  SendMessageW(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(L"zulu"));
  EXPECT_EQ(ItemText(list, 0), L"zulu");
}

TEST_F(ListBoxTest, FindsByPrefixOrWholeTextFromAfterTheStartAndWrapsAround) {
  HWND list = Make(0);
  AddAll(list, {L"apple", L"Apricot", L"banana", L"apple pie"});
  // start is the last index already looked at, so the search begins one after it. From 0, "ap"
  // gives 1; from 3 it wraps round to 0. The exact search for "apple" from 0 goes all the way
  // round and ends on 0 itself. A start of 99 is out of range and searches from the top.
  const struct {
    UINT message;
    int start;
    const wchar_t* text;
    LRESULT found;
  } cases[] = {
      {LB_FINDSTRING, -1, L"ap", 0},          {LB_FINDSTRING, 0, L"ap", 1},
      {LB_FINDSTRING, 1, L"AP", 3},           {LB_FINDSTRING, 3, L"ap", 0},
      {LB_FINDSTRING, -1, L"cherry", LB_ERR}, {LB_FINDSTRINGEXACT, -1, L"APPLE", 0},
      {LB_FINDSTRINGEXACT, 0, L"apple", 0},   {LB_FINDSTRINGEXACT, -1, L"appl", LB_ERR},
      {LB_FINDSTRING, 99, L"b", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SendMessageW(list, c.message, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)), c.found)
        << c.start << " " << c.text;
  }
  // LB_SELECTSTRING searches like LB_FINDSTRING and also selects what it finds.
  EXPECT_EQ(SendMessageW(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"ban")), 2);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
}

TEST_F(ListBoxTest, SingleSelectionMessagesNeverNotify) {
  HWND list = Make(LBS_NOTIFY);
  AddAll(list, {L"a", L"b", L"c"});
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessageW(list, LB_GETSEL, 1, 0), 1);
  EXPECT_EQ(SendMessageW(list, LB_GETSEL, 0, 0), 0);
  // An index of -1 clears the selection. The answer is LB_ERR although the message has done its
  // work, so the next line checks the effect.
  EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
  // The temporary vector lives until the whole expression ends, so the pointer holds during the
  // call.
  EXPECT_EQ(SendMessageW(list, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(std::vector<int>(4).data())), LB_ERR);
  // Changes made by message send no commands, even with LBS_NOTIFY; notifications stand for what
  // the user does.
  EXPECT_TRUE(parent_.Commands(list).empty());
}

TEST_F(ListBoxTest, MultipleSelectionMessages) {
  HWND list = Make(LBS_MULTIPLESEL | LBS_NOTIFY);
  AddAll(list, {L"a", L"b", L"c", L"d", L"e"});
  // LB_SETSEL takes the new state in wParam and the index in lParam, the other way round from
  // LB_SETCURSEL.
  EXPECT_EQ(SendMessageW(list, LB_SETSEL, TRUE, 1), LB_OKAY);
  EXPECT_EQ(SendMessageW(list, LB_SETSEL, TRUE, 3), LB_OKAY);
  EXPECT_EQ(SelectedItems(list), (std::vector<int>{1, 3}));
  EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), 2);
  // The caret goes along to the item selected last.
  EXPECT_EQ(SendMessageW(list, LB_GETCARETINDEX, 0, 0), 3);
  // The range is packed as first and last with both ends included, so items 2, 3 and 4 are
  // selected and item 1 stays.
  SendMessageW(list, LB_SELITEMRANGE, TRUE, MAKELPARAM(2, 4));
  EXPECT_EQ(SelectedItems(list), (std::vector<int>{1, 2, 3, 4}));
  SendMessageW(list, LB_SELITEMRANGEEX, 3, 1);  // first after last: deselects
  EXPECT_EQ(SelectedItems(list), (std::vector<int>{4}));
  // An index of -1 applies the state to all items.
  SendMessageW(list, LB_SETSEL, TRUE, -1);
  EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), 5);
  SendMessageW(list, LB_SETSEL, FALSE, -1);
  EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), 0);
  // LB_SETCURSEL belongs to single-selection boxes and fails here.
  EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 1, 0), LB_ERR);
  EXPECT_TRUE(parent_.Commands(list).empty());
}

TEST_F(ListBoxTest, ClicksSelectAndNotifyOnlyWithNotifyStyle) {
  for (const DWORD style : {DWORD{LBS_NOTIFY}, DWORD{0}}) {
    HWND list = Make(style);
    AddAll(list, {L"a", L"b", L"c"});
    Click(list, 1);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(GetFocus(), list);
    // The double click message is sent by itself, as the second press of a double click arrives in
    // place of another WM_LBUTTONDOWN.
    SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, ItemPoint(list, 1));
    // LBN_SETFOCUS does not depend on LBS_NOTIFY and comes first, as the press takes the focus
    // before it selects. The other two codes need the style.
    const std::vector<WORD> expected =
        style ? std::vector<WORD>{LBN_SETFOCUS, LBN_SELCHANGE, LBN_DBLCLK} : std::vector<WORD>{LBN_SETFOCUS};
    EXPECT_EQ(parent_.Commands(list), expected) << "style " << style;
    DestroyWindow(list);
  }
}

TEST_F(ListBoxTest, MultipleSelectionClicksToggle) {
  HWND list = Make(LBS_MULTIPLESEL);
  AddAll(list, {L"a", L"b", L"c"});
  Click(list, 0);
  Click(list, 2);
  EXPECT_EQ(SelectedItems(list), (std::vector<int>{0, 2}));
  // With LBS_MULTIPLESEL a click flips the one item and leaves the rest, so no modifier key is
  // needed.
  Click(list, 0);
  EXPECT_EQ(SelectedItems(list), (std::vector<int>{2}));
}

TEST_F(ListBoxTest, ExtendedSelectionFollowsShiftAndControlClicks) {
  HWND list = Make(LBS_EXTENDEDSEL | LBS_NOTIFY);
  AddAll(list, {L"a", L"b", L"c", L"d", L"e", L"f"});
  // The steps build on one another through the anchor. Click 1 sets it to 1, so Shift on 3 gives 1
  // to 3. Control on 5 adds 5 and moves the anchor there. Shift with Control on 4 adds 4 to 5 and
  // keeps the others, while Shift alone on 0 selects from the anchor 5 down to 0. Control on 2
  // takes that item out.
  const struct {
    int index;
    WPARAM keys;
    std::vector<int> selected;
  } steps[] = {
      {1, 0, {1}},
      {3, MK_SHIFT, {1, 2, 3}},
      {5, MK_CONTROL, {1, 2, 3, 5}},
      {4, MK_SHIFT | MK_CONTROL, {1, 2, 3, 4, 5}},
      {0, MK_SHIFT, {0, 1, 2, 3, 4, 5}},
      {2, MK_CONTROL, {0, 1, 3, 4, 5}},
      {4, 0, {4}},
  };
  for (const auto& step : steps) {
    Click(list, step.index, step.keys);
    EXPECT_EQ(SelectedItems(list), step.selected) << "click on " << step.index << " keys " << step.keys;
  }
  // A plain click sets the anchor again, here at the last item clicked.
  EXPECT_EQ(SendMessageW(list, LB_GETANCHORINDEX, 0, 0), 4);
}

TEST_F(ListBoxTest, LosingTheCaptureDuringAPressCancels) {
  HWND list = Make(LBS_NOTIFY);
  AddAll(list, {L"a", L"b"});
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, ItemPoint(list, 1));
  ASSERT_EQ(GetCapture(), list);
  // Handing the capture to another window takes it from the box in the middle of the press,
  // without a button-up message.
  SetCapture(parent_.hwnd());
  ReleaseCapture();
  EXPECT_EQ(parent_.Commands(list), (std::vector<WORD>{LBN_SETFOCUS, LBN_SELCHANGE, LBN_SELCANCEL}));
}

TEST_F(ListBoxTest, SelectedItemsAreDrawnHighlighted) {
  HWND list = Make(LBS_MULTIPLESEL);
  AddAll(list, {L"a", L"b", L"c"});
  SendMessageW(list, LB_SETSEL, TRUE, 1);
  UpdateWindow(list);
  const auto pixel_of = [&](int index) {
    RECT rect{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
    // The point is near the right edge and one pixel below the top, clear of the short text at the
    // left, so it shows the background. PixelAt counts from the parent, so the box's position is
    // added.
    return parent_.PixelAt(kListRect.left + rect.right - 3, kListRect.top + rect.top + 1);
  };
  EXPECT_EQ(pixel_of(1), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(pixel_of(0), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(pixel_of(2), GetSysColor(COLOR_WINDOW));
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAndNotify) {
  HWND list = Make(LBS_NOTIFY);
  AddAll(list, {L"a", L"b", L"c", L"d"});
  SetFocus(list);
  // Leaves out the LBN_SETFOCUS that taking the focus has just caused.
  parent_.records.clear();
  // With nothing selected yet, Down gives item 1 and not 0, because the caret already stands on
  // item 0.
  Key(list, VK_DOWN);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
  Key(list, VK_END);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 3);
  Key(list, VK_DOWN);  // already at the end: no change, no notification
  Key(list, VK_HOME);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
  // Four presses but three notices, since the second Down changed nothing.
  EXPECT_EQ(parent_.Commands(list), (std::vector<WORD>{LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}));
}

TEST_F(ListBoxTest, TypedCharactersSearchByPrefix) {
  HWND list = Make(LBS_SORT);
  AddAll(list, {L"bear", L"beaver", L"cat", L"bee"});
  // The characters add up to one prefix. In sorted order the items are bear, beaver, bee and cat,
  // and the third character leaves "bee" as the one match.
  SendMessageW(list, WM_CHAR, L'b', 1);
  SendMessageW(list, WM_CHAR, L'e', 1);
  SendMessageW(list, WM_CHAR, L'e', 1);
  EXPECT_EQ(ItemText(list, static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0))), L"bee");
  SendMessageW(list, WM_CHAR, L'x', 1);  // no item starts with "beex": the selection stays
  EXPECT_EQ(ItemText(list, static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0))), L"bee");
}

TEST_F(ListBoxTest, WantKeyboardInputAsksTheParentFirst) {
  HWND list = Make(LBS_WANTKEYBOARDINPUT);
  AddAll(list, {L"a", L"b", L"c", L"d"});
  OwnerMessages owner(parent_.hwnd());
  // The owner's answer decides what happens to the key: -2 means it is dealt with and the box does
  // nothing, -1 asks for the usual handling, and 0 or more is an index to select.
  LRESULT answer = -2;
  // The callback holds answer by reference, so the assignments below change its reply without
  // setting it again.
  owner.answer = [&](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_VKEYTOITEM) return answer;
    return std::nullopt;
  };
  Key(list, VK_DOWN);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
  answer = 3;
  Key(list, VK_DOWN);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 3);
  answer = -1;
  Key(list, VK_UP);
  // The usual handling of Up moves from 3, which the answer before had selected, to 2.
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
  const auto asked = owner.Of(WM_VKEYTOITEM);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(LOWORD(asked[0].wParam), VK_DOWN);
  // The high word of the question is the caret position before the key acts, still 3 at the third
  // press.
  EXPECT_EQ(HIWORD(asked[2].wParam), 3);
}

TEST_F(ListBoxTest, OwnerDataBoxesHandCharactersToTheParent) {
  HWND list = Make(LBS_OWNERDRAWFIXED | LBS_WANTKEYBOARDINPUT);
  // An owner-drawn box without LBS_HASSTRINGS stores the lParam itself as the item's data and does
  // not read it as a string.
  for (const LPARAM data : {1, 2, 3}) SendMessageW(list, LB_ADDSTRING, 0, data);
  OwnerMessages owner(parent_.hwnd());
  owner.answer = [](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // Such a box has no texts to search, so it asks the owner what a typed character means. The
    // answer 2 is the index to select.
    if (message == WM_CHARTOITEM) return 2;
    return std::nullopt;
  };
  SendMessageW(list, WM_CHAR, L'x', 1);
  ASSERT_EQ(owner.Of(WM_CHARTOITEM).size(), 1u);
  EXPECT_EQ(LOWORD(owner.Of(WM_CHARTOITEM)[0].wParam), L'x');
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
}

TEST_F(ListBoxTest, OwnerDrawFixedMeasuresOnceAndDrawsVisibleItems) {
  // Has to exist before Make, because a fixed-height box asks for its item height while it is
  // being created.
  OwnerMessages owner(parent_.hwnd());
  owner.answer = [](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_MEASUREITEM) return std::nullopt;
    // The owner replies by writing into the structure that lParam points to; the box takes the
    // height from there.
    reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 20;
    return TRUE;
  };
  HWND list = Make(LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT, RECT{10, 10, 110, 70});
  EXPECT_EQ(owner.Of(WM_MEASUREITEM).size(), 1u);
  for (ULONG_PTR data = 1; data <= 5; ++data) SendMessageW(list, LB_ADDSTRING, 0, static_cast<LPARAM>(data * 10));
  EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 20);
  EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 2, 0), 30);
  SendMessageW(list, LB_SETCURSEL, 1, 0);
  // Drops the draw requests from adding and selecting, so that the count below belongs to this one
  // repaint.
  parent_.records.clear();
  InvalidateRect(list, nullptr, TRUE);
  UpdateWindow(list);
  const auto drawn = parent_.Of(WM_DRAWITEM);
  ASSERT_EQ(drawn.size(), 3u);  // 60 pixels show three items of 20
  for (UINT i = 0; i < 3; ++i) {
    EXPECT_EQ(drawn[i].item.CtlType, ODT_LISTBOX);
    EXPECT_EQ(drawn[i].item.itemID, i);
    EXPECT_EQ(drawn[i].item.itemData, (i + 1) * 10);
    EXPECT_EQ(drawn[i].item.rcItem.top, static_cast<LONG>(i * 20));
    // Item 1 was chosen by LB_SETCURSEL above, so it alone carries the selected state.
    EXPECT_EQ((drawn[i].item.itemState & ODS_SELECTED) != 0, i == 1);
  }
  // A new selection, set or clicked, is drawn at once and once only: the item that lost it and
  // the one that gained it.
  struct Change {
    std::function<void()> act;
    UINT lost, gained;
  };
  // The changes follow one another, so the item gained by the first, 2, is the one lost by the
  // second.
  const Change changes[] = {
      {[&] { SendMessageW(list, LB_SETCURSEL, 2, 0); }, 1, 2},
      {[&] { Click(list, 0); }, 2, 0},
  };
  SetFocus(list);  // taking the focus paints the box again
  for (const Change& change : changes) {
    // Carries out any painting still due before the records are cleared; otherwise it would be
    // counted with the change.
    UpdateWindow(list);
    parent_.records.clear();
    change.act();
    UpdateWindow(list);
    const auto changed = parent_.Of(WM_DRAWITEM);
    // Exactly two requests, first for the item that lost the selection and then for the one that
    // gained it. A full repaint would bring more requests and ODA_DRAWENTIRE in place of
    // ODA_SELECT.
    ASSERT_EQ(changed.size(), 2u) << change.gained;
    for (UINT i = 0; i < 2; ++i) {
      EXPECT_EQ(changed[i].item.itemAction, static_cast<UINT>(ODA_SELECT));
      EXPECT_EQ(changed[i].item.itemID, i == 0 ? change.lost : change.gained);
      EXPECT_EQ((changed[i].item.itemState & ODS_SELECTED) != 0, i == 1);
    }
  }
}

TEST_F(ListBoxTest, OwnerDrawVariableMeasuresEachItem) {
  OwnerMessages owner(parent_.hwnd());
  owner.answer = [](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_MEASUREITEM) return std::nullopt;
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    // The item's data doubles as its height, so each item gets a different one.
    measure->itemHeight = static_cast<UINT>(measure->itemData);
    return TRUE;
  };
  HWND list = Make(LBS_OWNERDRAWVARIABLE);
  for (const LPARAM height : {10, 25, 15}) SendMessageW(list, LB_ADDSTRING, 0, height);
  // With LBS_OWNERDRAWVARIABLE the question comes once for each item added, not once for the box.
  EXPECT_EQ(owner.Of(WM_MEASUREITEM).size(), 3u);
  EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 1, 0), 25);
  RECT rect{};
  SendMessageW(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&rect));
  // Heights add up: 10 + 25 puts item 2 at 35, and its own 15 ends it at 50.
  EXPECT_EQ(rect.top, 35);
  EXPECT_EQ(rect.bottom, 50);
  // A y of 12 is past item 0, which ends at 10, and inside item 1. The low word of the answer is
  // the index; the high word tells whether the point was outside.
  EXPECT_EQ(LOWORD(SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 12))), 1);
}

TEST_F(ListBoxTest, OwnerDataItemsSortThroughCompareItemAndAnnounceDeletion) {
  OwnerMessages owner(parent_.hwnd());
  owner.answer = [](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_COMPAREITEM) return std::nullopt;
    const auto* compare = reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam);
    // WM_COMPAREITEM expects a negative, zero or positive answer. Comparing in place of
    // subtracting avoids wraparound, as the data is unsigned.
    return compare->itemData1 < compare->itemData2 ? -1 : (compare->itemData1 > compare->itemData2 ? 1 : 0);
  };
  HWND list = Make(LBS_OWNERDRAWFIXED | LBS_SORT);
  for (const LPARAM data : {30, 10, 20}) SendMessageW(list, LB_ADDSTRING, 0, data);
  EXPECT_FALSE(owner.Of(WM_COMPAREITEM).empty());
  EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 0, 0), 10);
  EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 2, 0), 30);
  // The 20 is item data, not a pointer to text, and is matched through the same comparison. In the
  // order 10, 20, 30 it is at index 1.
  EXPECT_EQ(SendMessageW(list, LB_FINDSTRING, static_cast<WPARAM>(-1), 20), 1);
  SendMessageW(list, LB_DELETESTRING, 1, 0);
  ASSERT_EQ(owner.Of(WM_DELETEITEM).size(), 1u);
  EXPECT_EQ(owner.Of(WM_DELETEITEM)[0].item_data, 20u);
  DestroyWindow(list);
  // Destroying the box announces the two items still in it, which with the one deleted before
  // makes three.
  EXPECT_EQ(owner.Of(WM_DELETEITEM).size(), 3u);
}

TEST_F(ListBoxTest, ScrollBarFollowsTheTopIndex) {
  HWND list = Make(WS_VSCROLL | LBS_NOINTEGRALHEIGHT);
  for (int i = 0; i < 30; ++i) Add(list, std::to_wstring(i).c_str());
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
  // The range is counted in items, so 30 items end at 29.
  EXPECT_EQ(info.nMax, 29);
  // LB_GETLISTBOXINFO answers with the items per column, which is the page size in a box with one
  // column.
  const auto page = static_cast<int>(SendMessageW(list, LB_GETLISTBOXINFO, 0, 0));
  EXPECT_EQ(static_cast<int>(info.nPage), page);
  SendMessageW(list, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 1);
  SendMessageW(list, LB_SETCURSEL, 20, 0);
  const auto top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
  // Together these two checks say that item 20 is in view: not above the top item and not below
  // the last one shown.
  EXPECT_LE(top, 20);
  EXPECT_GT(top + page, 20);
  SendMessageW(list, WM_VSCROLL, SB_BOTTOM, 0);
  // The bottom position keeps the page full. With ten items to a page the top index would be 20,
  // not 29.
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 30 - page);
  ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
  EXPECT_EQ(info.nPos, 30 - page);
  EXPECT_EQ(SendMessageW(list, LB_SETTOPINDEX, 0, 0), LB_OKAY);
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0);
}

TEST_F(ListBoxTest, ScrollBarsComeWithNeedUnlessDisableNoScroll) {
  for (const DWORD keep : {DWORD{0}, DWORD{LBS_DISABLENOSCROLL}}) {
    HWND list = Make(WS_VSCROLL | keep);
    AddAll(list, {L"a", L"b"});
    // Two items fit, so the box takes the WS_VSCROLL bit out of its own style. LBS_DISABLENOSCROLL
    // keeps the bar instead.
    EXPECT_EQ((GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) != 0, keep != 0) << "style " << keep;
    for (int i = 0; i < 30; ++i) Add(list, L"more");
    EXPECT_NE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL, 0);
    DestroyWindow(list);
  }
}

TEST_F(ListBoxTest, HorizontalExtentScrollsSideways) {
  HWND list = Make(WS_HSCROLL);
  Add(list, L"wide");
  SendMessageW(list, LB_SETHORIZONTALEXTENT, 500, 0);
  EXPECT_EQ(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0), 500);
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(list, SB_HORZ, &info));
  // The horizontal range is in pixels and starts at 0, so an extent of 500 ends at 499. The box is
  // 160 pixels wide, which leaves room to scroll.
  EXPECT_EQ(info.nMax, 499);
  SendMessageW(list, WM_HSCROLL, SB_PAGERIGHT, 0);
  ASSERT_TRUE(GetScrollInfo(list, SB_HORZ, &info));
  EXPECT_GT(info.nPos, 0);
}

TEST_F(ListBoxTest, NoSelectionStyleIgnoresClicksAndKeys) {
  HWND list = Make(LBS_NOSEL | LBS_NOTIFY);
  AddAll(list, {L"a", L"b", L"c"});
  Click(list, 1);
  Key(list, VK_DOWN);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
  // The click still gives the box the focus, so that one command remains.
  EXPECT_EQ(parent_.Commands(list), std::vector<WORD>{LBN_SETFOCUS});
}

TEST_F(ListBoxTest, HeightShowsWholeItemsUnlessNoIntegralHeight) {
  HWND integral = Make(0, RECT{0, 0, 100, 101});
  const auto height = static_cast<int>(SendMessageW(integral, LB_GETITEMHEIGHT, 0, 0));
  RECT client{};
  GetClientRect(integral, &client);
  // The height is rounded down to whole items. With items of 16 the 101 pixels become 96, and the
  // next check makes sure that less than one item was taken off.
  EXPECT_EQ(client.bottom % height, 0);
  EXPECT_GT(client.bottom, 101 - height);
  HWND free_height = Make(LBS_NOINTEGRALHEIGHT, RECT{0, 0, 100, 101});
  GetClientRect(free_height, &client);
  EXPECT_EQ(client.bottom, 101);
}

TEST_F(ListBoxTest, FocusNotifiesWithoutNotifyStyleAndPaintAsksForListColours) {
  HWND list = Make(0);
  Add(list, L"item");
  // The second box gives the focus somewhere to go, so that the first one loses it.
  HWND other = Make(0);
  SetFocus(list);
  SetFocus(other);
  EXPECT_EQ(parent_.Commands(list), (std::vector<WORD>{LBN_SETFOCUS, LBN_KILLFOCUS}));
  InvalidateRect(list, nullptr, TRUE);
  UpdateWindow(list);
  EXPECT_FALSE(parent_.Of(WM_CTLCOLORLISTBOX).empty());
}

TEST_F(ListBoxTest, TabStopsNeedTheirStyleAndStorageCanBeReserved) {
  HWND plain = Make(0);
  const INT stops[] = {20, 40};
  EXPECT_EQ(SendMessageW(plain, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops)), FALSE);
  HWND tabbed = Make(LBS_USETABSTOPS);
  EXPECT_EQ(SendMessageW(tabbed, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops)), TRUE);
  Add(tabbed, L"a\tb\tc");
  // Tab stops affect the drawing; the stored text keeps its tab characters.
  EXPECT_EQ(ItemText(tabbed, 0), L"a\tb\tc");
  // The answer counts the room for items in total: the 100 asked for and the one already there.
  EXPECT_GE(SendMessageW(tabbed, LB_INITSTORAGE, 100, 1000), 101);
}

// Turns a point packed by ItemPoint or MAKELPARAM into the screen coordinates the simulated mouse
// takes. The GET_ macros keep the sign, so points above or left of the box work too.
POINT ScreenPoint(HWND window, LPARAM client) {
  POINT point{GET_X_LPARAM(client), GET_Y_LPARAM(client)};
  ClientToScreen(window, &point);
  return point;
}

TEST_F(ListBoxTest, ExtendedKeyboardSelectionWithShiftAndControl) {
  HWND list = Make(LBS_EXTENDEDSEL);
  AddAll(list, {L"a", L"b", L"c", L"d", L"e"});
  SetFocus(list);
  null_host::PressKey(VK_DOWN);
  EXPECT_EQ(SelectedItems(list), (std::vector<int>{1}));
  // The key is held on the simulated keyboard while the arrows are pressed, and has to be let go
  // before the next step or it would go on extending the selection.
  null_host::KeyDown(VK_SHIFT);
  null_host::PressKey(VK_DOWN);
  null_host::PressKey(VK_DOWN);
  null_host::KeyUp(VK_SHIFT);
  EXPECT_EQ(SelectedItems(list), (std::vector<int>{1, 2, 3}));
  null_host::KeyDown(VK_CONTROL);
  null_host::PressKey(VK_DOWN);
  // Control with an arrow moves the caret alone; the selection stays as it was until Space adds
  // the caret's item.
  EXPECT_EQ(SendMessageW(list, LB_GETCARETINDEX, 0, 0), 4);
  EXPECT_EQ(SelectedItems(list), (std::vector<int>{1, 2, 3}));
  null_host::PressKey(VK_SPACE);
  null_host::KeyUp(VK_CONTROL);
  EXPECT_EQ(SelectedItems(list), (std::vector<int>{1, 2, 3, 4}));
  // With no key held, a move selects the new item and drops all the others.
  null_host::PressKey(VK_HOME);
  EXPECT_EQ(SelectedItems(list), (std::vector<int>{0}));
}

TEST_F(ListBoxTest, TypeAheadStartsAgainAfterAPause) {
  HWND list = Make(LBS_SORT);
  AddAll(list, {L"bear", L"cat", L"cow", L"bee"});
  SetFocus(list);
  null_host::TypeText(L"co");
  EXPECT_EQ(ItemText(list, static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0))), L"cow");
  // Long enough for the box to forget the typed prefix. Without the pause the next character would
  // make "cob", which matches nothing, and the selection would stay on "cow".
  null_host::AdvanceClock(3000);
  null_host::TypeText(L"b");
  EXPECT_EQ(ItemText(list, static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0))), L"bear");
}

TEST_F(ListBoxTest, DraggingBelowTheBoxScrollsOnTheClockUntilRelease) {
  HWND list = Make(LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL, RECT{10, 10, 170, 90});
  for (int i = 0; i < 40; ++i) Add(list, std::to_wstring(i).c_str());
  null_host::MouseDown(ScreenPoint(list, ItemPoint(list, 1)));
  EXPECT_EQ(GetCapture(), list);
  RECT client{};
  GetClientRect(list, &client);
  // Moves the pointer 15 pixels below the client area and leaves it there, so what follows comes
  // from the clock and not from more mouse moves.
  null_host::MoveMouse(ScreenPoint(list, MAKELPARAM(20, static_cast<WORD>(client.bottom + 15))));
  null_host::AdvanceClock(1000);
  const auto selected = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  // The selection has gone past what the first page could show, so the box must have scrolled as
  // it went.
  EXPECT_GT(selected, static_cast<int>(SendMessageW(list, LB_GETLISTBOXINFO, 0, 0)));
  EXPECT_GT(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0);
  null_host::MouseUp(ScreenPoint(list, MAKELPARAM(20, static_cast<WORD>(client.bottom + 15))));
  EXPECT_EQ(GetCapture(), nullptr);
  // The same time passes again after the release. The selection must stand still, which shows that
  // the scrolling has stopped.
  null_host::AdvanceClock(1000);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), selected);
  const std::vector<WORD> codes = parent_.Commands(list);
  // The selection changes again and again while the box scrolls, and these changes are notified
  // along the way rather than once at the release.
  EXPECT_GT(std::count(codes.begin(), codes.end(), LBN_SELCHANGE), 2);
}

}  // namespace
}  // namespace kp::ui
