// SPDX-License-Identifier: GPL-3.0-or-later
// The standard shapes drawn through a real draw context onto a bitmap, filled and stroked,
// against cairo rendering the outline each shape claims (its curve record read back byte by
// byte): the painted pixels agree but for the edges, and the filled area is the shape's own
// (rectangles of every corner form, ellipses and pies, stars and curves).
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "kba/runtime.h"
#include "kba/style_create.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/render/draw_context.h"
#include "kba/vector/tests/cairo_outline.h"
#include "tests/support/dib_canvas.h"
#include "kba/vector/tests/shape_document.h"
#include "kba/vector/tests/shape_outline.h"
#include "kba/vector/tests/shape_records.h"

namespace {

using kelvo::test::AsRecord;
using kelvo::test::BlockLine;
using kelvo::test::NewObject;
using kelvo::test::ObjectRecordBytes;
using kelvo::test::OutlineLine;
using kelvo::test::OutlineOf;
using kelvo::test::PackedBlock;
using kelvo::test::ShapeDocument;

constexpr int kWidth = 220, kHeight = 140;
constexpr double kUnitsPerPixel = 100;
constexpr double kPi = std::numbers::pi;
// 180 x 100 pixels at (20, 20).
constexpr POINT kFrame[4] = {{2000, 2000}, {20000, 2000}, {20000, 12000}, {2000, 12000}};
constexpr double kW = 18000, kH = 10000;
constexpr uint32_t kPenWidth = 400;

using Styles = std::vector<std::pair<uint32_t, uint32_t>>;

struct Shape {
  const char* name;
  const CLSID* clsid;
  std::function<std::vector<uint8_t>(const Styles&)> record;
  double area;  // in document units², or 0 when only cairo judges
};

std::vector<Shape> Shapes() {
  const double r = 0.5 * 5000;  // half of half the shortest edge
  const auto rect = [](uint32_t corner, float radius) {
    return [=](const Styles& s) {
      return ObjectRecordBytes(50, 18000, 10000, kFrame).Put(corner).Put(radius).Finish(s);
    };
  };
  const auto ellipse = [](float start, float end) {
    return [=](const Styles& s) {
      return ObjectRecordBytes(51, 18000, 10000, kFrame).Put(start).Put(end).Put<int32_t>(0).Finish(s);
    };
  };
  const auto star = [](const Styles& s) { return kelvo::test::StarRecordBytes(18000, 10000, kFrame, 7, 0.35f, s); };
  const auto curve = [](const Styles& s) {
    const BlockLine drop{{{3000, 7000}, {3000, 1000}, {19000, 1000}, {19000, 7000}, {19000, 13000}, {3000, 13000},
                          {3000, 7000}},
                         {2, 3, 4, 2, 3, 4, 100},
                         true};
    const std::vector<uint8_t> block = PackedBlock({drop});
    return ObjectRecordBytes(54, 18000, 10000, kFrame).PutBytes(block.data(), block.size()).Finish(s);
  };
  return {
      {"plain corners", &CLSID_RectObj, rect(1, 0.5f), kW * kH},
      {"rounded corners", &CLSID_RectObj, rect(2, 0.5f), kW * kH - (4 - kPi) * r * r},
      {"corners rounded inwards", &CLSID_RectObj, rect(3, 0.5f), kW * kH - kPi * r * r},
      {"bevelled corners", &CLSID_RectObj, rect(4, 0.5f), kW * kH - 2 * r * r},
      {"plain kind with a radius 0", &CLSID_RectObj, rect(2, 0.0f), kW * kH},
      {"full ellipse", &CLSID_EllipseObj, ellipse(0, 0), kPi * kW * kH / 4},
      {"half pie", &CLSID_EllipseObj, ellipse(0, static_cast<float>(kPi)), kPi * kW * kH / 8},
      {"star", &CLSID_StarObj, star, 0},
      {"closed curve", &CLSID_CurveObj, curve, 0},
  };
}

// cairo's render of the outline, filled (even-odd) or stroked with bevel joins, without
// anti-aliasing; device coordinates name pixel centres, cairo's pixel corners.
std::vector<bool> CairoRender(const std::vector<OutlineLine>& lines, bool stroke) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  kelvo::test::AddCairoPath(cr, lines, kUnitsPerPixel, 0.5);
  if (stroke) {
    cairo_set_line_width(cr, kPenWidth / kUnitsPerPixel);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
    cairo_stroke(cr);
  } else {
    cairo_fill(cr);
  }
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::vector<bool> painted(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) painted[y * kWidth + x] = data[y * stride + x] > 127;
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return painted;
}

class ShapeDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    document_ = new ShapeDocument;
    document_->AddRef();
    mapper_ = new COrvMapper;
    mapper_->AddRef();
    mapper_->Apply(1 / kUnitsPerPixel, POINT{0, 0}, POINT{0, 0}, 0);
  }
  void TearDown() override {
    mapper_->Release();
    document_->Release();
    KbaDone();
  }
  // What the object paints on a black bitmap through a draw context on the document (the
  // test's own unless given).
  std::vector<bool> Drawn(IOrvObject* object, IUnknown* document = nullptr) {
    DibCanvas canvas(kWidth, kHeight);
    IOrvDrawContext* context = nullptr;
    // A window's device: plain GDI drawing.
    const tagDEVICETYPE window{0x401, 1, 5, 0x20004};
    EXPECT_EQ(KvdCreateDrawContext(&context, 0, canvas.dc(), mapper_, document ? document : document_, nullptr, &window,
                                   0, 0, 0, nullptr),
              S_OK);
    EXPECT_EQ(object->Draw(context), S_OK);
    context->Release();
    std::vector<bool> painted(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) painted[y * kWidth + x] = canvas.At(x, y) == RGB(255, 255, 255);
    return painted;
  }

  ShapeDocument* document_ = nullptr;
  COrvMapper* mapper_ = nullptr;
};

// The pixels where one render differs from the other with no pixel of its own value within one
// pixel in the other: differences away from the edges.
int FarApart(const std::vector<bool>& a, const std::vector<bool>& b) {
  int far = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (a[y * kWidth + x] == b[y * kWidth + x]) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const int u = x + dx, v = y + dy;
          near = u >= 0 && v >= 0 && u < kWidth && v < kHeight && b[v * kWidth + u] == a[y * kWidth + x];
        }
      far += !near;
    }
  }
  return far;
}

double Overlap(const std::vector<bool>& a, const std::vector<bool>& b, int* a_count) {
  int both = 0, either = 0;
  *a_count = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    both += a[i] && b[i];
    either += a[i] || b[i];
    *a_count += a[i];
  }
  return either ? static_cast<double>(both) / either : 1.0;
}

TEST_F(ShapeDrawing, FilledAndStrokedShapesMatchCairosRenderOfTheirOutlines) {
  uint32_t fill = 0, pen = 0;
  ASSERT_EQ(styleCreateSolidFill(&fill, document_->Styles(), RGB(255, 255, 255), kRecordFill, 0), S_OK);
  ASSERT_EQ(styleCreatePen(&pen, document_->Styles(), kNoStyle, kNoStyle, kPenWidth, RGB(255, 255, 255), 2, 0, 2, 0, 0,
                           1, kNoStyle, kNoStyle, 0),
            S_OK);
  for (const Shape& shape : Shapes()) {
    SCOPED_TRACE(shape.name);
    for (const bool stroke : {false, true}) {
      IOrvObject* object = NewObject(*shape.clsid, document_);
      ASSERT_EQ(object->ApplyRecord(AsRecord(shape.record(Styles{{stroke ? pen : fill, stroke ? 2u : 1u}}))), S_OK);
      const std::vector<OutlineLine> outline = OutlineOf(object);
      ASSERT_FALSE(outline.empty());
      int painted = 0;
      const std::vector<bool> ours = Drawn(object), theirs = CairoRender(outline, stroke);
      const double overlap = Overlap(ours, theirs, &painted);
      EXPECT_GT(overlap, stroke ? 0.85 : 0.97) << (stroke ? "stroked" : "filled");
      EXPECT_EQ(FarApart(ours, theirs), 0) << (stroke ? "stroked" : "filled");
      EXPECT_EQ(FarApart(theirs, ours), 0) << (stroke ? "stroked" : "filled");
      if (!stroke && shape.area > 0) {
        EXPECT_NEAR(painted * kUnitsPerPixel * kUnitsPerPixel / shape.area, 1.0, 0.012);
      }
      object->Release();
    }
  }
}

// A page document made by its class holds the shape's styles in its own style manager, and
// the shape draws through a draw context on that document; placed without a tool host, the
// shape's change report finds none and nothing else happens.
TEST_F(ShapeDrawing, ShapesKeepTheirStylesInADocumentMadeByItsClass) {
  void* made = nullptr;
  ASSERT_EQ(KgiCreateInstance(CLSID_DocUnknown, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvDocument, &made), S_OK);
  auto* page_document = static_cast<IOrvDocument*>(made);
  ASSERT_EQ(page_document->Create(1, 1, 1, nullptr, nullptr), S_OK);
  IOrvStyleManager* styles = nullptr;
  ASSERT_EQ(page_document->GetStyleManager(&styles), S_OK);
  uint32_t fill = 0;
  ASSERT_EQ(styleCreateSolidFill(&fill, styles, RGB(255, 255, 255), kRecordFill, 0), S_OK);
  IOrvObject* rect = NewObject(CLSID_RectObj, page_document);
  ASSERT_NE(rect, nullptr);
  ASSERT_EQ(rect->ApplyRecord(AsRecord(Shapes()[0].record(Styles{{fill, 1}}))), S_OK);
  const auto uses = [&] {
    void* style = nullptr;
    if (FAILED(styles->GetStyle(fill, &style, IID_IOrvStyle))) return 0u;
    const ULONG count = static_cast<IOrvStyle*>(style)->GetUseCount();
    static_cast<IOrvStyle*>(style)->Release();
    return static_cast<unsigned>(count);
  };
  EXPECT_EQ(uses(), 2u);
  const tagOBJECTDATA place{nullptr, nullptr, nullptr, reinterpret_cast<CAbsObject*>(this)};
  rect->SetObjectData(&place);
  EXPECT_EQ(rect->ApplyRecord(AsRecord(Shapes()[1].record(Styles{{fill, 1}}))), S_OK);
  rect->SetObjectData(nullptr);

  const std::vector<bool> painted = Drawn(rect, page_document);
  EXPECT_TRUE(painted[70 * kWidth + 110]);  // the middle
  EXPECT_FALSE(painted[21 * kWidth + 21]);  // cut off by the rounded corner
  EXPECT_FALSE(painted[5 * kWidth + 5]);
  rect->Release();
  EXPECT_EQ(uses(), 1u);
  styles->Release();
  page_document->Release();
}

}  // namespace
