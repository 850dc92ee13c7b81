// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail control on a real folder of photos made by ImageMagick: layout into the folder's
// lists, the back buffer, the one-shot repaint after a draw without its picture, and thinned
// repaint requests.
#include "klu/browser/thumbs/thumb_ctrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kba/folder_api.h"
#include "kba/media_events.h"
#include "kba/thread_calls.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/items/browser_item.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/files/tests/started_media.h"
#include "platform/gdi/draw.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/styles.h"
#include "platform/win/module.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace null_host = kp::ui::null_host;
using klu::browser::CKluBrowserItem;

namespace {

constexpr int kCellWidth = 60, kCellHeight = 40, kSpacing = 10;
constexpr COLORREF kCellColour = RGB(200, 30, 40);

// Rows of 60x40 cells 10 px apart; fills each cell it draws and answers E_PENDING while told.
class PaintingItems final : public CKluBrowserItem {
 public:
  HRESULT Initialize() override { return S_OK; }
  int GetLayoutKind() const override { return klu::browser::kLayoutRows; }
  int GetItemWidth() const override { return kCellWidth; }
  int GetItemHeight() const override { return kCellHeight; }
  int GetSpacingX() const override { return kSpacing; }
  int GetSpacingY() const override { return kSpacing; }

  HRESULT DrawItem(const klu::browser::BrowserCellDrawing& cell) override {
    drawn.push_back(cell.entry);
    states.push_back(cell.state);
    fast.push_back(cell.fast);
    const HBRUSH brush = ::CreateSolidBrush(kCellColour);
    const RECT box{cell.cell_x, cell.cell_y, cell.cell_x + kCellWidth, cell.cell_y + kCellHeight};
    ::FillRect(cell.dc, &box, brush);
    ::DeleteObject(brush);
    return pending ? E_PENDING : S_OK;
  }

  std::vector<KDAITEM> drawn;
  std::vector<BOOL> fast;
  std::vector<uint32_t> states;
  bool pending = false;
};

COLORREF PixelAt(HIMAGE image, int x, int y) {
  const BITMAPINFOHEADER* header = KIMGetBitmapInfoHeader(image);
  const int stride = (header->biWidth * 3 + 3) & ~3;
  const int row = header->biHeight > 0 ? header->biHeight - 1 - y : y;
  const BYTE* pixel = KIMGetBits(image) + row * stride + x * 3;
  return RGB(pixel[2], pixel[1], pixel[0]);
}

int VerticalPosition(HWND hwnd) {
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
  ::GetScrollInfo(hwnd, SB_VERT, &info);
  return info.nPos;
}

class ThumbCtrlTest : public StartedMediaTest {
 protected:
  void SetUp() override {
    StartedMediaTest::SetUp();
    theThemeManager.Initialize(0, 0, 100, 0);
    module_ = LoadLibraryW(L"KLURes.res");
    AfxSetResourceHandle(module_);
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  }
  void TearDown() override {
    control_->DestroyWindow();
    control_.reset();
    folder_ = nullptr;
    if (handle_) KdaFolderClose(handle_);
    parent_.DestroyWindow();
    AfxSetResourceHandle(nullptr);
    if (module_) FreeLibrary(module_);
    theThemeManager.Release();
    StartedMediaTest::TearDown();
  }
  // A folder of `count` small photos written by ImageMagick, read by the folder model.
  void OpenPhotos(int count) {
    for (int i = 0; i < count; ++i) {
      const std::string path = (dir_ / ("photo" + std::to_string(i) + ".jpg")).string();
      const auto tool = kelvo::test::RunProgram("/usr/local/bin/convert", {"-size", "48x32", "xc:teal", path});
      ASSERT_EQ(tool.exit_code, 0) << tool.err;
    }
    ASSERT_TRUE(browser_test::OpenScannedFolder(context_, dir_, &handle_, folder_));
  }
  void MakeControl(int width, int height) {
    ASSERT_TRUE(control_->CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, parent_.m_hWnd,
                                  reinterpret_cast<HMENU>(1)));
    items_ = new PaintingItems;
    control_->SetItemClass(items_);
  }
  COLORREF WindowColour() const { return theThemeManager.GetSysColor(COLOR_WINDOW, 0); }
  std::vector<KDAITEM> Listed() const {
    std::vector<KDAITEM> listed;
    KDAITEM item = nullptr;
    KDAPOSITION position = nullptr;
    while (folder_->GetNextItem(&item, &position, KDA_LIST_ITEMS) == S_OK && item) listed.push_back(item);
    return listed;
  }
  // Where an item lies from the view: 0 inside, 1 within a page of it, 2 farther.
  int Distance(KDAITEM entry) const {
    const int page = control_->GetViewRect().bottom;
    SThumbLayoutEntry cell;
    EXPECT_TRUE(control_->GetItemEntry(entry, &cell));
    const int top = VerticalPosition(control_->m_hWnd);
    const int gap = std::max(cell.top - (top + page), top - cell.bottom);
    return gap <= 0 ? 0 : gap <= page ? 1 : 2;
  }
  bool HasThumbnail(KDAITEM entry) const {
    HIMAGE thumbnail = 0;
    return folder_->GetItemThumbnail(entry, &thumbnail) == S_OK;
  }
  // The test's cells draw no pictures, so only the items within a page get thumbnails: waits
  // until all of those have theirs, the media worker's results delivered meanwhile, or for
  // `rounds` rounds of 20 ms.
  void WaitForNearbyThumbnails(const std::vector<KDAITEM>& listed, int rounds = 300) {
    for (int round = 0; round < rounds; ++round) {
      if (std::all_of(listed.begin(), listed.end(), [&](KDAITEM e) { return Distance(e) != 1 || HasThumbnail(e); })) {
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      tcProcessCalls(0);
      KdaCheckForEvents(0);
    }
  }

  const std::filesystem::path dir_ = kelvo::test::MakeTempDir("thumbctrl");
  HMODULE module_ = nullptr;
  CWnd parent_;
  std::unique_ptr<CKluBrowserThumbCtrl> control_ = std::make_unique<CKluBrowserThumbCtrl>();
  PaintingItems* items_ = nullptr;  // owned by the control
  IUnknown* handle_ = nullptr;
  kp::ComPtr<IKdaFolder> folder_;
};

TEST_F(ThumbCtrlTest, LaysOutTheFolderAndRendersItsCellsIntoTheBackBuffer) {
  OpenPhotos(7);
  MakeControl(280, 90);
  EXPECT_TRUE(control_->GetStyle() & WS_CLIPCHILDREN);
  ASSERT_TRUE(control_->AttachFolder(folder_.Get()));
  // Four cells fit a row, but one row does not hold the photos: the vertical bar takes room and
  // three cells fit beside it.
  const std::vector<KDAITEM> listed = Listed();
  ASSERT_EQ(listed.size(), 7u);
  SThumbLayoutEntry entry;
  ASSERT_TRUE(control_->GetItemEntry(listed[0], &entry));
  EXPECT_EQ(entry.left, 5);
  EXPECT_EQ(entry.top, 5);
  ASSERT_TRUE(control_->GetItemEntry(listed[6], &entry));
  EXPECT_EQ(entry.top, 105) << "the third row lies below the view";
  EXPECT_EQ(control_->GetKeySteps().down, control_->GetKeySteps().right * 3);

  // Only the cells that meet the view are drawn, and only they are on the in-view list.
  int32_t inView = 0;
  folder_->GetItemCount(&inView, KDA_LIST_ITEM_DATA);
  EXPECT_EQ(static_cast<size_t>(inView), items_->drawn.size());
  EXPECT_EQ(inView, 6);
  const HIMAGE buffer = control_->GetBackBuffer();
  ASSERT_NE(buffer, 0u);
  const RECT view = control_->GetViewRect();
  EXPECT_EQ(KIMGetBitmapInfoHeader(buffer)->biWidth, view.right);
  EXPECT_EQ(KIMGetBitmapInfoHeader(buffer)->biBitCount, 24);
  struct Probe {
    int x, y;
    COLORREF colour;
  };
  const Probe probes[] = {{5, 5, kCellColour},          {64, 44, kCellColour},        {2, 2, WindowColour()},
                          {66, 20, WindowColour()},     {75, 5, kCellColour},         {view.right - 1, 50, WindowColour()}};
  for (const Probe& p : probes) EXPECT_EQ(PixelAt(buffer, p.x, p.y), p.colour) << p.x << "," << p.y;

  // Detaching empties the in-view list, forgets the entries and renders an empty view.
  control_->DetachFolder(FALSE);
  folder_->GetItemCount(&inView, KDA_LIST_ITEM_DATA);
  EXPECT_EQ(inView, 0);
  EXPECT_FALSE(control_->GetItemEntry(listed[0], nullptr));
  EXPECT_EQ(PixelAt(control_->GetBackBuffer(), 5, 5), WindowColour());
}

TEST_F(ThumbCtrlTest, ADrawWithoutItsPictureRendersOnceMore300MillisecondsLater) {
  OpenPhotos(2);
  MakeControl(300, 200);
  items_->pending = true;
  ASSERT_TRUE(control_->AttachFolder(folder_.Get()));
  ASSERT_EQ(items_->drawn.size(), 2u);
  items_->pending = false;
  null_host::AdvanceClock(299);
  EXPECT_EQ(items_->drawn.size(), 2u) << "not before the timer";
  null_host::AdvanceClock(1);
  EXPECT_EQ(items_->drawn.size(), 4u) << "one full render";
  null_host::AdvanceClock(1000);
  EXPECT_EQ(items_->drawn.size(), 4u) << "the timer fires once";

  // Pending draws while the timer runs do not restart it.
  items_->pending = true;
  control_->Redraw(TRUE);
  null_host::AdvanceClock(200);
  control_->Redraw(TRUE);
  EXPECT_EQ(items_->drawn.size(), 8u);
  null_host::AdvanceClock(100);
  EXPECT_EQ(items_->drawn.size(), 10u) << "300 ms after the first pending draw";
}

TEST_F(ThumbCtrlTest, QueuedRedrawRequestsAreThinned) {
  OpenPhotos(3);
  MakeControl(300, 200);
  ASSERT_TRUE(control_->AttachFolder(folder_.Get()));
  null_host::PumpMessages();
  items_->drawn.clear();
  control_->PostRedraw();
  control_->PostRedraw();
  null_host::PumpMessages();
  EXPECT_EQ(items_->drawn.size(), 3u) << "two requests, one render";
  EXPECT_EQ(control_->SendMessage(kThumbMsgActivation, 1, 0), 0);
}

TEST_F(ThumbCtrlTest, ScrollingDrawsFastUntilTheFinalStepRendersOnceInFull) {
  OpenPhotos(12);
  MakeControl(280, 90);  // three cells a row, four rows of 50 px, 90 px shown
  ASSERT_TRUE(control_->AttachFolder(folder_.Get()));
  const HWND hwnd = control_->m_hWnd;
  items_->drawn.clear(), items_->fast.clear();
  control_->SendMessage(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(VerticalPosition(hwnd), 75);
  ASSERT_FALSE(items_->fast.empty());
  EXPECT_EQ(std::count(items_->fast.begin(), items_->fast.end(), FALSE), 0) << "cheap while scrolling";
  EXPECT_TRUE(control_->IsFastScroll());
  items_->fast.clear();
  control_->SendMessage(WM_VSCROLL, SB_ENDSCROLL);
  EXPECT_EQ(VerticalPosition(hwnd), 75);
  EXPECT_FALSE(control_->IsFastScroll());
  ASSERT_FALSE(items_->fast.empty());
  EXPECT_EQ(std::count(items_->fast.begin(), items_->fast.end(), TRUE), 0) << "one render in full";

  // Nothing at all for a request that changes nothing and is not final.
  items_->drawn.clear();
  control_->ScrollTo(-1, -1, FALSE);
  EXPECT_TRUE(items_->drawn.empty());

  // The first row lies above the view now: it comes back with half the spacing above it.
  const std::vector<KDAITEM> listed = Listed();
  EXPECT_TRUE(control_->EnsureVisible(listed[0]));
  EXPECT_EQ(VerticalPosition(hwnd), 0);
  EXPECT_FALSE(control_->EnsureVisible(listed[1])) << "already inside";
  // A row below: its bottom plus the spacing meets the view's bottom.
  EXPECT_TRUE(control_->EnsureVisible(listed[6]));
  SThumbLayoutEntry entry;
  ASSERT_TRUE(control_->GetItemEntry(listed[6], &entry));
  EXPECT_EQ(VerticalPosition(hwnd), entry.bottom - control_->GetViewRect().bottom + kSpacing);
  // The last row asks for more than the content holds: the bar stops at its end.
  EXPECT_TRUE(control_->EnsureVisible(listed[11]));
  EXPECT_EQ(VerticalPosition(hwnd), 200 - control_->GetViewRect().bottom);
}

TEST_F(ThumbCtrlTest, ThumbnailsWithinAPageOfTheViewAreFetchedAheadAndKeptWhileFartherOnesGo) {
  OpenPhotos(45);
  MakeControl(280, 90);  // three cells a row, fifteen rows of 50 px, 90 px shown
  ASSERT_TRUE(control_->AttachFolder(folder_.Get()));
  const std::vector<KDAITEM> listed = Listed();
  const int page = control_->GetViewRect().bottom;
  WaitForNearbyThumbnails(listed);
  std::vector<KDAITEM> fetched;
  for (size_t i = 0; i < listed.size(); ++i) {
    const int where = Distance(listed[i]);
    EXPECT_EQ(HasThumbnail(listed[i]), where == 1) << "item " << i << " at distance " << where;
    if (HasThumbnail(listed[i])) fetched.push_back(listed[i]);
  }
  ASSERT_FALSE(fetched.empty());

  // Scrolled by half a page, the fetched items are still within a page and keep their pictures;
  // then far down they go, and the items around the new place come in.
  control_->ScrollTo(-1, page / 2, TRUE);
  for (KDAITEM entry : fetched) EXPECT_TRUE(HasThumbnail(entry));
  control_->ScrollTo(-1, 6 * page, TRUE);
  for (KDAITEM entry : fetched) EXPECT_FALSE(HasThumbnail(entry)) << "more than a page away";
  WaitForNearbyThumbnails(listed);
  for (KDAITEM entry : listed) EXPECT_EQ(HasThumbnail(entry), Distance(entry) == 1);
}

TEST_F(ThumbCtrlTest, AHiddenViewIsDrawnAndFetchesAheadOnlyAtItsFirstPaint) {
  OpenPhotos(45);
  parent_.ShowWindow(SW_HIDE);
  MakeControl(280, 90);
  ASSERT_TRUE(control_->AttachFolder(folder_.Get()));
  control_->SetFocus();
  const std::vector<KDAITEM> listed = Listed();
  EXPECT_TRUE(items_->drawn.empty());
  EXPECT_EQ(control_->GetBackBuffer(), 0u);
  WaitForNearbyThumbnails(listed, 10);
  for (KDAITEM entry : listed) EXPECT_FALSE(HasThumbnail(entry)) << "nothing asked for while hidden";

  // Shown at another size, the view is drawn once, at that size, when it is painted.
  control_->MoveWindow(0, 0, 280, 140);
  parent_.ShowWindow(SW_SHOWNA);
  EXPECT_TRUE(items_->drawn.empty()) << "not before the paint";
  null_host::PumpMessages();
  EXPECT_EQ(items_->drawn.size(), 9u);
  const HIMAGE buffer = control_->GetBackBuffer();
  ASSERT_NE(buffer, 0u);
  EXPECT_EQ(std::abs(KIMGetBitmapInfoHeader(buffer)->biHeight), control_->GetViewRect().bottom);
  EXPECT_EQ(PixelAt(buffer, 5, 105), kCellColour);
  EXPECT_EQ(PixelAt(buffer, 2, 2), WindowColour());
  WaitForNearbyThumbnails(listed);
  for (KDAITEM entry : listed) EXPECT_EQ(HasThumbnail(entry), Distance(entry) == 1);
}

TEST_F(ThumbCtrlTest, TheWheelScrollsByLinesAndRendersInFullOnceItHasBeenQuiet) {
  OpenPhotos(12);
  MakeControl(280, 90);
  ASSERT_TRUE(control_->AttachFolder(folder_.Get()));
  RECT window{};
  ::GetWindowRect(control_->m_hWnd, &window);
  const POINT inside{window.left + 40, window.top + 40};
  ::SetFocus(control_->m_hWnd);  // the wheel goes to the focus
  items_->fast.clear();
  null_host::Wheel(inside, -WHEEL_DELTA);  // int(-74.5) truncates toward zero
  EXPECT_EQ(VerticalPosition(control_->m_hWnd), 74);
  null_host::AdvanceClock(100);
  null_host::Wheel(inside, WHEEL_DELTA / 2);  // half a notch back, a partial line rounded half up
  EXPECT_EQ(VerticalPosition(control_->m_hWnd), 74 - 38);
  ASSERT_FALSE(items_->fast.empty());
  EXPECT_EQ(std::count(items_->fast.begin(), items_->fast.end(), FALSE), 0) << "cheap while the wheel turns";
  items_->fast.clear();
  null_host::AdvanceClock(250);
  EXPECT_TRUE(items_->fast.empty()) << "not yet quiet for long enough";
  null_host::AdvanceClock(100);
  ASSERT_FALSE(items_->fast.empty());
  EXPECT_EQ(std::count(items_->fast.begin(), items_->fast.end(), TRUE), 0) << "one render in full";
  EXPECT_FALSE(control_->IsFastScroll());
  const size_t drawn = items_->fast.size();
  null_host::AdvanceClock(500);
  EXPECT_EQ(items_->fast.size(), drawn) << "the timer stopped";
}

TEST_F(ThumbCtrlTest, HoverRedrawsOnlyTheChangedItemsAndARemovedItemLeavesNoTrace) {
  OpenPhotos(6);
  MakeControl(280, 200);
  ASSERT_TRUE(control_->AttachFolder(folder_.Get()));
  const std::vector<KDAITEM> listed = Listed();

  // A point in the gap hits nothing; one in the second cell, in screen coordinates, hits it.
  SThumbLayoutEntry entry;
  EXPECT_FALSE(control_->HitTest(POINT{67, 20}, kThumbSpaceClient, &entry));
  POINT screen{80, 10};
  ASSERT_TRUE(control_->ConvertPoint(&screen, kThumbSpaceClient, kThumbSpaceScreen, nullptr));
  ASSERT_TRUE(control_->HitTest(screen, kThumbSpaceScreen, &entry));
  EXPECT_EQ(entry.item, listed[1]);
  EXPECT_FALSE(control_->HitTest(POINT{0, 0}, kThumbSpaceItem, &entry)) << "the item space is refused";

  // The changed list keeps the old and the new hot item until it is drawn.
  folder_->LockChangeNotify(TRUE, FALSE);
  control_->SetHotItem(listed[1]);
  control_->SetHotItem(listed[4]);
  items_->drawn.clear(), items_->states.clear();
  control_->RedrawChanged();
  folder_->LockChangeNotify(FALSE, FALSE);
  ASSERT_EQ(items_->drawn.size(), 2u) << "only the changed items";
  for (size_t i = 0; i < items_->drawn.size(); ++i)
    EXPECT_EQ((items_->states[i] & kThumbDrawHot) != 0, items_->drawn[i] == listed[4]);

  control_->OnItemRemoved(listed[4]);
  EXPECT_EQ(control_->GetHotItem(), nullptr);
  EXPECT_FALSE(control_->GetItemEntry(listed[4], nullptr));
  POINT fifth{5 + 30, 55 + 20};  // four cells a row: the fifth starts the second
  EXPECT_FALSE(control_->HitTest(fifth, kThumbSpaceClient, &entry)) << "its cell hits nothing";
  items_->drawn.clear();
  control_->Redraw(TRUE);
  EXPECT_EQ(std::count(items_->drawn.begin(), items_->drawn.end(), listed[4]), 0);
  EXPECT_EQ(items_->drawn.size(), 5u);
}

// Items that change one after another (thumbnails arriving) are drawn into the back buffer at
// once, and only their cells wait for the window's next paint, which shows them together.
TEST_F(ThumbCtrlTest, ChangedItemsAreShownTogetherAtTheNextPaint) {
  OpenPhotos(6);
  MakeControl(280, 200);
  ASSERT_TRUE(control_->AttachFolder(folder_.Get()));
  const HWND hwnd = control_->m_hWnd;
  ::UpdateWindow(hwnd);
  RECT pending{};
  ASSERT_FALSE(::GetUpdateRect(hwnd, &pending, FALSE));
  const std::vector<KDAITEM> listed = Listed();
  RECT cells{};
  for (const KDAITEM item : {listed[1], listed[5]}) {
    items_->drawn.clear();
    folder_->LockChangeNotify(TRUE, FALSE);
    folder_->MarkSelectionChanged(item);
    control_->RedrawChanged();
    folder_->LockChangeNotify(FALSE, FALSE);
    EXPECT_EQ(std::count(items_->drawn.begin(), items_->drawn.end(), item), 1) << "drawn at once";
    SThumbLayoutEntry entry;
    ASSERT_TRUE(control_->GetItemEntry(item, &entry));
    const RECT cell{entry.left, entry.top, entry.right + 2, entry.bottom + 2};
    ::UnionRect(&cells, &cells, &cell);
  }
  const RECT view = control_->GetViewRect();
  ::OffsetRect(&cells, view.left, view.top);
  ASSERT_TRUE(::GetUpdateRect(hwnd, &pending, FALSE)) << "the window was painted for each item";
  EXPECT_TRUE(::EqualRect(&pending, &cells)) << "more than the changed cells waits for the paint";
  ::UpdateWindow(hwnd);
  EXPECT_FALSE(::GetUpdateRect(hwnd, &pending, FALSE));
}

TEST_F(ThumbCtrlTest, TheColumnHeaderSettingIsOffUntilSavedOnAndTravelsBetweenControls) {
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\KelvoTest\\ThumbCtrl", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ::RegDeleteValueW(key, L"ColumnHeaderVisible");
  MakeControl(200, 100);
  EXPECT_TRUE(control_->IsColumnHeaderVisible()) << "on after construction";
  control_->LoadSettings(key);
  EXPECT_FALSE(control_->IsColumnHeaderVisible()) << "never saved: off";
  control_->ToggleColumnHeader();
  control_->SaveSettings(key);
  CKluBrowserThumbCtrl other;
  other.HideColumnHeader();
  other.LoadSettings(key);
  EXPECT_TRUE(other.IsColumnHeaderVisible());
  other.HideColumnHeader();
  control_->CopySettingsFrom(other);
  EXPECT_FALSE(control_->IsColumnHeaderVisible());
  DWORD stored = 9, size = sizeof(stored);
  ASSERT_EQ(::RegQueryValueExW(key, L"ColumnHeaderVisible", nullptr, nullptr, reinterpret_cast<BYTE*>(&stored), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(stored, 1u);
  ::RegCloseKey(key);
}

TEST_F(ThumbCtrlTest, AnEmptyFolderSaysSoUnlessItsSearchStillRuns) {
  OpenPhotos(0);
  MakeControl(300, 120);
  struct Case {
    EmptyFolderState state;
    bool text;
  };
  const Case cases[] = {{{TRUE, FALSE, FALSE, FALSE, FALSE}, true},
                        {{TRUE, TRUE, FALSE, FALSE, FALSE}, true},
                        {{TRUE, TRUE, TRUE, FALSE, FALSE}, false},
                        {{FALSE, FALSE, FALSE, FALSE, FALSE}, false}};
  for (const Case& c : cases) {
    control_->SetEmptyFolderState(c.state);
    ASSERT_TRUE(control_->AttachFolder(folder_.Get()));
    const HIMAGE buffer = control_->GetBackBuffer();
    const RECT view = control_->GetViewRect();
    int inked = 0, left = view.right, right = 0, top = view.bottom;
    for (int y = 0; y < view.bottom; ++y) {
      for (int x = 0; x < view.right; ++x) {
        if (PixelAt(buffer, x, y) == WindowColour()) continue;
        ++inked;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y);
      }
    }
    EXPECT_EQ(inked > 0, c.text) << c.state.searchResult << c.state.searchRunning;
    if (!c.text || !inked) continue;
    EXPECT_GE(top, 10);
    EXPECT_LE(top, 16);
    EXPECT_LE(std::abs((left + right) / 2 - view.right / 2), 2) << "centred";
  }
}

}  // namespace
