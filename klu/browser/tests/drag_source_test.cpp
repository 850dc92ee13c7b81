// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's thumbnails as the source of a drag on a real folder: the drag the control
// starts carries its marker to its own drop target, so that dropping the photos back between
// two cells, while the folder shows the user's own order, shows the insertion mark there and
// moves them in that order without touching a file; in any other order nothing moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/items/browser_item.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/browser/thumbs/thumb_ctrl.h"
#include "klu/browser/thumbs/thumb_drop_target.h"
#include "platform/ui/host_null.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// Plays a mouse drag of thumbnails through the control on the headless host and checks where its
// insertion mark stands and what order the list ends in. The fixture fills a folder with four
// photos and waits for the control to list them; its helpers find an item by file name and turn
// its cell or mark into a screen point to aim at. The first test lets BeginSelectionDrag run a
// whole drag, steered by callbacks queued before it. The second asks the control directly for
// places and marks, without a drag.
constexpr int kUserOrder = 7;
constexpr int kNameOrder = 2;

class DragSourceTest : public BrowserWindowTest {
 protected:
  DragSourceTest() : BrowserWindowTest("Software\\KelvoDragSourceTest", L"DragSourceTestMain", "drag") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    folder_ = root_ / "photos";
    fs::create_directories(folder_);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) browser_test::MakePhoto(folder_ / name, "64x48");
    browser_.SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    browser_.BrowseToPath(kp::Utf8ToWide(folder_.string()).c_str());
    ASSERT_TRUE(browser_test::WaitUntil([&] { return Order().size() == 4 && Thumbs().GetFolder(); }, true));
  }

  CKluBrowserThumbCtrl& Thumbs() { return browser_.Thumbs(); }
  KDAITEM ItemNamed(const std::string& name) {
    for (KDAITEM item : browser_.Folder().GetItemArray(KDA_LIST_ITEMS)) {
      if (Name(item) == name) return item;
    }
    return nullptr;
  }
  std::string Name(KDAITEM item) {
    kp::ComPtr<IKdaItem> object;
    wchar_t path[MAX_PATH] = {};
    // An item that yields no object gets an empty name and still counts in Order, so the list's
    // size is the number of items.
    if (FAILED(browser_.Folder().GetFolder()->GetItem(item, object.Put(), 5)) || !object) return {};
    object->GetFilePath(path, MAX_PATH);
    return fs::path(kp::WideToUtf8(path)).filename().string();
  }
  std::vector<std::string> Order() {
    std::vector<std::string> names;
    for (KDAITEM item : browser_.Folder().GetItemArray(KDA_LIST_ITEMS)) names.push_back(Name(item));
    return names;
  }
  // The centre of the item's insertion place on the side, on the screen.
  POINT MarkCentre(KDAITEM item, int side) {
    // A helper that returns a POINT cannot use ASSERT, which returns without a value; after a
    // failed EXPECT it still gives a point.
    SThumbLayoutEntry entry;
    EXPECT_TRUE(Thumbs().GetItemEntry(item, &entry));
    RECT mark{};
    EXPECT_TRUE(entry.itemClass && entry.itemClass->GetInsertMarkRect(side, mark));
    // The mark's rectangle is relative to its item, so the conversion needs the item; CellCentre
    // starts from content coordinates and passes none.
    EXPECT_TRUE(Thumbs().ConvertRect(&mark, kThumbSpaceItem, kThumbSpaceScreen, item));
    return {(mark.left + mark.right) / 2, (mark.top + mark.bottom) / 2};
  }
  POINT CellCentre(KDAITEM item) {
    SThumbLayoutEntry entry;
    EXPECT_TRUE(Thumbs().GetItemEntry(item, &entry));
    RECT cell{entry.left, entry.top, entry.right, entry.bottom};
    EXPECT_TRUE(Thumbs().ConvertRect(&cell, kThumbSpaceContent, kThumbSpaceScreen, nullptr));
    return {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  }

  fs::path folder_;
};

TEST_F(DragSourceTest, AnOwnDragDroppedBetweenCellsMovesThePhotosInTheUserOrderOnly) {
  const struct {
    int sortOrder;
    bool marked;
    std::vector<std::string> after;  // empty: the order before
  } cases[] = {
      {kUserOrder, true, {"b.jpg", "c.jpg", "a.jpg", "d.jpg"}},
      {kNameOrder, false, {}},
  };
  for (const auto& c : cases) {
    browser_.SetSortOrder(c.sortOrder);
    ASSERT_TRUE(browser_test::WaitUntil([&] { return Order().size() == 4; }, true));
    const std::vector<std::string> before = Order();
    // Sorting by name brings back a, b, c, d after the first case has moved a.jpg, so both cases
    // start from the same order.
    ASSERT_EQ(before, (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    browser_.Folder().DeselectAll();
    browser_.Folder().SelectByMouse(ItemNamed("a.jpg"), false, false, false);
    const KDAITEM third = ItemNamed("c.jpg");
    const POINT start = CellCentre(ItemNamed("a.jpg"));
    // Side 1 is the place after the item and side 0 the one before. Dropping a.jpg after c.jpg
    // takes a out, leaving b, c, d, and puts it back behind c: b, c, a, d.
    const POINT place = MarkCentre(third, 1);

    bool markShown = false;
    KDAITEM markItem = nullptr;
    int markSide = -1;
    int dragsOver = -1;
    null_host::MouseDown(start);
    // Both callbacks are queued before the drag, because BeginSelectionDrag returns only when it
    // has ended. The move has a callback of its own so that the drag can handle it before the next
    // one looks.
    null_host::WhenIdle([&] { kp::ui::InjectMouseMove({place.x, place.y}); });
    null_host::WhenIdle([&] {
      // Read before the button is released, since the drop hides the mark and lowers the count
      // again.
      markShown = Thumbs().IsInsertMarkShown();
      markItem = Thumbs().GetInsertMarkItem();
      markSide = Thumbs().GetInsertMarkSide();
      dragsOver = browser_.DragOverCount();
      kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, false, place);
    });
    EXPECT_TRUE(Thumbs().BeginSelectionDrag()) << c.sortOrder;
    EXPECT_NE(Thumbs().DropTarget()->OwnDragField()->marker, 0u) << "the drop target knew the drag as its own";
    EXPECT_EQ(Thumbs().DropTarget()->OwnDragField()->data, nullptr) << "the data object is forgotten with the drag";
    EXPECT_EQ(dragsOver, 1) << "counted once when the drag entered";
    EXPECT_EQ(browser_.DragOverCount(), 0) << "and down again when the drop ended it";
    EXPECT_EQ(markShown, c.marked) << c.sortOrder;
    if (c.marked) {
      EXPECT_EQ(markItem, third);
      EXPECT_EQ(markSide, 1) << "after the third photo";
    }
    EXPECT_FALSE(Thumbs().IsInsertMarkShown()) << "the mark goes with the drop";
    null_host::PumpMessages();
    EXPECT_EQ(Order(), c.after.empty() ? before : c.after) << c.sortOrder;
    std::vector<std::string> files;
    // The order check sees only the browser's list, so the folder is counted on disk as well: a
    // copy dropped into it would make more than four.
    for (const auto& entry : fs::directory_iterator(folder_)) {
      if (entry.path().extension() == ".jpg") files.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(files.size(), 4u) << "no file was copied or moved";
  }
}

TEST_F(DragSourceTest, TheMarkStandsAtTheNearestPlaceAndNeverOnAFolder) {
  fs::create_directories(folder_ / "album");
  ASSERT_TRUE(browser_test::WaitUntil([&] { return Order().size() == 5; }, true));
  browser_.SetSortOrder(kUserOrder);
  ASSERT_TRUE(browser_test::WaitUntil([&] { return Order().size() == 5; }, true));
  const KDAITEM album = ItemNamed("album");
  const KDAITEM photo = ItemNamed("b.jpg");
  ASSERT_TRUE(album && photo);
  auto client = [&](POINT screen) {
    ::ScreenToClient(Thumbs().GetSafeHwnd(), &screen);
    return screen;
  };
  // After b and before the item that follows it are one place: the earlier candidate, after b.
  const std::vector<std::string> order = Order();
  const auto at = std::find(order.begin(), order.end(), "b.jpg");
  // The neighbour of b.jpg is looked up because the album's place in the order is not assumed;
  // this check keeps the next line from reading past the end.
  ASSERT_TRUE(at != order.end() && at + 1 != order.end());
  const KDAITEM next = ItemNamed(*(at + 1));
  KDAITEM before = nullptr, after = nullptr;
  // If c.jpg follows b.jpg, side 1 of b and side 0 of c both answer with after = b and before =
  // null.
  for (const POINT place : {MarkCentre(photo, 1), MarkCentre(next, 0)}) {
    ASSERT_TRUE(Thumbs().FindInsertPosition(client(place), kThumbSpaceClient, &before, &after));
    EXPECT_EQ(after, photo);
    EXPECT_EQ(before, nullptr);
  }
  const KDAITEM first = ItemNamed(order.front());
  if (first != album) {
    ASSERT_TRUE(Thumbs().FindInsertPosition(client(MarkCentre(first, 0)), kThumbSpaceClient, &before, &after));
    EXPECT_EQ(before, first) << "only the first item has a place before it of its own";
  }
  EXPECT_FALSE(Thumbs().FindInsertPosition(client(CellCentre(album)), kThumbSpaceClient, &before, &after))
      << "a drop on a folder goes into it";
  // The centre of a photo is not an insertion place itself, yet the call succeeds because the
  // nearest place is taken. The same point is refused in name order.
  EXPECT_TRUE(Thumbs().HitTestInsert(client(CellCentre(photo)), &before, &after));
  browser_.SetSortOrder(kNameOrder);
  EXPECT_FALSE(Thumbs().HitTestInsert(client(CellCentre(photo)), &before, &after)) << "only in the user order";

  // Showing the mark clears the hot item; the same place again changes nothing.
  Thumbs().SetHotItem(photo);
  EXPECT_EQ(Thumbs().ShowInsertMark(photo, 1, FALSE), 1);
  EXPECT_EQ(Thumbs().GetHotItem(), nullptr);
  // A new hot item would reveal a second clearing: it stays hot because the mark already stands at
  // that photo and side.
  Thumbs().SetHotItem(album);
  EXPECT_EQ(Thumbs().ShowInsertMark(photo, 1, FALSE), 1);
  EXPECT_EQ(Thumbs().GetHotItem(), album);
  Thumbs().HideInsertMark(FALSE);
  EXPECT_FALSE(Thumbs().IsInsertMarkShown());
}

}  // namespace
