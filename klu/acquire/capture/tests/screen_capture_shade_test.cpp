// SPDX-License-Identifier: GPL-3.0-or-later
// The capture shade on the headless host: picking darkens the desktop and clears a hole over
// the window or control under the mouse, a click captures exactly the hole, a key ends the
// picking and leaves only "show the shade" in the menu; the flash keeps the captured area at
// full brightness and darkens the rest to 37 %.
#include "klu/acquire/capture/tests/capture_test_support.h"

#include "kba/kim.h"
#include "platform/ui/keys.h"
#include "platform/ui/window_host.h"

namespace capture_test {
namespace {

// Each test drives the headless host with mouse, key and clock calls, then reads the result back
// from the shade's own pixel surface, the controller's menu states and the files in the scratch
// folder. The first two start a run through the controller and use the shade it owns; the flash
// test builds a shade by itself and hands it an image. Pixel checks use points next to an edge or
// inside one area, so a wrong rectangle shows up as a wrong colour.
constexpr RECT kWindow{300, 200, 700, 500};
// Relative to the window: added to its corner this gives 340, 250 to 540, 350 on the desktop, a
// 200 by 100 control.
constexpr RECT kChild{40, 50, 240, 150};

// The colour the shade shows at a desktop point.
uint32_t ShadePixel(HWND shade, POINT at) {
  // Desktop coordinates index the surface directly, which needs a shade whose surface starts at
  // desktop point 0, 0. The top byte is masked off, so the all-ones value for a missing surface
  // can never equal a real colour.
  const kp::ui::SurfaceView surface = kp::ui::TopLevelSurface(shade);
  return surface.pixels ? surface.pixels[static_cast<size_t>(at.y) * surface.stride + at.x] & 0xFFFFFF : 0xFFFFFFFFu;
}

// RECT has no comparison operator; a vector has one, and a failed check prints its four numbers.
std::vector<LONG> Edges(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// Alpha is the share taken away: at 160 a channel of 200 keeps 200 * 95 / 255 = 74. The result is
// packed with red in the high byte, as the surface has it, while COLORREF has red in the low byte.
uint32_t Darkened(COLORREF colour, uint32_t alpha) {
  const auto keep = [&](uint32_t c) { return c * (255 - alpha) / 255; };
  return keep(GetRValue(colour)) << 16 | keep(GetGValue(colour)) << 8 | keep(GetBValue(colour));
}

class CaptureShade : public CaptureTest {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    MakeScene(kWindow, kChild);
  }
};

TEST_F(CaptureShade, PickingHighlightsTheControlUnderTheMouseAndAClickCapturesIt) {
  CScreenCaptureController& controller = Controller();
  controller.SetWindowOptions(FALSE, 0, TRUE);
  StartRun(kCapturePicked, FileSettings(dir_, L"pick", 1, 1, 1));
  // The reference stays usable for the whole test: ending the picking clears only m_hWnd, and
  // showing the shade again fills it in.
  CKluScreenCaptureShade& shade = controller.Shade();
  ASSERT_TRUE(shade.m_hWnd && ::IsWindowVisible(shade.m_hWnd));
  EXPECT_EQ((std::vector<int>(controller.MenuStates(), controller.MenuStates() + 3)), (std::vector<int>{1, 1, 0}));
  // These are desktop points 400, 300 inside the control and 650, 450 in the window but clear of
  // it.
  const POINT onChild{kWindow.left + 100, kWindow.top + 100}, onWindow{kWindow.left + 350, kWindow.top + 250};
  EXPECT_EQ(ShadePixel(shade.m_hWnd, onChild), Darkened(kBlue, CKluScreenCaptureShade::kShadeAlpha));

  null_host::MoveMouse(onWindow);
  EXPECT_EQ(Edges(shade.Highlight()),
            Edges(RECT{kWindow.left - 14, kWindow.top - 14, kWindow.right + 14, kWindow.bottom + 14}))
      << "a top-level window grows by its shadow";
  null_host::MoveMouse(onChild);
  const RECT child{kWindow.left + kChild.left, kWindow.top + kChild.top, kWindow.left + kChild.right,
                   kWindow.top + kChild.bottom};
  EXPECT_EQ(Edges(shade.Highlight()), Edges(child)) << "a control is highlighted, and never grown";
  EXPECT_EQ(ShadePixel(shade.m_hWnd, onChild), Darkened(kBlue, CKluScreenCaptureShade::kHoleAlpha));
  EXPECT_EQ(ShadePixel(shade.m_hWnd, onWindow), Darkened(kRed, CKluScreenCaptureShade::kShadeAlpha));

  null_host::Click(onChild);
  // Comparing the whole list also proves that the click made one file and no more.
  ASSERT_EQ(Names(dir_), std::vector<std::string>{"pick1.png"});
  // The colour rectangle includes its last column and row, so 0 to 199 by 0 to 99 fills 200 by 100
  // pixels. Full blue is expected, without any darkening from the shade.
  EXPECT_EQ(DifferingPixels(dir_ / "pick1.png", Expected(dir_ / "blue.png", {200, 100}, {{{0, 0, 199, 99}, kBlue}})),
            0);
  EXPECT_TRUE(::IsWindowVisible(shade.m_hWnd)) << "the shade comes back after the capture";

  null_host::PressKey('A');
  EXPECT_EQ(shade.m_hWnd, nullptr);
  EXPECT_EQ((std::vector<int>(controller.MenuStates(), controller.MenuStates() + 3)), (std::vector<int>{0, 0, 1}));
  EXPECT_TRUE(controller.IsRunning());
  null_host::PressKey(VK_SNAPSHOT);
  EXPECT_TRUE(shade.m_hWnd && ::IsWindowVisible(shade.m_hWnd)) << "PrintScreen shows the shade again";
  EXPECT_EQ((std::vector<int>(controller.MenuStates(), controller.MenuStates() + 3)), (std::vector<int>{1, 1, 0}));
  null_host::KeyDown(VK_MENU);
  null_host::KeyUp(VK_MENU);
  EXPECT_EQ(shade.m_hWnd, nullptr) << "an Alt combination ends the picking too";
  EXPECT_EQ((std::vector<int>(controller.MenuStates(), controller.MenuStates() + 3)), (std::vector<int>{0, 0, 1}));
}

TEST_F(CaptureShade, AKeyOverTheShadeStopsATimedSeries) {
  ScreenCaptureSettings settings = FileSettings(dir_, L"t", 1, 1, 1);
  settings.onTimer = 1;
  CScreenCaptureController& controller = StartRun(kCapturePicked, settings);
  ASSERT_TRUE(controller.IsTimerRunning());
  null_host::PressKey(VK_ESCAPE);
  EXPECT_FALSE(controller.IsTimerRunning());
  EXPECT_FALSE(controller.Tray().IsAnimating());
  // Time moves on after the key, so a timer left running would have a chance to write a file.
  null_host::AdvanceClock(5000);
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(CaptureShade, TheFlashKeepsTheCapturedAreaAndDarkensTheRest) {
  CKluScreenCaptureShade shade;
  ASSERT_TRUE(shade.CreateShade(RECT{0, 0, 1920, 1080}));
  shade.SetMode(kCaptureUnderPointer, 0, nullptr, nullptr, 0, nullptr);
  const HIMAGE desktop = KIMCreateImage(1920, 1080, 24);
  BYTE* bits = KIMGetBits(desktop);
  // With 200 in every byte, the order of channels and rows cannot affect the result.
  std::fill(bits, bits + static_cast<size_t>(KIMGetScanBytes(desktop)) * 1080, BYTE{200});
  // The right and bottom edges belong to the kept area: 299, 149 stays grey and 300, 150 is
  // already dark.
  shade.SetFlashImage(desktop, RECT{100, 50, 299, 149});
  shade.ShowWindow(SW_SHOWNA);
  shade.UpdateWindow();
  const uint32_t grey = 0xC8C8C8u;
  EXPECT_EQ(ShadePixel(shade.m_hWnd, {100, 50}), grey);
  EXPECT_EQ(ShadePixel(shade.m_hWnd, {299, 149}), grey);
  const uint32_t outside = ShadePixel(shade.m_hWnd, {300, 150});
  EXPECT_NEAR(static_cast<int>(outside & 0xFF), 200 * 95 / 255, 1) << "37 % of the brightness";
  EXPECT_EQ(ShadePixel(shade.m_hWnd, {99, 49}), outside);
  // The image is taken away from the shade before it is deleted below.
  shade.SetFlashImage(0, RECT{});
  shade.DestroyWindow();
  KIMDeleteImage(desktop);
}

}  // namespace
}  // namespace capture_test
