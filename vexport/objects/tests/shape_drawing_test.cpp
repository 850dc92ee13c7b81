// SPDX-License-Identifier: GPL-3.0-or-later
// Shapes drawing themselves on a real 24-bit bitmap: the shadow in its colour at its offset
// under the object, nothing for an update rectangle the bounds do not meet, a black silhouette
// that leaves the styles as they were, and a plain upright ellipse drawn as the device's own
// ellipse while a turned one goes through the shape renderer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "vexport/objects/rect_shapes.h"
#include "vexport/view/mapper.h"
#include "vexport/view/shape_renderer.h"
#include "tests/support/test_support.h"

namespace {

using namespace vexport;

constexpr int kWidth = 200;
constexpr int kHeight = 120;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A white 200 x 120 bitmap under a mapper of 1000 document units a pixel from (0, 0).
struct Canvas {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  CSheetUnit sheet;
  tagUNIT unit{0, nullptr, nullptr, 1, 1, 0};
  view::CScrMapper* mapper = new view::CScrMapper;
  Canvas() {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::memset(bits, 0xFF, static_cast<size_t>(((kWidth * 24 + 31) / 32) * 4) * kHeight);
    previous = SelectObject(dc, bitmap);
    sheet.page = {0, 0, 210000, 297000};
    const RECT client{0, 0, kWidth, kHeight};
    mapper->OInit(&sheet, &unit, &client);
    mapper->ZoomSet(254, 10, 0);
    RECT view{0, 0, kWidth * 1000, kHeight * 1000};
    mapper->SetView(&view);
  }
  ~Canvas() {
    mapper->Release();
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  std::vector<COLORREF> All() const {
    std::vector<COLORREF> pixels;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) pixels.push_back(At(x, y));
    return pixels;
  }
};

const POINT kBox[4] = {{40000, 20000}, {120000, 20000}, {120000, 80000}, {40000, 80000}};

void Dress(CKWObject* object, int32_t pen_kind) {
  CFillStyle fill;
  fill.SetType(CFillStyle::kSolid);
  const CColor red(kRed);
  fill.SetColor(&red);
  object->SetFillStyle(&fill, nullptr);
  CPenStyle pen;
  pen.SetKind(pen_kind);
  pen.SetColor(CColor(RGB(0, 0, 0)));
  object->SetPenStyle(&pen, nullptr);
}

TEST(ShapeDrawingTest, TheShadowLiesUnderTheObjectAtItsOffset) {
  Canvas canvas;
  CRectangle rect;
  rect.SetCorners(kBox, nullptr);
  Dress(&rect, CPenStyle::kNoLine);
  CShadowStyle shadow;
  shadow.SetShadowKind(1);
  shadow.SetColor(CColor(kBlue));
  shadow.SetXOffset(10000);
  shadow.SetYOffset(5000);
  rect.SetShadowStyle(&shadow, nullptr);
  const RECT away{150000, 90000, 190000, 110000};
  EXPECT_EQ(rect.Draw(canvas.dc, canvas.mapper, &away, nullptr), 0);
  EXPECT_EQ(canvas.At(80, 50), RGB(255, 255, 255)) << "nothing drawn outside the update";
  const RECT all{0, 0, 200000, 120000};
  EXPECT_EQ(rect.Draw(canvas.dc, canvas.mapper, &all, nullptr), 1);
  EXPECT_EQ(canvas.At(80, 50), kRed);
  EXPECT_EQ(canvas.At(125, 82), kBlue) << "the shadow beyond the object's corner";
  EXPECT_EQ(canvas.At(45, 82), RGB(255, 255, 255)) << "the shadow moved right";
  EXPECT_EQ(canvas.At(30, 50), RGB(255, 255, 255));
}

TEST(ShapeDrawingTest, ASilhouetteIsBlackAndTheStylesStay) {
  Canvas canvas;
  CRectangle rect;
  rect.SetCorners(kBox, nullptr);
  Dress(&rect, CPenStyle::kSolid);
  const RECT all{0, 0, 200000, 120000};
  EXPECT_EQ(rect.DrawContent(canvas.dc, canvas.mapper, &all, nullptr, 1), 1);
  EXPECT_EQ(canvas.At(80, 50), RGB(0, 0, 0));
  EXPECT_EQ(rect.GetFillStyle()->GetColor().GetRGB(1), kRed);
}

TEST(ShapeDrawingTest, APlainEllipseIsTheDevicesOwnAndATurnedOneIsRendered) {
  CCircle ellipse;
  ellipse.SetCorners(kBox, nullptr);
  Dress(&ellipse, CPenStyle::kSolid);
  const RECT all{0, 0, 200000, 120000};
  Canvas drawn;
  ellipse.DrawContent(drawn.dc, drawn.mapper, &all, nullptr, 0);
  Canvas direct;
  const HBRUSH brush = CreateSolidBrush(kRed);
  const HPEN pen = CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
  const HGDIOBJ old_brush = SelectObject(direct.dc, brush);
  const HGDIOBJ old_pen = SelectObject(direct.dc, pen);
  Ellipse(direct.dc, 40, 20, 120, 80);
  SelectObject(direct.dc, old_brush);
  SelectObject(direct.dc, old_pen);
  DeleteObject(brush);
  DeleteObject(pen);
  EXPECT_EQ(drawn.All(), direct.All());

  // Turned by 30 degrees the ellipse is drawn from its outline: the same area, other pixels.
  ellipse.Rotate({80000, 50000}, 30.0f, nullptr);
  Canvas turned;
  ellipse.DrawContent(turned.dc, turned.mapper, &all, nullptr, 0);
  EXPECT_NE(turned.All(), direct.All());
  EXPECT_EQ(turned.At(80, 50), kRed);
}

// A blue bottom-up 24-bit bitmap of 200 x 120 pixels as a drawing context's device bitmap.
struct Background {
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  static constexpr int kStride = ((kWidth * 24 + 31) / 32) * 4;
  std::vector<uint8_t> bits = std::vector<uint8_t>(static_cast<size_t>(kStride) * kHeight);
  view::ShapeContext context;
  explicit Background(int32_t quality) {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) Pixel(x, y)[0] = 255;
    context.quality = quality;
    context.bitmap = &header;
    context.bits = bits.data();
  }
  // Blue, green, red of the pixel (y from the top).
  uint8_t* Pixel(int x, int y) { return bits.data() + static_cast<size_t>(kHeight - 1 - y) * kStride + 3 * x; }
};

// A red ellipse whose transparency ramp runs from white on its left to black on its right fades
// from the blue under it into red as ImageMagick composes red over blue through the same ramp;
// outside the ellipse the blue stays, and anti-aliased edges mix with the blue under them.
TEST(ShapeDrawingTest, ATransparencyRampBlendsTheObjectIntoWhatLiesUnderIt) {
  CCircle ellipse;
  ellipse.SetCorners(kBox, nullptr);
  Dress(&ellipse, CPenStyle::kNoLine);
  CFillStyle ramp;
  ramp.SetType(CFillStyle::kLinear);
  ramp.AddColorStop(CColor(RGB(255, 255, 255)), 0, 1);
  ramp.AddColorStop(CColor(RGB(0, 0, 0)), 100, 1);
  ramp.SetParamB(255);
  ellipse.SetTransparencyStyle(&ramp, nullptr);
  const auto run = kelvo::test::RunProgram(
      "/usr/local/bin/convert",
      {"-size", "200x120", "xc:blue", "-size", "200x120", "xc:red", "(", "-size", "200x120", "xc:black", "(",
       "-size", "61x81", "gradient:black-white", "-rotate", "-90", ")", "-geometry", "+40+20", "-composite", ")",
       "-composite", "-depth", "8", "rgb:-"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  ASSERT_EQ(run.out.size(), 3u * kWidth * kHeight);
  for (const int32_t quality : {view::kQualityFull, view::kQualitySmooth}) {
    SCOPED_TRACE(quality);
    Canvas canvas;
    Background under(quality);
    const RECT all{0, 0, 200000, 120000};
    ASSERT_EQ(ellipse.Draw(canvas.dc, canvas.mapper, &all, &under.context), 1);
    int worst = 0;
    for (int x = 42; x <= 118; ++x) {
      const uint8_t* theirs = reinterpret_cast<const uint8_t*>(run.out.data()) + 3 * (50 * kWidth + x);
      worst = std::max({worst, std::abs(under.Pixel(x, 50)[2] - theirs[0]), std::abs(under.Pixel(x, 50)[0] - theirs[2])});
    }
    EXPECT_LE(worst, 8) << "across the middle row";
    int darkest = 2 * 255;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) darkest = std::min(darkest, under.Pixel(x, y)[0] + under.Pixel(x, y)[2]);
    EXPECT_GE(darkest, 255 - 8) << "every pixel, edges too, mixes only the blue under it and the red";
    EXPECT_GT(under.Pixel(115, 50)[2], 200) << "red on the right";
    EXPECT_GT(under.Pixel(45, 50)[0], 200) << "blue on the left";
    EXPECT_EQ(under.Pixel(42, 22)[0], 255) << "outside the ellipse";
    EXPECT_EQ(under.Pixel(42, 22)[2], 0);
    EXPECT_EQ(canvas.At(80, 50), RGB(255, 255, 255)) << "the device context is left alone";
  }
}

}  // namespace
