// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's OpenGL surface on the desktop host under a virtual X server (the software
// rasteriser): the view renderer draws the same document into a window through OpenGL and
// into another through GDI, and the frame read back with glReadPixels at the swap equals the
// GDI window within one level: zoomed in with margins, 16-bit colour, and colour with alpha
// over the checkerboard, the hatched selection outline, an image frame with its transparency,
// solid rectangles, lines and polylines. A second paint draws the tiles from the textures kept
// per tile.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_transparency.h"
#include "kba/runtime.h"
#include "klu/editor/drawing_backends.h"
#include "klu/editor/selection_outline.h"
#include "klu/editor/tests/render_test_support.h"
#include "tests/support/picture_files.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/host_qt/tests/desktop_test_support.h"
#include "platform/ui/host_qt/tests/gl_frame_recorder.h"
#include "platform/ui/user.h"

namespace {

using render_test::RendererWindow;
using render_test::TestDocument;

constexpr int kWidth = 300, kHeight = 200;

std::vector<uint8_t> RandomBytes(size_t count, unsigned seed) {
  std::vector<uint8_t> bytes(count);
  std::mt19937 random(seed);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// The swapped frame as a 24-bit image (bottom-up rows, as the frame's).
HIMAGE FrameImage(const desktop_test::SwappedFrame& frame) {
  const HIMAGE image = KIMCreateImage(kWidth, kHeight, 24);
  if (frame.width != kWidth || frame.height != kHeight) return image;
  for (int y = 0; y < kHeight; ++y) {
    BYTE* row = KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image);
    const uint16_t* samples = frame.samples.data() + static_cast<size_t>(y) * kWidth * 3;
    for (int i = 0; i < kWidth * 3; ++i) row[i] = static_cast<BYTE>(samples[i] >> 8);
  }
  return image;
}

// What GDI left in the window.
HIMAGE WindowPixels(HWND hwnd) {
  const HIMAGE image = KIMCreateImage(kWidth, kHeight, 24);
  const HDC dc = GetDC(hwnd);
  for (int y = 0; y < kHeight; ++y) {
    BYTE* row = KIMGetBits(image) + static_cast<size_t>(kHeight - 1 - y) * KIMGetScanBytes(image);
    for (int x = 0; x < kWidth; ++x, row += 3) {
      const COLORREF colour = GetPixel(dc, x, y);
      row[0] = GetBValue(colour);
      row[1] = GetGValue(colour);
      row[2] = GetRValue(colour);
    }
  }
  ReleaseDC(hwnd, dc);
  return image;
}

int LargestDifference(HIMAGE a, HIMAGE b) {
  int largest = 0;
  for (DWORD i = 0; i < KIMSizeImage(a); ++i) largest = std::max(largest, std::abs(KIMGetBits(a)[i] - KIMGetBits(b)[i]));
  return largest;
}

// The frame as a PNG beside the test programs' folder, where the window programs put theirs.
void SaveScreenshot(HIMAGE frame, const std::string& name) {
  const std::filesystem::path folder =
      std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "screenshots";
  std::filesystem::create_directories(folder);
  imageops_test::WritePicture(frame, folder / (name + ".ppm"));
  imageops_test::RunTool({"convert", (folder / (name + ".ppm")).string(), (folder / (name + ".png")).string()});
  std::filesystem::remove(folder / (name + ".ppm"));
}

// The selection's outline as the view's selection overlay draws it, over the image only.
class OutlineOverlay final : public IroBase {
 public:
  OutlineOverlay(IrViewRenderer* renderer, CTIEDocument* document, RECT client, RECT image)
      : IroBase(renderer, kIroKindFrame | kIroTilesOnly), document_(document), client_(client), image_(image) {
    mask_.Init();
  }
  ~OutlineOverlay() override { mask_.Free(); }
  HRESULT Draw(IrDrawContext* context, const RECT*, int) override {
    return DrawSelectionOutline(mask_, document_, context, client_, image_, 0, false);
  }

 private:
  CTIEDocument* document_;
  RECT client_, image_;
  IrOutlineMask mask_;
};

// Frame 1 of a strip, drawn over the image through the strip's transparency.
class StripOverlay final : public IroBase {
 public:
  StripOverlay(IrViewRenderer* renderer, HIMAGE strip) : IroBase(renderer, kIroKindFrame), strip_(strip) {}
  HRESULT Draw(IrDrawContext* context, const RECT*, int count) override {
    // Drawn once a frame, when asked for the first of its two lists (margins, then tiles): a
    // second draw would blend the frame over itself.
    if (++draws_ % 2 == 0 || count == 0) return S_OK;
    return context->DrawImageFrame(strip_, 1, 60, 70, 40, 30);
  }

 private:
  HIMAGE strip_;
  int draws_ = 0;
};

// Solid outlines: a rectangle with inclusive corners, lines without their end points, a polyline.
class ShapesOverlay final : public IroBase {
 public:
  explicit ShapesOverlay(IrViewRenderer* renderer) : IroBase(renderer, kIroKindFrame) {}
  HRESULT Draw(IrDrawContext* context, const RECT*, int) override {
    context->SetStyle(5);
    context->DrawRectangle(30, 25, 90, 60);
    context->SetStyle(6);
    context->DrawLine(100, 30, 180, 30);
    context->DrawLine(110, 40, 110, 120);
    const POINT path[] = {{130, 50}, {200, 50}, {200, 110}, {140, 110}};
    context->DrawPolyline(path, 4);
    return S_OK;
  }
};

// A strip of three 40 × 30 frames, its transparency running from clear to opaque.
HIMAGE MakeStrip() {
  const HIMAGE strip = KIMCreateImage(120, 30, 24);
  const HIMAGE transparency = KIMCreateImage(120, 30, 8);
  std::mt19937 random(9);
  for (DWORD i = 0; i < KIMSizeImage(strip); ++i) KIMGetBits(strip)[i] = static_cast<BYTE>(random());
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 120; ++x) KIMGetBits(transparency)[y * KIMGetScanBytes(transparency) + x] = static_cast<BYTE>(x * 2 + y);
  }
  KIMSetImageTransparentEx(strip, transparency);
  return strip;
}

class RendererOpenGl : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    ASSERT_EQ(gl_.renderer.AttachSurface(gl_.Hwnd(), CreateOpenGlSurface(SIrSurfaceColours{}, false)), S_OK)
        << "no OpenGL context on the virtual X server";
    ASSERT_EQ(gdi_.renderer.AttachSurface(gdi_.Hwnd(), CreateGdiSurface(SIrSurfaceColours{})), S_OK);
    SetWindowPos(gdi_.Hwnd(), nullptr, kWidth + 20, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_TRUE(desktop_test::PumpUntil([&] {
      QWindow* const shown = desktop_test::DesktopWindowOf(gl_.Hwnd());
      return shown && shown->isExposed();
    }));
  }
  void TearDown() override {
    gl_.renderer.Detach();
    gdi_.renderer.Detach();  // its back buffer is an image of the library's
    KbaDone();
  }

  // Both windows show their own copy of the picture in the image rectangle; the largest
  // difference between the OpenGL frame and the GDI window.
  int Compare(const std::vector<uint8_t>& pixels, int width, int height, TIEImageBufferType type,
              const std::vector<uint8_t>& alpha, const RECT& image, const char* screenshot = nullptr,
              const std::vector<uint8_t>& selection = {}, HIMAGE strip = 0, bool shapes = false) {
    const TIEImageBufferType alpha_type = TIEBytesPerChannel(type) == 2 ? TIEImageBufferType_Gray16 : TIEImageBufferType_Gray8;
    TestDocument on_gl(pixels, width, height, type, alpha, alpha_type);
    TestDocument on_gdi(pixels, width, height, type, alpha, alpha_type);
    EXPECT_EQ(on_gl.Opened(), S_OK);
    gl_.Show(on_gl.Get(), image);
    gdi_.Show(on_gdi.Get(), image);
    std::vector<IroBase*> outlines;
    if (!selection.empty()) {
      for (auto [window, document] : {std::pair{&gl_, &on_gl}, std::pair{&gdi_, &on_gdi}}) {
        EXPECT_EQ(document->Select(selection, width, height), S_OK);
        outlines.push_back(new OutlineOverlay(&window->renderer, document->Get(), window->Client(), image));
        EXPECT_EQ(outlines.back()->Show(), S_OK);
      }
    }
    if (strip) {
      for (RendererWindow* window : {&gl_, &gdi_}) {
        outlines.push_back(new StripOverlay(&window->renderer, strip));
        EXPECT_EQ(outlines.back()->Show(), S_OK);
      }
    }
    if (shapes) {
      for (RendererWindow* window : {&gl_, &gdi_}) {
        outlines.push_back(new ShapesOverlay(&window->renderer));
        EXPECT_EQ(outlines.back()->Show(), S_OK);
      }
    }
    gl_.Repaint();
    gdi_.Repaint();
    const HIMAGE frame = FrameImage(frames_.Take(gl_.Hwnd()));
    const HIMAGE window = WindowPixels(gdi_.Hwnd());
    const int difference = LargestDifference(frame, window);
    if (screenshot) SaveScreenshot(frame, screenshot);
    // Painted again, every tile comes from its texture and the frame is the same.
    gl_.Repaint();
    const HIMAGE again = FrameImage(frames_.Take(gl_.Hwnd()));
    EXPECT_EQ(LargestDifference(frame, again), 0);
    for (IroBase* outline : outlines) ReleaseOverlay(outline);
    gl_.renderer.ReleaseDocument();
    gdi_.renderer.ReleaseDocument();
    for (HIMAGE i : {frame, window, again}) KIMDeleteImage(i);
    return difference;
  }

  kp::ui::qt_host::Scope host_;
  desktop_test::FrameRecorder frames_;  // after the host: it stands in front of the host's OpenGL
  RendererWindow gl_{kWidth, kHeight};
  RendererWindow gdi_{kWidth, kHeight};
};

TEST_F(RendererOpenGl, TheFrameEqualsTheGdiWindow) {
  // 8-bit colour at 200 %, the background all round.
  EXPECT_LE(Compare(RandomBytes(120 * 80 * 3, 1), 120, 80, TIEImageBufferType_BGR8, {}, RECT{20, 15, 259, 174}), 1);
  // 16-bit colour at 300 %, cut by the window's right and bottom edges.
  EXPECT_LE(Compare(RandomBytes(100 * 70 * 6, 2), 100, 70, TIEImageBufferType_BGR16, {}, RECT{10, 5, 309, 214}), 1);
  // Colour with alpha at 100 % over the checkerboard.
  EXPECT_LE(Compare(RandomBytes(130 * 90 * 3, 3), 130, 90, TIEImageBufferType_BGR8, RandomBytes(130 * 90, 4),
                    RECT{30, 40, 159, 129}, "editor_opengl_alpha_frame"),
            1);
  // 16-bit colour with 16-bit alpha at 200 %: OpenGL blends the whole 16-bit samples of its
  // RGBA texture, GDI the high bytes of colour and alpha with integer division, each of which
  // cuts up to one level: within three.
  EXPECT_LE(Compare(RandomBytes(90 * 60 * 6, 6), 90, 60, TIEImageBufferType_BGR16, RandomBytes(90 * 60 * 2, 7),
                    RECT{40, 20, 219, 139}),
            3);
  // The hatched outline of a selection at 200 %.
  std::vector<uint8_t> selection(120 * 80, 0);
  for (int y = 10; y < 70; ++y) {
    for (int x = 15 + y / 3; x < 100 - (y % 17); ++x) selection[static_cast<size_t>(y) * 120 + x] = 255;
  }
  EXPECT_LE(Compare(RandomBytes(120 * 80 * 3, 5), 120, 80, TIEImageBufferType_BGR8, {}, RECT{20, 15, 259, 174},
                    "editor_opengl_outline_frame", selection),
            1);
  // An image frame drawn with its transparency over the image.
  const HIMAGE strip = MakeStrip();
  EXPECT_LE(Compare(RandomBytes(120 * 80 * 3, 8), 120, 80, TIEImageBufferType_BGR8, {}, RECT{20, 15, 139, 94}, nullptr,
                    {}, strip),
            1);
  KIMDeleteImage(strip);
  // Solid rectangles, lines and polylines cover the same pixels.
  EXPECT_LE(Compare(std::vector<uint8_t>(250 * 150 * 3, 200), 250, 150, TIEImageBufferType_BGR8, {}, RECT{0, 0, 249, 149},
                    "editor_opengl_shapes_frame", {}, 0, true),
            1);
}

}  // namespace
