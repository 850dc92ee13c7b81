// SPDX-License-Identifier: GPL-3.0-or-later
// The map kit's viewer window on the headless host over a map kit library the test builds:
// its window and viewer object from the library, "Invalid" without a map kit, the marker
// painted as a red ring around a clear middle, the drag, one zoom step per wheel message, and
// the context menu's items greyed at the ends of the zoom, zooming there or handing the point's
// position to the parent as message 0x8085.
#include "klu/gps/map_kit_viewer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/tests/owned_dialog_test.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

namespace null_host = kp::ui::null_host;

class MapKitViewerTest : public OwnedDialogTest {
 protected:
  MapKitViewerTest() : OwnedDialogTest("Software\\KelvoMapKitViewerTest", L"MapKitViewerOwner", {400, 300}) {}
  void SetUp() override {
    OwnedDialogTest::SetUp();
    library_ = LoadLibraryW(kp::Utf8ToWide(KELVO_FAKE_MAP_KIT).c_str());
    ASSERT_NE(library_, nullptr);
    calls_ = reinterpret_cast<const char* (*)()>(GetProcAddress(library_, "FakeMapKitCalls"));
    ASSERT_NE(calls_, nullptr);
    log_.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
      if (message == CPLMapViewerWnd::kPositionMessage && lParam == 0) {
        const double* position = reinterpret_cast<const double*>(wParam);
        position_ = {position[0], position[1]};
      }
      return std::nullopt;
    });
  }
  void TearDown() override {
    viewer_.reset();
    FreeLibrary(library_);
    OwnedDialogTest::TearDown();
  }
  void Make() {
    viewer_ = std::make_unique<CPLMapViewerWnd>();
    ASSERT_TRUE(viewer_->CreateViewer(library_, RECT{10, 10, 210, 160}, &ownerWnd_, 77));
    null_host::PumpMessages();
    calls_();
  }
  std::string Calls() {
    null_host::PumpMessages();
    return calls_();
  }
  uint32_t Pixel(int x, int y) {
    ::UpdateWindow(window_);
    const kp::ui::SurfaceView surface = kp::ui::TopLevelSurface(window_);
    return surface.pixels ? surface.pixels[static_cast<size_t>(y + 10) * surface.stride + x + 10] & 0xFFFFFF : 0;
  }
  void Send(UINT message, WPARAM wParam, POINT at) {
    ::SendMessageW(viewer_->m_hWnd, message, wParam, MAKELPARAM(at.x, at.y));
  }
  // A right click at the point; the open menu's zoom items' greyed states are kept, then its
  // item of the index is chosen.
  void ContextMenu(POINT at, int index) {
    greyed_.clear();
    null_host::WhenIdle([this, index] {
      const HWND popup = ::FindWindowExW(nullptr, nullptr, L"KLU_WND_EXTMENUPOPUP", nullptr);
      auto* level = dynamic_cast<CExtMenuPopup*>(CWnd::FromHandlePermanent(popup));
      ASSERT_NE(level, nullptr) << "no menu";
      for (const int item : {2, 3}) greyed_.push_back(level->Item(item).bGrayed != FALSE);
      level->ActivateItem(index);
    });
    Send(WM_RBUTTONUP, 0, at);
  }

  HMODULE library_ = nullptr;
  const char* (*calls_)() = nullptr;
  std::unique_ptr<CPLMapViewerWnd> viewer_;
  std::optional<std::pair<double, double>> position_;
  std::vector<bool> greyed_;
};

TEST_F(MapKitViewerTest, TheWindowComesFromTheLibrarysViewerObject) {
  Make();
  wchar_t name[64] = {}, text[64] = {};
  ::GetClassNameW(viewer_->m_hWnd, name, 64);
  ::GetWindowTextW(viewer_->m_hWnd, text, 64);
  EXPECT_EQ(std::wstring(name), L"KLU_WND_PLMAPVIEWERWND");
  EXPECT_EQ(std::wstring(text), L"PLMapViewerWnd");
  EXPECT_EQ(::GetDlgCtrlID(viewer_->m_hWnd), 77);
  EXPECT_EQ(::GetWindowLongW(viewer_->m_hWnd, GWL_STYLE) & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
  EXPECT_FALSE(viewer_->OpenMap(L"relative")) << "the library refuses it";
  EXPECT_FALSE(viewer_->IsMapOpen());
  EXPECT_TRUE(viewer_->OpenMap(L"/maps/one"));
  EXPECT_EQ(Calls(), "open;open;");
  EXPECT_TRUE(viewer_->OpenMap(L"/maps/two"));
  EXPECT_EQ(Calls(), "release;open;") << "the open map's viewer object goes, a new one opens the map";
  EXPECT_TRUE(viewer_->IsMapOpen());
  viewer_->CloseMap();
  EXPECT_FALSE(viewer_->HasViewer());
  EXPECT_EQ(Calls(), "release;");

  CPLMapViewerWnd none;
  EXPECT_FALSE(none.CreateViewer(::GetModuleHandleW(nullptr), RECT{0, 0, 10, 10}, &ownerWnd_, 1)) << "no create function";
}

TEST_F(MapKitViewerTest, TheMarkerIsARedRingAroundAClearMiddle) {
  Make();
  ::SetWindowPos(viewer_->m_hWnd, nullptr, 0, 0, 202, 152, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(Calls(), "size 200 150;");
  viewer_->CenterOnPosition(48.5, 11.25);
  viewer_->SetMarker(48.5, 11.25);
  ::InvalidateRect(viewer_->m_hWnd, nullptr, FALSE);
  // The marker stands at the middle of the drawing size: 100, 75.
  EXPECT_EQ(Pixel(100 + 13, 75), 0xFF0000u) << "the ring";
  EXPECT_EQ(Pixel(100 + 7, 75), 0x96D296u) << "clear inside the ring: the map";
  EXPECT_EQ(Pixel(100, 75), 0xFF0000u) << "the cross";
  EXPECT_EQ(Pixel(0, 0), 0u) << "the black outline";
  viewer_->SetMarker(10, 11.25);
  ::InvalidateRect(viewer_->m_hWnd, nullptr, FALSE);
  EXPECT_EQ(Pixel(100, 75), 0x96D296u) << "a marker off the map is not drawn";
}

TEST_F(MapKitViewerTest, DragAndWheelMoveTheMapStepByStep) {
  Make();
  Send(WM_LBUTTONDOWN, MK_LBUTTON, {50, 50});
  Send(WM_MOUSEMOVE, MK_LBUTTON, {60, 45});
  Send(WM_MOUSEMOVE, 0, {70, 40});  // the button went up elsewhere: the drag ends
  Send(WM_MOUSEMOVE, MK_LBUTTON, {80, 40});
  EXPECT_EQ(Calls(), "pan 10 -5;");
  ::SendMessageW(viewer_->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-360)), 0);
  ::SendMessageW(viewer_->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ(Calls(), "out;in;") << "one step per message, whatever the delta";
}

TEST_F(MapKitViewerTest, TheContextMenuZoomsThereOrHandsThePositionOver) {
  Make();
  ::SetWindowPos(viewer_->m_hWnd, nullptr, 0, 0, 202, 152, SWP_NOMOVE | SWP_NOZORDER);
  Calls();
  // At the widest step "zoom out" is greyed; "zoom in" zooms in at the point.
  ContextMenu({100, 75}, 2);
  EXPECT_EQ(greyed_, (std::vector<bool>{false, true}));
  EXPECT_EQ(Calls(), "centre 0 0;in;");
  // At the most detailed step "zoom in" is greyed.
  ::SendMessageW(viewer_->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  ::SendMessageW(viewer_->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  Calls();
  ContextMenu({100 + 80, 75 - 40}, 0);
  EXPECT_EQ(greyed_, (std::vector<bool>{true, false}));
  ASSERT_TRUE(position_.has_value()) << "no position message";
  // 80 and 40 pixels at scale 8 from the centre, 1000 units a degree.
  EXPECT_DOUBLE_EQ(position_->first, 0.005);
  EXPECT_DOUBLE_EQ(position_->second, 0.01);
  ContextMenu({100, 75}, 3);
  EXPECT_EQ(Calls(), "centre 0 0;out;");
}

}  // namespace
