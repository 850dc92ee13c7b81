// SPDX-License-Identifier: GPL-3.0-or-later
// The preview on the headless host, which can make no OpenGL context: with the main
// application's "OpenGlSupport" on it draws through GDI all the same, the picture centred at
// 100 % between black margins, and with a develop's progress the pie over the picture's corner
// composed off screen. The container's commands come through WM_COMMAND without a
// notification code: the clipping display (the picture's clipped pixels as the library's
// blow-out display colours them), quarter turns added to the photo's transform and turning the
// crop with it, zoom to 100 % and to fit. A middle click asks the main dialog holding the
// container, and nothing else, to toggle its side panes. The shown picture is the photo turned by its angle and
// cut to its crop, in crop mode turned only; the ratio lock is stored in the settings and shown
// in its combo box.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_blowouts.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "kdrk/app/command_rules.h"
#include "kdrk/preview/crop_params.h"
#include "kdrk/preview/raw_preview.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/tests/language_module.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/gdi/blit.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/window_host.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace kdrk {
namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);
// A colour clipped nowhere, which the clipping display shows without its colour.
constexpr COLORREF kBrick = RGB(190, 70, 50);

// A 24-bit picture in one colour on its left half and another on its right.
HIMAGE TwoHalves(int width, int height, COLORREF left, COLORREF right) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  auto* bits = static_cast<unsigned char*>(KIMGetBits(image));
  const int stride = (width * 3 + 3) & ~3;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* pixel = bits + y * stride + x * 3;
      const COLORREF colour = x < width / 2 ? left : right;
      pixel[0] = GetBValue(colour);
      pixel[1] = GetGValue(colour);
      pixel[2] = GetRValue(colour);
    }
  }
  return image;
}

// A 24-bit picture's pixel on a row (its rows all alike here, so either order of rows will do).
COLORREF PixelOf(HIMAGE image, int x, int y) {
  const int stride = (KIMWidth(image) * 3 + 3) & ~3;
  const auto* pixel = static_cast<const unsigned char*>(KIMGetBits(image)) + y * stride + x * 3;
  return RGB(pixel[2], pixel[1], pixel[0]);
}

// The settings' change notifications the parent window received, by id, the picked pixels and
// the pane toggles asked for.
std::vector<UINT> notified;
std::vector<POINT> picked;
int pane_toggles = 0;

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kParamChangedMessage) notified.push_back(static_cast<UINT>(wParam));
  if (message == WM_KDRK_PICK) picked.push_back(POINT{static_cast<LONG>(wParam), static_cast<LONG>(lParam)});
  if (message == WM_KDRK_TOGGLE_PANES) ++pane_toggles;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Geometry settings with the group on, the angle and the crop enabled.
void SetGeometry(CParamLib& params, float angle, CropRect crop) {
  params.SetFloat(kParamGroupTransform, 1, 0);
  params.EnableParam(kParamRotate, TRUE);
  params.EnableParam(kParamCropRect, TRUE);
  params.SetFloat(kParamRotate, angle, 0);
  params.SetBlock(kParamCropRect, &crop, 0);
}

CropRect StoredCrop(const CParamLib& params) { return *static_cast<const CropRect*>(params.GetBlock(kParamCropRect)); }

void ExpectCrop(const CropRect& got, const CropRect& want, const std::string& what) {
  EXPECT_NEAR(got.left, want.left, 1e-5) << what;
  EXPECT_NEAR(got.top, want.top, 1e-5) << what;
  EXPECT_NEAR(got.right, want.right, 1e-5) << what;
  EXPECT_NEAR(got.bottom, want.bottom, 1e-5) << what;
}

class ImagePreview : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoKdrkImagePreviewTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaSaveRegBOOLW(L"Preferences\\General", L"OpenGlSupport", TRUE, 0);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(1, 0, 100, 0);
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    notified.clear();
    picked.clear();
    pane_toggles = 0;
    wc.lpszClassName = L"KdrkPreviewOwner";
    RegisterClassW(&wc);
    parent_ = CreateWindowExW(0, wc.lpszClassName, L"Preview", WS_POPUP | WS_VISIBLE, 40, 40, 420, 320, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_TRUE(parent_);
    parent_wnd_.Attach(parent_);
  }
  void TearDown() override {
    parent_wnd_.Detach();
    DestroyWindow(parent_);
    UnregisterClassW(L"KdrkPreviewOwner", nullptr);
    theThemeManager.Release();
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaDone();
  }

  // The container over the parent with the photo's geometry settings attached.
  void MakeWithGeometry(CRawPreview& container, CParamLib& params, float angle, CropRect crop) {
    RECT place{0, 0, 402, 302};
    ASSERT_TRUE(container.Create(&parent_wnd_, place, 22857));
    SetGeometry(params, angle, crop);
    container.SetParamLib(&params);
    container.ReloadCrop();
  }

  // A 300 x 200 photo in crop mode, its whole crop and no angle, the settings telling the parent.
  CImagePreview& InCropMode(CRawPreview& container, CParamLib& params) {
    MakeWithGeometry(container, params, 0, {0, 0, 1, 1});
    params.SetNotifyWindow(parent_);
    container.SetImage(TwoHalves(300, 200, kRed, kBlue), TRUE);
    container.ToggleCropMode();
    return container.Preview();
  }

  // A client point of the view on the screen.
  static POINT Screen(const CImagePreview& preview, POINT client) {
    ::ClientToScreen(preview.m_hWnd, &client);
    return client;
  }
  // The mouse pressed at one client point, moved through the others and let go at the last.
  static void Drag(const CImagePreview& preview, std::initializer_list<POINT> path) {
    const POINT* p = path.begin();
    kp::ui::null_host::MouseDown(Screen(preview, *p));
    for (++p; p != path.end(); ++p) kp::ui::null_host::MoveMouse(Screen(preview, *p));
    kp::ui::null_host::MouseUp(Screen(preview, *(path.end() - 1)));
  }
  // The context menu opened at a client point, walked with the arrow keys and chosen with Enter.
  static void ChooseFromMenu(const CImagePreview& preview, POINT at, UINT arrow, int presses) {
    kp::ui::null_host::WhenIdle([arrow, presses] {
      for (int i = 0; i < presses; ++i) {
        kp::ui::InjectKey(arrow, true);
        kp::ui::InjectKey(arrow, false);
      }
      kp::ui::InjectKey(VK_RETURN, true);
      kp::ui::InjectKey(VK_RETURN, false);
    });
    kp::ui::null_host::Click(Screen(preview, at), kp::ui::MouseButton::kRight);
  }

  kp::ui::null_host::Scope host_;
  const KluLanguageModule texts_;
  HWND parent_ = nullptr;
  CWnd parent_wnd_;
};

TEST_F(ImagePreview, WithOpenGlAskedForButNoContextThePictureAndThePieAreDrawnThroughGdi) {
  CRawPreview container;
  RECT place{0, 0, 402, 302};
  ASSERT_TRUE(container.Create(&parent_wnd_, place, 22857));
  CImagePreview& preview = container.Preview();
  EXPECT_FALSE(preview.DrawsWithOpenGl());
  container.SetImage(TwoHalves(200, 100, kRed, kBlue), TRUE);
  RECT client{};
  ::GetClientRect(preview.m_hWnd, &client);
  const RECT image = preview.GetImageRect();
  ASSERT_EQ(image.right - image.left, 200) << "a smaller picture is shown at 100 %";
  // The pie's place: right of its centre, inside the wedge that half the range fills.
  const POINT pie{client.right - 12, client.top + 18};
  struct Case {
    int progress;
    COLORREF at_pie;
  };
  for (const Case c : {Case{0, kBlack}, Case{50, kWhite}, Case{0, kBlack}}) {
    container.SetProgressPos(c.progress);
    ::InvalidateRect(preview.m_hWnd, nullptr, FALSE);
    ::UpdateWindow(preview.m_hWnd);
    const HDC dc = ::GetDC(preview.m_hWnd);
    EXPECT_EQ(GetPixel(dc, image.left + 10, image.top + 50), kRed) << c.progress;
    EXPECT_EQ(GetPixel(dc, image.right - 10, image.bottom - 1), kBlue) << c.progress;
    EXPECT_EQ(GetPixel(dc, image.left - 1, image.top + 50), kBlack) << "the margin, at " << c.progress;
    EXPECT_EQ(GetPixel(dc, pie.x, pie.y), c.at_pie) << c.progress;
    ::ReleaseDC(preview.m_hWnd, dc);
  }
  container.DestroyWindow();
}

TEST_F(ImagePreview, TheContainersCommandsComeThroughWmCommandWithoutANotificationCode) {
  CRawPreview container;
  RECT place{0, 0, 402, 302};
  ASSERT_TRUE(container.Create(&parent_wnd_, place, 22857));
  CParamLib params;
  container.SetParamLib(&params);
  const HIMAGE picture = TwoHalves(200, 100, kBrick, kWhite);
  const HIMAGE display = KIMDetectBlowOuts(picture, TRUE, TRUE, TRUE);
  ASSERT_TRUE(display);
  container.SetImage(picture, TRUE);
  CImagePreview& preview = container.Preview();
  const RECT image = preview.GetImageRect();
  const auto shown = [&](int x, int y) {
    const HDC dc = ::GetDC(preview.m_hWnd);
    const COLORREF colour = GetPixel(dc, image.left + x, image.top + y);
    ::ReleaseDC(preview.m_hWnd, dc);
    return colour;
  };
  const auto command = [&](UINT id, WORD code = 0) {
    ::SendMessageW(container.m_hWnd, WM_COMMAND, MAKEWPARAM(id, code), 0);
  };
  const auto transform = [&] { return static_cast<int>(params.GetValue(kParamTransform)); };
  const COLORREF shown_brick = PixelOf(display, 10, 50), shown_white = PixelOf(display, 190, 50);
  KIMDeleteImage(display);
  ASSERT_NE(shown_brick, kBrick) << "the clipping display shows the unclipped colour without its colour";
  ASSERT_NE(shown_white, kWhite) << "the clipping display marks the clipped white";

  command(IDM_RAW_BLOWOUT, 1);
  EXPECT_FALSE(container.ShowsBlowouts()) << "an accelerator's command is not the container's";
  command(IDM_RAW_BLOWOUT);
  EXPECT_TRUE(container.ShowsBlowouts());
  EXPECT_TRUE(preview.show_blowouts);
  EXPECT_EQ(shown(10, 50), shown_brick);
  EXPECT_EQ(shown(190, 50), shown_white);
  command(IDM_RAW_BLOWOUT);
  EXPECT_EQ(shown(10, 50), kBrick) << "the picture again";

  command(IDM_RAW_ROTATE_LEFT);
  EXPECT_EQ(transform(), 5) << "a quarter turn left";
  command(IDM_RAW_ROTATE_RIGHT);
  EXPECT_EQ(transform(), 0) << "left then right is no turn";

  command(IDM_RAW_ZOOM_100);
  EXPECT_EQ(preview.GetZoom(), 1.0f);
  command(10570);
  EXPECT_EQ(preview.GetZoom(), 1.0f) << "another id does nothing";
  command(IDM_RAW_ZOOM_FIT);
  EXPECT_EQ(preview.GetZoom(), 0.0f);
  container.DestroyWindow();
}

TEST_F(ImagePreview, TheShownPictureIsTheTurnedPhotoCutToItsCropAndWholeInCropMode) {
  CRawPreview container;
  CParamLib params;
  MakeWithGeometry(container, params, 0, {0.5f, 0, 1, 1});
  params.SetNotifyWindow(parent_);
  container.SetImage(TwoHalves(200, 100, kRed, kBlue), TRUE);
  CImagePreview& preview = container.Preview();
  const auto shown_size = [&] { return std::pair{KIMWidth(container.GetShownImage()), KIMHeight(container.GetShownImage())}; };
  EXPECT_EQ(shown_size(), std::pair(100, 100)) << "the right half, cut";
  EXPECT_EQ(PixelOf(container.GetShownImage(), 10, 50), kBlue);

  container.SetZoom(2, nullptr);
  EXPECT_TRUE(container.ToggleCropMode());
  EXPECT_EQ(preview.GetZoom(), 0.0f) << "crop mode fits the photo";
  EXPECT_EQ(shown_size(), std::pair(200, 100)) << "the whole photo in crop mode";
  EXPECT_EQ(PixelOf(container.GetShownImage(), 10, 50), kRed);
  const RECT image = preview.GetImageRect();
  const HDC dc = ::GetDC(preview.m_hWnd);
  EXPECT_EQ(GetPixel(dc, image.left + 40, image.top + 50), kRed) << "the window shows the whole photo";
  ::ReleaseDC(preview.m_hWnd, dc);

  // A quarter turn clockwise through the settings: the left half comes to the top once the
  // result timer has run.
  SetGeometry(params, 90, {0, 0, 1, 1});
  container.OnParamChanged(kParamRotate);
  kp::ui::null_host::AdvanceClock(20);
  EXPECT_FLOAT_EQ(container.Preview().ResultReport().angle, 90);
  const HIMAGE turned = container.GetShownImage();
  EXPECT_EQ(KIMWidth(turned), 100);
  EXPECT_NEAR(KIMHeight(turned), 200, 2);
  EXPECT_EQ(PixelColor(turned, 50, 5), kRed) << "the top row";
  EXPECT_EQ(PixelColor(turned, 50, KIMHeight(turned) - 5), kBlue);
  EXPECT_EQ(notified, std::vector<UINT>({kParamRotate})) << "the fitted crop is stored quietly, the angle with a notification";
  ExpectCrop(StoredCrop(params), container.Preview().crop_state.crop, "the fitted crop stored");

  // The geometry group switched off: no angle.
  params.SetFloat(kParamGroupTransform, 0, 0);
  container.OnParamChanged(kParamAllChanged);
  kp::ui::null_host::AdvanceClock(20);
  EXPECT_EQ(shown_size(), std::pair(200, 100));

  EXPECT_FALSE(container.ToggleCropMode());
  EXPECT_EQ(preview.GetZoom(), 0.0f) << "leaving keeps the zoom";
  container.DestroyWindow();
}

TEST_F(ImagePreview, ALockedRatioIsStoredWithItsNotificationAndTheComboShowsIt) {
  CRawPreview container;
  CParamLib params;
  MakeWithGeometry(container, params, 0, {0, 0, 1, 1});
  params.SetNotifyWindow(parent_);
  const HWND combo_window = CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 0, 100, 200,
                                            parent_, nullptr, nullptr, nullptr);
  ASSERT_TRUE(combo_window);
  CWnd combo;
  combo.Attach(combo_window);
  container.SetImage(TwoHalves(300, 200, kRed, kBlue), TRUE);
  container.SetAspectCombo(&combo);
  const auto item = [&](int index) {
    wchar_t text[64] = L"";
    ::SendMessageW(combo_window, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    return std::wstring(text);
  };
  const auto selected = [&] { return static_cast<int>(::SendMessageW(combo_window, CB_GETCURSEL, 0, 0)); };
  ASSERT_EQ(::SendMessageW(combo_window, CB_GETCOUNT, 0, 0), 13);
  EXPECT_EQ(item(0), L"Free ratio");
  const wchar_t* const ratios[] = {L"3:2", L"4:3", L"5:4", L"1:1", L"2:1", L"3:1", L"7:4", L"8:5", L"13:9", L"16:9", L"15:10", L"18:13"};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(item(i + 1), ratios[i]) << i;

  // Restored at start without applying: nothing moves, nothing is written.
  container.SetAspectRatio(16, 9, FALSE);
  ExpectCrop(container.Preview().crop_state.crop, {0, 0, 1, 1}, "not applied");
  EXPECT_TRUE(notified.empty());
  // Chosen: a centred 16:9 band across the whole width of the 3:2 photo, stored with one notice.
  container.SetAspectRatio(16, 9, TRUE);
  const float band = (200 - 300 * 9 / 16.0f) / 2 / 200;
  ExpectCrop(container.Preview().crop_state.crop, {0, band, 1, 1 - band}, "16:9");
  ExpectCrop(StoredCrop(params), {0, band, 1, 1 - band}, "16:9 stored");
  EXPECT_EQ(notified, std::vector<UINT>({kParamCropRect}));
  container.SyncAspectCombo();
  EXPECT_EQ(selected(), 10);
  int long_side = 0, short_side = 0;
  container.GetAspectRatio(&long_side, &short_side);
  EXPECT_EQ(std::pair(long_side, short_side), std::pair(16, 9));

  struct Case {
    int long_side, short_side;
    int item;
    size_t notices;
  };
  // A ratio not offered keeps the lock but shows the free entry; unlocking writes nothing.
  for (const Case c : {Case{7, 5, 0, 2}, Case{1, 1, 4, 3}, Case{0, 0, 0, 3}}) {
    container.SetAspectRatio(c.long_side, c.short_side, TRUE);
    container.SyncAspectCombo();
    EXPECT_EQ(selected(), c.item) << c.long_side << ":" << c.short_side;
    EXPECT_EQ(notified.size(), c.notices) << c.long_side << ":" << c.short_side;
  }
  combo.Detach();
  DestroyWindow(combo_window);
  container.DestroyWindow();
}

TEST_F(ImagePreview, QuarterTurnsTurnTheCropWithThePhotoQuietly) {
  CRawPreview container;
  CParamLib params;
  MakeWithGeometry(container, params, 0, {0.1f, 0.2f, 0.5f, 0.6f});
  params.SetNotifyWindow(parent_);
  container.RotateRight();
  ExpectCrop(StoredCrop(params), {0.4f, 0.1f, 0.8f, 0.5f}, "right");
  EXPECT_EQ(notified, std::vector<UINT>({kParamTransform})) << "the crop is stored without a notification";
  container.RotateLeft();
  ExpectCrop(StoredCrop(params), {0.1f, 0.2f, 0.5f, 0.6f}, "and back");
  container.DestroyWindow();
}

TEST_F(ImagePreview, TheSeenPartOfACroppedPhotoIsReportedInSourcePixels) {
  CRawPreview container;
  CParamLib params;
  MakeWithGeometry(container, params, 0, {0.5f, 0, 1, 1});
  container.SetImage(TwoHalves(800, 400, kRed, kBlue), TRUE);
  RECT seen{};
  int width = 0, height = 0;
  container.GetVisibleSourceRect(&seen, &width, &height);
  EXPECT_EQ(std::pair(width, height), std::pair(800, 400)) << "the source's size, not the shown one's";
  EXPECT_TRUE(IsRectEmpty(&seen)) << "fitted: all is seen";
  container.SetZoom(4, nullptr);
  container.GetVisibleSourceRect(&seen, nullptr, nullptr);
  EXPECT_FALSE(IsRectEmpty(&seen));
  EXPECT_GE(seen.left, 400) << "the right half of the source";
  EXPECT_LT(seen.right - seen.left, 200);
  // Nearly all of the source seen (over 85 % on both axes) counts as all.
  SetGeometry(params, 0, {0, 0, 1, 1});
  container.OnParamChanged(kParamCropRect);
  kp::ui::null_host::AdvanceClock(20);
  container.SetZoom(0.55f, nullptr);
  container.GetVisibleSourceRect(&seen, nullptr, nullptr);
  EXPECT_TRUE(IsRectEmpty(&seen)) << seen.left << "," << seen.top << " " << seen.right << "," << seen.bottom;
  container.DestroyWindow();
}

TEST_F(ImagePreview, InCropModeTheMouseResizesMovesAndTurnsWritingEachChange) {
  CRawPreview container;
  CParamLib params;
  CImagePreview& preview = InCropMode(container, params);
  const RECT image = preview.GetImageRect();
  ASSERT_EQ(image.left, 50) << "300 x 200 centred at 100 % in 400 x 300";
  ASSERT_EQ(image.top, 50);

  // The bottom-right handle dragged in: the crop follows the mouse, written at every step.
  Drag(preview, {{348, 248}, {320, 235}, {300, 220}});
  ExpectCrop(preview.crop_state.crop, {0, 0, 250 / 300.0f, 170 / 200.0f}, "resized");
  ExpectCrop(StoredCrop(params), preview.crop_state.crop, "resized and stored");
  EXPECT_EQ(notified, std::vector<UINT>({kParamCropRect, kParamCropRect}));
  // Moved from inside, off the rotation handle: the same size elsewhere.
  Drag(preview, {{130, 150}, {150, 160}});
  ExpectCrop(preview.crop_state.crop, {20 / 300.0f, 10 / 200.0f, 270 / 300.0f, 180 / 200.0f}, "moved");
  notified.clear();

  // Outside the crop the drag turns the photo about the window's centre (200, 150): down on the
  // left side is counter-clockwise, so the angle falls by the swept angle.
  kp::ui::null_host::MouseDown(Screen(preview, {20, 150}));
  kp::ui::null_host::MoveMouse(Screen(preview, {20, 170}));
  const float swept = static_cast<float>(std::atan2(20.0, 180.0) * 180 / 3.14159265358979323846);
  EXPECT_NEAR(preview.crop_state.angle, -swept, 1e-3);
  EXPECT_NEAR(params.GetValue(kParamRotate), -swept, 1e-3);
  kp::ui::null_host::MoveMouse(Screen(preview, {20, 150}));
  EXPECT_EQ(preview.crop_state.angle, 0) << "back at the start: the angle at the start exactly";
  kp::ui::null_host::MoveMouse(Screen(preview, {20, 170}));
  kp::ui::null_host::MouseUp(Screen(preview, {20, 170}));
  EXPECT_EQ(notified, std::vector<UINT>({kParamRotate, kParamRotate, kParamRotate, kParamRotate}))
      << "each step and the release tell the angle; the fitted crop goes quietly";
  ExpectCrop(StoredCrop(params), preview.crop_state.crop, "the fitted crop stored at the release");
  kp::ui::null_host::AdvanceClock(20);
  EXPECT_NEAR(preview.ResultReport().angle, -swept, 1e-3) << "the full-quality result after the release";
  EXPECT_EQ(preview.ResultReport().fast, 0);

  // Neither the wheel nor a double click zooms in crop mode.
  ::SetFocus(preview.m_hWnd);
  kp::ui::null_host::Wheel(Screen(preview, {200, 150}), 120);
  kp::ui::null_host::DoubleClick(Screen(preview, {200, 150}));
  EXPECT_EQ(preview.GetZoom(), 0.0f);
  container.DestroyWindow();
}

TEST_F(ImagePreview, OutsideCropModeTheWheelAndADoubleClickZoomAndAPickNamesTheSourcePixel) {
  CRawPreview container;
  CParamLib params;
  MakeWithGeometry(container, params, 0, {0.25f, 0, 1, 1});
  container.SetImage(TwoHalves(200, 100, kRed, kBlack), TRUE);
  CImagePreview& preview = container.Preview();
  const RECT image = preview.GetImageRect();
  ASSERT_EQ(image.left, 125) << "the cut 150 x 100 centred";
  ASSERT_EQ(image.top, 100);

  // A pick on the cut picture names the source pixel: the cut's left edge is source column 50.
  preview.pick_mode = TRUE;
  kp::ui::null_host::Click(Screen(preview, {155, 140}));
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0].x, 80);
  EXPECT_EQ(picked[0].y, 40);
  kp::ui::null_host::Click(Screen(preview, {225, 140}));
  EXPECT_EQ(picked.size(), 1u) << "a pure black pixel is not picked";
  preview.pick_mode = FALSE;

  // The wheel goes to the window with the focus, which the main window gives the view.
  ::SetFocus(preview.m_hWnd);
  kp::ui::null_host::Wheel(Screen(preview, {200, 150}), 120);
  EXPECT_EQ(preview.GetZoom(), 2.0f) << "from fit, a picture that fits goes to 200 %";
  kp::ui::null_host::Wheel(Screen(preview, {200, 150}), -120);
  EXPECT_EQ(preview.GetZoom(), 1.0f);
  kp::ui::null_host::DoubleClick(Screen(preview, {200, 150}));
  EXPECT_EQ(preview.GetZoom(), 0.0f) << "at 100 % a double click fits";
  kp::ui::null_host::DoubleClick(Screen(preview, {200, 150}));
  EXPECT_EQ(preview.GetZoom(), 1.0f) << "elsewhere it goes to 100 %";
  container.DestroyWindow();
}

// The main dialog is the container's parent: its window object is one of the suite's dialogs.
TEST_F(ImagePreview, AMiddleClickTogglesThePanesOfTheDialogHoldingTheContainerOnly) {
  CRawPreview container;
  RECT place{0, 0, 402, 302};
  ASSERT_TRUE(container.Create(&parent_wnd_, place, 22857));
  const POINT middle = Screen(container.Preview(), {200, 150});
  kp::ui::null_host::Click(middle, kp::ui::MouseButton::kMiddle);
  EXPECT_EQ(pane_toggles, 0) << "the container's parent is no dialog";

  parent_wnd_.Detach();
  CExtDialog dialog(3375);
  ASSERT_TRUE(dialog.Attach(parent_));
  kp::ui::null_host::Click(middle, kp::ui::MouseButton::kMiddle);
  EXPECT_EQ(pane_toggles, 1);
  kp::ui::null_host::Click(middle, kp::ui::MouseButton::kLeft);
  EXPECT_EQ(pane_toggles, 1) << "the left button toggles nothing";
  container.DestroyWindow();
  dialog.Detach();
  parent_wnd_.Attach(parent_);
}

TEST_F(ImagePreview, TheCropMenuLocksARatioFreesItAndResetsTheCrop) {
  CRawPreview container;
  CParamLib params;
  CImagePreview& preview = InCropMode(container, params);
  // The eleventh entry, 16:9, on a centred crop: a centred band across the whole width.
  ChooseFromMenu(preview, {200, 150}, VK_DOWN, 11);
  const float band = (200 - 300 * 9 / 16.0f) / 2 / 200;
  ExpectCrop(preview.crop_state.crop, {0, band, 1, 1 - band}, "16:9");
  ExpectCrop(StoredCrop(params), {0, band, 1, 1 - band}, "16:9 stored");
  EXPECT_EQ(notified, std::vector<UINT>({kParamCropRect}));
  int long_side = 0, short_side = 0;
  container.GetAspectRatio(&long_side, &short_side);
  EXPECT_EQ(std::pair(long_side, short_side), std::pair(16, 9));
  // The first entry frees the ratio and writes nothing.
  ChooseFromMenu(preview, {200, 150}, VK_DOWN, 1);
  container.GetAspectRatio(&long_side, &short_side);
  EXPECT_EQ(std::pair(long_side, short_side), std::pair(0, 0));
  EXPECT_EQ(notified.size(), 1u);
  // The last entry resets the crop to the whole photo and writes it.
  ChooseFromMenu(preview, {200, 150}, VK_UP, 1);
  ExpectCrop(preview.crop_state.crop, {0, 0, 1, 1}, "reset");
  EXPECT_EQ(notified, std::vector<UINT>({kParamCropRect, kParamCropRect}));
  container.DestroyWindow();
}

}  // namespace
}  // namespace kdrk
