// SPDX-License-Identifier: GPL-3.0-or-later
// The zoom model of the preview control on the headless host: the zoom steps, the picture's
// rectangle and scroll offsets after fitting, zooming and scrolling, the zoom lock across
// records, both mouse tools and the wheel driven by scripted input through an owner that hands
// the control's mouse to its tools, and the zoomed picture's pixels read back from the window
// against ImageMagick's crop and scale of the same region.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_fills.h"
#include "kba/kim_loading.h"
#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/viewer/preview_ctrl.h"
#include "klu/viewer/preview_tools.h"
#include "klu/viewer/slide_show_transition.h"
#include "klu/viewer/tests/preview_tool_owner.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// Checks the zoom of a 200 by 100 preview control by comparing plain numbers and screen pixels.
// The fixture nests the control in an owner window inside a top window, and the owner passes its
// messages on to the control's active tool. A test shows a picture as a new record, changes the
// zoom by call or by scripted input, then reads back zoom, offsets and rectangle, or takes the
// window's pixels. The expected numbers follow from the client size, so changing these constants
// invalidates the tables below.
constexpr int kClientWidth = 200, kClientHeight = 100;
// Unequal, nonzero offsets, so that a position taken in the owner's coordinates instead of the
// control's, or with x and y swapped, gives a wrong result.
constexpr POINT kPlace{30, 40};

// A picture of plasma that ImageMagick makes, loaded as the control shows it.
class PreviewZoomTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(1, 0, 100, 0);
    top_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                           nullptr, nullptr, nullptr);
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, top_,
                             nullptr, nullptr, nullptr);
    ownerWnd_.Attach(owner_);
    ctrl_.EnableZoom(TRUE);
    ASSERT_TRUE(ctrl_.Create(&ownerWnd_, RECT{kPlace.x, kPlace.y, kPlace.x + kClientWidth, kPlace.y + kClientHeight},
                             100));
    ctrl_.SetMouseTarget(owner_);
    // Both windows have the log's class, so messages of top_ come here too. They get no answer
    // from the handler and are only looked up in the log later, as the full-screen command is.
    log_.SetHandler([this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
      if (hwnd != owner_) return std::nullopt;
      return RouteToPreviewTool(ctrl_, owner_, message, wParam, lParam);
    });
    folder_ = kelvo::test::MakeTempDir("preview_zoom");
  }
  void TearDown() override {
    // The handler captures the fixture and uses the control, so it goes before the control's
    // window does.
    log_.SetHandler(nullptr);
    ctrl_.DestroyWindow();
    // The control keeps pointers to the records, so their images are freed only once its window is
    // gone. A test that swaps a record's image must free the old one itself; the new one is freed
    // here.
    for (KdaLoadedImage& r : records_) KIMDeleteImage(reinterpret_cast<HIMAGE>(r.object));
    // The wrapper lets go of the owner's handle before destroying top_ takes the owner down with
    // it as a child window.
    ownerWnd_.Detach();
    DestroyWindow(top_);
    theThemeManager.Release();
    KbaDone();
    fs::remove_all(folder_);
  }

  // ImageMagick's convert writing a 24-bit PNG into the test's folder, loaded.
  HIMAGE Convert(std::vector<std::string> arguments, const std::string& name) {
    const fs::path out = folder_ / name;
    // The PNG24 prefix fixes the format whatever the picture holds; Differences relies on three
    // bytes per pixel. The caller deletes the returned image.
    arguments.push_back("PNG24:" + out.string());
    EXPECT_EQ(0, kelvo::test::RunProgram("/usr/bin/convert", arguments).exit_code);
    return KimLoadImageFromFileW(out.wstring().c_str(), 0, 0, KIMLOAD_PIXELS, nullptr, nullptr, nullptr);
  }
  fs::path Plasma(int width, int height) {
    // The name holds only the width, so a second height at the same width overwrites the first
    // file.
    const fs::path out = folder_ / ("plasma" + std::to_string(width) + ".png");
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // The fixed seed gives the same plasma on each call, so a picture made again at the same size
    // equals the earlier one.
    EXPECT_EQ(0, kelvo::test::RunProgram("/usr/bin/convert",
                                         {"-seed", "45", "-size", size, "plasma:", "PNG24:" + out.string()})
                     .exit_code);
    return out;
  }
  // Shows an image of that size (plasma when asked, else one grey).
  void Show(int width, int height, bool plasma = false) {
    // A failed ASSERT in here leaves only this helper; the calling test runs on.
    HIMAGE image = 0;
    if (plasma) {
      image = KimLoadImageFromFileW(Plasma(width, height).wstring().c_str(), 0, 0, KIMLOAD_PIXELS, nullptr, nullptr,
                                    nullptr);
    } else {
      image = KIMCreateImage(width, height, 24);
    }
    ASSERT_TRUE(image);
    // Appending to a deque leaves the existing elements where they are, so the control's pointer
    // to an earlier record stays valid. A vector could move them.
    records_.push_back(KdaLoadedImage{KDA_LOADED_IMAGE, reinterpret_cast<void*>(image), 0});
    // SetImage answers TRUE for a record that is new to the control; the test with a larger image
    // of the same record expects FALSE.
    ASSERT_TRUE(ctrl_.SetImage(&records_.back(), -1, FALSE));
    null_host::PumpMessages();
  }
  POINT Screen(POINT client) const {
    ::ClientToScreen(ctrl_.m_hWnd, &client);
    return client;
  }
  // Counts the window's pixels that differ from the picture by more than the tolerance in a
  // channel, the picture placed at `at` in the client area.
  std::vector<COLORREF> Snapshot() {
    // Pixels are stored row by row from the top, so (x, y) is at y * kClientWidth + x: the centre
    // (100, 50) is element 10100. Changed and the tests that index a snapshot depend on this
    // order.
    const HDC dc = GetDC(ctrl_.m_hWnd);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < kClientHeight; ++y) {
      for (int x = 0; x < kClientWidth; ++x) pixels.push_back(GetPixel(dc, x, y));
    }
    ReleaseDC(ctrl_.m_hWnd, dc);
    return pixels;
  }
  // The pixels of the client area's rectangle (right and bottom exclusive) that differ.
  static int Changed(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b, const RECT& r) {
    // The rectangle must lie within the client area, since the indices are not checked.
    int changed = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) changed += a[y * kClientWidth + x] != b[y * kClientWidth + x];
    }
    return changed;
  }
  // Counts the pixels where at least one channel is off by more than the tolerance. The whole
  // expected picture must fit into the client area when placed at `at`.
  int Differences(HIMAGE expected, POINT at, int tolerance) {
    const HDC dc = GetDC(ctrl_.m_hWnd);
    int wrong = 0;
    for (int y = 0; y < KIMHeight(expected); ++y) {
      for (int x = 0; x < KIMWidth(expected); ++x) {
        const COLORREF shown = GetPixel(dc, at.x + x, at.y + y);
        // Rows are stored bottom up and channels as blue, green, red. In a picture 50 high, the
        // top row y = 0 is stored row 49. Rows are stepped by the scan size, which may include
        // padding, not by width * 3.
        const BYTE* p =
            KIMGetBits(expected) + static_cast<size_t>(KIMHeight(expected) - 1 - y) * KIMGetScanBytes(expected) + x * 3;
        wrong += std::abs(GetRValue(shown) - p[2]) > tolerance || std::abs(GetGValue(shown) - p[1]) > tolerance ||
                 std::abs(GetBValue(shown) - p[0]) > tolerance;
      }
    }
    ReleaseDC(ctrl_.m_hWnd, dc);
    return wrong;
  }

  // Members are built in this order and destroyed in reverse, so the headless host exists before
  // the log and the control and outlives both.
  null_host::Scope host_;
  null_host::MessageLog log_{L"PreviewZoomOwner"};
  HWND top_ = nullptr, owner_ = nullptr;
  CWnd ownerWnd_;
  CKluPreviewCtrl ctrl_;
  std::deque<KdaLoadedImage> records_;  // the control keeps pointers to them
  fs::path folder_;
};

// Turns a rectangle into text so that one comparison covers all four edges and a failure prints
// them.
std::string Box(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

TEST(PreviewZoomSteps, CommandsWalkTheirStepsAndRectanglesReachTheNearest) {
  std::vector<float> up{1}, down{1};
  // Nine steps lead from 1 to 16 and the tenth must stay there. Downwards, thirteen steps reach
  // 1/64 and the fourteenth stays.
  for (int i = 0; i < 10; ++i) up.push_back(CKluPreviewCtrl::NextZoomStep(up.back(), TRUE));
  for (int i = 0; i < 14; ++i) down.push_back(CKluPreviewCtrl::NextZoomStep(down.back(), FALSE));
  EXPECT_EQ(up, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 16}));
  EXPECT_EQ(down, (std::vector<float>{1, 2.f / 3, 1.f / 2, 1.f / 3, 1.f / 4, 1.f / 6, 1.f / 8, 1.f / 12, 1.f / 16,
                                      1.f / 20, 1.f / 24, 1.f / 32, 1.f / 48, 1.f / 64, 1.f / 64}));
  EXPECT_EQ(CKluPreviewCtrl::NextZoomStep(12, FALSE), 8);
  // 10 and 14 lie halfway between two zoom steps: the larger one is nearest.
  EXPECT_EQ(CKluPreviewCtrl::NextZoomStep(10, TRUE), 16);
  // From 14 the nearest step is taken as 16, so one step down is 12; rounding to 12 first would
  // give 8. Likewise 10 counts as 12 and goes up to 16.
  EXPECT_EQ(CKluPreviewCtrl::NextZoomStep(14, FALSE), 12);
  // The nearest step may also be 10 or 14, which the commands skip. Ties go up: 9 is halfway
  // between 8 and 10 and gives 10. At the small end 0.005 is closer to 0, the fitted state, than
  // to 1/64, while 0.012 is closer to 1/64.
  const struct {
    float scale, nearest;
  } kNearest[] = {{10.2f, 10}, {14.28f, 14}, {9, 10},   {1.5f, 2},
                  {0.9f, 1},   {100, 16},    {1.f / 200, 0}, {0.012f, 1.f / 64}};
  for (const auto& c : kNearest) EXPECT_EQ(CKluPreviewCtrl::NearestZoomStep(c.scale), c.nearest) << c.scale;
}

// Each case starts fitted with an image of the size, then runs its operations.
TEST_F(PreviewZoomTest, ScaleOffsetsAndPictureRectangle) {
  const POINT corner{199, 99}, origin{0, 0};
  // A zoom of 0 means fitted, and a scroll of -1 marks an axis that does not scroll and is
  // centred. On a scrolling axis the picture starts at minus the offset. Halves round up: 100 by
  // 400 fits at 1/4 as 25 by 100, and (200 - 25) / 2 = 87.5 puts its left edge at 88.
  const struct {
    const char* name;
    int width, height;
    std::function<void(CKluPreviewCtrl&)> act;
    float zoom;
    POINT scroll;
    RECT picture;
  } kCases[] = {
      {"a larger picture fitted", 400, 200, [](CKluPreviewCtrl&) {}, 0, {-1, -1}, {0, 0, 200, 100}},
      {"a smaller picture centred at its size", 100, 50, [](CKluPreviewCtrl&) {}, 0, {-1, -1}, {50, 25, 150, 75}},
      {"a tall picture fitted to the height", 100, 400, [](CKluPreviewCtrl&) {}, 0, {-1, -1}, {88, 0, 113, 100}},
      {"zoom in from fit at 1/2 gives 1 about the centre, half a scroll bar off", 400, 200,
       [](CKluPreviewCtrl& c) { c.ZoomIn(); }, 1, {109, 59}, {-109, -59, 291, 141}},
      {"set 2 keeps the centre", 400, 200, [](CKluPreviewCtrl& c) { c.SetZoom(2); }, 2, {300, 150},
       {-300, -150, 500, 250}},
      {"4 at the corner point brings it to the centre", 400, 200,
       [&](CKluPreviewCtrl& c) {
         // Zoom 2 gives the offsets 300, 150, so the client's origin shows picture point (150,
         // 75). At 4 that point is at (600, 300), and taking off half the window gives 500, 250.
         c.SetZoom(2);
         c.ZoomAt(4, &origin);
       },
       4, {500, 250}, {-500, -250, 1100, 550}},
      {"4 at the far corner stops at the largest offset, the overhang less 6", 400, 200,
       [&](CKluPreviewCtrl& c) {
         c.SetZoom(1);
         // Far more than the picture overhangs, so ScrollBy has to stop at its limit. Centring the
         // corner at 4 would then need an x offset near 1490, but the limit is 4 * 400 - 200 - 6 =
         // 1394.
         const POINT far{1000, 1000};
         c.ScrollBy(&far);
         c.ZoomAt(4, &corner);
       },
       4, {1394, 694}, {-1394, -694, 206, 106}},
      {"a picture narrower than the window stays centred across", 100, 400,
       [](CKluPreviewCtrl& c) {
         c.SetZoom(1);
         // Across, 100 pixels fit into 200, so the -30 is dropped and the left edge stays at 50.
         // Down, the centred offset (400 - 100) / 2 = 150 grows by 20 to 170.
         const POINT drag{-30, 20};
         c.ScrollBy(&drag);
       },
       1, {-1, 170}, {50, -170, 150, 230}},
      {"zoom in from a fit of 1/3 gives 1/2", 600, 300, [](CKluPreviewCtrl& c) { c.ZoomIn(); }, 0.5f, {59, 34},
       {-59, -34, 241, 116}},
      {"zoom out from a fit of 1/3 gives 1/4, centred", 600, 300, [](CKluPreviewCtrl& c) { c.ZoomOut(); }, 0.25f,
       {-1, -1}, {25, 13, 175, 88}},
      {"back to fit", 400, 200,
       [](CKluPreviewCtrl& c) {
         c.SetZoom(3);
         // Returning to fit also discards the offsets, which read -1 again.
         c.SetZoom(0);
       },
       0, {-1, -1}, {0, 0, 200, 100}},
      {"zoom out from 1/20 reaches 1/24, closer to it than a hundredth", 400, 200,
       [](CKluPreviewCtrl& c) {
         // 1/20 and 1/24 are only 0.0083 apart, so a step search that took scales within 0.01 as
         // equal would pass over 1/24.
         c.SetZoom(1.f / 20);
         c.ZoomOut();
       },
       1.f / 24, {-1, -1}, {92, 46, 109, 54}},
      {"16 is the largest scale", 400, 200, [](CKluPreviewCtrl& c) { c.SetZoom(40); }, 16, {3100, 1550},
       {-3100, -1550, 3300, 1650}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // With the zoom lock off a new record starts fitted, so the zoom and offsets of the case
    // before do not carry over.
    Show(c.width, c.height);
    c.act(ctrl_);
    const RECT picture = ctrl_.GetImageRect(0, 0);
    EXPECT_FLOAT_EQ(ctrl_.GetZoom(), c.zoom);
    EXPECT_EQ(ctrl_.GetScrollOffsets().x, c.scroll.x);
    EXPECT_EQ(ctrl_.GetScrollOffsets().y, c.scroll.y);
    EXPECT_EQ(Box(picture), Box(c.picture));
  }
}

TEST_F(PreviewZoomTest, NothingZoomsWithoutZoomImageOrWhileFit) {
  float fit = 0;
  EXPECT_FALSE(ctrl_.GetFitScale(&fit));
  // Without a record there is no picture to scale, so the request is ignored rather than kept for
  // the next one.
  ctrl_.SetZoom(2);
  EXPECT_EQ(ctrl_.GetZoom(), 0) << "no record";
  Show(400, 200);
  EXPECT_TRUE(ctrl_.GetFitScale(&fit));
  EXPECT_FLOAT_EQ(fit, 0.5f);
  const POINT delta{10, 10};
  ctrl_.ScrollBy(&delta);
  EXPECT_FALSE(ctrl_.ScrollByKey(VK_RIGHT)) << "fitted: nothing to scroll";
  EXPECT_EQ(ctrl_.GetScrollOffsets().x, -1);
  ctrl_.EnableZoom(FALSE);
  ctrl_.SetZoom(2);
  EXPECT_EQ(ctrl_.GetZoom(), 0) << "zoom disabled";
}

TEST_F(PreviewZoomTest, KeysScrollTenOrFiftyWithinTheLargestOffset) {
  Show(400, 200);
  // Shown at 2 the picture is 800 by 400 and overhangs by 600 across. From 590 a Ctrl step would
  // reach 640 but stops at 597; from 5 a plain step up stops at 0.
  const struct {
    UINT vk;
    bool ctrl;
    POINT start, after;
  } kKeys[] = {
      {VK_RIGHT, false, {300, 150}, {310, 150}}, {VK_DOWN, false, {300, 150}, {300, 160}},
      {VK_LEFT, true, {300, 150}, {250, 150}},   {VK_UP, true, {300, 150}, {300, 100}},
      {VK_UP, false, {300, 5}, {300, 0}},        {VK_RIGHT, true, {590, 150}, {597, 150}},
  };
  for (const auto& k : kKeys) {
    SCOPED_TRACE(std::to_string(k.vk) + (k.ctrl ? " with Ctrl" : ""));
    // Setting 2 again would keep the last key's offsets. Going through fit centres the picture at
    // 300, 150, the base that the next lines subtract.
    ctrl_.SetZoom(0);
    ctrl_.SetZoom(2);
    const POINT to{k.start.x - 300, k.start.y - 150};
    ctrl_.ScrollBy(&to);
    if (k.ctrl) null_host::KeyDown(VK_CONTROL);
    EXPECT_TRUE(ctrl_.ScrollByKey(k.vk));
    // The key state outlives the case, so a Ctrl left down would turn later steps of 10 into steps
    // of 50.
    if (k.ctrl) null_host::KeyUp(VK_CONTROL);
    EXPECT_EQ(ctrl_.GetScrollOffsets().x, k.after.x);
    EXPECT_EQ(ctrl_.GetScrollOffsets().y, k.after.y);
  }
  // Only keys that scroll are taken; another key is refused even though the picture is zoomed.
  EXPECT_FALSE(ctrl_.ScrollByKey(VK_HOME));
}

// Locked, the next record shows at the same magnification relative to its fitted size.
TEST_F(PreviewZoomTest, ZoomLockCarriesTheRelativeScaleToTheNextRecord) {
  for (const BOOL locked : {FALSE, TRUE}) {
    SCOPED_TRACE(locked ? "locked" : "unlocked");
    ctrl_.SetZoomLock(locked);
    Show(400, 200);
    // The first picture fits at 1/2, so 1 is a relative scale of 2. The next one fits at 1/4, and
    // 2 * 1/4 gives the expected 0.5.
    ctrl_.SetZoom(1);  // twice the fitted size
    Show(800, 400);
    EXPECT_EQ(ctrl_.IsZoomLocked(), locked);
    EXPECT_FLOAT_EQ(ctrl_.GetZoom(), locked ? 0.5f : 0);
    EXPECT_FLOAT_EQ(ctrl_.GetLockedZoom(), locked ? 2 : 0);
    ctrl_.Clear(TRUE, TRUE);
  }
}

// The cache put a larger image of the same file into the record: the picture keeps its size on
// screen and its offsets.
TEST_F(PreviewZoomTest, ALargerImageOfTheSameRecordKeepsItsSizeOnScreen) {
  Show(400, 200);
  ctrl_.SetZoom(2);
  KdaLoadedImage& record = records_.back();
  // The record now owns the new image, which teardown frees. 400 by 200 at 2 and 1600 by 800 at
  // 0.5 both cover 800 by 400 on screen, so the zoom has to drop to a quarter.
  KIMDeleteImage(reinterpret_cast<HIMAGE>(record.object));
  record.object = reinterpret_cast<void*>(KIMCreateImage(1600, 800, 24));
  EXPECT_FALSE(ctrl_.SetImage(&record, -1, TRUE));
  EXPECT_FLOAT_EQ(ctrl_.GetZoom(), 0.5f);
  EXPECT_EQ(Box(ctrl_.GetImageRect(0, 0)), Box(RECT{-300, -150, 500, 250}));
}

// Clicks and drags through the owner: the zoom tool from 1, the pan tool from 2 (offsets 300, 150).
TEST_F(PreviewZoomTest, MouseToolsThroughScriptedInput) {
  // A path of one point is a click: press and release at the same place with no move between.
  const auto drag = [&](std::vector<POINT> path, kp::ui::MouseButton button) {
    null_host::MouseDown(Screen(path.front()), button);
    for (size_t i = 1; i < path.size(); ++i) null_host::MoveMouse(Screen(path[i]));
    null_host::MouseUp(Screen(path.back()), button);
  };
  using B = kp::ui::MouseButton;
  // Tool 1 zooms, 2 pans and 0 is none. From 1 the offsets are 100, 50, so a click at (50, 25)
  // hits picture point (150, 75), and centring it at 2 gives 200, 100. A band's scale is the
  // window's width over its own, taken to the nearest step: 200 / 14 = 14.28 becomes 14. In the
  // pan case the first move of 1 pixel is held back and lost, so a drag of 14 across scrolls by
  // 13, from 300 to 287.
  const struct {
    const char* name;
    int tool;
    float from;
    std::function<void()> input;
    float zoom;
    POINT scroll;
  } kCases[] = {
      {"zoom: a click zooms in at the point", 1, 1, [&] { drag({{50, 25}}, B::kLeft); }, 2, {200, 100}},
      {"zoom: Ctrl and a click zoom out", 1, 1,
       [&] {
         null_host::KeyDown(VK_LCONTROL);
         drag({{100, 50}}, B::kLeft);
         null_host::KeyUp(VK_LCONTROL);
       },
       2.f / 3, {33, 17}},
      {"zoom: a right click zooms out", 1, 1, [&] { null_host::Click(Screen({100, 50}), B::kRight); }, 2.f / 3,
       {33, 17}},
      {"zoom: a band of 5 by 40 zooms in at the release", 1, 1, [&] { drag({{50, 10}, {55, 30}, {55, 50}}, B::kLeft); },
       2, {210, 150}},
      {"zoom: a band of 20 by 10 reaches 10", 1, 1, [&] { drag({{90, 45}, {100, 50}, {110, 55}}, B::kLeft); }, 10,
       {1900, 950}},
      {"zoom: a band of 14 by 7 reaches 14", 1, 1, [&] { drag({{93, 47}, {100, 50}, {107, 54}}, B::kLeft); }, 14,
       {2700, 1364}},
      {"zoom: Escape drops the band", 1, 1,
       [&] {
         null_host::MouseDown(Screen({20, 20}), B::kLeft);
         null_host::MoveMouse(Screen({80, 60}));
         // Escape reaches the tool while the button is still down; the release after it must then
         // not zoom.
         EXPECT_TRUE(ctrl_.GetActiveTool()->OnKeyDown(27));
         null_host::MouseUp(Screen({80, 60}), B::kLeft);
       },
       1, {100, 50}},
      {"pan: moves up to 2 pixels are held back, then each move scrolls", 2, 2,
       [&] { drag({{100, 50}, {101, 50}, {104, 50}, {114, 58}}, B::kLeft); }, 2, {287, 142}},
      {"pan: a middle drag scrolls", 2, 2, [&] { drag({{100, 50}, {90, 50}, {80, 40}}, B::kMiddle); }, 2, {320, 160}},
      {"wheel forward zooms in, backward out", 0, 1,
       [&] {
         // Wheel messages go to the window with the focus. Two notches forward and one back run 1,
         // 2, 3, 2, and with the pointer at the centre the centred offsets 300, 150 remain.
         ctrl_.SetFocus();
         null_host::Wheel(Screen({100, 50}), 120);
         null_host::Wheel(Screen({100, 50}), 120);
         null_host::Wheel(Screen({100, 50}), -120);
       },
       2, {300, 150}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Show(400, 200);
    ctrl_.SetZoom(c.from);
    ctrl_.SelectTool(c.tool);
    // Drops what setting up the case logged, so the check for the full-screen command sees only
    // this input.
    log_.Clear();
    c.input();
    EXPECT_FLOAT_EQ(ctrl_.GetZoom(), c.zoom);
    EXPECT_EQ(ctrl_.GetScrollOffsets().x, c.scroll.x);
    EXPECT_EQ(ctrl_.GetScrollOffsets().y, c.scroll.y);
    EXPECT_TRUE(log_.MessagesOf(top_, {WM_COMMAND}).empty()) << "no full-screen command";
  }
}

// A middle click without movement is the full-screen command, posted to the owner's parent.
TEST_F(PreviewZoomTest, PanToolMiddleClickPostsFullScreen) {
  Show(400, 200);
  ctrl_.SetZoom(2);
  ASSERT_TRUE(ctrl_.SelectTool(2));
  EXPECT_FALSE(ctrl_.SelectTool(2)) << "the same tool";
  null_host::Click(Screen({100, 50}), kp::ui::MouseButton::kMiddle);
  // The command is posted, not sent, so it reaches the log only when the queue is pumped.
  null_host::PumpMessages();
  bool posted = false;
  for (const null_host::LoggedMessage& m : log_.Entries()) {
    posted |= m.hwnd == top_ && m.message == WM_COMMAND && m.wParam == CKluPreviewTool_Pan::kFullScreenCommand;
  }
  EXPECT_TRUE(posted);
  EXPECT_EQ(ctrl_.GetScrollOffsets().x, 300);
  EXPECT_TRUE(ctrl_.GetActiveTool()->SetCursor());
  EXPECT_NE(null_host::CursorShape(), nullptr) << "the theme's pan cursor";
  // Changing the tool during a drag would take the drag away from the tool that started it, so a
  // captured mouse blocks the change until it is released.
  SetCapture(ctrl_.m_hWnd);
  EXPECT_FALSE(ctrl_.SelectTool(1)) << "refused while the control holds the mouse";
  ReleaseCapture();
  EXPECT_TRUE(ctrl_.SelectTool(0));
  EXPECT_EQ(ctrl_.GetActiveTool(), nullptr);
}

// The zoom tool's band is inverted over the picture and taken away again without a trace.
TEST_F(PreviewZoomTest, RubberBandFollowsTheMouseAndLeavesNoTrace) {
  Show(400, 200, true);
  ctrl_.SetZoom(1);
  ASSERT_TRUE(ctrl_.SelectTool(1));
  const std::vector<COLORREF> before = Snapshot();
  null_host::MouseDown(Screen({20, 20}), kp::ui::MouseButton::kLeft);
  null_host::MoveMouse(Screen({80, 60}));
  std::vector<COLORREF> shown = Snapshot();
  // Only some change is asked for, since inverting need not alter each pixel along the edge.
  EXPECT_GT(Changed(before, shown, RECT{20, 20, 21, 61}), 0) << "the band's left edge";
  EXPECT_GT(Changed(before, shown, RECT{79, 20, 80, 61}), 0) << "its right edge, inside the end point";
  EXPECT_EQ(Changed(before, shown, RECT{0, 0, 19, kClientHeight}), 0) << "nothing left of it";
  null_host::MoveMouse(Screen({120, 70}));
  shown = Snapshot();
  // The new band's top edge crosses column 79 at row 20, so the check covers only rows 22 to 58,
  // which lie inside the new outline.
  EXPECT_EQ(Changed(before, shown, RECT{79, 22, 80, 59}), 0) << "the old right edge is gone";
  EXPECT_GT(Changed(before, shown, RECT{119, 20, 120, 70}), 0) << "the new right edge";
  EXPECT_TRUE(ctrl_.GetActiveTool()->OnKeyDown(27));
  // Compares the whole window, so an edge left from either band position would show.
  EXPECT_EQ(Changed(before, Snapshot(), RECT{0, 0, kClientWidth, kClientHeight}), 0);
  null_host::MouseUp(Screen({120, 70}), kp::ui::MouseButton::kLeft);
  EXPECT_EQ(ctrl_.GetZoom(), 1) << "the band was dropped";
}

// The renderer receives the zoomed picture at once, as the window shows it.
TEST_F(PreviewZoomTest, RefreshTransitionBufferPutsTheZoomedPictureIntoTheRenderer) {
  CKluSlideShowTransition transition(RGB(0, 0, 0));
  const BOOL none[kTransitionEffectCount] = {};
  transition.SetEnabledEffects(none);
  // The same size as the client area, because the comparison below walks the renderer's output
  // with the window's width and height.
  transition.SetRect(RECT{0, 0, kClientWidth, kClientHeight});
  ctrl_.SetTransition(&transition);
  Show(400, 200, true);
  ctrl_.SetZoom(2);
  const auto differences = [&] {
    const std::vector<COLORREF> window = Snapshot();
    int differ = 0;
    for (int y = 0; y < kClientHeight; ++y) {
      for (int x = 0; x < kClientWidth; ++x) {
        // The output holds its rows bottom up with red in the high byte of the three, while a
        // COLORREF has red lowest, so both row and channel order are turned round before
        // comparing.
        const uint32_t pixel = transition.GetOutputBits()[(kClientHeight - 1 - y) * kClientWidth + x];
        differ += RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF) != window[y * kClientWidth + x];
      }
    }
    return differ;
  };
  ASSERT_NE(nullptr, transition.GetOutputBits());
  // Zooming alone does not update the renderer. This also proves that the later zero comes from
  // the refresh and not from two equal pictures.
  EXPECT_GT(differences(), 0) << "the renderer still holds the fitted picture";
  ctrl_.RefreshTransitionBuffer();
  EXPECT_FALSE(transition.IsRunning());
  EXPECT_EQ(differences(), 0);
  // The renderer is local to this test, whereas the control lives until teardown, so the pointer
  // must be taken back first.
  ctrl_.SetTransition(nullptr);
}

// The window's pixels against ImageMagick's crop of the same region, scaled the same way.
TEST_F(PreviewZoomTest, ZoomedPictureMatchesImageMagick) {
  const std::string plasma = Plasma(400, 200).string();
  // The crop is the visible part in picture pixels, the offsets and window size divided by the
  // scale. At 2, offsets 300, 150 give 100x50+150+75. At 4 the keys add 20 and 10 to 700, 350,
  // giving 720 / 4 = 180 and 360 / 4 = 90. Enlarging by whole factors repeats pixels and must
  // match exactly; reducing averages them, so one level of rounding is allowed.
  const struct {
    const char* name;
    std::function<void(CKluPreviewCtrl&)> act;
    std::vector<std::string> expected;
    POINT at;
    int tolerance;
  } kCases[] = {
      {"200 %", [](CKluPreviewCtrl& c) { c.SetZoom(2); }, {"-crop", "100x50+150+75", "+repage", "-scale", "200%"},
       {0, 0}, 0},
      {"100 % scrolled by a drag", [](CKluPreviewCtrl& c) {
         c.SetZoom(1);
         const POINT delta{-40, 30};
         c.ScrollBy(&delta);
       },
       {"-crop", "200x100+60+80", "+repage"}, {0, 0}, 0},
      {"400 % scrolled by the keys", [](CKluPreviewCtrl& c) {
         c.SetZoom(4);  // offsets 700, 350
         c.ScrollByKey(VK_RIGHT);
         c.ScrollByKey(VK_DOWN);
         c.ScrollByKey(VK_RIGHT);
       },
       {"-crop", "50x25+180+90", "+repage", "-scale", "400%"}, {0, 0}, 0},
      {"25 % with margins", [](CKluPreviewCtrl& c) { c.SetZoom(0.25f); }, {"-scale", "100x50!"}, {50, 25}, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Show(400, 200, true);
    c.act(ctrl_);  // each operation repaints what it changed
    std::vector<std::string> arguments{plasma};
    arguments.insert(arguments.end(), c.expected.begin(), c.expected.end());
    const HIMAGE expected = Convert(arguments, "expected.png");
    ASSERT_TRUE(expected);
    EXPECT_EQ(Differences(expected, c.at, c.tolerance), 0);
    KIMDeleteImage(expected);
  }
  // Relies on the 25 % case being last: its picture begins at (50, 25), so (10, 10) is outside it.
  const HDC dc = GetDC(ctrl_.m_hWnd);
  EXPECT_EQ(GetPixel(dc, 10, 10), theThemeManager.GetColorScheme(TRUE)->clrWindow) << "the margin";
  ReleaseDC(ctrl_.m_hWnd, dc);
}

// The blown-out marking is drawn into the zoomed picture and taken away again.
TEST_F(PreviewZoomTest, ZoomedPictureShowsTheBlownOutMarking) {
  Show(400, 200);
  // Writes into the record's own image behind the control's back; the zoom that follows makes the
  // control draw the new pixels.
  KIMFillImageByRGBColor(reinterpret_cast<HIMAGE>(records_.back().object), RGB(255, 255, 255));
  ctrl_.SetZoom(2);
  const auto centre = [&] { return Snapshot()[50 * kClientWidth + 100]; };
  EXPECT_EQ(centre(), RGB(255, 255, 255));
  ctrl_.ShowExposureWarning(TRUE);
  EXPECT_NE(centre(), RGB(255, 255, 255)) << "white is marked";
  ctrl_.ShowExposureWarning(FALSE);
  EXPECT_EQ(centre(), RGB(255, 255, 255));
}

}  // namespace
