// SPDX-License-Identifier: GPL-3.0-or-later
// The GDI surface on real headless windows: what it refuses before its buffers exist, XOR
// drawing that a second pass takes back pixel for pixel (the window dumped by the host before
// and after), alpha fills only in the back buffer, the mask batch inverting the window once,
// and a 16-bit tile with alpha blended over the checkerboard by its high bytes. With OpenGL
// asked for on a host without it, the view still gets a GDI surface.
#include "klu/editor/drawing_backends.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kba/tie_tiles.h"
#include "kba/kim_transparency.h"
#include "klu/editor/tests/render_test_support.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/ui/host_null.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using render_test::PixelOf;
using render_test::RendererWindow;
using render_test::SamePixels;

constexpr int kWidth = 160, kHeight = 120;

struct HeldContext {
  IrDrawContext* context = nullptr;
  ~HeldContext() {
    if (context) context->Release();
  }
};

// Random pixels put on the window, so that every drawn pixel shows.
void PaintNoise(HWND hwnd, unsigned seed) {
  const HIMAGE noise = KIMCreateImage(kWidth, kHeight, 24);
  std::mt19937 random(seed);
  for (DWORD i = 0; i < KIMSizeImage(noise); ++i) KIMGetBits(noise)[i] = static_cast<BYTE>(random());
  const kp::gdi::BitmapDC source(KIMGetBitmap(noise));
  const HDC window = GetDC(hwnd);
  BitBlt(window, 0, 0, kWidth, kHeight, source.Get(), 0, 0, SRCCOPY);
  ReleaseDC(hwnd, window);
  KIMDeleteImage(noise);
}

std::string Dump(HWND hwnd, const fs::path& path) {
  EXPECT_TRUE(kp::ui::null_host::DumpSurfacePng(hwnd, path.string()));
  return kelvo::test::ReadFileBytes(path);
}

// Every primitive in every style, and the hatch through a one-bit mask.
void DrawEverything(IrDrawContext* context, HDC maskDC) {
  const POINT path[] = {{5, 100}, {40, 60}, {80, 110}, {120, 70}};
  for (int style = 1; style <= 7; ++style) {
    context->SetStyle(style);
    const int o = style * 3;
    context->DrawLine(2 + o, 2, 150, 40 + o);
    context->DrawPolyline(path, 4);
    context->DrawRectangle(10 + o, 10 + o, 90 - o, 70 - o);
    context->DrawEllipse(30, 20 + o, 140 - o, 100);
    context->DrawHandle(100 + o, 30 + o);
  }
  context->DrawMaskHatch(20, 15, 100, 80, maskDC, nullptr, nullptr, 0, 0, kWidth, kHeight, 0, 0, 3, 5);
}

class GdiSurface : public testing::Test {
 protected:
  kp::ui::null_host::Scope host_;
  RendererWindow window_{kWidth, kHeight};
  std::unique_ptr<IrSurfaceDevice> surface_{CreateGdiSurface(SIrSurfaceColours{})};
};

TEST_F(GdiSurface, RefusesToDrawBeforeItsFirstResize) {
  ASSERT_TRUE(window_.Hwnd());
  EXPECT_EQ(surface_->Attach(nullptr), E_INVALIDARG);
  ASSERT_EQ(surface_->Attach(window_.Hwnd()), S_OK);
  EXPECT_EQ(surface_->Attach(window_.Hwnd()), E_UNEXPECTED);
  IrDrawContext* buffer = nullptr;
  EXPECT_EQ(surface_->BeginFrame(&buffer, nullptr), E_UNEXPECTED);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(surface_->ClearBackground(), E_UNEXPECTED);
  EXPECT_EQ(surface_->ClearOutside(RECT{0, 0, 5, 5}), E_UNEXPECTED);
  render_test::TestDocument document(std::vector<uint8_t>(64 * 64 * 3, 1), 64, 64, TIEImageBufferType_BGR8);
  ASSERT_EQ(document.Get()->Zoomed_SetZoom(SIZE{64, 64}), S_OK);
  ITIETiled* image = nullptr;
  ITIETiled* alpha = nullptr;
  ASSERT_EQ(document.Get()->Zoomed_Query(&image, &alpha), S_OK);
  uint64_t cache = 0;
  EXPECT_EQ(surface_->DrawImageTile(RECT{0, 0, 63, 63}, image, alpha, 0, 0, true, &cache), E_UNEXPECTED);
  EXPECT_EQ(surface_->GetWidth(), 0);
  // Every resize asks for a full redraw, also to the same size.
  for (int round = 0; round < 2; ++round) {
    int redraw = 0;
    EXPECT_EQ(surface_->Resize(kWidth, kHeight, &redraw), S_OK);
    EXPECT_EQ(redraw, 1);
  }
  EXPECT_EQ(surface_->DrawImageTile(RECT{0, 0, 63, 63}, nullptr, nullptr, 0, 0, true, &cache), E_INVALIDARG);
  EXPECT_EQ(surface_->DrawImageTile(RECT{0, 0, 63, 63}, image, alpha, 0, 0, true, &cache), S_OK);
  EXPECT_EQ(surface_->DeleteTileCache(cache), S_FALSE);
  TIETiledRelease(image);
  TIETiledRelease(alpha);
  EXPECT_EQ(surface_->Detach(), S_OK);
  EXPECT_EQ(surface_->Detach(), E_UNEXPECTED);
}

TEST_F(GdiSurface, XorDrawingTwiceRestoresEveryPixelOfTheWindow) {
  ASSERT_EQ(surface_->Attach(window_.Hwnd()), S_OK);
  int redraw = 0;
  ASSERT_EQ(surface_->Resize(kWidth, kHeight, &redraw), S_OK);
  PaintNoise(window_.Hwnd(), 3);
  const fs::path dir = kelvo::test::MakeTempDir("xor");
  const std::string before = Dump(window_.Hwnd(), dir / "before.png");
  HeldContext xor_context;
  ASSERT_EQ(surface_->GetXorContext(&xor_context.context, nullptr), S_OK);
  // The hatch takes its mask from a DC of its own here, a one-bit bitmap with a block set.
  const HBITMAP bits = CreateBitmap(kWidth, kHeight, 1, 1, nullptr);
  const kp::gdi::BitmapDC block(bits);
  PatBlt(block.Get(), 0, 0, kWidth, kHeight, BLACKNESS);
  PatBlt(block.Get(), 30, 25, 70, 50, WHITENESS);
  DrawEverything(xor_context.context, block.Get());
  const std::string once = Dump(window_.Hwnd(), dir / "once.png");
  EXPECT_NE(once, before) << "the first pass draws";
  DrawEverything(xor_context.context, block.Get());
  EXPECT_EQ(Dump(window_.Hwnd(), dir / "twice.png"), before) << "the second pass erases it exactly";
  DeleteObject(bits);
}

TEST_F(GdiSurface, AlphaFillsBlendOnlyIntoTheBackBuffer) {
  ASSERT_EQ(surface_->Attach(window_.Hwnd()), S_OK);
  int redraw = 0;
  ASSERT_EQ(surface_->Resize(kWidth, kHeight, &redraw), S_OK);
  PaintNoise(window_.Hwnd(), 5);
  const HIMAGE before = window_.Grab();
  for (const bool xorContext : {false, true}) {
    HeldContext context;
    ASSERT_EQ(xorContext ? surface_->GetXorContext(&context.context, nullptr) : surface_->GetWindowContext(&context.context),
              S_OK);
    EXPECT_EQ(context.context->FillRectAlpha(0, 0, kWidth, kHeight, RGB(255, 0, 0), 0.5f), S_OK);
  }
  const HIMAGE untouched = window_.Grab();
  EXPECT_TRUE(SamePixels(before, untouched));
  // Into the buffer over the background colour 0x737373, then shown.
  IrDrawContext* buffer = nullptr;
  ASSERT_EQ(surface_->BeginFrame(&buffer, nullptr), S_OK);
  ASSERT_EQ(surface_->ClearBackground(), S_OK);
  EXPECT_EQ(buffer->FillRectAlpha(10, 20, 30, 40, RGB(255, 0, 32), 0.25f), S_OK);
  EXPECT_EQ(buffer->FillRectAlpha(100, 20, 10, 10, RGB(255, 255, 255), 7.0f), S_OK) << "clamped to 1";
  ASSERT_EQ(surface_->EndFrame(RECT{0, 0, kWidth - 1, kHeight - 1}, buffer), S_OK);
  const HIMAGE shown = window_.Grab();
  const auto near = [](uint32_t got, uint32_t want) {
    for (int shift : {0, 8, 16}) {
      if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > 1) return false;
    }
    return true;
  };
  // 0.25 × (255, 0, 32) + 0.75 × 0x73 = (150, 86, 94).
  EXPECT_TRUE(near(PixelOf(shown, 10, 20), 0x96565E)) << std::hex << PixelOf(shown, 10, 20);
  EXPECT_TRUE(near(PixelOf(shown, 39, 59), 0x96565E));
  EXPECT_EQ(PixelOf(shown, 40, 59), 0x737373u);
  EXPECT_EQ(PixelOf(shown, 105, 25), 0xFFFFFFu);
  for (HIMAGE image : {before, untouched, shown}) KIMDeleteImage(image);
}

TEST_F(GdiSurface, TheOutermostMaskBatchInvertsTheWindowOnce) {
  ASSERT_EQ(surface_->Attach(window_.Hwnd()), S_OK);
  int redraw = 0;
  ASSERT_EQ(surface_->Resize(kWidth, kHeight, &redraw), S_OK);
  PaintNoise(window_.Hwnd(), 9);
  const HIMAGE before = window_.Grab();
  ASSERT_EQ(surface_->BeginMask(), S_OK);
  ASSERT_EQ(surface_->BeginMask(), S_OK);
  EXPECT_TRUE(surface_->IsMaskActive());
  {
    HeldContext mask;
    ASSERT_EQ(surface_->GetMaskContext(&mask.context), S_OK);
    mask.context->SetStyle(3);  // a white brush: the handle's inside is set
    mask.context->DrawHandle(50, 50);
  }
  ASSERT_EQ(surface_->EndMask(), S_OK);
  const HIMAGE inner = window_.Grab();
  EXPECT_TRUE(SamePixels(before, inner)) << "nothing before the outermost end";
  ASSERT_EQ(surface_->EndMask(), S_OK);
  EXPECT_FALSE(surface_->IsMaskActive());
  EXPECT_EQ(surface_->EndMask(), E_UNEXPECTED) << "an end without a begin";
  const HIMAGE after = window_.Grab();
  EXPECT_EQ(PixelOf(after, 50, 50), PixelOf(before, 50, 50) ^ 0xFFFFFFu);
  EXPECT_EQ(PixelOf(after, 47, 53), PixelOf(before, 47, 53) ^ 0xFFFFFFu);
  EXPECT_EQ(PixelOf(after, 60, 50), PixelOf(before, 60, 50));
  EXPECT_EQ(PixelOf(after, 10, 10), PixelOf(before, 10, 10));
  // The mask was cleared: another batch with nothing drawn changes nothing.
  surface_->BeginMask();
  surface_->EndMask();
  const HIMAGE again = window_.Grab();
  EXPECT_TRUE(SamePixels(after, again));
  for (HIMAGE image : {before, inner, after, again}) KIMDeleteImage(image);
}

// Frame 1 of a strip of three 10-pixel frames, through the strip's transparency: opaque
// pixels show the frame, clear ones what lay below, half-clear ones the blend of both.
TEST_F(GdiSurface, AnImageFrameIsCompositedOverTheWindowByItsTransparency) {
  ASSERT_EQ(surface_->Attach(window_.Hwnd()), S_OK);
  const HIMAGE strip = KIMCreateImage(30, 10, 24);
  const HIMAGE transparency = KIMCreateImage(30, 10, 8);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 30; ++x) {
      BYTE* p = imageops_test::PixelAt(strip, x, y);
      p[0] = static_cast<BYTE>(x < 10 || x >= 20 ? 0 : 200);  // blue only in frame 1
      p[1] = 10;
      p[2] = 20;
      *imageops_test::PixelAt(transparency, x, y) = static_cast<BYTE>(y < 3 ? 255 : y < 6 ? 0 : 128);
    }
  }
  ASSERT_TRUE(KIMSetImageTransparentEx(strip, transparency));
  PaintNoise(window_.Hwnd(), 12);
  const HIMAGE before = window_.Grab();
  HeldContext window;
  ASSERT_EQ(surface_->GetWindowContext(&window.context), S_OK);
  ASSERT_EQ(window.context->DrawImageFrame(strip, 1, 40, 50, 10, 10), S_OK);
  EXPECT_EQ(window.context->DrawImageFrame(strip, 3, 40, 50, 10, 10), E_INVALIDARG) << "past the strip";
  const HIMAGE after = window_.Grab();
  EXPECT_EQ(PixelOf(after, 42, 51), 0x140AC8u) << "opaque: the frame";
  EXPECT_EQ(PixelOf(after, 42, 54), PixelOf(before, 42, 54)) << "clear: what lay below";
  const uint32_t below = PixelOf(before, 45, 58);
  const auto blend = [](int source, int back) { return static_cast<uint32_t>((source * 128 + back * 127) / 255); };
  EXPECT_EQ(PixelOf(after, 45, 58),
            blend(20, below >> 16) << 16 | blend(10, (below >> 8) & 0xFF) << 8 | blend(200, below & 0xFF));
  EXPECT_EQ(PixelOf(after, 50, 51), PixelOf(before, 50, 51)) << "beside the frame nothing changes";
  for (HIMAGE i : {strip, before, after}) KIMDeleteImage(i);
}

// 16-bit colour with 16-bit alpha: each channel's high byte over the checkerboard of 8-pixel
// cells (0xC0C0C0 where the cell parities differ, white elsewhere), at magnification 2.
TEST_F(GdiSurface, SixteenBitTilesWithAlphaBlendTheirHighBytesOverTheCheckerboard) {
  ASSERT_EQ(surface_->Attach(window_.Hwnd()), S_OK);
  int redraw = 0;
  ASSERT_EQ(surface_->Resize(kWidth, kHeight, &redraw), S_OK);
  constexpr int kSide = 40;
  std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 6);
  auto* samples = reinterpret_cast<uint16_t*>(pixels.data());
  for (int i = 0; i < kSide * kSide; ++i) {
    samples[i * 3] = 0x10FF;      // blue: high byte 0x10
    samples[i * 3 + 1] = 0x80FF;  // green 0x80
    samples[i * 3 + 2] = 0xF000;  // red 0xF0
  }
  std::vector<uint8_t> alpha(static_cast<size_t>(kSide) * kSide * 2);
  for (size_t i = 0; i < alpha.size(); i += 2) {
    alpha[i] = 0xFF;  // the low byte is left out
    alpha[i + 1] = 100;
  }
  render_test::TestDocument document(pixels, kSide, kSide, TIEImageBufferType_BGR16, alpha, TIEImageBufferType_Gray16);
  ASSERT_EQ(document.Opened(), S_OK);
  ASSERT_EQ(document.Get()->Document_SetDisplayTypes(CTIEImageBufferTypes(TIEImageBufferType_BGR16)), S_OK);
  ASSERT_EQ(document.Get()->Zoomed_SetZoom(SIZE{kSide, kSide}), S_OK);
  ITIETiled* image = nullptr;
  ITIETiled* zoomed_alpha = nullptr;
  ASSERT_EQ(document.Get()->Zoomed_Query(&image, &zoomed_alpha), S_OK);
  ASSERT_NE(zoomed_alpha, nullptr);
  STIETiledGeometry g;
  TIETiledGetGeometry(image, g);
  ASSERT_EQ(g.eType, TIEImageBufferType_BGR16);
  IrDrawContext* buffer = nullptr;
  ASSERT_EQ(surface_->BeginFrame(&buffer, nullptr), S_OK);
  ASSERT_EQ(surface_->DrawImageTile(RECT{0, 0, 2 * kSide - 1, 2 * kSide - 1}, image, zoomed_alpha, 0, 0, true, nullptr),
            S_OK);
  ASSERT_EQ(surface_->EndFrame(RECT{0, 0, kWidth - 1, kHeight - 1}, buffer), S_OK);
  // The zoomed tile's own samples (the engine's blend may move a low bit), as the surface reads them.
  STIETilePixels tile, alpha_tile;
  ASSERT_EQ(TIETiledLockTile(image, 0, 0, tile), S_OK);
  ASSERT_EQ(TIETiledLockTile(zoomed_alpha, 0, 0, alpha_tile), S_OK);
  const int blue = tile.pPixels[1], green = tile.pPixels[3], red = tile.pPixels[5], a = alpha_tile.pPixels[1];
  TIETiledReleaseTile(image, tile);
  TIETiledReleaseTile(zoomed_alpha, alpha_tile);
  TIETiledRelease(image);
  TIETiledRelease(zoomed_alpha);
  EXPECT_NEAR(red, 0xF0, 2);
  EXPECT_NEAR(a, 100, 1);
  const HIMAGE shown = window_.Grab();
  const auto blend = [&](int source, int back) { return (source * a + back * (255 - a)) / 255; };
  const auto expected = [&](int back) {
    return static_cast<uint32_t>(blend(red, back)) << 16 | blend(green, back) << 8 | blend(blue, back);
  };
  EXPECT_EQ(PixelOf(shown, 0, 0), expected(0xFF));   // u ^ v = 0: the second colour
  EXPECT_EQ(PixelOf(shown, 8, 0), expected(0xC0));   // cell parities differ
  EXPECT_EQ(PixelOf(shown, 8, 8), expected(0xFF));
  EXPECT_EQ(PixelOf(shown, 79, 71), expected(0xC0));
  EXPECT_EQ(PixelOf(shown, 80, 0), 0u) << "outside the tile nothing is drawn";
  KIMDeleteImage(shown);
}

// With the OpenGL option on, on a host that can make no OpenGL context, the view still gets a
// GDI surface, silently, and draws with it.
TEST(ViewSurface, WithOpenGlAskedForButNoContextTheViewDrawsThroughGdi) {
  kp::ui::null_host::Scope host;
  CKluCoordinator options;
  options.bOpenGlSupport = 1;
  SetShellObjects({nullptr, &options, nullptr, nullptr});
  {
    RendererWindow window(kWidth, kHeight);
    IrSurfaceDevice* surface = nullptr;
    EXPECT_EQ(CreateViewSurface(nullptr, &surface), E_INVALIDARG);
    std::unique_ptr<IrSurfaceDevice> opengl(CreateOpenGlSurface(SIrSurfaceColours{}, false));
    EXPECT_EQ(opengl->Attach(window.Hwnd()), E_FAIL);
    ASSERT_EQ(CreateViewSurface(window.Hwnd(), &surface), S_OK);
    std::unique_ptr<IrSurfaceDevice> chosen(surface);
    EXPECT_FALSE(chosen->IsAccelerated());
    EXPECT_TRUE(chosen->SupportsXorOverlays());
    CTIEImageBufferTypes types;
    chosen->GetDisplayBufferTypes(types);
    EXPECT_TRUE(types[TIEImageBufferType_BGR8]);
    EXPECT_FALSE(types[TIEImageBufferType_BGR16]);
    chosen->Detach();
  }
  SetShellObjects({});
}

}  // namespace
