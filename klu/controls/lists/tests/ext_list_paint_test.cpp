// SPDX-License-Identifier: GPL-3.0-or-later
// The extended list's drawing on the headless host: where a thumbnail lands in its box and
// how an unchecked one fades, the placeholder of items without a file, a suppressed paint,
// and thumbnails of real photos made by the media services, requested only for the rows
// shown and released when the rows scroll away.
#include <chrono>
#include <filesystem>
#include <thread>

#include "kba/kim_format_ids.h"
#include "kba/kim_formats.h"
#include "kba/kim_saving.h"
#include "kba/media_context.h"
#include "kba/media_events.h"
#include "kba/runtime.h"
#include "klu/controls/lists/tests/list_test_support.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/scroll.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// A picture of one colour (blue, green, red bytes).
HIMAGE SolidPicture(int width, int height, BYTE blue, BYTE green, BYTE red) {
  // At 24 bits a pixel takes three bytes, which the inner loop relies on. The caller receives the
  // picture and must either hand it on or delete it.
  const HIMAGE image = KIMCreateImage(width, height, 24);
  BYTE* bits = KIMGetBits(image);
  for (int y = 0; y < height; ++y) {
    // Rows are stepped by the image's own scan size, since a row may be padded beyond three bytes
    // a pixel. With one colour throughout, it does not matter at which end of the picture row 0
    // lies.
    BYTE* row = bits + y * KIMGetScanBytes(image);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = blue;
      row[3 * x + 1] = green;
      row[3 * x + 2] = red;
    }
  }
  return image;
}

// A 32-bit surface of the list's client size for painting single rows into.
class Surface {
 public:
  Surface(int width, int height) {
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, with row 0 at the top.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    // The section owns its pixel memory, so deleting the bitmap frees that too; the tests read
    // pixels back through the device context.
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc_ = std::make_unique<kp::gdi::BitmapDC>(bitmap_);
  }
  ~Surface() {
    // The device context must go first, because GDI does not delete a bitmap that is still
    // selected into one. Left to the member's own destructor it would go too late, after this body
    // has run.
    dc_.reset();
    DeleteObject(bitmap_);
  }
  HDC Get() const { return dc_->Get(); }

 private:
  HBITMAP bitmap_ = nullptr;
  std::unique_ptr<kp::gdi::BitmapDC> dc_;
};

class ExtListPaint : public ListTest {
 protected:
  // A grid list whose image boxes are 100 x 100 (cells of 106 less 3 on every side).
  void MakeGrid(CExtListCtrl& list, int count) {
    list.SetViewMode(kExtListGrid);
    list.SetItemSize(106, 106);
    // The tests on this grid put pictures straight into the items, with no media context behind
    // them.
    list.imagesWithoutMedia = TRUE;
    // Three cells of 106 take 318 of the 400 pixels and a fourth would need 424, so a grid row
    // holds three items.
    Make(list, 400, 300, count);
  }
};

TEST_F(ExtListPaint, WideThumbnailIsCentredInItsBoxWithAFrameAndFadesWhenUnchecked) {
  CExtListCtrl list;
  MakeGrid(list, 2);
  // The 2:1 picture is halved to 100 x 50 to fit the box and centred, which leaves 25 rows free
  // above and below: it covers rows 25 to 74 of the box. The item takes the picture; the test does
  // not delete it.
  list.GetItem(0)->thumbnail = SolidPicture(200, 100, 0, 0, 255);
  const RECT box = list.GetImageRect(0);
  ASSERT_EQ(box.right - box.left, 100);
  const ColorScheme* scheme = theThemeManager.GetColorScheme(FALSE);
  const COLORREF window = theThemeManager.GetSysColor(COLOR_WINDOW, 0);
  for (const int check : {1, 0}) {
    list.SetItemCheck(0, check);
    // A fresh surface for each pass keeps the opaque picture of the first from mixing into the
    // faded one.
    Surface surface(400, 300);
    list.PaintItem(surface.Get(), 0, FALSE, TRUE);
    const HDC dc = surface.Get();
    // Expected colour of a faded pixel: 100 parts picture over 155 parts background. On a white
    // window red 255 stays 255, while green 0 becomes 255 * 155 / 255 = 155, so pure red turns
    // pink.
    const auto blend = [&](int channel, int background) { return (channel * 100 + background * 155) / 255; };
    const COLORREF inside =
        check ? RGB(255, 0, 0)
              : RGB(blend(255, GetRValue(window)), blend(0, GetGValue(window)), blend(0, GetBValue(window)));
    const COLORREF centre = GetPixel(dc, box.left + 50, box.top + 50);
    EXPECT_NEAR(GetRValue(centre), GetRValue(inside), 2) << "check " << check;
    EXPECT_NEAR(GetGValue(centre), GetGValue(inside), 2) << "check " << check;
    // Rows 25 and 74 are the first and last of the picture, so a shift by a single row either way
    // fails one of these two checks.
    EXPECT_EQ(GetPixel(dc, box.left + 50, box.top + 25), GetPixel(dc, box.left + 50, box.top + 50));
    EXPECT_EQ(GetPixel(dc, box.left + 50, box.top + 74), GetPixel(dc, box.left + 50, box.top + 50));
    EXPECT_EQ(GetPixel(dc, box.left + 50, box.top + 22), window) << "above the picture";
    // The frame runs one pixel outside the picture: rows 24 and 75, and the columns just beside
    // the box, since the picture fills its whole width. Its colour is the same in both passes, so
    // it does not fade.
    for (const POINT frame : {POINT{box.left - 1, box.top + 24}, POINT{box.right, box.top + 75},
                              POINT{box.left + 50, box.top + 24}, POINT{box.left + 50, box.top + 75}}) {
      EXPECT_EQ(GetPixel(dc, frame.x, frame.y), scheme->clrDarkShadow) << frame.x << "," << frame.y;
    }
  }
}

TEST_F(ExtListPaint, ItemsWithoutTextsNeverAskForPreviewsAndShowThePlaceholder) {
  KbaInit();
  ASSERT_EQ(KdaInit(), 1);
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  {
    // The inner block ends the list's life before the context it was given is closed.
    CExtListCtrl list;
    list.SetViewMode(kExtListGrid);
    list.SetItemSize(106, 106);
    Make(list, 400, 300, 0);
    const wchar_t* paths[] = {L"", L""};
    list.AddFiles(context, paths, 2);
    // Requests are made while painting, so the check below says something only once the list has
    // painted.
    list.UpdateWindow();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(list.GetItem(i)->pendingRequest, nullptr);
    Surface surface(400, 300);
    list.PaintItem(surface.Get(), 1, FALSE, TRUE);
    const RECT box = list.GetImageRect(1);
    // Counts the pixels along the middle row of the box that differ from the window colour; more
    // than 5 of the 100 must.
    int written = 0;
    for (int x = box.left; x < box.right; ++x) {
      written += GetPixel(surface.Get(), x, (box.top + box.bottom) / 2) != theThemeManager.GetSysColor(COLOR_WINDOW, 0);
    }
    EXPECT_GT(written, 5) << "the no-preview text across the middle of the box";
  }
  KdaContextClose(context);
  KdaDone();
  KbaDone();
}

TEST_F(ExtListPaint, ScrolledPixelsMatchAWholePaint) {
  CExtListCtrl list;
  MakeGrid(list, 60);
  for (int i = 0; i < list.GetItemCount(); ++i) {
    // Neighbouring items differ in colour, so a row copied to the wrong place shows as a
    // difference. The last item, i = 59, has blue 236 and green 19, so neither byte overflows.
    list.GetItem(i)->thumbnail = SolidPicture(100, 100, static_cast<BYTE>(i * 4), static_cast<BYTE>(255 - i * 4), 90);
  }
  // Paints before the first scroll, so that there are finished pixels to compare from the start.
  list.UpdateWindow();
  const HDC dc = GetDC(list.m_hWnd);
  RECT client{};
  GetClientRect(list.m_hWnd, &client);
  // Reads a coarse grid of the window's pixels, 7 apart across and 5 apart down, without the strip
  // the scroll bar takes.
  const auto sample = [&] {
    std::vector<COLORREF> pixels;
    for (int y = 0; y < client.bottom; y += 5) {
      for (int x = 0; x < client.right - list.scrollBarWidth; x += 7) pixels.push_back(GetPixel(dc, x, y));
    }
    return pixels;
  };
  for (const WPARAM step : {WPARAM{SB_LINEDOWN}, WPARAM{SB_PAGEDOWN}, WPARAM{SB_LINEUP}}) {
    list.SendMessage(WM_VSCROLL, step);
    // This sample must be taken before the invalidation: it holds what scrolling left on the
    // window, while the second holds a full repaint at the same position.
    const std::vector<COLORREF> scrolled = sample();
    list.InvalidateRect(nullptr, FALSE);
    list.UpdateWindow();
    EXPECT_EQ(scrolled, sample()) << "after scroll code " << step << " to row " << list.GetTopIndex() / 3;
  }
  ReleaseDC(list.m_hWnd, dc);
}

TEST_F(ExtListPaint, GroupHeadsAreGradientBarsWithLines) {
  CExtListCtrl list;
  list.EnableGroups(TRUE);
  list.SetItemSize(100, 24);
  Make(list, 200, 100, 0);
  for (const int level : {0, 1}) {
    ExtListItem* item = NewExtListItem(L"group");
    item->level = level;
    // The level 0 item is the head and the level 1 item belongs under it. Both pass to the list,
    // and the test does not free them.
    item->head = level == 0;
    item->expanded = 1;
    list.AddItem(item, FALSE, TRUE);
  }
  const ColorScheme* scheme = theThemeManager.GetColorScheme(FALSE);
  const RECT head = list.GetItemRect(0);
  Surface surface(200, 100);
  list.PaintItem(surface.Get(), 0, FALSE, TRUE);
  const HDC dc = surface.Get();
  const int x = head.right - 20;
  // The bar ends in a shadow line at the very bottom; a highlight line lies one row in from the
  // top and from the bottom. The gradient is sampled at rows further in, clear of these lines.
  EXPECT_EQ(GetPixel(dc, x, head.bottom - 1), scheme->clrShadow);
  EXPECT_EQ(GetPixel(dc, x, head.top + 1), scheme->clrHighlight);
  EXPECT_EQ(GetPixel(dc, x, head.bottom - 2), scheme->clrHighlight);
  const COLORREF top = GetPixel(dc, x, head.top + 3), bottom = GetPixel(dc, x, head.bottom - 4);
  EXPECT_LT(GetGValue(top), GetGValue(bottom)) << "darker at the top";
  // The gradient starts 30 below the face colour, stopped at 0. The tolerance allows for the
  // sample lying a few rows down: a face green of 240 expects 210 and accepts 204 to 216.
  EXPECT_NEAR(GetGValue(top), std::max(0, GetGValue(scheme->clrFace) - 30), 6);
}

TEST_F(ExtListPaint, SuppressedPaintChangesNoPixel) {
  CExtListCtrl list;
  list.SetItemSize(100, 20);
  Make(list, 200, 100, 3);
  list.UpdateWindow();
  const HDC dc = GetDC(list.m_hWnd);
  // With rows 20 pixels high, y = 30 lies in the middle of row 1, the row selected below.
  const COLORREF before = GetPixel(dc, 50, 30);
  list.paintSuppressed = TRUE;
  list.SetCurSel(1, FALSE, TRUE);
  EXPECT_EQ(GetPixel(dc, 50, 30), before);
  // A suppressed paint takes the whole update, frame included: moving the list (which makes
  // its frame due as well) brings one WM_PAINT, not one after another.
  list.SetWindowPos(nullptr, 0, 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  list.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  MSG msg{};
  // Windows brings WM_PAINT again for as long as a window has an update region, so a paint that
  // did not take its region would keep this loop fed for ever. The limit of 50 messages ends it,
  // and the check below then finds the paint.
  for (int i = 0; i < 50 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessageW(&msg);
  EXPECT_FALSE(PeekMessageW(&msg, list.m_hWnd, WM_PAINT, WM_PAINT, PM_NOREMOVE)) << "a paint is still due";
  list.paintSuppressed = FALSE;
  RedrawWnd(&list);
  // The selection made while painting was suppressed is kept; only its drawing was held back.
  EXPECT_NE(GetPixel(dc, 50, 30), before) << "the selected row shows once painting resumes";
  ReleaseDC(list.m_hWnd, dc);
}

// Adds a running media layer to the paint fixture. The tests' lists are locals, so they are gone
// before TearDown closes the context they use.
class ExtListThumbnails : public ExtListPaint {
 protected:
  void SetUp() override {
    ExtListPaint::SetUp();
    KbaInit();
    ASSERT_EQ(KdaInit(), 1);
    context_ = KdaContextCreate_V6W(0, 0);
  }
  void TearDown() override {
    KdaContextClose(context_);
    KdaDone();
    KbaDone();
    ExtListPaint::TearDown();
  }
  // Delivers the media events until no row waits any more (at most ten seconds).
  static void AwaitThumbnails(const CExtListCtrl& list) {
    // 1000 rounds of 10 ms make the limit. Running out of time is not reported here; the counts
    // the tests check afterwards show it.
    for (int round = 0; round < 1000; ++round) {
      KdaCheckForPreviewEvents(0);
      bool waiting = false;
      for (int i = 0; i < list.GetItemCount(); ++i) waiting |= list.GetItem(i)->pendingRequest != nullptr;
      if (!waiting) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  struct Held {
    int requested = 0, thumbnails = 0, outside = 0;
  };
  static Held Count(const CExtListCtrl& list) {
    Held held;
    for (int i = 0; i < list.GetItemCount(); ++i) {
      const ExtListItem& item = *list.GetItem(i);
      // A row holds something from the moment it asks, not just once its picture is there. If rows
      // 3 to 8 are shown, a request still open for row 2 counts as outside just as a thumbnail
      // would.
      const bool holds = item.pendingRequest || item.thumbnail;
      held.requested += item.pendingRequest != nullptr;
      held.thumbnails += item.thumbnail != 0;
      held.outside += holds && (i < list.GetTopIndex() || i > list.GetLastVisibleIndex());
    }
    return held;
  }
  tagKdaContext* context_ = nullptr;
};

TEST_F(ExtListThumbnails, OnlyRowsShownHoldThumbnailsAndScrolledRowsLetThemGo) {
  const fs::path folder = kelvo::test::MakeTempDir("list_thumbnails");
  std::vector<std::wstring> paths;
  for (int i = 0; i < 40; ++i) {
    const fs::path path = folder / ("photo" + std::to_string(i) + ".jpg");
    const HIMAGE picture = SolidPicture(320, 240, static_cast<BYTE>(i * 6), 128, static_cast<BYTE>(255 - i * 6));
    const tagKbaFormatInfo settings{kKimFormatJPEG, 0, 90, 0, 0, 0, 0};
    ASSERT_TRUE(KimSaveImageToFileW(path.wstring().c_str(), picture, &settings, nullptr, nullptr, nullptr));
    // The list reads the saved file, so the picture in memory is done with.
    KIMDeleteImage(picture);
    paths.push_back(path.wstring());
  }
  // The missing file comes last, at index 40, and stays out of view until the list is scrolled far
  // down.
  paths.push_back((folder / "missing.jpg").wstring());
  std::vector<const wchar_t*> names;
  // The pointers are gathered after the last push_back, because a growing vector moves its strings
  // and can leave earlier pointers dangling.
  for (const std::wstring& path : paths) names.push_back(path.c_str());

  CExtListCtrl list;
  list.SetViewMode(kExtListGrid);
  list.SetItemSize(106, 106);
  Make(list, 400, 300, 0);
  ASSERT_NE(list.AddFiles(context_, names.data(), static_cast<int>(names.size())), nullptr);
  const int shown = list.GetLastVisibleIndex() - list.GetTopIndex() + 1;
  // With all the photos in view there would be nothing to scroll away, and the checks below would
  // prove nothing.
  ASSERT_LT(shown, 40);
  EXPECT_EQ(Count(list).requested, 0) << "nothing is asked before the first paint";
  list.UpdateWindow();
  // Counted before AwaitThumbnails delivers the answers, while the requests are still open.
  EXPECT_EQ(Count(list).requested, shown);
  AwaitThumbnails(list);
  EXPECT_EQ(Count(list).thumbnails, shown);
  EXPECT_EQ(KIMbpp(list.GetItem(0)->thumbnail), 24);

  list.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
  Held held = Count(list);
  EXPECT_EQ(held.outside, 0) << "rows scrolled away release their thumbnails";
  AwaitThumbnails(list);
  // Counted again after the wait: an answer that comes late for a row scrolled away must not give
  // it a thumbnail.
  held = Count(list);
  EXPECT_EQ(held.outside, 0);
  EXPECT_EQ(held.thumbnails, list.GetLastVisibleIndex() - list.GetTopIndex() + 1);

  list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 100));
  AwaitThumbnails(list);
  // This reference is valid only until DeleteAllItems below.
  const ExtListItem& missing = *list.GetItem(list.GetItemCount() - 1);
  EXPECT_EQ(missing.thumbnail, 0u);
  EXPECT_EQ(missing.thumbnailWanted, 0) << "a file without a preview is not asked again";
  // Items deleted with requests outstanding cancel them; late answers find no row.
  list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0));
  list.DeleteAllItems();
  // Gives late answers 20 rounds of 10 ms to arrive at the emptied list. Nothing is compared; the
  // test passes if delivering them does no harm.
  for (int round = 0; round < 20; ++round) {
    KdaCheckForPreviewEvents(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Files added while the thumbnails of the earlier ones are on their way renew the list's media
// handle: the earlier ones are asked again through the new one and arrive too.
TEST_F(ExtListThumbnails, FilesAddedWhileThumbnailsAreOnTheirWayLoseNone) {
  const fs::path folder = kelvo::test::MakeTempDir("list_thumbnails_added");
  std::vector<std::wstring> paths;
  for (int i = 0; i < 3; ++i) {
    const fs::path path = folder / ("photo" + std::to_string(i) + ".jpg");
    const HIMAGE picture = SolidPicture(320, 240, static_cast<BYTE>(i * 80), 128, 64);
    const tagKbaFormatInfo settings{kKimFormatJPEG, 0, 90, 0, 0, 0, 0};
    ASSERT_TRUE(KimSaveImageToFileW(path.wstring().c_str(), picture, &settings, nullptr, nullptr, nullptr));
    KIMDeleteImage(picture);
    paths.push_back(path.wstring());
  }
  const wchar_t* first[] = {paths[0].c_str(), paths[1].c_str()};
  const wchar_t* later[] = {paths[2].c_str()};

  CExtListCtrl list;
  list.SetViewMode(kExtListGrid);
  list.SetItemSize(106, 106);
  Make(list, 400, 300, 0);
  ASSERT_NE(list.AddFiles(context_, first, 2), nullptr);
  list.UpdateWindow();
  // Stops the test here unless both requests are still open, for otherwise the second AddFiles
  // would not meet thumbnails on their way.
  ASSERT_EQ(Count(list).requested, 2);
  ASSERT_NE(list.AddFiles(context_, later, 1), nullptr);
  list.UpdateWindow();
  AwaitThumbnails(list);
  // Three cells fit side by side in the 400 pixels, so all three items are in view and due a
  // thumbnail.
  EXPECT_EQ(Count(list).thumbnails, 3);
}

}  // namespace
