// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail column of a batch and the mass-file strip around it, on the headless host with
// the media services: photos made by ImageMagick shown fitted into their boxes, a missing file
// ending as "no preview", previews let go by items scrolled away and asked again, the current
// item moved by keys and the mouse with its message to the parent, the owner's refusal, and
// removing files until the dialog is cancelled.
#include "klu/controls/batch/ext_bitmap_view.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kba/direct_items.h"
#include "kba/kim.h"
#include "kba/kim_loading.h"
#include "kba/media_context.h"
#include "kba/runtime.h"
#include "klu/controls/batch/mass_file_wnd.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/controls/values/tests/value_test_dialog.h"
#include "klu/utils/app_media_context.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

TEST(BitmapViewFit, APreviewIsFittedAndCentredInItsBox) {
  struct Case {
    int width, height;
    RECT drawn;
  };
  const RECT box{5, 5, 85, 65};
  const Case cases[] = {
      {600, 800, {23, 5, 67, 65}},   // portrait: width 45, margins of 18
      {800, 600, {5, 5, 85, 65}},    // the box's own shape fills it
      {160, 60, {5, 20, 85, 50}},    // wide: height 30
      {8, 6, {5, 5, 85, 65}},        // small previews are scaled up
  };
  for (const Case& c : cases) {
    const RECT r = CExtBitmapView::FitPreview(box, c.width, c.height);
    EXPECT_EQ(c.drawn.left, r.left) << c.width << "x" << c.height;
    EXPECT_EQ(c.drawn.top, r.top) << c.width << "x" << c.height;
    EXPECT_EQ(c.drawn.right, r.right) << c.width << "x" << c.height;
    EXPECT_EQ(c.drawn.bottom, r.bottom) << c.width << "x" << c.height;
  }
}

struct Notice {
  WPARAM code;
  LPARAM item;
};

class BitmapViewTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(0, 0, 100, 0);
    KbaInit();
    ASSERT_EQ(KdaInit(), 1);
    context_ = KdaContextCreate_V6W(0, 0);
    // The view asks the application's media context; this one stands for it.
    SetAppMediaContext(context_);
    log_.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
      if (message != kBitmapViewMessage) return std::nullopt;
      notices_.push_back(Notice{wParam, lParam});
      return wParam == kBitmapViewMayChange ? refuse_ : 0;
    });
    window_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 400, 300,
                              nullptr, nullptr, nullptr, nullptr);
    parent_.Attach(window_);
    folder_ = kelvo::test::MakeTempDir("bitmap_view");
  }
  void TearDown() override {
    parent_.Detach();
    DestroyWindow(window_);
    SetAppMediaContext(nullptr);
    theThemeManager.Release();
    KdaContextClose(context_);
    KdaDone();
    KbaDone();
  }
  // A photo written by ImageMagick.
  std::wstring Photo(const std::string& name, const std::string& size, const std::string& colour) {
    const fs::path path = folder_ / name;
    const std::string command = "convert -size " + size + " xc:" + colour + " " + path.string();
    EXPECT_EQ(0, std::system(command.c_str())) << command;
    return path.wstring();
  }
  void Fill(CExtBitmapView& view, const std::vector<std::wstring>& paths) {
    std::vector<const wchar_t*> names;
    for (const std::wstring& p : paths) names.push_back(p.c_str());
    view.SetFiles(nullptr, names.data(), names.data(), static_cast<int>(names.size()));
  }
  void Make(CExtBitmapView& view, int height) {
    ASSERT_TRUE(view.Create(L"View", WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 10 + height}, &parent_, 70));
  }
  static bool Waiting(CExtBitmapView& view) {
    for (int i = 0; i < view.GetItemCount(); ++i) {
      if (view.GetFileItem(i)->pendingRequest) return true;
    }
    return false;
  }
  // Delivers the media events until no item waits any more (at most ten seconds).
  static void AwaitPreviews(CExtBitmapView& view) {
    for (int round = 0; round < 1000 && Waiting(view); ++round) {
      KdaCheckForPreviewEvents(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  static BOOL Key(CExtBitmapView& view, UINT vk) {
    MSG msg{view.m_hWnd, WM_KEYDOWN, vk, 0, 0, {}};
    return view.PreTranslateMessage(&msg);
  }
  std::vector<WPARAM> Codes() const {
    std::vector<WPARAM> out;
    for (const Notice& n : notices_) out.push_back(n.code);
    return out;
  }

  null_host::Scope host_;
  null_host::MessageLog log_{L"BatchDialog"};
  HWND window_ = nullptr;
  CWnd parent_;
  tagKdaContext* context_ = nullptr;
  fs::path folder_;
  std::vector<Notice> notices_;
  LRESULT refuse_ = 0;
};

TEST_F(BitmapViewTest, PreviewsArriveFittedAndAMissingFileShowsNone) {
  CExtBitmapView view;
  Make(view, 200);
  Fill(view, {Photo("tall.png", "600x800", "red"), Photo("wide.jpg", "800x600", "blue"),
              (folder_ / "missing.jpg").wstring()});
  EXPECT_EQ(0, view.GetCurSel());
  view.UpdateWindow();
  AwaitPreviews(view);
  view.Invalidate(FALSE);
  view.UpdateWindow();
  const CExtBitmapView::FileItem* tall = view.GetFileItem(0);
  ASSERT_NE(0u, tall->preview);
  EXPECT_LE(std::abs(4 * KIMWidth(tall->preview) - 3 * KIMHeight(tall->preview)), 4)
      << "the preview keeps the photo's shape";
  const CExtBitmapView::FileItem* missing = view.GetFileItem(2);
  EXPECT_EQ(0u, missing->preview);
  EXPECT_FALSE(missing->previewExpected);
  // The tall photo's red lies inside its box, the window colour in its margins.
  const RECT box = view.GetItemRect(0);
  const HDC dc = GetDC(view.m_hWnd);
  EXPECT_EQ(RGB(255, 0, 0), GetPixel(dc, (box.left + box.right) / 2, (box.top + box.bottom) / 2));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), GetPixel(dc, box.left + 5, (box.top + box.bottom) / 2));
  const RECT wide = view.GetItemRect(1);
  const COLORREF blue = GetPixel(dc, wide.left + 2, (wide.top + wide.bottom) / 2);
  EXPECT_LE(GetRValue(blue) + GetGValue(blue), 8) << "a JPEG's blue, nearly";
  EXPECT_GE(GetBValue(blue), 245);
  ReleaseDC(view.m_hWnd, dc);
  EXPECT_EQ(L"tall.png", std::wstring(view.GetItemText(0).GetString()));
}

TEST_F(BitmapViewTest, ItemsScrolledAwayLetTheirPreviewsGoAndAskAgainOnReturn) {
  std::vector<std::wstring> paths;
  for (int i = 0; i < 8; ++i) paths.push_back(Photo("p" + std::to_string(i) + ".png", "40x30", "green"));
  CExtBitmapView view;
  Make(view, 140);  // two rows of 65 pixels
  Fill(view, paths);
  EXPECT_TRUE(view.IsScrollBarShown());
  EXPECT_EQ(2, view.GetPage());
  view.UpdateWindow();
  AwaitPreviews(view);
  EXPECT_NE(0u, view.GetFileItem(0)->preview);
  EXPECT_EQ(0u, view.GetFileItem(5)->preview);
  EXPECT_EQ(nullptr, view.GetFileItem(5)->pendingRequest) << "nothing is asked for items out of view";
  view.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(2, view.GetFirstVisible());
  EXPECT_EQ(0u, view.GetFileItem(0)->preview);
  EXPECT_EQ(nullptr, view.GetFileItem(0)->pendingRequest);
  AwaitPreviews(view);
  EXPECT_NE(0u, view.GetFileItem(2)->preview);
  EXPECT_NE(0u, view.GetFileItem(4)->preview) << "the partly visible row below is drawn too";
  view.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0));
  EXPECT_EQ(0, view.GetFirstVisible());
  EXPECT_EQ(0u, view.GetFileItem(4)->preview) << "items below the view let theirs go";
  EXPECT_NE(0u, view.GetFileItem(2)->preview) << "the partly visible row keeps its own";
  const CExtBitmapView::FileItem* back = view.GetFileItem(0);
  EXPECT_TRUE(back->pendingRequest || back->preview) << "a returning item asks again";
  AwaitPreviews(view);
  EXPECT_NE(0u, view.GetFileItem(0)->preview);
  view.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 100));
  EXPECT_EQ(6, view.GetFirstVisible()) << "the thumb stops where the last page begins";
}

TEST_F(BitmapViewTest, FilesAddedLaterAreCountedWithTheOnesThere) {
  CExtBitmapView view;
  Make(view, 140);  // two rows of 65 pixels
  Fill(view, {(folder_ / "a.jpg").wstring(), (folder_ / "b.jpg").wstring()});
  EXPECT_FALSE(view.IsScrollBarShown());
  Fill(view, {(folder_ / "c.jpg").wstring(), (folder_ / "d.jpg").wstring(), (folder_ / "e.jpg").wstring()});
  EXPECT_EQ(5, view.GetItemCount());
  EXPECT_TRUE(view.IsScrollBarShown());
  view.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 100));
  EXPECT_EQ(3, view.GetFirstVisible()) << "the last page ends at the last file added";
  EXPECT_EQ(5, view.GetVisibleEnd());
}

TEST_F(BitmapViewTest, KeysAndClicksMoveTheCurrentItemAndTellTheParent) {
  CExtBitmapView view;
  Make(view, 200);
  Fill(view, {Photo("a.png", "20x20", "red"), Photo("b.png", "20x20", "red"), Photo("c.png", "20x20", "red")});
  view.UpdateWindow();
  struct KeyCase {
    UINT vk;
    int current;
    BOOL consumed;
  };
  const KeyCase cases[] = {
      {VK_DOWN, 1, TRUE}, {VK_END, 2, TRUE},    {VK_DOWN, 2, TRUE}, {VK_HOME, 0, TRUE},
      {VK_UP, 0, TRUE},   {VK_RETURN, 0, FALSE}, {'X', 0, TRUE},     {VK_NEXT, 2, TRUE},
  };
  for (const KeyCase& c : cases) {
    notices_.clear();
    const int before = view.GetCurSel();
    EXPECT_EQ(c.consumed, Key(view, c.vk)) << c.vk;
    EXPECT_EQ(c.current, view.GetCurSel()) << c.vk;
    if (c.current != before) {
      ASSERT_EQ(1u, notices_.size()) << c.vk;
      EXPECT_EQ(kBitmapViewFileCurrent, notices_[0].code);
      EXPECT_EQ(reinterpret_cast<LPARAM>(view.GetFileItem(c.current)), notices_[0].item);
    } else {
      EXPECT_TRUE(notices_.empty()) << c.vk;
    }
  }
  // A click on another item makes it current and tells the parent.
  notices_.clear();
  const RECT first = view.GetItemRect(0);
  view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first.left + 10, first.top + 10));
  view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(first.left + 10, first.top + 10));
  EXPECT_EQ(0, view.GetCurSel());
  EXPECT_EQ(std::vector<WPARAM>{kBitmapViewFileCurrent}, Codes());
  // The owner that refuses keeps the current item.
  view.SetOwnerWnd(&parent_);
  view.SetAskBeforeChange(TRUE);
  refuse_ = 1;
  notices_.clear();
  EXPECT_FALSE(Key(view, VK_DOWN));
  const RECT second = view.GetItemRect(1);
  view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(second.left + 10, second.top + 10));
  EXPECT_EQ(0, view.GetCurSel());
  EXPECT_EQ((std::vector<WPARAM>{kBitmapViewMayChange, kBitmapViewMayChange}), Codes());
}

TEST_F(BitmapViewTest, AViewOfOneItemPassesEveryKeyOn) {
  CExtBitmapView view;
  Make(view, 200);
  Fill(view, {Photo("only.png", "20x20", "red")});
  EXPECT_FALSE(Key(view, VK_DOWN));
  EXPECT_EQ(0, view.GetCurSel());
  EXPECT_FALSE(view.SelectItem(1, FALSE));
  EXPECT_FALSE(view.SelectItem(-1, FALSE));
  EXPECT_TRUE(notices_.empty());
}

TEST_F(BitmapViewTest, MediaItemsTellTheOwnerAndAClickAskedAboutIsAppliedLater) {
  const std::wstring paths[] = {Photo("m1.png", "60x40", "red"), Photo("m2.png", "40x60", "blue")};
  std::vector<HIMAGE> images;
  std::vector<IKdaItem*> items;
  for (const std::wstring& path : paths) {
    images.push_back(KimLoadImageFromFileW(path.c_str(), 0, 0, KIMLOAD_PIXELS, nullptr, nullptr, nullptr));
    items.push_back(KdaCreateDirectKdaItem(images.back(), path.c_str()));
    ASSERT_NE(nullptr, items.back());
  }
  {
    CExtBitmapView view;
    Make(view, 200);
    view.SetOwnerWnd(&parent_);
    view.SetItems(context_, items.data(), 2);
    EXPECT_EQ(nullptr, view.GetFileItem(0));
    ASSERT_NE(nullptr, view.GetMediaItem(1));
    EXPECT_EQ(paths[1], view.GetMediaItem(1)->path);
    EXPECT_EQ(L"m2.png", std::wstring(view.GetItemText(1).GetString()));
    view.UpdateWindow();
    for (int round = 0; round < 500 && (view.GetMediaItem(0)->pendingRequest || view.GetMediaItem(1)->pendingRequest);
         ++round) {
      KdaCheckForPreviewEvents(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    null_host::PumpMessages();
    EXPECT_NE(0u, view.GetMediaItem(0)->preview);
    // The owner asked first allows the click; the click is kept and applied on code 2.
    notices_.clear();
    view.SetAskBeforeChange(TRUE);
    const RECT second = view.GetItemRect(1);
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(second.left + 10, second.top + 10));
    view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(second.left + 10, second.top + 10));
    EXPECT_EQ(1, view.GetCurSel());
    EXPECT_EQ((std::vector<WPARAM>{kBitmapViewMayChange, kBitmapViewMediaCurrent}), Codes());
    EXPECT_EQ(reinterpret_cast<LPARAM>(view.GetMediaItem(1)), notices_.back().item);
    view.SelectItem(0, TRUE);
    view.SendMessage(kBitmapViewMessage, kBitmapViewApplyDeferred, 0);
    EXPECT_EQ(1, view.GetCurSel());
    // The owner that refuses keeps the last item in the batch.
    refuse_ = 1;
    view.RemoveCurrentItem(FALSE);
    EXPECT_EQ(2, view.GetItemCount());
    refuse_ = 0;
    view.RemoveCurrentItem(FALSE);
    EXPECT_EQ(1, view.GetItemCount());
    EXPECT_EQ(0, view.GetCurSel());
  }
  for (IKdaItem* item : items) item->Release();
  for (HIMAGE image : images) KIMDeleteImage(image);
}

// A batch dialog that keeps the codes of the view's messages it receives.
class BatchDialog : public CExtDialog {
 public:
  BatchDialog() : CExtDialog(0) {}
  std::vector<WPARAM> codes;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kBitmapViewMessage) codes.push_back(wParam);
    return CExtDialog::WindowProc(message, wParam, lParam);
  }
};

class MassFileTest : public BitmapViewTest {
 protected:
  std::vector<std::byte> Template() {
    kp::ui::DialogSpec spec;
    spec.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT;
    spec.cx = 200;
    spec.cy = 150;
    spec.title = L"Batch";
    return kp::ui::DialogTemplateBytes(spec);
  }
};

TEST_F(MassFileTest, RemovingFilesMovesTheCurrentOneAndTheLastCancelsTheDialog) {
  const std::vector<std::byte> bytes = Template();
  BatchDialog dialog;
  ASSERT_TRUE(dialog.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data())));
  CMassFileWnd strip;
  ASSERT_TRUE(strip.Create(&dialog, RECT{0, 0, 120, 240}));
  CExtBitmapView& view = strip.GetView();
  Fill(view, {Photo("1.png", "20x20", "red"), Photo("2.png", "20x20", "red"), Photo("3.png", "20x20", "red")});
  // The layout in dialog units: view 4 and 7 in, 26 above the bottom; the button 7 above it, 14 high.
  RECT units{4, 7, 26, 14};
  MapDialogRect(dialog.m_hWnd, &units);
  SetWindowPos(strip.m_hWnd, nullptr, 0, 0, 150, 300, SWP_NOMOVE | SWP_NOZORDER);
  RECT viewRect{}, buttonRect{};
  GetWindowRect(view.m_hWnd, &viewRect);
  GetWindowRect(strip.GetRemoveButton().m_hWnd, &buttonRect);
  strip.ScreenToClient(&viewRect);
  strip.ScreenToClient(&buttonRect);
  EXPECT_EQ(units.left, viewRect.left);
  EXPECT_EQ(units.top, viewRect.top);
  EXPECT_EQ(300 - units.right, viewRect.bottom);
  EXPECT_EQ(150, viewRect.right);
  EXPECT_EQ(300 - units.top, buttonRect.bottom);
  EXPECT_EQ(300 - units.top - units.bottom, buttonRect.top);

  // The current file goes; the last one of the list hands the mark back to the one before.
  const auto remove = [&] {
    strip.SendMessage(WM_COMMAND, MAKEWPARAM(kMassFileRemoveId, BN_CLICKED),
                      reinterpret_cast<LPARAM>(strip.GetRemoveButton().m_hWnd));
  };
  view.SelectItem(2, TRUE);
  remove();
  EXPECT_EQ(2, view.GetItemCount());
  EXPECT_EQ(1, view.GetCurSel());
  EXPECT_EQ(L"2.png", std::wstring(view.GetItemText(1).GetString()));
  // The dialog hears of the new current file through the strip, as the view told it.
  EXPECT_EQ(std::vector<WPARAM>{kBitmapViewFileCurrent}, dialog.codes);
  remove();
  remove();
  EXPECT_EQ((std::vector<WPARAM>{kBitmapViewFileCurrent, kBitmapViewFileCurrent}), dialog.codes)
      << "removing the only file announces nothing";
  EXPECT_EQ(0, view.GetItemCount());
  EXPECT_EQ(-1, view.GetCurSel());
  EXPECT_FALSE(IsWindowVisible(dialog.m_hWnd)) << "the dialog is cancelled with its last file";
}

}  // namespace
