// SPDX-License-Identifier: GPL-3.0-or-later
// The preview's overlays on the desktop host under a virtual X server (the software
// rasteriser): two previews side by side, one drawing through OpenGL and one through GDI, show
// the same photo with the same overlay, and the screen photographed through the X server shows
// the same pixels in both, within a level or two where the dotted lines and the pie's edge are
// smoothed. The overlays: the crop frame with its handle and each kind of guides on a photo
// turned by a few angles, the develop's progress pie, and the clipped-pixel display with and
// without the pie.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "kba/kim.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "kdrk/preview/raw_preview.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/gdi/blit.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/host_qt/tests/desktop_test_support.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace kdrk {
namespace {

constexpr int kWidth = 320, kHeight = 240;
// Where the two previews lie on the screen: the parent's client area starts at (40, 40).
constexpr POINT kOpenGlAt{50, 50}, kGdiAt{60 + kWidth, 50};
// A level of difference that still counts as the same colour, and how many pixels may differ
// by more (where a smoothed edge falls a little differently).
constexpr int kLevels = 2, kStrayPixels = 40;

// Smooth colours whose right part is clipped white in every channel, and a dark corner clipped
// to black.
HIMAGE Photo() {
  constexpr int w = 360, h = 240;
  const HIMAGE image = KIMCreateImage(w, h, 24);
  for (int y = 0; y < h; ++y) {
    BYTE* row = KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image);
    for (int x = 0; x < w; ++x) {
      const bool clipped = x > 300, dark = x < 30 && y < 30;
      row[3 * x] = clipped ? 255 : dark ? 0 : static_cast<BYTE>(60 + x / 2);
      row[3 * x + 1] = clipped ? 255 : dark ? 0 : static_cast<BYTE>(40 + y / 2);
      row[3 * x + 2] = clipped ? 255 : dark ? 0 : static_cast<BYTE>(200 - x / 3);
    }
  }
  return image;
}

bool DottedBlue(const QColor& c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }

struct Overlay {
  const char* what;
  bool crop_mode;
  float angle;
  CropRect crop;
  int guides;
  int progress;
  bool clipped;
};

class OverlayOpenGl : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoKdrkOverlayOpenGlTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(1, 0, 100, 0);
    desktop_test::RegisterFaceClass(L"KdrkOverlayOwner");
    parent_ = CreateWindowExW(0, L"KdrkOverlayOwner", L"Overlays", WS_POPUP | WS_VISIBLE, 40, 40, 2 * kWidth + 30,
                              kHeight + 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent_);
    parent_wnd_.Attach(parent_);
    ASSERT_TRUE(desktop_test::PumpUntil([&] {
      QWindow* const shown = desktop_test::DesktopWindowOf(parent_);
      return shown && shown->isExposed();
    }));
  }
  void TearDown() override {
    parent_wnd_.Detach();
    DestroyWindow(parent_);
    UnregisterClassW(L"KdrkOverlayOwner", nullptr);
    theThemeManager.Release();
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaDone();
  }

  // A preview at `at` (screen) showing the photo with the overlay; OpenGL as the main
  // application's choice says when the preview's window is made.
  std::unique_ptr<CRawPreview> Show(const Overlay& o, POINT at, bool opengl) {
    KbaSaveRegBOOLW(L"Preferences\\General", L"OpenGlSupport", opengl, 0);
    auto preview = std::make_unique<CRawPreview>();
    // The previews' frames lie one pixel outside their client areas.
    RECT place{at.x - 41, at.y - 41, at.x - 41 + kWidth + 2, at.y - 41 + kHeight + 2};
    EXPECT_TRUE(preview->Create(&parent_wnd_, place, 22857));
    CImagePreview& view = preview->Preview();
    view.crop_state.SetAngle(o.angle);
    view.crop_state.crop = o.crop;
    preview->SetImage(Photo(), TRUE);
    if (o.crop_mode) preview->ToggleCropMode();
    preview->SetGuideMode(o.guides, FALSE);
    if (o.clipped) preview->ToggleBlowouts();
    preview->SetProgressPos(o.progress);
    preview->RefreshPreview();
    ::UpdateWindow(view.m_hWnd);
    return preview;
  }

  HWND parent_ = nullptr;
  CWnd parent_wnd_;
  kp::ui::qt_host::Scope host_;
};

// How many pixels of the two previews differ by more than the levels allowed, and how many on
// the GDI side are the dotted blue, the pie's dark disk and the clipped display's yellow.
struct Compared {
  int differing = 0, blue = 0, disk = 0, yellow = 0;
};

Compared Compare(const QImage& shot) {
  Compared c;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const QColor gl = shot.pixelColor(kOpenGlAt.x + x, kOpenGlAt.y + y);
      const QColor gdi = shot.pixelColor(kGdiAt.x + x, kGdiAt.y + y);
      c.blue += DottedBlue(gdi);
      c.disk += std::abs(gdi.red() - 64) < 3 && std::abs(gdi.green() - 64) < 3 && std::abs(gdi.blue() - 64) < 3;
      c.yellow += gdi.red() > 250 && gdi.green() > 250 && gdi.blue() < 5;
      if (std::abs(gl.red() - gdi.red()) > kLevels || std::abs(gl.green() - gdi.green()) > kLevels ||
          std::abs(gl.blue() - gdi.blue()) > kLevels) {
        ++c.differing;
      }
    }
  }
  return c;
}

TEST_F(OverlayOpenGl, TheScreenShowsTheSameOverlayDrawnThroughOpenGlAndThroughGdi) {
  const Overlay overlays[] = {
      {"the crop frame with thirds", true, 0, {0.1f, 0.15f, 0.8f, 0.9f}, 2, 0, false},
      {"turned a little, golden ratio, with the pie", true, 7.5f, {0.2f, 0.2f, 0.8f, 0.8f}, 1, 40, false},
      {"turned back, quarters", true, -20, {0.25f, 0.3f, 0.75f, 0.7f}, 3, 0, false},
      {"the frame and handle alone", true, 3, {0, 0, 1, 1}, 0, 0, false},
      {"the pie over the cut photo", false, 0, {0.1f, 0, 0.9f, 1}, 0, 75, false},
      {"the clipped pixels", false, 0, {0, 0, 1, 1}, 0, 0, true},
      {"the clipped pixels under the pie", false, 0, {0, 0, 1, 1}, 0, 90, true},
  };
  for (const Overlay& o : overlays) {
    SCOPED_TRACE(o.what);
    const std::unique_ptr<CRawPreview> gl = Show(o, kOpenGlAt, true), gdi = Show(o, kGdiAt, false);
    ASSERT_TRUE(gl->Preview().DrawsWithOpenGl());
    ASSERT_FALSE(gdi->Preview().DrawsWithOpenGl());
    const std::string path = desktop_test::ScreenshotPath(std::string("kdrk_overlay_") + o.what);
    Compared c;
    const bool same = desktop_test::PumpUntil([&] {
      if (!kp::ui::qt_host::GrabScreenPng(path)) return false;
      const QImage shot(QString::fromStdString(path));
      if (shot.isNull()) return false;
      c = Compare(shot);
      // What each overlay draws shows, so that a screen not yet drawn does not pass.
      return c.differing <= kStrayPixels && (c.blue > 200) == o.crop_mode && (c.disk > 20) == (o.progress > 0) &&
             (c.yellow > 1000) == o.clipped;
    });
    EXPECT_TRUE(same) << c.differing << " pixels differ; through GDI " << c.blue << " dotted blue, " << c.disk
                      << " of the pie's disk, " << c.yellow << " clipped yellow";
    gl->DestroyWindow();
    gdi->DestroyWindow();
  }
}

}  // namespace
}  // namespace kdrk
