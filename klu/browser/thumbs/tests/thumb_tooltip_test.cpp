// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail control's tooltip inside a real browser over a folder of ImageMagick photos on
// the headless host: the hover relayed to the tooltip as the message loop does, its text, the
// preview picture asked for on showing and drawn below the text, and the tooltip's place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kba/folder_api.h"
#include "kba/kim.h"
#include "kba/kim_transparency.h"
#include "kba/media_events.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/items/browser_item.h"
#include "klu/browser/items/browser_item_parts.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/browser/thumbs/thumb_ctrl.h"
#include "klu/browser/thumbs/view_modes.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/ui/cursor.h"
#include "platform/ui/host_null.h"
#include "platform/ui/notify.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

constexpr int kThumbW = 80, kThumbH = 60;  // the thumbnail size the tests set
constexpr int kDelay = 500;
constexpr int kRegionLeft = 21, kRegionRight = 22;

// Cells of two halves, each its own tooltip region, in rows of three.
class HalvesItems final : public klu::browser::CKluBrowserItem {
 public:
  HRESULT Initialize() override {
    AddPart(0, 0, kWidth / 2, kHeight, klu::browser::kPartPicture, 0);
    AddPart(kWidth / 2, 0, kWidth - kWidth / 2, kHeight, klu::browser::kPartLabel, 0);
    return S_OK;
  }
  int GetLayoutKind() const override { return klu::browser::kLayoutRows; }
  int GetItemWidth() const override { return kWidth; }
  int GetItemHeight() const override { return kHeight; }
  int GetSpacingX() const override { return 10; }
  int GetSpacingY() const override { return 10; }
  HRESULT DrawItem(const klu::browser::BrowserCellDrawing&) override { return S_OK; }
  int GetTooltipRegion(int kind) const override {
    return kind == klu::browser::kPartPicture ? kRegionLeft : kind == klu::browser::kPartLabel ? kRegionRight : 0;
  }
  static constexpr int kWidth = 200, kHeight = 100;
};

int Height(const RECT& r) { return r.bottom - r.top; }

// The media layer's events wait while it lives.
struct EventsHeld {
  EventsHeld() { KdaLockEventsDispatch(); }
  ~EventsHeld() { KdaUnlockEventsDispatch(); }
};

class ThumbTooltipTest : public BrowserWindowTest {
 protected:
  ThumbTooltipTest() : BrowserWindowTest("Software\\KelvoThumbTooltipTest", L"ThumbTooltipTestMain", "thumbtip") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    coordinator_.nSizeX = kThumbW;
    coordinator_.nSizeY = kThumbH;
    coordinator_.nBrowserToolTipDelay = kDelay;
    coordinator_.SetToolTipString(L"%Filename%");
    photos_ = root_ / "photos";
    fs::create_directories(photos_);
    const char* sizes[] = {"64x48", "48x64", "40x40", "64x32"};
    for (int i = 0; i < 4; ++i) browser_test::MakePhoto(photos_ / ("p" + std::to_string(i) + ".jpg"), sizes[i]);
    browser_.SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    browser_.BrowseToPath(kp::Utf8ToWide(photos_.string()).c_str());
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetItemArray(KDA_LIST_ITEMS).size() == 4; },
                                        true));
    ASSERT_NE(Thumbs().GetToolTipWindow(), nullptr);
  }
  CKluBrowserThumbCtrl& Thumbs() { return browser_.Thumbs(); }
  HWND Tip() { return Thumbs().GetToolTipWindow(); }
  std::vector<KDAITEM> Items() { return browser_.Folder().GetItemArray(KDA_LIST_ITEMS); }
  // A point of the item's cell on the screen, `fraction` of the way across it.
  POINT OnItem(KDAITEM item, double fraction = 0.25) {
    SThumbLayoutEntry entry;
    EXPECT_TRUE(Thumbs().GetItemEntry(item, &entry));
    POINT at{entry.left + static_cast<int>((entry.right - entry.left) * fraction), (entry.top + entry.bottom) / 2};
    Thumbs().ConvertPoint(&at, kThumbSpaceContent, kThumbSpaceScreen, nullptr);
    return at;
  }
  // The cursor moves there and the move reaches the control and, as the message loop relays
  // it, the tooltip.
  void Hover(POINT screen) {
    null_host::MoveMouse(screen);
    POINT client = screen;
    ::ScreenToClient(Thumbs().m_hWnd, &client);
    MSG move{Thumbs().m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y), 0, screen};
    Thumbs().PreTranslateMessage(&move);
  }
  // Hovers and waits the delay: whether the tooltip shows.
  bool ShowAt(POINT screen) {
    Hover(screen);
    null_host::AdvanceClock(kDelay);
    return ::IsWindowVisible(Tip()) != FALSE;
  }
  bool WaitForPreview() {
    return browser_test::WaitUntil([&] { return Thumbs().GetTooltipPreview() != 0; }, true);
  }
  RECT TipRect() {
    RECT r{};
    ::GetWindowRect(Tip(), &r);
    return r;
  }
  std::wstring TipText() {
    wchar_t text[1024] = {};
    TTTOOLINFOW tool{sizeof(TTTOOLINFOW), 0, Thumbs().m_hWnd, 0, {}, nullptr, text, 0, nullptr};
    ::SendMessageW(Tip(), TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
    return text;
  }
  // Leaves the view so that the next hover starts a fresh tooltip.
  void Leave() {
    Hover(POINT{5, 5});
    null_host::MoveMouse(POINT{1900, 1000});
    null_host::AdvanceClock(kDelay);
  }
  // The tooltip's custom draw into a memory image of the tooltip's client size, on white.
  HIMAGE DrawTip() {
    RECT client{};
    ::GetClientRect(Tip(), &client);
    const HIMAGE image = KIMCreateImage(client.right, client.bottom, 24);
    const kp::gdi::BitmapDC dc(KIMGetBitmap(image));
    ::FillRect(dc.Get(), &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    NMTTCUSTOMDRAW draw{};
    draw.nmcd.hdr = NMHDR{Tip(), 0, NM_CUSTOMDRAW};
    draw.nmcd.hdc = dc.Get();
    draw.nmcd.rc = client;
    for (const DWORD stage : {CDDS_PREPAINT, CDDS_POSTPAINT}) {
      draw.nmcd.dwDrawStage = stage;
      ::SendMessageW(Thumbs().m_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&draw));
    }
    return image;
  }
  static COLORREF Pixel(HIMAGE image, int x, int y) {
    const kp::gdi::BitmapDC dc(KIMGetBitmap(image));
    return ::GetPixel(dc.Get(), x, y);
  }

  fs::path photos_;
};

TEST_F(ThumbTooltipTest, OnlyTheModesWithoutThumbnailsGrowTheTooltipByThePreviewAndAskForIt) {
  for (int mode = kViewLargeIcons; mode <= kViewTiles; ++mode) {
    browser_.SetListMode(mode);
    if (browser_.GetListMode() != mode) continue;
    std::vector<int> heights;
    for (const BOOL on : {FALSE, TRUE}) {
      SCOPED_TRACE("mode " + std::to_string(mode) + (on ? " preview on" : " preview off"));
      coordinator_.bBrowserPreviewToolTipEnabled = on;
      Leave();
      ASSERT_TRUE(ShowAt(OnItem(Items()[0])));
      EXPECT_FALSE(TipText().empty());
      heights.push_back(Height(TipRect()));
      const bool preview = on && mode <= kViewDetails;
      EXPECT_EQ(Thumbs().GetTooltipRequest() != nullptr || Thumbs().GetTooltipPreview() != 0, preview);
      if (preview) EXPECT_GE(TipRect().right - TipRect().left, kThumbW + 16);
    }
    const bool grows = mode <= kViewDetails;
    EXPECT_EQ(heights[1] - heights[0], grows ? kThumbH + 16 : 0) << "mode " << mode;
  }
}

TEST_F(ThumbTooltipTest, NearTheWorkAreasBottomRightCornerTheGrownTooltipStaysInside) {
  browser_.SetListMode(kViewDetails);
  ::SetWindowPos(main_, nullptr, 1920 - 820, 1080 - 300, 800, 600, SWP_NOZORDER);
  const std::vector<KDAITEM> items = Items();
  ASSERT_TRUE(ShowAt(OnItem(items.back(), 0.5)));
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const RECT tip = TipRect();
  EXPECT_GE(Height(tip), kThumbH + 16);
  EXPECT_LE(tip.right, work.right);
  EXPECT_LE(tip.bottom, work.bottom);
  EXPECT_GE(tip.left, work.left);
  EXPECT_GE(tip.top, work.top);

  RECT corner{work.right - 30, work.bottom - 10, work.right - 2, work.bottom - 1};
  Thumbs().GrowTooltipRect(&corner);
  EXPECT_EQ(corner.right, work.right);
  EXPECT_EQ(corner.bottom, work.bottom);
  EXPECT_EQ(corner.right - corner.left, kThumbW + 16);
  EXPECT_EQ(Height(corner), 9 + kThumbH + 16);
}

// The hover's steps: another part of the same item keeps the picture, another item drops it
// and its request, and an item without a preview shows no box from then on.
TEST_F(ThumbTooltipTest, TheHoverKeepsThePictureWithinAnItemAndDropsItForAnother) {
  browser_.SetListMode(kViewDetails);
  auto* halves = new HalvesItems;
  halves->coordinator = &coordinator_;  // its texts follow the coordinator's template
  ASSERT_EQ(halves->Initialize(), S_OK);
  Thumbs().SetItemClass(halves);
  const std::vector<KDAITEM> items = Items();
  ASSERT_TRUE(ShowAt(OnItem(items[0], 0.25)));
  EXPECT_EQ(Thumbs().GetTooltipRegion(), kRegionLeft);
  ASSERT_TRUE(WaitForPreview());
  const HIMAGE picture = Thumbs().GetTooltipPreview();

  ASSERT_TRUE(ShowAt(OnItem(items[0], 0.75))) << "shown again for the other region";
  EXPECT_EQ(Thumbs().GetTooltipRegion(), kRegionRight);
  EXPECT_EQ(Thumbs().GetTooltipPreview(), picture);
  EXPECT_EQ(Thumbs().GetTooltipRequest(), nullptr) << "no second request";

  // Another item: the picture goes; its request is withdrawn when the cursor moves on, and
  // the next item's picture is the one that arrives (the photos differ in shape).
  Hover(OnItem(items[1]));
  EXPECT_EQ(Thumbs().GetTooltipItem(), items[1]);
  EXPECT_EQ(Thumbs().GetTooltipPreview(), 0u);
  ASSERT_TRUE(ShowAt(OnItem(items[1], 0.3)));
  Hover(OnItem(items[2]));
  EXPECT_EQ(Thumbs().GetTooltipRequest(), nullptr);
  EXPECT_EQ(Thumbs().GetTooltipPreview(), 0u);
  ASSERT_TRUE(ShowAt(OnItem(items[2])));
  ASSERT_TRUE(WaitForPreview());
  EXPECT_EQ(KIMWidth(Thumbs().GetTooltipPreview()), KIMHeight(Thumbs().GetTooltipPreview())) << "the square photo";

  // An answer for a request that is no longer the pending one is dropped. The media layer's
  // own answers wait meanwhile, so that the request stays pending.
  const EventsHeld held;
  ASSERT_TRUE(ShowAt(OnItem(items[3])));
  KdaOperation stale{nullptr, 0};
  CKluBrowserThumbCtrl::OnTooltipPreviewReady(&Thumbs(), nullptr, KDA_EVENT_THUMBNAIL, &stale,
                                              reinterpret_cast<void*>(KIMCreateImage(8, 8, 24)));
  EXPECT_EQ(Thumbs().GetTooltipPreview(), 0u);
  // An answer without a picture takes the box away until another item is hovered.
  KdaOperation* current = Thumbs().GetTooltipRequest();
  ASSERT_NE(current, nullptr);
  KdaNotifyCancelOperation(current);
  CKluBrowserThumbCtrl::OnTooltipPreviewReady(&Thumbs(), nullptr, KDA_EVENT_THUMBNAIL, current, nullptr);
  EXPECT_FALSE(Thumbs().IsTooltipPreviewAllowed());
  ASSERT_TRUE(ShowAt(OnItem(items[3], 0.75)));
  EXPECT_FALSE(Thumbs().IsTooltipPreviewAllowed());
  EXPECT_EQ(Thumbs().GetTooltipRequest(), nullptr) << "not asked again";
  const RECT withoutBox = TipRect();
  Leave();
  ASSERT_TRUE(ShowAt(OnItem(items[0])));
  EXPECT_TRUE(Thumbs().IsTooltipPreviewAllowed()) << "another item may have one";
  EXPECT_EQ(Height(TipRect()) - Height(withoutBox), kThumbH + 16);
}

TEST_F(ThumbTooltipTest, ThePreviewBoxIsWhiteWithAGreyBorderAndThePictureFittedOverWhite) {
  browser_.SetListMode(kViewDetails);
  ASSERT_TRUE(ShowAt(OnItem(Items()[0])));
  ASSERT_TRUE(WaitForPreview());
  RECT box{};
  Thumbs().GetTooltipPreviewRect(&box);
  ASSERT_EQ(box.right - box.left, kThumbW);
  struct Case {
    const char* what;
    bool transparent;
  };
  const std::vector<KDAITEM> items = Items();
  size_t next = 1;
  for (const Case c : {Case{"opaque", false}, Case{"transparent", true}}) {
    SCOPED_TRACE(c.what);
    // Another item, so that a new request is pending; the media layer's answer waits.
    const EventsHeld held;
    ASSERT_TRUE(ShowAt(OnItem(items[next++])));
    KdaOperation* pending = Thumbs().GetTooltipRequest();
    ASSERT_NE(pending, nullptr);
    // A red 40 x 30 picture (the box's 74 x 58 inside fits it at its size), its left half
    // transparent in the second case; the picture's colour values there are black.
    HIMAGE picture = KIMCreateImage(40, 30, 24);
    const kp::gdi::BitmapDC pictureDc(KIMGetBitmap(picture));
    const RECT all{0, 0, 40, 30}, right{20, 0, 40, 30};
    ::FillRect(pictureDc.Get(), &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    const HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
    ::FillRect(pictureDc.Get(), c.transparent ? &right : &all, red);
    ::DeleteObject(red);
    if (c.transparent) {
      const HIMAGE mask = KIMCreateImage(40, 30, 8);
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) KIMGetBits(mask)[y * ((40 + 3) & ~3) + x] = x < 20 ? 0 : 255;
      ASSERT_TRUE(KIMSetImageTransparentEx(picture, mask));
    }
    // Handed over as the media layer delivers the answer to the pending request.
    CKluBrowserThumbCtrl::OnTooltipPreviewReady(&Thumbs(), nullptr, KDA_EVENT_THUMBNAIL, pending,
                                                reinterpret_cast<void*>(picture));
    ASSERT_EQ(Thumbs().GetTooltipPreview(), picture);
    const HIMAGE drawn = DrawTip();
    const int midY = (box.top + box.bottom) / 2, midX = (box.left + box.right) / 2;
    EXPECT_EQ(Pixel(drawn, box.left, midY), RGB(192, 192, 192)) << "border";
    EXPECT_EQ(Pixel(drawn, midX, box.top), RGB(192, 192, 192)) << "border";
    EXPECT_EQ(Pixel(drawn, box.left + 2, box.top + 2), RGB(255, 255, 255)) << "white inside";
    EXPECT_EQ(Pixel(drawn, midX + 10, midY), RGB(255, 0, 0)) << "the picture's right half, centred";
    EXPECT_EQ(Pixel(drawn, midX - 10, midY), c.transparent ? RGB(255, 255, 255) : RGB(255, 0, 0));
    EXPECT_EQ(Pixel(drawn, midX - 25, midY), RGB(255, 255, 255)) << "beside the picture at its size";
    KIMDeleteImage(drawn);
  }
}

TEST_F(ThumbTooltipTest, WhileTheRenameEditIsOpenTheTooltipHasNoText) {
  browser_.SetListMode(kViewDetails);
  const std::vector<KDAITEM> items = Items();
  ASSERT_TRUE(ShowAt(OnItem(items[0])));
  EXPECT_FALSE(TipText().empty());
  browser_.ClickItem(items[0], FALSE, FALSE, TRUE);
  ::SetFocus(Thumbs().m_hWnd);
  ASSERT_TRUE(ShowAt(OnItem(items[0])));
  ASSERT_TRUE(browser_.BeginRenameInPlace());
  ASSERT_TRUE(browser_.IsRenaming());
  EXPECT_FALSE(::IsWindowVisible(Thumbs().GetToolTipWindow())) << "the edit pops the tooltip";
  EXPECT_TRUE(TipText().empty());
  Leave();
  EXPECT_FALSE(ShowAt(OnItem(items[1]))) << "an empty text shows nothing";
}

// The hot item after the cursor leaves the control or the tooltip goes, by where the cursor is.
TEST_F(ThumbTooltipTest, TheHotItemStaysWhileTheCursorIsOnTheTooltipOrInTheView) {
  enum Where { kInView, kOutside };
  struct Case {
    const char* what;
    Where where;
    UINT message;  // WM_MOUSELEAVE to the control, TTM_POP to the tooltip
    bool hot;
  };
  const Case cases[] = {
      {"leaving the window", kOutside, WM_MOUSELEAVE, false},
      {"the tooltip goes with the cursor in the view", kInView, TTM_POP, true},
      {"the tooltip goes with the cursor outside the view", kOutside, TTM_POP, false},
  };
  browser_.SetListMode(kViewDetails);
  const KDAITEM item = Items()[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Leave();
    ASSERT_TRUE(ShowAt(OnItem(item)));
    ASSERT_EQ(Thumbs().GetHotItem(), item);
    const POINT at = c.where == kInView ? OnItem(item, 0.3) : POINT{1900, 1060};
    ::SetCursorPos(at.x, at.y);
    if (c.message == WM_MOUSELEAVE)
      ::SendMessageW(Thumbs().m_hWnd, WM_MOUSELEAVE, 0, 0);
    else
      ::SendMessageW(Tip(), TTM_POP, 0, 0);
    EXPECT_EQ(Thumbs().GetHotItem() == item, c.hot);
  }
}

}  // namespace
