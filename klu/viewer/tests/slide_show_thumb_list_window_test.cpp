// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail strip as a window over the real media layer: photos made by ImageMagick at test
// time fill it, their thumbnails are asked for the cells in view and drawn when they arrive, the
// slide show's messages select, remove, rename and refresh photos, and clicks and Escape reach a
// recording slide show window.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kba/media_events.h"
#include "klu/utils/tests/canvas.h"
#include "klu/viewer/slide_show_thumb_list.h"
#include "klu/viewer/slide_show_wnd.h"
#include "klu/viewer/tests/media_session.h"
#include "klu/viewer/viewer_image_list.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/list_view.h"
#include "platform/ui/styles.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using Strip = CKluSlideShowThumbList;
namespace null_host = kp::ui::null_host;

constexpr SIZE kStrip{400, 100};

// What the strip asked of the slide show, in order: "go 2", "close".
class RecordingShow : public CKluSlideShow {
 public:
  void GoTo(int index, BOOL selectInStrip) override {
    heard.push_back("go " + std::to_string(index) + (selectInStrip ? " tell" : ""));
  }
  void CloseFromStrip() override { heard.push_back("close"); }
  std::vector<std::string> heard;

 protected:
  // The stand-in is a plain window of its own: not the viewer's child, and without the show's
  // picture, bars and panel over the strip.
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override { return CWnd::PreCreateWindow(cs); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class ThumbStripWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(kelvo::test::MakeTempDir("thumb_strip"));
    // Landscape and upright photos, and a file that is no picture at all.
    const char* sizes[] = {"480x360", "300x400", "480x360", "480x360", "300x400", "480x360", "480x360", "480x360"};
    for (int i = 0; i < 8; ++i) {
      const auto run = kelvo::test::RunProgram(
          "/usr/bin/env", {"convert", "-size", sizes[i], "-seed", std::to_string(40 + i), "plasma:fractal",
                           (*dir_ / ("photo" + std::to_string(i) + ".jpg")).string()});
      ASSERT_EQ(run.exit_code, 0) << run.err;
    }
    for (int i = 0; i < 2; ++i) {
      const auto run = kelvo::test::RunProgram(
          "/usr/bin/env", {"convert", "-size", "300x400", "-seed", std::to_string(60 + i), "plasma:fractal",
                           (*dir_ / ("upright" + std::to_string(i) + ".jpg")).string()});
      ASSERT_EQ(run.exit_code, 0) << run.err;
    }
    kelvo::test::WriteFileBytes(*dir_ / "broken.jpg", "no picture here");
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
  }
  void SetUp() override {
    context_ = session_.context();
    KdaContextSetThumbnailSizes(context_, 160, 120);
    // The strip runs across the show's width, as the show places it.
    ASSERT_TRUE(show_.CreateEx(0, nullptr, L"Show", WS_POPUP | WS_VISIBLE, 0, 0, kStrip.cx, 300, nullptr, nullptr));
  }
  void TearDown() override {
    // The strip lets its thumbnails and its notification go before the media layer stops.
    strip_.reset();
    show_.DestroyWindow();
    list_.RemoveAll();
  }

  static std::wstring PathOf(const std::string& name) { return (*dir_ / name).wstring(); }
  void Add(const std::string& name) {
    ViewerImageEntry entry;
    const std::wstring path = PathOf(name);
    wcsncpy(entry.path, path.c_str(), MAX_PATH - 1);
    ASSERT_EQ(KluCreateShellPathFromPath(path.c_str(), &entry.pathObject), S_OK);
    list_.Append(entry);
  }
  // The strip over `count` photos (the file `broken` at `brokenAt`), attached and filled.
  void Make(int count, int brokenAt = -1, const std::string& broken = "broken.jpg") {
    for (int i = 0; i < count; ++i) Add(i == brokenAt ? broken : "photo" + std::to_string(i) + ".jpg");
    ASSERT_TRUE(
        strip_->Create(WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER, RECT{0, 0, kStrip.cx, kStrip.cy}, &show_, 0));
    strip_->Attach(context_, &list_);
    strip_->Fill();
  }
  // Paints the strip and delivers the media layer's events until no thumbnail is on its way.
  void Settle() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    do {
      ::RedrawWindow(strip_->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      KdaCheckForEvents(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (Pending() && std::chrono::steady_clock::now() < give_up);
    ASSERT_FALSE(Pending()) << "the media layer delivered nothing";
    ::RedrawWindow(strip_->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  bool Pending() {
    bool pending = false;
    strip_->entries.ForEachColumn([&](int, ThumbStripEntry& entry) { pending = pending || entry.request; });
    return pending;
  }
  std::vector<std::wstring> Paths() {
    std::vector<std::wstring> paths;
    strip_->entries.ForEachColumn([&](int, ThumbStripEntry& entry) { paths.push_back(entry.path); });
    return paths;
  }
  // The tip text of a tool, and its rectangle.
  std::wstring TipText(int toolId, RECT* rect = nullptr) {
    TTTOOLINFOW info{};
    info.cbSize = sizeof(info);
    info.hwnd = strip_->m_hWnd;
    info.uId = static_cast<UINT_PTR>(toolId);
    wchar_t text[512] = {};
    info.lpszText = text;
    if (!strip_->toolTip.SendMessage(TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info))) return L"(none)";
    if (rect) *rect = info.rect;
    return text;
  }
  RECT Cell(int column) {
    RECT cell{};
    strip_->GetSubItemRect(0, column, LVIR_BOUNDS, cell);
    if (column == 0) cell.right = cell.left + strip_->GetColumnWidth(0);
    return cell;
  }
  POINT ScreenPoint(LONG x, LONG y) {
    POINT point{x, y};
    ::ClientToScreen(strip_->m_hWnd, &point);
    return point;
  }

  static fs::path* dir_;
  null_host::Scope host_;
  MediaSession session_;
  tagKdaContext* context_ = nullptr;
  RecordingShow show_;
  ViewerImageList list_;
  std::unique_ptr<Strip> strip_ = std::make_unique<Strip>();
};
fs::path* ThumbStripWindow::dir_ = nullptr;

using Heard = std::vector<std::string>;

TEST_F(ThumbStripWindow, FillingMakesAColumnEntryAndTipPerPhotoNotRemovedAndHappensOncePerAttachment) {
  for (int i = 0; i < 4; ++i) Add("photo" + std::to_string(i) + ".jpg");
  // Removed while the show walked the list: marked, its reference let go.
  ViewerImageNode* removed = list_.first->next;
  removed->flags |= kViewerNodeRemoved;
  removed->entry.pathObject->Release();
  removed->entry.pathObject = nullptr;
  ASSERT_TRUE(strip_->Create(LVS_REPORT | LVS_NOCOLUMNHEADER, RECT{0, 0, kStrip.cx, kStrip.cy}, &show_, 0));
  EXPECT_TRUE(strip_->GetStyle() & WS_CHILD);
  strip_->Attach(context_, &list_);
  EXPECT_EQ(strip_->GetBkColor(), RGB(0, 0, 0));
  EXPECT_NE(strip_->notify, nullptr);
  EXPECT_EQ(strip_->toolTip.GetDelayTime(TTDT_INITIAL), 500);
  strip_->Fill();
  const std::vector<std::wstring> expected = {PathOf("photo0.jpg"), PathOf("photo2.jpg"), PathOf("photo3.jpg")};
  EXPECT_EQ(Paths(), expected);
  EXPECT_EQ(strip_->GetItemCount(), 1) << "one row";
  for (int column = 0; column < 3; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(strip_->GetColumnWidth(column), 100);
    EXPECT_EQ(std::wstring(strip_->GetItemText(0, column).GetString()), expected[column]);
    EXPECT_EQ(strip_->entries.At(column)->toolId, column + 1);
    EXPECT_EQ(TipText(column + 1), expected[column]);
    EXPECT_NE(strip_->entries.At(column)->pathObject.Get(), nullptr);
  }
  EXPECT_EQ(strip_->toolTip.GetToolCount(), 3);
  EXPECT_EQ(strip_->GetColumnWidth(3), 0) << "no fourth column";

  // Filled once; a new attachment fills afresh without doubling anything.
  strip_->Fill();
  EXPECT_EQ(strip_->toolTip.GetToolCount(), 3);
  strip_->Attach(context_, &list_);
  strip_->Fill();
  EXPECT_EQ(Paths(), expected);
  EXPECT_EQ(strip_->toolTip.GetToolCount(), 3);
  EXPECT_EQ(strip_->GetColumnWidth(3), 0);

  strip_->Detach();
  EXPECT_TRUE(strip_->detached);
  EXPECT_EQ(strip_->imageList, nullptr);
  strip_->Detach();
  EXPECT_EQ(Paths(), expected) << "the strip keeps its own entries";
}

// A strip filled again for a list whose photos are all gone keeps nothing of its earlier
// entries: the show's messages for their positions find no photo.
TEST_F(ThumbStripWindow, RefillingForAnEmptiedListForgetsTheEarlierPhotos) {
  Make(3);
  ASSERT_EQ(strip_->SendMessage(Strip::kSelectMessage, 1), 0);
  // Removed as the show removes them: marked, their references let go.
  for (ViewerImageNode* node = list_.first; node; node = node->next) {
    node->flags |= kViewerNodeRemoved;
    node->entry.pathObject->Release();
    node->entry.pathObject = nullptr;
  }
  strip_->Attach(context_, &list_);
  strip_->Fill();
  ViewerImageNode renamed;
  wcsncpy(renamed.entry.path, PathOf("photo7.jpg").c_str(), MAX_PATH - 1);
  for (const UINT message : {Strip::kChangedMessage, Strip::kRenamedMessage, Strip::kRemoveMessage}) {
    EXPECT_EQ(strip_->SendMessage(message, 1, reinterpret_cast<LPARAM>(&renamed)), 0);
  }
  EXPECT_EQ(strip_->SendMessage(Strip::kSelectMessage, 1), -1);
  EXPECT_TRUE(Paths().empty());
}

TEST_F(ThumbStripWindow, ThumbnailsOfTheCellsInViewArriveAndAreDrawnFittedToTheStrip) {
  Make(8, 1);
  Settle();
  RECT client{};
  strip_->GetClientRect(&client);
  // Columns in view and the one after them hold thumbnails, fitted to the strip's height.
  std::vector<int> held;
  strip_->entries.ForEachColumn([&](int column, ThumbStripEntry& entry) {
    if (entry.thumbnail) held.push_back(column);
  });
  ASSERT_FALSE(held.empty());
  EXPECT_EQ(held.front(), 0);
  const ThumbStripEntry& broken = *strip_->entries.At(1);
  EXPECT_TRUE(broken.noThumbnail) << "the file that is no picture is not asked again";
  EXPECT_EQ(broken.thumbnail, 0);
  EXPECT_EQ(strip_->GetColumnWidth(1), 100) << "its column keeps its width";
  for (int column : held) {
    SCOPED_TRACE(column);
    const HIMAGE thumbnail = strip_->entries.At(column)->thumbnail;
    EXPECT_EQ(strip_->GetColumnWidth(column),
              thumb_strip::ColumnWidth(KIMWidth(thumbnail), KIMHeight(thumbnail), client.bottom, 3));
    EXPECT_LT(Cell(column).left, client.right + strip_->GetColumnWidth(column));
  }
  // Far past the view nothing was asked.
  EXPECT_EQ(strip_->entries.At(7)->thumbnail, 0);
  EXPECT_FALSE(strip_->entries.At(7)->noThumbnail);

  klu_test::Canvas canvas(kStrip.cx, kStrip.cy);
  strip_->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
  // The current photo's cell carries the bump frame; the photos fill their cells inside the margin;
  // the broken file's cell says so in white on black.
  const RECT first = Cell(0), second = Cell(1), third = Cell(2);
  EXPECT_NE(canvas.At(first.left + 1, 50), RGB(0, 0, 0)) << "the frame of the current cell";
  EXPECT_NE(canvas.At((first.left + first.right) / 2, 50), RGB(0, 0, 0)) << "the first photo";
  EXPECT_NE(canvas.At((third.left + third.right) / 2, 50), RGB(0, 0, 0)) << "the third photo";
  EXPECT_EQ(canvas.At(third.left + 1, 50), RGB(0, 0, 0)) << "no frame around another cell";
  const RECT text = canvas.BoxOf(RGB(255, 255, 255));
  EXPECT_GE(text.left, second.left);
  EXPECT_LE(text.right, second.right);
  EXPECT_LT(std::abs((text.top + text.bottom) / 2 - 50), 4) << "the text is centred";
  EXPECT_EQ(strip_->highlightedIndex, 0);
  RECT tool{};
  EXPECT_EQ(TipText(3, &tool), PathOf("photo2.jpg"));
  EXPECT_EQ(tool.left, third.left) << "a cell in view is its tip's rectangle";
  EXPECT_EQ(tool.right, third.right);
  TipText(8, &tool);
  EXPECT_TRUE(IsRectEmpty(&tool)) << "a cell out of view shows no tip";
}

TEST_F(ThumbStripWindow, SelectingScrollsTowardsTheNewPhotoAndDropsThumbnailsFarFromTheView) {
  Make(8);
  Settle();
  struct Case {
    int position;
    LRESULT answer;
    int current;
    LONG left;  // of the new current cell
  };
  for (const Case& c : {Case{6, 0, 6, kStrip.cx / 2}, Case{9, -1, 6}, Case{-1, -1, 6}, Case{0, 0, 0, 0}}) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(strip_->SendMessage(Strip::kSelectMessage, static_cast<WPARAM>(c.position)), c.answer);
    EXPECT_EQ(strip_->currentIndex, c.current);
    if (c.answer != 0) continue;
    // The new current cell comes to the middle of the show window, or as near as the strip scrolls.
    const RECT cell = Cell(c.position);
    EXPECT_EQ(cell.left, c.left);
    Settle();
    EXPECT_NE(strip_->entries.At(c.position)->thumbnail, 0);
    EXPECT_EQ(strip_->highlightedIndex, c.position);
  }
  // Back at the start: the photos at the far end let their thumbnails go.
  EXPECT_EQ(strip_->entries.At(7)->thumbnail, 0);
}

// Thumbnails arrive in any order. The columns left of the view grow (landscape photos) or shrink
// (upright ones) while the strip stands scrolled to its end; those in view only grow or keep
// their width, as a shrinking one at the end would rightly pull the row back.
TEST_F(ThumbStripWindow, ThumbnailsArrivingLeftOfTheViewKeepTheCellsInViewInPlace) {
  const struct Case {
    const char* name;
    std::vector<std::string> files;
  } cases[] = {
      {"wider", {"photo0.jpg", "photo2.jpg", "photo3.jpg", "photo5.jpg", "photo6.jpg", "photo7.jpg", "broken.jpg"}},
      {"narrower",
       {"upright0.jpg", "upright1.jpg", "photo0.jpg", "photo2.jpg", "photo3.jpg", "photo5.jpg", "photo6.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    strip_ = std::make_unique<Strip>();
    list_.RemoveAll();
    for (const std::string& file : c.files) Add(file);
    ASSERT_TRUE(
        strip_->Create(WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER, RECT{0, 0, kStrip.cx, kStrip.cy}, &show_, 0));
    strip_->Attach(context_, &list_);
    // No thumbnail is delivered until the show has moved to the far end: the paint that asks for
    // the first cells' thumbnails also delivers those already decoded, which a busy machine
    // could let the media layer finish in between.
    KdaLockEventsDispatch();
    strip_->Fill();
    ::RedrawWindow(strip_->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const bool asked = Pending();
    strip_->SendMessage(Strip::kSelectMessage, c.files.size() - 1);
    ::RedrawWindow(strip_->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    KdaUnlockEventsDispatch();
    ASSERT_TRUE(asked) << "the first cells ask for their thumbnails";
    const int first = strip_->firstVisibleIndex;
    ASSERT_GT(first, 1);
    const LONG left = Cell(first).left;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (Pending() && std::chrono::steady_clock::now() < give_up) {
      KdaCheckForEvents(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(Pending());
    EXPECT_NE(strip_->GetColumnWidth(0), 100) << "the first column was fitted to its thumbnail";
    EXPECT_EQ(Cell(first).left, left) << "the strip scrolled by the width the columns left of it gained";
  }
}

TEST_F(ThumbStripWindow, TheShowsMessagesRemoveRenameAndRefreshPhotos) {
  Make(4);
  Settle();
  ASSERT_NE(strip_->entries.At(1)->thumbnail, 0);

  // A renamed photo takes the new path and its tip follows; the thumbnail stays.
  const HIMAGE kept = strip_->entries.At(1)->thumbnail;
  ViewerImageNode renamed;
  const std::wstring newPath = PathOf("photo7.jpg");
  wcsncpy(renamed.entry.path, newPath.c_str(), MAX_PATH - 1);
  ASSERT_EQ(KluCreateShellPathFromPath(newPath.c_str(), &renamed.entry.pathObject), S_OK);
  EXPECT_EQ(strip_->SendMessage(Strip::kRenamedMessage, 1, reinterpret_cast<LPARAM>(&renamed)), 0);
  renamed.entry.pathObject->Release();
  EXPECT_EQ(strip_->entries.At(1)->path, newPath);
  EXPECT_EQ(strip_->entries.At(1)->pathObject->IsEqual(renamed.entry.pathObject), S_OK);
  EXPECT_EQ(TipText(2), newPath);
  EXPECT_EQ(strip_->entries.At(1)->thumbnail, kept);

  // A changed file drops its thumbnail; the next paint asks again.
  EXPECT_EQ(strip_->SendMessage(Strip::kChangedMessage, 2), 0);
  EXPECT_EQ(strip_->entries.At(2)->thumbnail, 0);
  Settle();
  EXPECT_NE(strip_->entries.At(2)->thumbnail, 0);

  // Removing the last photo while it is current moves the current one back.
  strip_->SendMessage(Strip::kSelectMessage, 3);
  struct Case {
    int position;
    int current;
    std::vector<std::wstring> paths;
  };
  const Case cases[] = {
      {3, 2, {PathOf("photo0.jpg"), newPath, PathOf("photo2.jpg")}},
      {0, 2, {newPath, PathOf("photo2.jpg")}},
      {5, 2, {newPath, PathOf("photo2.jpg")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(strip_->SendMessage(Strip::kRemoveMessage, static_cast<WPARAM>(c.position)), 0);
    EXPECT_EQ(strip_->currentIndex, c.current);
    EXPECT_EQ(Paths(), c.paths);
    EXPECT_EQ(strip_->toolTip.GetToolCount(), static_cast<int>(c.paths.size()));
    EXPECT_EQ(strip_->GetColumnWidth(static_cast<int>(c.paths.size())), 0) << "the column went with it";
  }
  EXPECT_EQ(TipText(1), L"(none)") << "the first photo's tip went with it";
}

// Only the strip's own paints run here: what a changed file needs must come from the notice.
TEST_F(ThumbStripWindow, AChangedFileShowsItsNewPictureEvenAfterItHadNone) {
  const fs::path changing = *dir_ / "changing.jpg";
  kelvo::test::WriteFileBytes(changing, "no picture yet");
  Make(3, 1, "changing.jpg");
  Settle();
  ASSERT_TRUE(strip_->entries.At(1)->noThumbnail);
  // The file becomes a landscape photo, then an upright one: each notice brings its picture.
  for (const auto& [source, upright] : {std::pair{"photo0.jpg", false}, std::pair{"photo4.jpg", true}}) {
    SCOPED_TRACE(source);
    fs::copy_file(*dir_ / source, changing, fs::copy_options::overwrite_existing);
    ASSERT_EQ(strip_->SendMessage(Strip::kChangedMessage, 1), 0);
    RECT invalid{};
    ASSERT_TRUE(::GetUpdateRect(strip_->m_hWnd, &invalid, FALSE)) << "the changed cell waits for a paint";
    const RECT cell = Cell(1);
    EXPECT_EQ(invalid.left, cell.left) << "only that cell";
    EXPECT_EQ(invalid.right, cell.right);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while ((Pending() || ::GetUpdateRect(strip_->m_hWnd, nullptr, FALSE)) &&
           std::chrono::steady_clock::now() < give_up) {
      ::UpdateWindow(strip_->m_hWnd);
      KdaCheckForEvents(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const ThumbStripEntry& entry = *strip_->entries.At(1);
    EXPECT_FALSE(entry.noThumbnail);
    ASSERT_NE(entry.thumbnail, 0);
    EXPECT_EQ(KIMHeight(entry.thumbnail) > KIMWidth(entry.thumbnail), upright) << "the picture of the new content";
  }
}

TEST_F(ThumbStripWindow, TheMouseRestingOnACellShowsItsPathAfterTheDelay) {
  Make(3);
  Settle();
  const RECT second = Cell(1);
  const POINT at{(second.left + second.right) / 2, 50};
  strip_->toolTip.Activate(FALSE);  // as after a click
  MSG move{strip_->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y), 0, {}};
  const auto shownAfter = [&](uint32_t ms) {
    strip_->PreTranslateMessage(&move);
    null_host::AdvanceClock(ms);
    return strip_->toolTip.IsWindowVisible();
  };
  EXPECT_FALSE(shownAfter(Strip::kToolTipDelay - 1));
  null_host::AdvanceClock(1);
  ASSERT_TRUE(strip_->toolTip.IsWindowVisible()) << "a relayed move activates the tip again";
  TTTOOLINFOW current{};
  current.cbSize = sizeof(current);
  wchar_t text[512] = {};
  current.lpszText = text;
  ASSERT_TRUE(strip_->toolTip.SendMessage(TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&current)));
  EXPECT_EQ(current.uId, 2u);
  EXPECT_EQ(std::wstring(text), PathOf("photo1.jpg"));
}

TEST_F(ThumbStripWindow, AllPhotosRemovedPaintBlack) {
  Make(2);
  Settle();
  strip_->SendMessage(Strip::kRemoveMessage, 1);
  strip_->SendMessage(Strip::kRemoveMessage, 0);
  klu_test::Canvas canvas(kStrip.cx, kStrip.cy);
  strip_->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
  const RECT white = canvas.BoxOf(RGB(255, 255, 255));
  EXPECT_EQ(white.right, -1) << "nothing but black";
  EXPECT_EQ(canvas.At(200, 50), RGB(0, 0, 0));
}

TEST_F(ThumbStripWindow, ClicksGoToTheCellUnderThemAndEscapeClosesTheShow) {
  Make(3);
  Settle();
  const RECT second = Cell(1);
  struct Case {
    LONG x;
    Heard heard;
    int current;
  };
  RECT client{};
  strip_->GetClientRect(&client);
  const RECT last = Cell(2);
  for (const Case& c : {Case{(second.left + second.right) / 2, {"go 1"}, 1}, Case{last.left + 1, {"go 2"}, 2},
                        Case{last.right + 5, {}, 2}}) {
    SCOPED_TRACE(c.x);
    ASSERT_LT(c.x, client.right);
    null_host::Click(ScreenPoint(c.x, 50));
    EXPECT_EQ(std::exchange(show_.heard, {}), c.heard);
    EXPECT_EQ(strip_->currentIndex, c.current);
    if (!c.heard.empty()) EXPECT_EQ(::GetFocus(), show_.m_hWnd) << "the focus goes back to the show";
  }
  strip_->SetFocus();
  null_host::PressKey(VK_ESCAPE);
  EXPECT_EQ(show_.heard, Heard({"close"}));
  show_.heard.clear();
  null_host::PressKey(VK_RIGHT);
  EXPECT_TRUE(show_.heard.empty()) << "other keys only get the default handling";
}

TEST_F(ThumbStripWindow, AThumbnailForAnEntryGoneIsFreedAndPendingRequestsAreCancelledWithTheStrip) {
  // Held from the first paint on, as it delivers what was decoded meanwhile.
  KdaLockEventsDispatch();
  Make(3);
  ::RedrawWindow(strip_->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const bool asked = Pending();
  // The entry goes while its thumbnail is on its way: the late thumbnail is let go.
  strip_->SendMessage(Strip::kRemoveMessage, 0);
  KdaUnlockEventsDispatch();
  ASSERT_TRUE(asked) << "painting asks for the thumbnails in view";
  for (int i = 0; i < 200 && Pending(); ++i) {
    KdaCheckForEvents(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(strip_->entries.Count(), 2);
  // A strip destroyed with requests on their way withdraws them (the leak checker sees the rest).
  Strip other;
  ASSERT_TRUE(other.Create(WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER, RECT{0, 100, kStrip.cx, 200}, &show_, 0));
  other.Attach(context_, &list_);
  other.Fill();
  ::RedrawWindow(other.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  other.DestroyWindow();
}

}  // namespace
