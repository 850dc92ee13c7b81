// SPDX-License-Identifier: GPL-3.0-or-later
// Dragging inside the extended list on the headless host (reorders, the parent's refusals,
// Escape, scrolling near the edge) and files dropped on it through its drop target: the
// filter, links, names that are no local files, the effect the keys choose, and scrolling
// while a drag rests near an edge.
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "kba/kim_format_ids.h"
#include "kba/kim_formats.h"
#include "kba/kim_saving.h"
#include "kba/runtime.h"
#include "klu/controls/lists/tests/list_test_support.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/ole.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// Gestures shared by the reordering tests. The rows need the current row or the selected flags set
// before they are dragged, which each test does for itself.
class ExtListDrag : public ListTest {
 protected:
  // Five rows 0 to 4 of 20 pixels (gaps of 3), dragging on.
  void MakeRows(CExtListCtrl& list, BOOL multiple) {
    list.SetItemSize(100, 20);
    list.SetMultiSelect(multiple);
    list.EnableDrag(TRUE);
    list.EnableKeyboardFocus(TRUE);
    Make(list, 200, 200, 5);
  }
  // A point in the upper or lower half of a row, in screen coordinates.
  static POINT Half(const CExtListCtrl& list, int row, bool lower) {
    // The point lies 3 pixels inside the row, clear of the gap. The half decides the drop place:
    // the upper half means before this row, the lower half before the next one.
    const RECT r = list.GetItemRect(row);
    return ScreenOf(list, POINT{(r.left + r.right) / 2, lower ? r.bottom - 3 : r.top + 3});
  }
  // Presses on the row, moves past the drag distance to `to` and releases there.
  static void DragRow(const CExtListCtrl& list, int row, POINT to) {
    // The mouse is moved to the row before the press so that the press starts from a known place.
    // The short move of 8 pixels starts the drag, and only the next move chooses where the row
    // goes.
    const POINT from = CentreOf(list, row);
    null_host::MoveMouse(from);
    null_host::MouseDown(from);
    null_host::MoveMouse(POINT{from.x + 8, from.y + 8});
    null_host::MoveMouse(to);
    null_host::MouseUp(to);
  }
};

TEST_F(ExtListDrag, SingleSelectionReorders) {
  struct Case {
    int dragged;
    int target;
    bool lower;
    const wchar_t* order;
    int current;
    LPARAM query;  // what code 0x16 carried: from | before << 16
  };
  // Both numbers in the query are rows from before the move. Row 2 dropped on the lower half of
  // row 3 asks for "before 4", though it ends at index 3. Below the last row there is no row to
  // name, so the high word carries -1, which is 0xFFFF.
  const Case cases[] = {
      {2, 3, true, L"0 1 3 2 4", 3, MAKELPARAM(2, 4)},
      {3, 0, false, L"3 0 1 2 4", 0, MAKELPARAM(3, 0)},
      {1, 4, true, L"0 2 3 4 1", 4, MAKELPARAM(1, 0xFFFF)},
  };
  for (const Case& c : cases) {
    CExtListCtrl list;
    MakeRows(list, FALSE);
    list.SetCurSel(c.dragged, FALSE, FALSE);
    DragRow(list, c.dragged, Half(list, c.target, c.lower));
    EXPECT_EQ(Order(list), c.order) << c.dragged << " to " << c.target;
    // The current row follows the dragged item to its new place.
    EXPECT_EQ(list.GetCurSel(), c.current);
    EXPECT_EQ(parent_.Take(kExtListQueryMoveItem), (std::vector<Notice>{{kExtListQueryMoveItem, c.query}}));
    EXPECT_EQ(parent_.Take(kExtListEndUpdate).size(), 1u);
    EXPECT_EQ(GetCapture(), nullptr);
    // The next case creates a list with the same parent and id, so this window goes first, and the
    // notices with it.
    list.DestroyWindow();
    parent_.notices.clear();
  }
}

// All three places would leave row 2 where it is: before row 3, after row 1, and on the row
// itself. The list shows the "no" cursor and never asks the parent about a move, yet it still
// reports the end of the drag.
TEST_F(ExtListDrag, NoMarkNextToTheDraggedRow) {
  CExtListCtrl list;
  MakeRows(list, FALSE);
  list.SetCurSel(2, FALSE, FALSE);
  for (const POINT at : {Half(list, 3, false), Half(list, 1, true), Half(list, 2, true)}) {
    const POINT from = CentreOf(list, 2);
    null_host::MoveMouse(from);
    null_host::MouseDown(from);
    null_host::MoveMouse(POINT{from.x + 8, from.y + 8});
    null_host::MoveMouse(at);
    // The cursor is read while the button is down, since the release ends the drag.
    EXPECT_EQ(null_host::CursorShape(), LoadCursorW(nullptr, IDC_NO)) << at.y;
    null_host::MouseUp(at);
    null_host::AdvanceClock(1000);  // the next press is no double click
  }
  EXPECT_EQ(Order(list), L"0 1 2 3 4");
  EXPECT_TRUE(parent_.Take(kExtListQueryMoveItem).empty());
  EXPECT_EQ(parent_.Take(kExtListEndUpdate).size(), 3u) << "every drag ends with code 0x18";
}

// The dragged row takes the other selected row along, and both keep their order behind row 4. The
// parent is asked for each row separately, so a refusal of row 1 leaves it in place while row 3
// still moves to the end.
TEST_F(ExtListDrag, MultipleSelectionMovesEverySelectedRowTheParentAllows) {
  struct Case {
    bool refuseRowOne;
    const wchar_t* order;
    int current;
  };
  const Case cases[] = {{false, L"0 2 4 1 3", 4}, {true, L"0 1 2 4 3", 4}};
  for (const Case& c : cases) {
    CExtListCtrl list;
    MakeRows(list, TRUE);
    list.GetItem(1)->selected = 1;
    list.GetItem(3)->selected = 1;
    list.SetCurrent(3, FALSE, FALSE, FALSE);
    // A nonzero answer refuses. The low word of the value is the row to be moved, so only that row
    // is held back.
    parent_.answer = [&](int code, LPARAM value) -> LRESULT {
      return c.refuseRowOne && code == kExtListQueryMoveItem && LOWORD(value) == 1;
    };
    DragRow(list, 3, Half(list, 4, true));
    EXPECT_EQ(Order(list), c.order);
    // The current row was 3 and is the last one in both cases, so it follows to index 4.
    EXPECT_EQ(list.GetCurSel(), c.current);
    EXPECT_TRUE(parent_.Take(kExtListCanDropBefore).empty()) << "every place is allowed with several rows";
    list.DestroyWindow();
    parent_.notices.clear();
  }
}

// The parent can say no at three stages: before the drag starts, while a place is being chosen,
// and at the release. Whichever it is, the order and the current row stay as they were.
TEST_F(ExtListDrag, ParentRefusals) {
  struct Case {
    int refused;
    bool dragWindow;  // whether the drag image showed
  };
  const Case cases[] = {{kExtListCanStartDrag, false}, {kExtListCanDropBefore, true}, {kExtListQueryMoveItem, true}};
  for (const Case& c : cases) {
    CExtListCtrl list;
    MakeRows(list, FALSE);
    list.SetCurSel(1, FALSE, FALSE);
    // Only the code under test gets a nonzero answer, and the other questions get 0, which allows
    // them.
    parent_.answer = [&](int code, LPARAM) -> LRESULT { return code == c.refused; };
    const POINT from = CentreOf(list, 1), to = Half(list, 3, true);
    null_host::MoveMouse(from);
    null_host::MouseDown(from);
    null_host::MoveMouse(POINT{from.x + 8, from.y + 8});
    null_host::MoveMouse(to);
    // A null parent makes the search cover top-level windows only, so the list itself, a child
    // window, is not found. The search has to run before the button is released.
    const bool shown = IsWindow(FindWindowExW(nullptr, nullptr, L"ExtListCtrl", L""));
    null_host::MouseUp(to);
    EXPECT_EQ(shown, c.dragWindow) << c.refused;
    EXPECT_EQ(Order(list), L"0 1 2 3 4") << c.refused;
    EXPECT_EQ(list.GetCurSel(), 1);
    const size_t ends = parent_.Take(kExtListEndUpdate).size();
    EXPECT_EQ(ends, c.dragWindow ? 1u : 0u) << "code 0x18 ends every drag that started";
    // A refused start is not remembered while the button is down: the two moves bring two
    // questions.
    if (c.refused == kExtListCanStartDrag) {
      EXPECT_EQ(parent_.Take(kExtListCanStartDrag).size(), 2u) << "asked again at every move";
    }
    list.DestroyWindow();
    parent_.notices.clear();
  }
}

// The key reaches the list through PreTranslateMessage, as from a message loop. Cancelling gives
// up the mouse capture at once, so the later release drops nothing. Unlike a drag that ends with
// the release, a cancelled one sends no code 0x18.
TEST_F(ExtListDrag, EscapeCancelsWithoutMoving) {
  CExtListCtrl list;
  MakeRows(list, FALSE);
  list.SetCurSel(0, FALSE, FALSE);
  const POINT from = CentreOf(list, 0);
  null_host::MouseDown(from);
  null_host::MoveMouse(POINT{from.x + 8, from.y + 8});
  null_host::MoveMouse(Half(list, 3, true));
  MSG escape{list.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  EXPECT_TRUE(list.PreTranslateMessage(&escape));
  EXPECT_EQ(GetCapture(), nullptr);
  null_host::MouseUp(Half(list, 3, true));
  EXPECT_EQ(Order(list), L"0 1 2 3 4");
  EXPECT_TRUE(parent_.Take(kExtListEndUpdate).empty());
}

TEST_F(ExtListDrag, DraggingNearTheBottomScrollsOnTheTimer) {
  CExtListCtrl list;
  list.SetItemSize(100, 20);
  list.EnableDrag(TRUE);
  Make(list, 200, 100, 20);
  list.SetCurSel(0, FALSE, FALSE);
  const POINT from = CentreOf(list, 0);
  null_host::MouseDown(from);
  null_host::MoveMouse(POINT{from.x + 8, from.y + 8});
  // The point is 5 pixels above the lower edge. The mouse stays there from now on, so all further
  // scrolling comes from the timer and not from moves.
  null_host::MoveMouse(ScreenOf(list, POINT{50, 95}));
  // Advancing the clock makes the timer due, and pumping the messages delivers it. The list has
  // scrolled one row after 130 ms and three after 370 ms in all.
  null_host::AdvanceClock(130);
  null_host::PumpMessages();
  EXPECT_EQ(list.GetTopIndex(), 1);
  null_host::AdvanceClock(240);
  null_host::PumpMessages();
  EXPECT_EQ(list.GetTopIndex(), 3);
  // The release ends the drag, so no capture or timer outlives the test's last check.
  null_host::MouseUp(ScreenOf(list, POINT{50, 50}));
}

// ---- Dropped files ----

std::vector<uint8_t> DropList(const std::vector<std::wstring>& names) {
  // A file drop block is a header followed by the names, each with its own null, and one more null
  // after the last. The null is appended as a character, because a string literal would add
  // nothing.
  std::wstring list;
  for (const std::wstring& name : names) list += name + L'\0';
  list += L'\0';
  std::vector<uint8_t> bytes(sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
  // The first field is the distance from the start of the block to the names, which here is the
  // size of the header. The last one says that the names are wide characters.
  const DROPFILES header{sizeof(DROPFILES), {0, 0}, FALSE, TRUE};
  std::memcpy(bytes.data(), &header, sizeof header);
  std::memcpy(bytes.data() + sizeof header, list.data(), list.size() * sizeof(wchar_t));
  return bytes;
}

// Adds the image library to the list fixture, because the tests write real pictures. It starts
// after the base fixture and stops before it, in the reverse order.
class ExtListFileDrop : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    KbaInit();
  }
  void TearDown() override {
    KbaDone();
    ListTest::TearDown();
  }
  static fs::path Photo(const fs::path& path) {
    const HIMAGE picture = KIMCreateImage(32, 24, 24);
    const tagKbaFormatInfo settings{kKimFormatJPEG, 0, 90, 0, 0, 0, 0};
    // The check is an EXPECT because a fatal assertion returns without a value, which a function
    // that answers a path cannot do.
    EXPECT_TRUE(KimSaveImageToFileW(path.wstring().c_str(), picture, &settings, nullptr, nullptr, nullptr));
    KIMDeleteImage(picture);
    return path;
  }
  // Drags the names over the list's centre (keys and allowed effects as given) and drops them;
  // answers the effect the drop reported.
  static DWORD DropOn(CExtListCtrl& list, const std::vector<std::wstring>& names, DWORD keys = 0,
                      DWORD allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE) {
    const kp::ComPtr<IDataObject> data = kp::ui::MakeItemsDataObject({{CF_HDROP, {}, DropList(names)}});
    RECT window{};
    GetWindowRect(list.m_hWnd, &window);
    const POINTL at{(window.left + window.right) / 2, (window.top + window.bottom) / 2};
    // The list is its own drop target, and the calls go through the interface as a drag source
    // would make them.
    IDropTarget* target = &list;
    DWORD effect = allowed;
    target->DragEnter(data.Get(), keys, at, &effect);
    // The effect is both input and output. DragEnter has replaced the allowed effects with its
    // answer, so they are set again before the drop.
    effect = allowed;
    target->Drop(data.Get(), keys, at, &effect);
    return effect;
  }
};

// Two of the six names get through. The text file, the web address, the relative name and the name
// of 305 characters are left out without spoiling the drop for the others. The link is reported
// under the file it points to, other.jpg.
TEST_F(ExtListFileDrop, OnlyLocalImagesPassAndLinksGiveTheirTargets) {
  const fs::path folder = kelvo::test::MakeTempDir("list_drop");
  const fs::path photo = Photo(folder / "photo.jpg");
  const fs::path other = Photo(folder / "other.jpg");
  const fs::path link = folder / "link.jpg";
  fs::create_symlink(other, link);
  kelvo::test::WriteFileBytes(folder / "notes.txt", "text");
  const std::wstring longName = L"/" + std::wstring(300, L'a') + L".jpg";

  CExtListCtrl list;
  list.EnableFileDrop(TRUE, 1, TRUE, nullptr);
  Make(list, 200, 200, 0);
  const DWORD effect = DropOn(list, {photo.wstring(), (folder / "notes.txt").wstring(), L"http://host/a.jpg",
                                     L"relative.jpg", longName, link.wstring()});
  // The scroll bit may come along with the effect and says nothing about the files, so it is
  // masked out.
  EXPECT_EQ(effect & ~DROPEFFECT_SCROLL, DROPEFFECT_COPY);
  EXPECT_EQ(parent_.texts, (std::vector<std::wstring>{photo.wstring(), other.wstring()}));
  // The files come one notice each, between a begin and an end notice.
  EXPECT_EQ(parent_.Codes(),
            (std::vector<int>{kExtListBeginUpdate, kExtListFileDropped, kExtListFileDropped, kExtListEndUpdate}));
}

// Extensions are compared without regard to case, so .TIF lets c.tif in. The name "/a/tif" fails
// because it has no dot. None of these files exists, so this filter goes by the name alone.
TEST_F(ExtListFileDrop, ExtensionListAndRefusedDrops) {
  const fs::path folder = kelvo::test::MakeTempDir("list_drop_ext");
  CExtListCtrl list;
  list.EnableFileDrop(TRUE, -1, FALSE, L".png;.TIF;");
  Make(list, 200, 200, 0);
  // One suitable file is enough for the drop to be accepted, and only that file is told to the
  // parent.
  EXPECT_EQ(DropOn(list, {L"/a/b.JPG", L"/a/c.tif"}) & ~DROPEFFECT_SCROLL, DROPEFFECT_COPY);
  EXPECT_EQ(parent_.texts, (std::vector<std::wstring>{L"/a/c.tif"}));
  parent_.notices.clear();
  EXPECT_EQ(DropOn(list, {L"/a/b.jpg", L"/a/tif"}), DROPEFFECT_NONE);
  EXPECT_TRUE(parent_.notices.empty()) << "a refused drop reaches nobody";

  // This list never had file drop enabled, so it refuses a name that the first list took.
  CExtListCtrl closed;
  ASSERT_TRUE(closed.Create(RECT{0, 210, 200, 290}, &parent_, kListId + 1, FALSE));
  EXPECT_EQ(DropOn(closed, {L"/a/c.tif"}), DROPEFFECT_NONE) << "file drop is off";
}

TEST_F(ExtListFileDrop, AnyLocalFileWithoutFilterAndTheCountIsBounded) {
  CExtListCtrl list;
  list.EnableFileDrop(TRUE, -1, FALSE, nullptr);
  Make(list, 200, 200, 0);
  std::vector<std::wstring> names(70000, L"/photos/x.raw");
  // The foreign name is near the front so that it falls within the part that is read and uses up
  // one of the 65,536 places.
  names[1] = L"ftp://host/y.raw";
  DropOn(list, names);
  EXPECT_EQ(parent_.texts.size(), 65535u) << "65,536 names read, one of them no local file";
}

// A target that takes every effect, for the choice the keys make.
class AnyEffectTarget : public CSimpleFileDropTarget {
 public:
  // Scrolling is offered too, yet the effects compared in the test do not contain that bit,
  // because they come from a point away from the edges.
  DWORD CanAcceptFiles(const wchar_t*, POINT) override {
    return DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK | DROPEFFECT_SCROLL;
  }
  // Keeps the effect handed over with the drop, so that it can be compared with the one shown
  // while dragging. The answer says whether the window took the files.
  BOOL OnDropFiles(const wchar_t*, DWORD effect, POINT) override {
    dropped = effect;
    return take;
  }
  DWORD dropped = 0;
  BOOL take = TRUE;
};

TEST_F(ExtListFileDrop, KeysChooseTheEffect) {
  struct Case {
    DWORD keys, allowed, effect;
  };
  const DWORD all = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  // Without keys the order of preference is copy, move, link, limited to what the source allows.
  // Ctrl and Shift together ask for a link, but with only a move allowed the choice falls back to
  // move. Alt gives a link even when the source allows just a copy.
  const Case cases[] = {
      {MK_CONTROL | MK_SHIFT, all, DROPEFFECT_LINK},
      {MK_ALT, DROPEFFECT_COPY, DROPEFFECT_LINK},
      {MK_CONTROL, all, DROPEFFECT_COPY},
      {MK_SHIFT, all, DROPEFFECT_MOVE},
      {0, all, DROPEFFECT_COPY},
      {0, DROPEFFECT_MOVE | DROPEFFECT_LINK, DROPEFFECT_MOVE},
      {0, DROPEFFECT_LINK, DROPEFFECT_LINK},
      {MK_CONTROL | MK_SHIFT, DROPEFFECT_MOVE, DROPEFFECT_MOVE},
  };
  // File drop stays off in this list, so the target can register on its window itself.
  CExtListCtrl host;
  Make(host, 200, 200, 0);
  AnyEffectTarget target;
  ASSERT_TRUE(target.Register(host.m_hWnd, nullptr));
  EXPECT_FALSE(target.Register(host.m_hWnd, nullptr)) << "one window at a time";
  const kp::ComPtr<IDataObject> data = kp::ui::MakeItemsDataObject({{CF_HDROP, {}, DropList({L"/p/a.jpg"})}});
  const POINTL centre{200, 200};
  for (const Case& c : cases) {
    DWORD effect = c.allowed;
    target.DragEnter(data.Get(), c.keys, centre, &effect);
    EXPECT_EQ(effect, c.effect) << c.keys << " " << c.allowed;
    // The drop has to arrive at the same effect as the drag before it, starting from the allowed
    // effects again.
    effect = c.allowed;
    target.Drop(data.Get(), c.keys, centre, &effect);
    EXPECT_EQ(target.dropped, c.effect);
  }
  target.take = FALSE;
  DWORD effect = all;
  target.DragEnter(data.Get(), 0, centre, &effect);
  target.Drop(data.Get(), 0, centre, &effect);
  EXPECT_EQ(effect, DROPEFFECT_NONE) << "a drop the window did not take reports no effect";
  // The object carries text only. With no file list in it the target answers no effect without
  // regard to the effects it would accept.
  const kp::ComPtr<IDataObject> text = kp::ui::MakeItemsDataObject({{CF_UNICODETEXT, {}, {'a', 0, 0, 0}}});
  effect = all;
  target.DragEnter(text.Get(), 0, centre, &effect);
  EXPECT_EQ(effect, DROPEFFECT_NONE) << "no file list, no effect";
  target.DragLeave();
  // The registration is ended while the host window still exists.
  target.Revoke();
}

// The rest is measured in real time, so this test sleeps instead of advancing the host's clock.
TEST_F(ExtListFileDrop, Resting10PixelsFromTheBottomScrollsAfterHalfASecond) {
  CExtListCtrl list;
  list.SetItemSize(100, 20);
  list.EnableFileDrop(TRUE, -1, FALSE, nullptr);
  Make(list, 200, 100, 20);
  const kp::ComPtr<IDataObject> data = kp::ui::MakeItemsDataObject({{CF_HDROP, {}, DropList({L"/p/a.jpg"})}});
  RECT window{};
  GetWindowRect(list.m_hWnd, &window);
  // Five pixels above the lower edge is inside the zone of 10 that scrolls.
  const POINTL edge{window.left + 50, window.bottom - 5};
  IDropTarget* target = &list;
  DWORD effect = DROPEFFECT_COPY;
  const auto entered = std::chrono::steady_clock::now();
  target->DragEnter(data.Get(), 0, edge, &effect);
  // The scroll bit is reported as soon as the drag enters the zone, although the list does not
  // move yet.
  EXPECT_EQ(effect, DROPEFFECT_COPY | DROPEFFECT_SCROLL);
  effect = DROPEFFECT_COPY;
  target->DragOver(0, edge, &effect);
  // Only a move that surely came before the half second tells that nothing scrolled early.
  if (std::chrono::steady_clock::now() - entered < std::chrono::milliseconds(400)) {
    EXPECT_EQ(list.GetTopIndex(), 0) << "not before half a second";
  }
  // With 520 ms the rest is longer than the half second. Waiting alone does not scroll: the two
  // DragOver calls that follow move one row each, from 0 to 2.
  std::this_thread::sleep_for(std::chrono::milliseconds(520));
  effect = DROPEFFECT_COPY;
  target->DragOver(0, edge, &effect);
  effect = DROPEFFECT_COPY;
  target->DragOver(0, edge, &effect);
  EXPECT_EQ(list.GetTopIndex(), 2) << "a line at every move once the rest is over";
  // The first drag is closed before the same data object enters another list.
  target->DragLeave();

  // Files the list refuses do not scroll it.
  CExtListCtrl picky;
  picky.SetItemSize(100, 20);
  picky.EnableFileDrop(TRUE, -1, FALSE, L".png;");
  ASSERT_TRUE(picky.Create(RECT{210, 0, 410, 100}, &parent_, kListId + 1, FALSE));
  // Twenty rows are more than fit, so this list could scroll. A top row of 0 at the end is then
  // due to the refused file and not to a list that is too short.
  for (int i = 0; i < 20; ++i) picky.AddItem(NewExtListItem(L"x"), FALSE, TRUE);
  GetWindowRect(picky.m_hWnd, &window);
  const POINTL pickyEdge{window.left + 50, window.bottom - 5};
  target = &picky;
  effect = DROPEFFECT_COPY;
  target->DragEnter(data.Get(), 0, pickyEdge, &effect);
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  std::this_thread::sleep_for(std::chrono::milliseconds(520));
  effect = DROPEFFECT_COPY;
  target->DragOver(0, pickyEdge, &effect);
  EXPECT_EQ(picky.GetTopIndex(), 0);
  target->DragLeave();
}

}  // namespace
