// SPDX-License-Identifier: GPL-3.0-or-later
// The preview control's OpenGL output on the desktop host under a virtual X server (the
// software rasteriser). With the option on, a control gets a context when its window is made;
// for a table of fitted pictures (24-bit and 48-bit, with and without margins, at their own
// size and from the prescaled copy) the frame read back with glReadPixels equals, within one
// level, what a control that may not use OpenGL shows with GDI. What GDI draws in an OpenGL
// control (a picture that must be scaled and has no prescaled copy is stretched by GDI, the
// empty picture) is handed to its surface. Frames are read from the back buffer as each swap
// takes it: once swapped, that buffer's content is undefined.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_depth.h"
#include "kba/kim_fills.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/viewer/preview_ctrl.h"
#include "platform/gdi/blit.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/host_qt/tests/desktop_test_support.h"
#include "platform/ui/host_qt/tests/gl_frame_recorder.h"
#include "platform/ui/opengl.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

namespace {

using desktop_test::FrameRecorder;
using desktop_test::SwappedFrame;

constexpr int kWidth = 200, kHeight = 100;

LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A picture of random pixels; 1-bit ones get the black and white palette of a conversion.
HIMAGE RandomPicture(int width, int height, int bits, unsigned seed) {
  HIMAGE image = KIMCreateImage(width, height, bits == 1 ? 24 : bits);
  if (bits == 1) {
    const HIMAGE mono = KIMColorConvert(image, 1, KIM_DITHER_NONE, KIM_PALETTE_FIXED, 0, nullptr, nullptr);
    KIMDeleteImage(image);
    image = mono;
  }
  std::mt19937 random(seed);
  for (DWORD i = 0; i < KIMSizeImage(image); ++i) KIMGetBits(image)[i] = static_cast<BYTE>(random());
  return image;
}

// The largest difference of a channel between two images of the client's size.
int LargestDifference(HIMAGE a, HIMAGE b) {
  int largest = 0;
  for (DWORD i = 0; i < KIMSizeImage(a); ++i) {
    largest = std::max(largest, std::abs(KIMGetBits(a)[i] - KIMGetBits(b)[i]));
  }
  return largest;
}

class PreviewCtrlOpenGl : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoPreviewCtrlOpenGlTest");
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(1, 0, 100, 0);
    options_.bOpenGlSupport = 1;
    SetShellObjects({nullptr, &options_, nullptr, nullptr});
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = L"PreviewOpenGlOwner";
    RegisterClassW(&wc);
    parent_ = CreateWindowExW(0, wc.lpszClassName, L"Previews", WS_POPUP | WS_VISIBLE, 40, 40, 2 * kWidth + 30,
                              kHeight + 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent_);
    parentWnd_.Attach(parent_);
    withGdi_.ReleaseOpenGL();
    ASSERT_TRUE(withOpenGl_.Create(&parentWnd_, RECT{10, 10, 10 + kWidth, 10 + kHeight}, 100));
    ASSERT_TRUE(withGdi_.Create(&parentWnd_, RECT{20 + kWidth, 10, 20 + 2 * kWidth, 10 + kHeight}, 101));
    ASSERT_TRUE(desktop_test::PumpUntil([&] {
      QWindow* const shown = desktop_test::DesktopWindowOf(parent_);
      return shown && shown->isExposed();
    }));
  }
  void TearDown() override {
    withOpenGl_.DestroyWindow();
    withGdi_.DestroyWindow();
    parentWnd_.Detach();
    DestroyWindow(parent_);
    UnregisterClassW(L"PreviewOpenGlOwner", nullptr);
    SetShellObjects({});
    theThemeManager.Release();
    KbaDone();
  }

  // Both controls show the picture and have painted it.
  void Show(HIMAGE picture) {
    record_ = KdaLoadedImage{KDA_LOADED_IMAGE, reinterpret_cast<void*>(picture), 0};
    for (CKluPreviewCtrl* ctrl : {&withOpenGl_, &withGdi_}) {
      ctrl->SetImage(&record_, -1, FALSE);
      ctrl->UpdateWindow();
    }
    desktop_test::DispatchQueued();
  }

  // The last frame the control swapped, as a 24-bit image (bottom-up rows, 4-byte aligned,
  // as a device-independent bitmap keeps them).
  HIMAGE OpenGlFrame(const CKluPreviewCtrl& ctrl) {
    const SwappedFrame frame = frames_.Take(ctrl.m_hWnd);
    EXPECT_EQ(frame.width, kWidth) << "a frame of the client's size was swapped";
    EXPECT_EQ(frame.height, kHeight);
    const HIMAGE read = KIMCreateImage(kWidth, kHeight, 24);
    if (frame.width != kWidth || frame.height != kHeight) return read;
    for (int y = 0; y < kHeight; ++y) {
      BYTE* row = KIMGetBits(read) + static_cast<size_t>(y) * KIMGetScanBytes(read);
      const uint16_t* samples = frame.samples.data() + static_cast<size_t>(y) * kWidth * 3;
      for (int i = 0; i < kWidth * 3; ++i) row[i] = static_cast<BYTE>(samples[i] >> 8);
    }
    return read;
  }

  // What GDI left in the control's window, as a 24-bit image.
  static HIMAGE GdiPixels(const CKluPreviewCtrl& ctrl) {
    const HIMAGE read = KIMCreateImage(kWidth, kHeight, 24);
    const HDC dc = ::GetDC(ctrl.m_hWnd);
    for (int y = 0; y < kHeight; ++y) {
      BYTE* row = KIMGetBits(read) + static_cast<size_t>(kHeight - 1 - y) * KIMGetScanBytes(read);
      for (int x = 0; x < kWidth; ++x, row += 3) {
        const COLORREF colour = GetPixel(dc, x, y);
        row[0] = GetBValue(colour);
        row[1] = GetGValue(colour);
        row[2] = GetRValue(colour);
      }
    }
    ::ReleaseDC(ctrl.m_hWnd, dc);
    return read;
  }

  CKluCoordinator options_;
  kp::ui::qt_host::Scope host_;
  FrameRecorder frames_;  // after the host: it stands in front of the host's OpenGL
  HWND parent_ = nullptr;
  CWnd parentWnd_;
  CKluPreviewCtrl withOpenGl_, withGdi_;
  KdaLoadedImage record_{};
};

TEST_F(PreviewCtrlOpenGl, TheOptionAndReleaseOpenGlDecideTheContext) {
  EXPECT_NE(withOpenGl_.GetOpenGLContext(), nullptr);
  EXPECT_NE(withOpenGl_.GetOpenGLDC(), nullptr);
  EXPECT_EQ(withGdi_.GetOpenGLContext(), nullptr) << "released before its window was made";
  options_.bOpenGlSupport = 0;
  CKluPreviewCtrl optionOff;
  ASSERT_TRUE(optionOff.Create(&parentWnd_, RECT{0, 0, 50, 50}, 102));
  EXPECT_EQ(optionOff.GetOpenGLContext(), nullptr) << "the option is off";
  optionOff.DestroyWindow();
  withOpenGl_.ReleaseOpenGL();
  EXPECT_EQ(withOpenGl_.GetOpenGLContext(), nullptr);
  EXPECT_EQ(withOpenGl_.GetOpenGLDC(), nullptr);
}

TEST_F(PreviewCtrlOpenGl, TheReadBackFrameEqualsTheGdiPicture) {
  struct Case {
    const char* what;
    int width, height, bits;
    bool copied;  // a prescaled copy is made
  };
  const Case cases[] = {
      {"24-bit at the client's size", kWidth, kHeight, 24, false},
      {"24-bit at its own size with margins all round", 150, 70, 24, false},
      {"24-bit from the prescaled copy, margins above and below", 400, 150, 24, true},
      {"48-bit at its own size with margins", 120, 80, 48, false},
      {"48-bit from the prescaled copy, margins left and right", 300, 300, 48, true},
  };
  unsigned seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HIMAGE picture = RandomPicture(c.width, c.height, c.bits, seed++);
    Show(picture);
    EXPECT_EQ(withOpenGl_.GetDisplayImage() != 0, c.copied);
    const HIMAGE gl = OpenGlFrame(withOpenGl_);
    const HIMAGE gdi = GdiPixels(withGdi_);
    EXPECT_LE(LargestDifference(gl, gdi), 1);
    withOpenGl_.Clear(TRUE, FALSE);
    withGdi_.Clear(TRUE, FALSE);
    for (HIMAGE image : {picture, gl, gdi}) KIMDeleteImage(image);
  }
}

// With the 10-bit option on a screen of 30 bits the control's context has 10 bits a channel,
// and a 48-bit picture at its own size keeps them on the way (the rows go over as 16-bit
// values); the deep-screen run of these tests has such a screen.
TEST_F(PreviewCtrlOpenGl, ADeepScreenKeepsTenBitsOfA48BitPicture) {
  if (QGuiApplication::primaryScreen()->depth() < 30) GTEST_SKIP() << "the screen has no 30-bit visual";
  options_.bOpenGl10BitColorSupport = 1;
  withOpenGl_.ShowWindow(SW_HIDE);
  CKluPreviewCtrl deep;
  ASSERT_TRUE(deep.Create(&parentWnd_, RECT{10, 10, 10 + kWidth, 10 + kHeight}, 102));
  ASSERT_NE(deep.GetOpenGLContext(), nullptr);
  // 16-bit values that 10-bit levels give back exactly, nearly every level of the 1024.
  constexpr int kSide = 60;
  const HIMAGE picture = KIMCreateImage(kSide, kSide, 48);
  auto* samples = reinterpret_cast<uint16_t*>(KIMGetBits(picture));
  for (size_t i = 0; i < KIMSizeImage(picture) / 2; ++i) {
    const int level = static_cast<int>((i * 397) % 1024);
    samples[i] = static_cast<uint16_t>((level * 65535 + 511) / 1023);
  }
  record_ = KdaLoadedImage{KDA_LOADED_IMAGE, reinterpret_cast<void*>(picture), 0};
  deep.SetImage(&record_, -1, FALSE);
  deep.UpdateWindow();
  ASSERT_EQ(deep.GetDisplayImage(), 0u) << "at its own size";
  ASSERT_TRUE(wglMakeCurrent(deep.GetOpenGLDC(), deep.GetOpenGLContext()));
  GLint red = 0;
  glGetIntegerv(GL_RED_BITS, &red);
  wglMakeCurrent(nullptr, nullptr);
  EXPECT_EQ(red, 10);
  const SwappedFrame frame = frames_.Take(deep.m_hWnd);
  ASSERT_EQ(frame.width, kWidth) << "a frame of the client's size was swapped";
  ASSERT_EQ(frame.height, kHeight);
  // The picture's rows (bottom-up as the frame's, without padding) from the middle of the frame.
  std::vector<uint16_t> middle;
  for (int y = 0; y < kSide; ++y) {
    const auto first = frame.samples.begin() +
                       static_cast<std::ptrdiff_t>((((kHeight - kSide) / 2 + y) * kWidth + (kWidth - kSide) / 2) * 3);
    middle.insert(middle.end(), first, first + kSide * 3);
  }
  ASSERT_EQ(middle.size() * sizeof(uint16_t), static_cast<size_t>(KIMSizeImage(picture)));
  EXPECT_EQ(std::memcmp(middle.data(), KIMGetBits(picture), KIMSizeImage(picture)), 0);
  deep.Clear(TRUE, FALSE);
  deep.DestroyWindow();
  KIMDeleteImage(picture);
}

// On the screen the OpenGL control shows what the GDI control beside it shows: a smooth
// picture from its prescaled copy, photographed through the X server.
TEST_F(PreviewCtrlOpenGl, TheScreenShowsTheOpenGlFrameLikeTheGdiPicture) {
  const HIMAGE picture = KIMCreateImage(480, 180, 24);
  for (int y = 0; y < 180; ++y) {
    BYTE* row = KIMGetBits(picture) + static_cast<size_t>(y) * KIMGetScanBytes(picture);
    for (int x = 0; x < 480; ++x) {
      row[3 * x] = static_cast<BYTE>(x / 2);
      row[3 * x + 1] = static_cast<BYTE>(y + 40);
      row[3 * x + 2] = static_cast<BYTE>(255 - x / 2);
    }
  }
  Show(picture);
  ASSERT_NE(withOpenGl_.GetDisplayImage(), 0u);
  const std::string path = desktop_test::ScreenshotPath("preview_opengl");
  // The controls' client areas start at (50, 50) and (260, 50) on the screen.
  const auto same = [](const QImage& shot) {
    for (int y = 0; y < kHeight; y += 3) {
      for (int x = 0; x < kWidth; x += 3) {
        const QColor gl = shot.pixelColor(50 + x, 50 + y), gdi = shot.pixelColor(260 + x, 50 + y);
        if (std::abs(gl.red() - gdi.red()) > 1 || std::abs(gl.green() - gdi.green()) > 1 ||
            std::abs(gl.blue() - gdi.blue()) > 1) {
          return false;
        }
      }
    }
    return true;
  };
  QImage shot;
  EXPECT_TRUE(desktop_test::PumpUntil([&] {
    if (!kp::ui::qt_host::GrabScreenPng(path)) return false;
    shot = QImage(QString::fromStdString(path));
    return !shot.isNull() && same(shot);
  }));
  withOpenGl_.Clear(TRUE, FALSE);
  withGdi_.Clear(TRUE, FALSE);
  KIMDeleteImage(picture);
}

// The surface covers the client area, so what GDI draws in an OpenGL control (a picture that
// must be scaled and has no copy, the empty picture) reaches it too, equal to the GDI control.
TEST_F(PreviewCtrlOpenGl, WhatGdiDrawsInAnOpenGlControlReachesTheSurface) {
  const HIMAGE picture = RandomPicture(4800, 3600, 1, 7);  // too many pixels for a copy
  Show(picture);
  ASSERT_EQ(withOpenGl_.GetDisplayImage(), 0u);
  const COLORREF window = theThemeManager.GetColorScheme(TRUE)->clrWindow;
  struct Shown {
    const char* what;
    bool pictured;
  };
  for (const Shown shown : {Shown{"the stretched picture", true}, Shown{"the empty picture", false}}) {
    SCOPED_TRACE(shown.what);
    const HIMAGE withOpenGl = OpenGlFrame(withOpenGl_);
    const HIMAGE withGdi = GdiPixels(withGdi_);
    EXPECT_EQ(LargestDifference(withOpenGl, withGdi), 0);
    const BYTE* middle = KIMGetBits(withGdi) + (kHeight / 2) * KIMGetScanBytes(withGdi);
    int pictured = 0;
    for (int x = 0; x < kWidth; ++x) pictured += RGB(middle[3 * x + 2], middle[3 * x + 1], middle[3 * x]) != window;
    EXPECT_EQ(pictured > kWidth / 4, shown.pictured) << "the picture, or only the window colour, in the middle row";
    for (HIMAGE image : {withOpenGl, withGdi}) KIMDeleteImage(image);
    for (CKluPreviewCtrl* ctrl : {&withOpenGl_, &withGdi_}) {
      ctrl->Clear(TRUE, TRUE);
      ctrl->UpdateWindow();
    }
  }
  KIMDeleteImage(picture);
}

}  // namespace
