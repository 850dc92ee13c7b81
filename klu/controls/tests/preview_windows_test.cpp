// SPDX-License-Identifier: GPL-3.0-or-later
// The pane holder protocol and the single preview on a stand-in dialog of the headless host,
// driven through a small test pane that calls its holder as an image pane does; and the
// preview window's centred picture.
#include "klu/controls/preview_windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/controls/ext_histogram_wnd.h"
#include "klu/controls/tests/photo_test_pane.h"
#include "klu/tests/control_pixels.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/edit.h"
#include "platform/win/module.h"
// The stand-in dialog needs the edit notification codes first.
#include "klu/controls/values/tests/value_test_dialog.h"

namespace {

namespace null_host = value_test::null_host;
// The previews under test load and store their switches here. SetUp deletes the whole Preview
// branch, so a test finds only what it has saved itself.
constexpr wchar_t kKey[] = L"Preview\\Test";

// A pane that writes down what its holder asks of it and reports the mouse to its holder.
class TestPane : public CWnd, public CPreviewPane {
 public:
  // Commands are logged in the order they arrive. The three switches only set their flags, so a
  // click on the histogram button adds nothing here.
  std::vector<std::string> calls;
  float zoom = 0;
  BOOL histogram = FALSE, blowout = FALSE, infoBar = FALSE;
  int menus = 0;

  void SetRegistryKey(const CString&) override { calls.push_back("key"); }
  BOOL Create(CWnd* parent, CPreviewHolder* owner, const RECT& r, BOOL info, BOOL, BOOL shown) override {
    // The holder is kept before the window exists, since the mouse handlers call it without a
    // check.
    holder_ = owner;
    infoBar = info;
    histogram = shown;
    // Without SS_NOTIFY, 0x100, a static control is transparent to hit testing and the mouse would
    // go to the window behind it.
    return CreateEx(0, L"Static", L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY_STYLE, r.left, r.top, r.right - r.left,
                    r.bottom - r.top, parent->m_hWnd, nullptr);
  }
  HWND PaneWindow() const override { return m_hWnd; }
  void SetImage(HIMAGE, BOOL, BOOL) override { calls.push_back("image"); }
  void SetPath(const wchar_t*) override { calls.push_back("path"); }
  void SetFastDrawing(BOOL) override { calls.push_back("fast"); }
  void ZoomIn(POINT* anchor) override { calls.push_back(anchor ? "in at point" : "in"); }
  void ZoomOut(POINT* anchor) override { calls.push_back(anchor ? "out at point" : "out"); }
  void SetZoom(float z, POINT*) override {
    zoom = z;
    // The factor is cut to a whole number, enough for the 1 and 0 used here; 0.5 would be logged
    // as zoom 0 as well.
    calls.push_back("zoom " + std::to_string(static_cast<int>(z)));
  }
  void ScrollTo(int x, int y) override { calls.push_back("scroll " + std::to_string(x) + "," + std::to_string(y)); }
  void ShowHistogram(BOOL show) override { histogram = show; }
  void ShowBlowout(BOOL show) override { blowout = show; }
  void ShowInfoBar(BOOL show) override { infoBar = show; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (message) {
      // The pane does not change its own zoom: the holder calls back into SetZoom, which stores
      // the new value. That is why a second double click sees 1 and asks for 0.
      case WM_LBUTTONDBLCLK: holder_->SetZoom(zoom == 1.0f ? 0.0f : 1.0f, nullptr); return 0;
      case WM_RBUTTONUP:
        // This counts only the requests that the holder answers with FALSE.
        if (!holder_->OnPaneContextMenu(this, p)) ++menus;
        return 0;
      case WM_MOUSEWHEEL: ReportWheel(holder_, this, wParam, lParam); return 0;
      // The request goes through the holder rather than clearing the flag here, so that the
      // holder's switch changes along with the pane's.
      case WM_HISTOGRAM_HIDE: holder_->OnHistogramToggle(); return 0;
      default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  static constexpr DWORD SS_NOTIFY_STYLE = 0x100;
  CPreviewHolder* holder_ = nullptr;
};

class PreviewTest : public value_test::ValueDialogTest {
 protected:
  void SetUp() override {
    ValueDialogTest::SetUp();
    KbaSetRegRoot("Software\\KelvoPreviewTest");
    KbaDeleteRegKeyRecursiveW(L"Preview", 0);
    module_ = LoadLibraryW(L"KLURes.res");
    AfxSetResourceHandle(module_);
    log_.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
      if (message == WM_PANE_PICKEDCOLOR || message == WM_PANE_PICKEDPIXEL) forwarded_.push_back({wParam, lParam});
      // An empty result only watches the message and leaves its handling to the log window.
      return std::nullopt;
    });
  }
  void TearDown() override {
    // The preview goes while its parent dialog and the resource module are still there.
    preview_.reset();
    AfxSetResourceHandle(nullptr);
    if (module_) FreeLibrary(module_);
    ValueDialogTest::TearDown();
  }
  void Make() {
    auto pane = std::make_unique<TestPane>();
    // The preview takes ownership of the pane, but the object stays at the same address, so this
    // pointer is good for as long as preview_ holds its preview.
    pane_ = pane.get();
    preview_.emplace(std::move(pane));
    // The key has to be known before Create, which already hands the stored switches to the pane.
    preview_->SetRegistryKey(kKey);
    ASSERT_TRUE(preview_->Create(&dialog_, RECT{10, 10, 330, 250}));
  }
  RECT PaneRect() const {
    RECT r{};
    GetWindowRect(pane_->m_hWnd, &r);
    // Mapping two points converts the whole rectangle from screen to preview coordinates.
    MapWindowPoints(nullptr, preview_->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  HMODULE module_ = nullptr;
  TestPane* pane_ = nullptr;
  std::optional<CSinglePreview> preview_;
  std::vector<std::pair<WPARAM, LPARAM>> forwarded_;
};

TEST_F(PreviewTest, SwitchesComeFromTheRegistryAndAreStoredOnDestroy) {
  // Saved before Make, because the switches are read while the preview is being created.
  KbaSaveRegBOOLW(kKey, L"infobar", TRUE, 0);
  Make();
  EXPECT_TRUE(pane_->infoBar);
  EXPECT_FALSE(pane_->histogram);
  EXPECT_EQ(preview_->Button(10).GetCheck(), 1);
  EXPECT_EQ(PaneRect().top, 29) << "under the tool band";
  for (int id = 100; id <= 110; ++id) {
    // Ids 104 to 107 are a gap in the numbering and have no control; the next test sends two of
    // them as commands and expects no effect.
    const bool made = id <= 103 || id >= 108;
    EXPECT_EQ(GetDlgItem(preview_->m_hWnd, id) != nullptr, made) << id;
  }
  EXPECT_EQ(preview_->GetCommandText(0), L"Zoom in");
  EXPECT_EQ(preview_->GetCommandText(11), L"");
  // The switches are written when the window is destroyed. Reading them back with a default of -1
  // tells a stored 0 from a value that was never stored.
  preview_->DestroyWindow();
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"histogram", -1, 0, 0, 0), 0) << "stored though never changed";
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"blowout", -1, 0, 0, 0), 0);
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"infobar", -1, 0, 0, 0), 1);
}

TEST_F(PreviewTest, ToolButtonsRunTheirCommandsAndOtherIdsNothing) {
  Make();
  RECT button{};
  GetWindowRect(preview_->Button(8).m_hWnd, &button);
  null_host::Click(POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2});
  EXPECT_TRUE(pane_->histogram);
  EXPECT_TRUE(preview_->IsHistogramShown());
  EXPECT_EQ(preview_->Button(8).GetCheck(), 1);
  // Calls logged during creation are dropped, so the log holds just what the commands below cause.
  pane_->calls.clear();
  for (const int id : {50, 99, 104, 107, 111}) preview_->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
  EXPECT_TRUE(pane_->calls.empty());
  for (const int id : {100, 101, 102, 103}) preview_->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
  // Ids 100 to 103 stand for zooming in, zooming out, actual size and fit, in that order.
  EXPECT_EQ(pane_->calls, (std::vector<std::string>{"in", "out", "zoom 1", "zoom 0"}));
  // The histogram window's hide request flips the switch back.
  pane_->SendMessage(WM_HISTOGRAM_HIDE, 0, 0);
  EXPECT_FALSE(pane_->histogram);
}

TEST_F(PreviewTest, ThePaneReportsToItsHolder) {
  Make();
  RECT r{};
  GetWindowRect(pane_->m_hWnd, &r);
  const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  pane_->calls.clear();
  null_host::DoubleClick(centre);
  null_host::DoubleClick(centre);
  SetFocus(pane_->m_hWnd);  // the wheel goes to the window with the focus
  null_host::Wheel(centre, 120);
  // The zoom starts at 0, so the double clicks give 1 and then 0. The last entry shows that the
  // holder did not take the wheel and passed the cursor's point on.
  EXPECT_EQ(pane_->calls, (std::vector<std::string>{"zoom 1", "zoom 0", "in at point"}));
  null_host::Click(centre, kp::ui::MouseButton::kRight);
  // The count stays 0 because the holder answers the right click with a nonzero result, although
  // no menu opens.
  EXPECT_EQ(pane_->menus, 0) << "a single preview has no context menu";
  preview_->OnPaneScrolled(pane_, 30, 40);
  EXPECT_EQ(pane_->calls.back(), "scroll 30,40");
  // The pane does not pass this message on, so only the colour sent straight to the preview turns
  // up at the dialog, with its parameters unchanged.
  pane_->SendMessage(WM_PANE_PICKEDPIXEL, 12, 34);
  preview_->SendMessage(WM_PANE_PICKEDCOLOR, RGB(1, 2, 3), 0);
  EXPECT_EQ(forwarded_, (std::vector<std::pair<WPARAM, LPARAM>>{{RGB(1, 2, 3), 0}}))
      << "the preview forwards what reaches it";
}

TEST_F(PreviewTest, SizingFollowsButZeroSizesLeaveThePane) {
  Make();
  preview_->SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(PaneRect().right, 400);
  EXPECT_EQ(PaneRect().bottom, 300);
  // With no height left the pane is not resized and keeps its bottom at 300.
  preview_->SetWindowPos(nullptr, 0, 0, 400, 0, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(PaneRect().bottom, 300);
}

TEST_F(PreviewTest, APreviewWindowCentresItsPictureAndCropsIt) {
  CPreviewWnd window;
  ASSERT_TRUE(window.CreateEx(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 60, window_, nullptr));
  // The picture is larger than the window both ways, so centring gives negative offsets: (100 −
  // 140) / 2 = −20 and (60 − 80) / 2 = −10.
  const HIMAGE picture = KIMCreateImage(140, 80, 24);
  // Filling whole scan lines, padding included, gives the three channels of each pixel the same
  // value.
  std::memset(KIMGetBits(picture), 0x40, static_cast<size_t>(KIMGetScanBytes(picture)) * 80);
  window.SetImage(picture);
  const RECT r = window.ImageRect();
  EXPECT_EQ(r.left, -20);
  EXPECT_EQ(r.top, -10);
  // Erasing and painting go to the same DC in their usual order, so background left uncovered by
  // the picture would show in the result.
  const auto shown = control_pixels::PixelsAfter(SIZE{100, 60}, RECT{0, 0, 100, 60}, [&](HDC dc) {
    SendMessageW(window.m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SendMessageW(window.m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0);
  });
  for (const COLORREF c : shown) {
    ASSERT_EQ(c, RGB(0x40, 0x40, 0x40)) << "no face colour under the picture";
  }
  // The window does not own the picture: it is taken out first and then deleted by the test.
  window.SetImage(0);
  window.DestroyWindow();
  KIMDeleteImage(picture);
}

}  // namespace
