// SPDX-License-Identifier: GPL-3.0-or-later
// The draw context over a real style manager, mapper and device contexts: its state and path
// operations, fills and strokes drawn plainly on a DIB section, in outline mode, through a clip
// path and into a recording export sink, linked bitmaps read from their files and read again
// when they change, the choice of the rasterisation on image targets, the supersampled fill
// against cairo's anti-aliased fill of the same outline, and gradient and bitmap fills with
// dashed, arrowed pens against the outline output drawing the same record directly.
#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "kba/runtime.h"
#include "kba/kim_transparency.h"
#include "kba/style_create.h"
#include "kba/vector/geometry/outline_output.h"
#include "kba/vector/pdf/export_sink.h"
#include "kba/vector/pen/device_outline_renderer.h"
#include "kba/vector/render/draw_context.h"
#include "kba/vector/render/path_bounds.h"
#include "kba/vector/render/style_lookup.h"
#include "tests/support/dib_canvas.h"
#include "tests/support/test_support.h"
#include "kba/vector/tests/image_target.h"
#include "kba/vector/tests/quiet_export_sink.h"
#include "kba/vector/tests/style_document.h"
#include "kba/vector/tests/test_paths.h"

namespace {

using kelvo::test::NewPolyPolyline;
using kelvo::test::NewRectangle;
using kelvo::test::StyleDocument;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
// A window device: plain GDI for direct drawing, supersampled 4 x 4 on image targets of class 6.
constexpr tagDEVICETYPE kWindow{0x401, 1, 5, 0x20004};

// A sink that keeps what each DrawPath was given.
class RecordingSink final : public QuietExportSink {
 public:
  struct Drawn {
    std::vector<tagFPOINT> points;
    int fill_kind = -1;
    uint32_t fill_color = 0;
    int pen_width = -1;
  };
  EXPORT_ERROR DrawPath() override {
    Drawn drawn;
    const tagFMEGAPLINE_RT& line = CurrentPath->lines[0];
    drawn.points.assign(line.points, line.points + line.count);
    if (fill_style_) drawn.fill_kind = fill_style_->pFillData->kind, drawn.fill_color = fill_style_->pFillData->color.value;
    if (pen_style_) drawn.pen_width = pen_style_->data->nWidth;
    drawn_.push_back(drawn);
    return EXPORT_OK;
  }
  EXPORT_ERROR PlaceImage(HIMAGE image, const RECT& rect, int) override {
    placed_.push_back({rect, KIMWidth(image), KIMHeight(image)});
    return EXPORT_OK;
  }
  SIZE ImagePixelsFor(const RECT&, int) const override { return keeps_; }
  SIZE keeps_{};
  struct Placed {
    RECT rect;
    int width, height;
  };
  std::vector<Placed> placed_;

  std::vector<Drawn> drawn_;
  // The packs are set only while a path is drawn.
  bool PacksTakenBack() const { return !fill_style_ && !pen_style_; }
};

class DrawContexts : public ::testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    document_ = new StyleDocument;
    document_->AddRef();
    mapper_ = new COrvMapper;
    mapper_->AddRef();
    mapper_->Apply(0.01, POINT{0, 0}, POINT{0, 0}, 0);  // 100 document units a pixel
  }
  void TearDown() override {
    mapper_->Release();
    document_->Release();
    KbaDone();
  }

  IOrvDrawContext* Make(DWORD flags, HDC dc, const RECT* clip, const tagDEVICETYPE* device, HIMAGE target = 0,
                        CExportBase* sink = nullptr) {
    IOrvDrawContext* context = nullptr;
    EXPECT_EQ(KvdCreateDrawContext(&context, flags, dc, mapper_, document_, clip, device, target, 0, 0, sink), S_OK);
    return context;
  }
  uint32_t Fill(COLORREF color) {
    uint32_t id = 0;
    EXPECT_EQ(styleCreateSolidFill(&id, document_->Styles(), color, kRecordFill, 0), S_OK);
    return id;
  }
  // join 0 miter, 1 round, 2 bevel; cap 0 flat.
  uint32_t Pen(uint32_t width, COLORREF color, uint32_t join, uint32_t miter = 4) {
    uint32_t id = 0;
    EXPECT_EQ(styleCreatePen(&id, document_->Styles(), kNoStyle, kNoStyle, width, color, join, 0, miter, 0, 0, 1,
                             kNoStyle, kNoStyle, 0),
              S_OK);
    return id;
  }
  // Renders the poly-polyline as a drawing object does, with `paint` the fill, stroke or both.
  HRESULT Draw(IOrvDrawContext* context, tagMEGAPPLINE_RT* mppl, uint32_t pen, uint32_t fill,
               HRESULT (IOrvDrawContext::*paint)() = &IOrvDrawContext::StrokeAndFillPath) {
    uint32_t old_pen = 0, old_fill = 0;
    context->SelectStyle(pen, kSelectPen, &old_pen);
    context->SelectStyle(fill, kSelectFill, &old_fill);
    context->BeginPath();
    context->AddPolyPolyline(mppl);
    context->EndPath();
    const HRESULT result = (context->*paint)();
    context->AbortPath();
    context->SelectStyle(old_pen, kSelectPen, nullptr);
    context->SelectStyle(old_fill, kSelectFill, nullptr);
    mtFreeMegaline(mppl);
    return result;
  }

  StyleDocument* document_ = nullptr;
  COrvMapper* mapper_ = nullptr;
};

TEST_F(DrawContexts, KeepTheirStateAndGiveBackASavedOne) {
  DibCanvas canvas(8, 8);
  IOrvDrawContext* context = Make(0, canvas.dc(), nullptr, nullptr);
  const uint32_t* words = nullptr;
  ASSERT_EQ(context->GetDeviceType(&words), S_OK);
  EXPECT_EQ(words[0], kDeviceTakesPaths);
  EXPECT_EQ(words[1], 1u);
  EXPECT_EQ(words[2], 4u);
  RECT clip{1, 1, 1, 1};
  EXPECT_EQ(context->GetClipRect(&clip), S_FALSE);
  EXPECT_EQ(clip.left | clip.top | clip.right | clip.bottom, 0);
  IOrvColorTransform* color = reinterpret_cast<IOrvColorTransform*>(1);
  EXPECT_EQ(context->GetColorTransform(&color), S_FALSE);
  EXPECT_EQ(color, nullptr);

  struct Select {
    int kind;
    HRESULT result;
    uint32_t previous;
  };
  const Select selects[] = {{kSelectPen, S_OK, 0}, {kSelectFill, S_OK, 1}, {kSelectThird, S_OK, kNoStyle},
                            {kSelectFourth, S_OK, kNoStyle}, {0, E_INVALIDARG, 77}, {5, E_INVALIDARG, 77}};
  for (const Select& s : selects) {
    uint32_t old = 77;
    EXPECT_EQ(context->SelectStyle(5, s.kind, &old), s.result) << s.kind;
    EXPECT_EQ(old, s.previous) << s.kind;
  }

  EXPECT_EQ(context->SaveState(FALSE), E_FAIL);
  ImageTarget image(4, 4);
  EXPECT_EQ(context->SaveState(TRUE), S_OK);
  context->SetTarget(image.dc(), image.image(), 0, 3);
  uint32_t flags = 0;
  context->GetFlags(&flags);
  EXPECT_EQ(flags, kTargetIs24Bit);
  context->SelectStyle(9, kSelectPen, nullptr);
  EXPECT_EQ(context->SaveState(FALSE), S_OK);
  HDC dc = nullptr;
  HIMAGE target = 1;
  int value = -1;
  context->GetTarget(&dc, &target, nullptr, &value);
  EXPECT_EQ(dc, canvas.dc());
  EXPECT_EQ(target, HIMAGE{0});
  EXPECT_EQ(value, 0);
  context->GetFlags(&flags);
  EXPECT_EQ(flags, 0u);
  uint32_t pen = 0;
  context->SelectStyle(5, kSelectPen, &pen);
  EXPECT_EQ(pen, 5u);  // as selected before the save
  context->Release();

}

TEST_F(DrawContexts, PathOperationsNeedThePathTheyWorkOn) {
  DibCanvas canvas(8, 8);
  IOrvDrawContext* context = Make(0, canvas.dc(), nullptr, nullptr);
  tagMEGAPPLINE_RT* square = NewRectangle(0, 0, 100, 100);
  EXPECT_EQ(context->EndPath(), E_UNEXPECTED);
  EXPECT_EQ(context->AddPolyPolyline(square), E_UNEXPECTED);
  EXPECT_EQ(context->ClearPath(), E_INVALIDARG);
  EXPECT_EQ(context->GetPath(nullptr), E_INVALIDARG);
  EXPECT_EQ(context->SetClipPath(nullptr, 1), E_NOTIMPL);
  EXPECT_EQ(context->SelectClipPath(2), E_NOTIMPL);

  // An empty path leaves no current path, and nothing to fill.
  EXPECT_EQ(context->BeginPath(), S_OK);
  EXPECT_EQ(context->EndPath(), S_OK);
  IOrvPath* path = reinterpret_cast<IOrvPath*>(1);
  EXPECT_EQ(context->GetPath(&path), S_FALSE);
  EXPECT_EQ(path, nullptr);
  EXPECT_EQ(context->FillPath(), S_FALSE);

  // The context keeps a copy: the caller's poly-polyline stays the caller's.
  context->BeginPath();
  EXPECT_EQ(context->AddPolyPolyline(square), S_OK);
  square->lines[0].points[1].x = 7;
  context->EndPath();
  ASSERT_EQ(context->GetPath(&path), S_OK);
  ORVPATHPOS at = nullptr;
  path->GetFirst(&at);
  tagMEGAPPLINE_RT* kept = nullptr;
  path->GetNext(&at, &kept);
  EXPECT_EQ(kept->lines[0].points[1].x, 100);
  EXPECT_EQ(context->SelectClipPath(0), S_OK);
  context->AbortPath();
  EXPECT_EQ(context->FillPath(), S_FALSE);
  EXPECT_EQ(context->SetPath(path), S_OK);
  context->ReleasePath(path);
  EXPECT_EQ(context->GetPath(&path), S_OK);
  context->ReleasePath(path);
  mtFreeMegaline(square);

  IOrvPathCreator* creator = nullptr;
  ASSERT_EQ(context->CreatePathCreator(&creator), S_OK);
  creator->Release();
  context->Release();
}

TEST_F(DrawContexts, FillAndStrokeWithTheSelectedStylesOnADeviceContext) {
  // A rectangle from (10, 10) to (50, 30) pixels, a pen 4 pixels wide centred on its edges.
  struct Case {
    const char* name;
    uint32_t join;
    COLORREF corner;  // the outermost corner pixel (8, 8)
    LONG far;         // the right and bottom end
  };
  // The stroker's round join is one cubic per corner, which reaches the corner pixel.
  const Case cases[] = {{"miter", 0, kGreen, 51}, {"bevel", 2, 0, 51}, {"round", 1, kGreen, 51}};
  for (const Case& c : cases) {
    DibCanvas canvas(64, 48);
    IOrvDrawContext* context = Make(0, canvas.dc(), nullptr, &kWindow);
    EXPECT_EQ(Draw(context, NewRectangle(1000, 1000, 5000, 3000), Pen(400, kGreen, c.join), Fill(kRed)), S_OK);
    EXPECT_EQ(canvas.At(30, 20), kRed) << c.name;
    EXPECT_EQ(canvas.At(30, 10), kGreen) << c.name;
    EXPECT_EQ(canvas.At(8, 8), c.corner) << c.name;
    const RECT painted = canvas.Painted();
    EXPECT_EQ(painted.left, 8) << c.name;
    EXPECT_EQ(painted.right, c.far) << c.name;
    EXPECT_EQ(painted.bottom, c.far - 20) << c.name;
    context->Release();
  }

  // Only the fill, or only the pen.
  DibCanvas canvas(64, 48);
  IOrvDrawContext* context = Make(0, canvas.dc(), nullptr, &kWindow);
  EXPECT_EQ(Draw(context, NewRectangle(1000, 1000, 5000, 3000), Pen(400, kGreen, 0), Fill(kRed),
                 &IOrvDrawContext::StrokePath),
            S_OK);
  EXPECT_EQ(canvas.At(30, 20), 0u);
  EXPECT_EQ(canvas.At(30, 10), kGreen);
  EXPECT_EQ(Draw(context, NewRectangle(1000, 1000, 5000, 3000), Pen(400, kGreen, 0), Fill(kBlue),
                 &IOrvDrawContext::FillPath),
            S_OK);
  EXPECT_EQ(canvas.At(30, 20), kBlue);
  EXPECT_EQ(canvas.At(30, 9), kGreen);
  context->Release();
}

// A number of a style of another class, selected as the pen or the fill, draws as no style: its
// data is never read as the other kind's (a fill's data read as a pen runs past its end).
TEST_F(DrawContexts, AStyleOfAnotherClassDrawsAsNoStyle) {
  struct Case {
    const char* name;
    bool crossed_pen, crossed_fill;
    COLORREF inside, edge;
  };
  const Case cases[] = {{"fill as the pen", true, false, kRed, kRed},
                        {"pen as the fill", false, true, 0, kGreen},
                        {"both crossed", true, true, 0, 0}};
  for (const Case& c : cases) {
    const uint32_t pen = Pen(400, kGreen, 0), fill = Fill(kRed);
    DibCanvas canvas(64, 48);
    IOrvDrawContext* context = Make(0, canvas.dc(), nullptr, &kWindow);
    EXPECT_EQ(Draw(context, NewRectangle(1000, 1000, 5000, 3000), c.crossed_pen ? Fill(kBlue) : pen,
                   c.crossed_fill ? Pen(400, kBlue, 0) : fill),
              S_OK)
        << c.name;
    EXPECT_EQ(canvas.At(30, 20), c.inside) << c.name;
    EXPECT_EQ(canvas.At(30, 9), c.edge == kRed ? 0u : c.edge) << c.name;
    EXPECT_EQ(canvas.At(30, 11), c.edge) << c.name;
    context->Release();
  }
}

TEST_F(DrawContexts, ContoursInsideContoursOfOnePolyPolylineAreHoles) {
  // Even-odd, as the export sink fills: a square inside a square, and a square inside that.
  DibCanvas canvas(64, 64);
  IOrvDrawContext* context = Make(0, canvas.dc(), nullptr, &kWindow);
  tagMEGAPPLINE_RT* nested = NewPolyPolyline({{{{500, 500}, {5500, 500}, {5500, 5500}, {500, 5500}, {500, 500}}, true},
                                              {{{1500, 1500}, {4500, 1500}, {4500, 4500}, {1500, 4500}, {1500, 1500}}, true},
                                              {{{2500, 2500}, {3500, 2500}, {3500, 3500}, {2500, 3500}, {2500, 2500}}, true}});
  EXPECT_EQ(Draw(context, nested, kNoStyle, Fill(kRed), &IOrvDrawContext::FillPath), S_OK);
  EXPECT_EQ(canvas.At(10, 30), kRed);
  EXPECT_EQ(canvas.At(20, 30), 0u);
  EXPECT_EQ(canvas.At(30, 30), kRed);
  context->Release();
}

TEST_F(DrawContexts, OutlineModeTracesInBlueAndOtherModesRefuse) {
  DibCanvas canvas(64, 48);
  IOrvDrawContext* outline = Make(kDrawOutline, canvas.dc(), nullptr, &kWindow);
  EXPECT_EQ(Draw(outline, NewRectangle(1000, 1000, 5000, 3000), Pen(400, kGreen, 0), Fill(kRed)), S_OK);
  EXPECT_EQ(canvas.At(30, 10), kBlue);
  EXPECT_EQ(canvas.At(30, 20), 0u);
  EXPECT_EQ(canvas.At(30, 9), 0u);  // a hairline, not the pen's width
  const POINT quad[] = {{1000, 1000}, {2000, 1000}, {2000, 2000}, {1000, 2000}};
  EXPECT_EQ(outline->DrawPlaceholder(quad), S_FALSE);
  outline->Release();

  IOrvDrawContext* refused = Make(7, canvas.dc(), nullptr, &kWindow);
  EXPECT_EQ(Draw(refused, NewRectangle(1000, 1000, 5000, 3000), Pen(400, kGreen, 0), Fill(kRed)), E_FAIL);
  refused->Release();
}

TEST_F(DrawContexts, AClipPathLimitsEveryPlainRendering) {
  DibCanvas canvas(64, 48);
  IOrvDrawContext* context = Make(0, canvas.dc(), nullptr, &kWindow);
  IOrvPath* clip = nullptr;
  ASSERT_EQ(CreatePath(&clip), S_OK);
  clip->Add(NewRectangle(0, 0, 3000, 4800));
  EXPECT_EQ(context->SetClipPath(clip, 0), S_OK);
  clip->Release();
  Draw(context, NewRectangle(1000, 1000, 5000, 3000), kNoStyle, Fill(kRed));
  EXPECT_EQ(canvas.At(25, 20), kRed);
  EXPECT_EQ(canvas.At(35, 20), 0u);
  EXPECT_LE(canvas.Painted().right, 30);
  // Clipping ends with the clip path, and the device context's own clip is as before.
  EXPECT_EQ(context->SetClipPath(nullptr, 0), S_OK);
  Draw(context, NewRectangle(1000, 1000, 5000, 3000), kNoStyle, Fill(kRed));
  EXPECT_EQ(canvas.At(35, 20), kRed);
  context->Release();
}

TEST_F(DrawContexts, AnExportSinkGetsEachPolyPolylineInDeviceUnitsWithThePacks) {
  RecordingSink sink;
  IOrvDrawContext* context = Make(0, nullptr, nullptr, &kWindow, 0, &sink);
  const uint32_t fill = Fill(kRed), pen = Pen(400, kGreen, 0);
  uint32_t old = 0;
  context->SelectStyle(pen, kSelectPen, &old);
  context->SelectStyle(fill, kSelectFill, &old);
  context->BeginPath();
  tagMEGAPPLINE_RT* first = NewRectangle(1000, 1000, 5000, 3000);
  tagMEGAPPLINE_RT* second = NewPolyPolyline({{{{0, 0}, {250, 350}}}});
  context->AddPolyPolyline(first);
  context->AddPolyPolyline(second);
  context->EndPath();
  EXPECT_EQ(context->StrokePath(), S_OK);
  EXPECT_EQ(context->StrokeAndFillPath(), S_OK);
  EXPECT_TRUE(sink.PacksTakenBack());
  mtFreeMegaline(first);
  mtFreeMegaline(second);
  ASSERT_EQ(sink.drawn_.size(), 4u);
  EXPECT_FLOAT_EQ(sink.drawn_[0].points[2].x, 50.0f);
  EXPECT_FLOAT_EQ(sink.drawn_[0].points[2].y, 30.0f);
  EXPECT_FLOAT_EQ(sink.drawn_[1].points[1].x, 2.5f);
  EXPECT_FLOAT_EQ(sink.drawn_[1].points[1].y, 3.5f);
  // Stroking alone gives the pen and no fill; both give both.
  EXPECT_EQ(sink.drawn_[0].fill_kind, -1);
  EXPECT_EQ(sink.drawn_[0].pen_width, 400);
  EXPECT_EQ(sink.drawn_[2].fill_kind, 1);
  EXPECT_EQ(sink.drawn_[2].fill_color, kRed);
  EXPECT_EQ(sink.drawn_[3].pen_width, 400);
  EXPECT_EQ(sink.CurrentPath->lines[0].count, 2);
  context->Release();
}

TEST_F(DrawContexts, ImageTargetsOfTheHighestClassFollowTheRasterisationMode) {
  const RECT whole{0, 0, 6400, 4800};
  struct Case {
    const char* name;
    uint32_t raster;
    bool drawn;
    bool smooth;  // some edge pixels between the colours
  };
  const Case cases[] = {{"mode 0 draws nothing", 0x00004, false, false},
                        {"mode 1 draws plainly", 0x10004, true, false},
                        {"mode 2 supersamples", 0x20004, true, true}};
  for (const Case& c : cases) {
    ImageTarget target(64, 48);
    const tagDEVICETYPE device{kOutputBitmap, 1, 6, c.raster};
    IOrvDrawContext* context = Make(0, target.dc(), &whole, &device, target.image());
    EXPECT_EQ(Draw(context, NewPolyPolyline({{{{1000, 1000}, {5000, 1300}, {3000, 4000}, {1000, 1000}}, true}}),
                   kNoStyle, Fill(RGB(0, 0, 255)), &IOrvDrawContext::FillPath),
              S_OK);
    int full = 0, partial = 0;
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) {
        const COLORREF p = target.At(x, y);
        full += p == RGB(0, 0, 255);
        partial += p != 0 && p != RGB(0, 0, 255);
      }
    }
    EXPECT_EQ(full > 0, c.drawn) << c.name;
    EXPECT_EQ(partial > 0, c.smooth) << c.name;
    context->Release();
  }
}

// A star of many thin spikes: much edge for little area, where an aliased fill is far from an
// anti-aliased one.
std::vector<POINT> Star(double cx, double cy, double outer, double inner, int spikes) {
  std::vector<POINT> points;
  for (int i = 0; i <= 2 * spikes; ++i) {
    const double angle = M_PI * i / spikes + 0.1;
    const double r = i % 2 ? inner : outer;
    points.push_back({static_cast<LONG>(std::lround(cx + r * std::cos(angle))),
                      static_cast<LONG>(std::lround(cy + r * std::sin(angle)))});
  }
  return points;
}

TEST_F(DrawContexts, ASupersampledFillMatchesCairosAntiAliasedFill) {
  constexpr int kWidth = 120, kHeight = 100;
  const std::vector<POINT> star = Star(6000, 5000, 4500, 1700, 17);
  ImageTarget target(kWidth, kHeight);
  const RECT whole{0, 0, kWidth * 100, kHeight * 100};
  const tagDEVICETYPE device{kOutputBitmap, 1, 6, 0x20004};
  IOrvDrawContext* context = Make(0, target.dc(), &whole, &device, target.image());
  Draw(context, NewPolyPolyline({{star, true}}), kNoStyle, Fill(RGB(255, 255, 255)), &IOrvDrawContext::FillPath);
  context->Release();

  // Device coordinates name pixel centres, cairo's name pixel corners: cairo draws half a pixel
  // further on.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  for (const POINT& p : star) cairo_line_to(cr, p.x / 100.0 + 0.5, p.y / 100.0 + 0.5);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_surface_flush(surface);
  const unsigned char* theirs = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  double difference = 0;
  int edges = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int cairo = theirs[y * stride + x];
      difference += std::abs(GetRValue(target.At(x, y)) - cairo);
      edges += cairo > 0 && cairo < 255;
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  ASSERT_GT(edges, 1000);  // nearly a tenth of the image lies on an edge
  EXPECT_LT(difference / (kWidth * kHeight), 2.0) << difference / (kWidth * kHeight);
}

TEST_F(DrawContexts, SupersampledStrokesLieOverTheFillAndOneBitTargetsTakeTheMask) {
  const RECT whole{0, 0, 6400, 4800};
  const tagDEVICETYPE device{kOutputBitmap, 1, 6, 0x20004};
  ImageTarget target(64, 48);
  IOrvDrawContext* context = Make(0, target.dc(), &whole, &device, target.image());
  // A 4-pixel pen on a rectangle turned a little, so that its edges are slanted.
  tagMEGAPPLINE_RT* turned = NewPolyPolyline({{{{1000, 1200}, {5000, 1000}, {5100, 3000}, {1100, 3200}, {1000, 1200}}, true}});
  EXPECT_EQ(Draw(context, turned, Pen(400, kGreen, 0), Fill(kRed)), S_OK);
  EXPECT_EQ(target.At(30, 20), kRed);   // inside, clear of the pen
  EXPECT_EQ(target.At(30, 11), kGreen);  // on the top edge, in the pen
  int blended = 0;
  for (int x = 0; x < 64; ++x) {
    for (int y = 0; y < 48; ++y) {
      const COLORREF p = target.At(x, y);
      blended += GetRValue(p) == 0 && GetGValue(p) > 0 && GetGValue(p) < 255;  // the pen's outer fringe
    }
  }
  EXPECT_GT(blended, 40);
  context->Release();

  const HIMAGE mask = KIMCreateImage(64, 48, 1);
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = SelectObject(dc, KIMGetBitmap(mask));
  context = Make(0, dc, &whole, &device, mask);
  uint32_t flags = 0;
  context->GetFlags(&flags);
  EXPECT_EQ(flags, kTargetIs1Bit);
  EXPECT_EQ(Draw(context, NewRectangle(1000, 1000, 5000, 3000), kNoStyle, Fill(kRed), &IOrvDrawContext::FillPath),
            S_OK);
  const auto bit = [&](int x, int y) {
    const BYTE* row = KIMGetBits(mask) + (KIMHeight(mask) - 1 - y) * KIMGetScanBytes(mask);
    return (row[x / 8] >> (7 - x % 8)) & 1;
  };
  EXPECT_EQ(bit(30, 20), 1);
  EXPECT_EQ(bit(5, 5), 0);
  EXPECT_EQ(bit(55, 20), 0);
  context->Release();
  SelectObject(dc, previous);
  DeleteDC(dc);
  KIMDeleteImage(mask);
}

TEST_F(DrawContexts, APostMatrixCarriesTheDeviceBoundsWithTheDrawing) {
  // Device bounds (0, 0, 100, 50); a quarter turn and a shift make them (0, 0, 50, 100). A square
  // about (8000, 2500) lands at pixel (25, 80), inside the turned bounds and outside the first.
  ImageTarget target(64, 120);
  const RECT clip{0, 0, 10000, 5000};
  const tagDEVICETYPE device{kOutputBitmap, 1, 6, 0x20004};
  for (const bool turned : {false, true}) {
    IOrvDrawContext* context = Make(0, target.dc(), &clip, &device, target.image());
    const tagTRANSFORMMATRIX2D quarter{0, 1, -1, 0, 50, 0};
    if (turned) {
      EXPECT_EQ(context->Transform(nullptr, &quarter, nullptr, nullptr, 1.0f), S_OK);
    } else {
      mapper_->Modify(nullptr, &quarter, nullptr, nullptr, 1.0f);  // the drawing turns, the bounds stay
    }
    Draw(context, NewRectangle(7800, 2300, 8200, 2700), kNoStyle, Fill(kRed), &IOrvDrawContext::FillPath);
    EXPECT_EQ(target.At(25, 80), turned ? kRed : 0u) << turned;
    mapper_->Apply(0.01, POINT{0, 0}, POINT{0, 0}, 0);
    context->Release();
  }
}

TEST_F(DrawContexts, WithoutAClipRectangleSupersamplingReachesOnlyTheFirstPixel) {
  ImageTarget target(16, 16);
  const tagDEVICETYPE device{kOutputBitmap, 1, 6, 0x20004};
  IOrvDrawContext* context = Make(0, target.dc(), nullptr, &device, target.image());
  Draw(context, NewRectangle(-500, -500, 1500, 1500), kNoStyle, Fill(RGB(0, 255, 0)), &IOrvDrawContext::FillPath);
  EXPECT_EQ(target.At(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(target.At(1, 1), 0u);
  EXPECT_EQ(target.At(5, 5), 0u);
  context->Release();
}

TEST_F(DrawContexts, PlaceholdersStandInForWhatCannotBeDrawn) {
  DibCanvas canvas(40, 40);
  IOrvDrawContext* context = Make(0, canvas.dc(), nullptr, &kWindow);
  const POINT quad[] = {{500, 500}, {3500, 500}, {3500, 3500}, {500, 3500}};
  EXPECT_EQ(context->DrawPlaceholder(nullptr), E_INVALIDARG);
  EXPECT_EQ(context->DrawPlaceholder(quad), S_OK);
  EXPECT_EQ(canvas.At(20, 5), kRed);              // the outline
  EXPECT_EQ(canvas.At(12, 12), kRed);             // a diagonal
  EXPECT_EQ(canvas.At(20, 10), RGB(128, 128, 128));  // the grey inside
  context->Release();

  uint32_t bitmap = 0;
  const HIMAGE image = KIMCreateImage(8, 8, 24);
  ASSERT_EQ(styleCreateBitmap(&bitmap, document_->Styles(), reinterpret_cast<void*>(image)), S_OK);
  KIMDeleteImage(image);
  struct Case {
    const char* name;
    DWORD flags;
    uint32_t quality;
    COLORREF edge, inside;
  };
  const Case cases[] = {{"outline mode", kDrawOutline, 5, kBlue, 0},
                        {"class 1 is hollow", 0, 1, 0, 0},
                        {"class 2 is hatched", 0, 2, 0, RGB(200, 200, 200)}};
  for (const Case& c : cases) {
    DibCanvas bitmap_canvas(40, 40);
    const tagDEVICETYPE device{kOutputWindow, 1, c.quality, 0};
    IOrvDrawContext* drawing = Make(c.flags, bitmap_canvas.dc(), nullptr, &device);
    EXPECT_EQ(drawing->DrawBitmap(quad, kNoStyle, 0), E_INVALIDARG) << c.name;
    EXPECT_EQ(drawing->DrawBitmap(quad, bitmap, 0), S_OK) << c.name;
    EXPECT_EQ(bitmap_canvas.At(20, 5), c.edge) << c.name;
    bool hatched = false;
    for (int x = 10; x < 30; ++x) hatched |= bitmap_canvas.At(x, 20) == c.inside && c.inside != 0;
    EXPECT_EQ(hatched, c.inside != 0) << c.name;
    drawing->Release();
  }
}

// A bitmap style of a 24-bit image of the size: red on the left half, green on the right.
uint32_t HalvedBitmap(IOrvStyleManager* styles, int width, int height) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  for (int y = 0; y < height; ++y) {
    BYTE* row = KIMGetBits(image) + y * KIMGetScanBytes(image);
    for (int x = 0; x < width; ++x) row[3 * x + (x < width / 2 ? 2 : 1)] = 255;
  }
  uint32_t id = 0;
  EXPECT_EQ(styleCreateBitmap(&id, styles, reinterpret_cast<void*>(image)), S_OK);
  KIMDeleteImage(image);
  return id;
}

TEST_F(DrawContexts, BitmapsAreFittedCroppedAndReducedBeforeTheyReachTheSink) {
  const POINT square[] = {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}};  // 100 pixels
  struct Case {
    const char* name;
    int width, height;
    uint32_t mode;
    const POINT* quad;
    uint32_t limit;
    RECT rect;
    int placed_width, placed_height;
  };
  const POINT inch[] = {{0, 0}, {25400, 0}, {25400, 25400}, {0, 25400}};
  const POINT wide_inch[] = {{0, 0}, {25400, 0}, {25400, 16933}, {0, 16933}};
  const Case cases[] = {
      {"fit keeps the proportions, centred", 200, 100, 1, square, 0, {0, 25, 100, 75}, 200, 100},
      {"fill crops the middle columns", 200, 100, 2, square, 0, {0, 0, 100, 100}, 101, 100},
      {"stretch takes the quad", 200, 100, 0, square, 0, {0, 0, 100, 100}, 200, 100},
      {"an inch at 300 ppi", 3000, 3000, 0, inch, 300, {0, 0, 254, 254}, 300, 300},
      {"a side below the limit is held at it", 3000, 2000, 0, wide_inch, 300, {0, 0, 254, 169}, 300, 300},
      {"coarser than the limit stays", 200, 100, 0, inch, 300, {0, 0, 254, 254}, 200, 100},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    const DeviceRecord device{24, kOutputExport, 1, 6, 0, c.limit};
    IOrvDrawContext* context = nullptr;
    ASSERT_EQ(CreateDrawContext(&context, 0, nullptr, mapper_, document_, nullptr, &device, 0, 0, 0, &sink), S_OK);
    EXPECT_EQ(context->DrawBitmap(c.quad, HalvedBitmap(document_->Styles(), c.width, c.height), c.mode), S_OK);
    ASSERT_EQ(sink.placed_.size(), 1u) << c.name;
    const RecordingSink::Placed& placed = sink.placed_[0];
    EXPECT_EQ(placed.rect.left, c.rect.left) << c.name;
    EXPECT_EQ(placed.rect.top, c.rect.top) << c.name;
    EXPECT_EQ(placed.rect.right, c.rect.right) << c.name;
    EXPECT_EQ(placed.rect.bottom, c.rect.bottom) << c.name;
    EXPECT_EQ(placed.width, c.placed_width) << c.name;
    EXPECT_EQ(placed.height, c.placed_height) << c.name;
    context->Release();
  }
}

TEST_F(DrawContexts, ALinkedBitmapIsReadFromItsFileWithThePixelsTheOutputKeeps) {
  const auto folder = kelvo::test::MakeTempDir("linked");
  const std::string photo = (folder / "halves.jpg").string();
  const auto made = kelvo::test::RunProgram("/usr/local/bin/convert", {"-size", "800x1200", "xc:red", "-size", "800x1200",
                                                                       "xc:lime", "+append", "-quality", "95", photo});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  uint32_t linked = 0, missing = 0;
  ASSERT_EQ(styleCreateBitmapRef(&linked, document_->Styles(), photo.c_str()), S_OK);
  ASSERT_EQ(styleCreateBitmapRef(&missing, document_->Styles(), (folder / "gone.jpg").string().c_str()), S_OK);
  const POINT square[] = {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}};  // 100 pixels
  const POINT inch[] = {{0, 0}, {25400, 0}, {25400, 25400}, {0, 25400}};
  struct Case {
    const char* name;
    SIZE keeps;
    uint32_t limit;
    const POINT* quad;
    int width, height;
  };
  const Case cases[] = {
      {"a sink that keeps all gets the whole photo", {0, 0}, 0, square, 1600, 1200},
      {"one that keeps 100 pixels gets it read at an eighth", {100, 100}, 0, square, 200, 150},
      {"one that keeps 500 gets it read at a half", {500, 500}, 0, square, 800, 600},
      {"the resolution limit leaves what it leaves an embedded copy", {0, 0}, 300, inch, 300, 300},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    sink.keeps_ = c.keeps;
    const DeviceRecord device{24, kOutputExport, 1, 6, 0, c.limit};
    IOrvDrawContext* context = nullptr;
    ASSERT_EQ(CreateDrawContext(&context, 0, nullptr, mapper_, document_, nullptr, &device, 0, 0, 0, &sink), S_OK);
    EXPECT_EQ(context->DrawBitmap(c.quad, linked, 0), S_OK) << c.name;
    ASSERT_EQ(sink.placed_.size(), 1u) << c.name;
    EXPECT_EQ(sink.placed_[0].width, c.width) << c.name;
    EXPECT_EQ(sink.placed_[0].height, c.height) << c.name;
    EXPECT_EQ(context->DrawBitmap(c.quad, missing, 0), E_FAIL) << c.name;
    context->Release();
  }

  // On a window: read for the pixels the quad covers, red on the left, green on the right.
  DibCanvas canvas(40, 40);
  IOrvDrawContext* context = Make(0, canvas.dc(), nullptr, &kWindow);
  const POINT quad[] = {{1000, 1000}, {3000, 1000}, {3000, 3000}, {1000, 3000}};
  EXPECT_EQ(context->DrawBitmap(quad, linked, 0), S_OK);
  for (const auto& [x, red] : {std::pair{13, true}, std::pair{27, false}}) {
    const COLORREF pixel = canvas.At(x, 20);
    EXPECT_GT(red ? GetRValue(pixel) : GetGValue(pixel), 200) << x;
    EXPECT_LT(red ? GetGValue(pixel) : GetRValue(pixel), 60) << x;
  }
  context->Release();
}

TEST_F(DrawContexts, ALinkedBitmapIsReadAgainWhenItsFileChanges) {
  const std::string picture = (kelvo::test::MakeTempDir("kept") / "plain.bmp").string();
  const auto write = [&](const char* colour) {
    const auto made = kelvo::test::RunProgram("/usr/local/bin/convert", {"-size", "8x8", colour, "BMP3:" + picture});
    ASSERT_EQ(made.exit_code, 0) << made.err;
  };
  write("xc:red");
  uint32_t linked = 0;
  ASSERT_EQ(styleCreateBitmapRef(&linked, document_->Styles(), picture.c_str()), S_OK);
  const POINT quad[] = {{1000, 1000}, {3000, 1000}, {3000, 3000}, {1000, 3000}};
  const auto drawn_red = [&] {
    DibCanvas canvas(40, 40);
    IOrvDrawContext* context = Make(0, canvas.dc(), nullptr, &kWindow);
    EXPECT_EQ(context->DrawBitmap(quad, linked, 0), S_OK);
    context->Release();
    return GetRValue(canvas.At(20, 20)) > 200 && GetGValue(canvas.At(20, 20)) < 60;
  };
  EXPECT_TRUE(drawn_red());
  // Another picture of the same size under the same file time is taken for the one kept.
  const auto time = std::filesystem::last_write_time(picture);
  write("xc:lime");
  std::filesystem::last_write_time(picture, time);
  EXPECT_TRUE(drawn_red()) << "the kept picture is drawn again";
  std::filesystem::last_write_time(picture, time + std::chrono::seconds(10));
  EXPECT_FALSE(drawn_red()) << "a changed file is read again";
}

TEST_F(DrawContexts, BitmapsGoToGdiMirroredOrAsAPlaceholderAndWarpIntoImageTargets) {
  const uint32_t bitmap = HalvedBitmap(document_->Styles(), 8, 8);
  // Mirrored across: the quad's top-left corner on the right.
  DibCanvas mirrored(40, 40);
  IOrvDrawContext* context = Make(0, mirrored.dc(), nullptr, &kWindow);
  const POINT across[] = {{3000, 1000}, {1000, 1000}, {1000, 3000}, {3000, 3000}};
  EXPECT_EQ(context->DrawBitmap(across, bitmap, 0), S_OK);
  EXPECT_EQ(mirrored.At(12, 20), kGreen);
  EXPECT_EQ(mirrored.At(27, 20), kRed);
  context->Release();

  // Turned by 90 degrees without an image target: the placeholder.
  DibCanvas turned(40, 40);
  context = Make(0, turned.dc(), nullptr, &kWindow);
  const POINT quarter[] = {{3000, 1000}, {3000, 3000}, {1000, 3000}, {1000, 1000}};
  EXPECT_EQ(context->DrawBitmap(quarter, bitmap, 0), S_OK);
  bool hatched = false;
  for (int x = 11; x < 30; ++x) hatched |= turned.At(x, 20) == RGB(200, 200, 200);
  EXPECT_TRUE(hatched);
  context->Release();

  // A turned quad warps into a 24-bit target: its corners within a pixel of the mapped points (the
  // warp puts the source's pixel centres on them: a fine image, so that half its pixel is little).
  const uint32_t fine = HalvedBitmap(document_->Styles(), 128, 128);
  ImageTarget target(40, 40);
  const tagDEVICETYPE device{kOutputBitmap, 1, 5, 0};
  context = Make(0, target.dc(), nullptr, &device, target.image());
  const POINT diamond[] = {{2000, 500}, {3500, 2000}, {2000, 3500}, {500, 2000}};
  EXPECT_EQ(context->DrawBitmap(diamond, fine, 0), S_OK);
  EXPECT_EQ(target.At(20, 12), kRed);     // the top-left half lies up and to the left
  EXPECT_EQ(target.At(28, 20), kGreen);
  const POINT corners[] = {{20, 5}, {35, 20}, {20, 35}, {5, 20}};
  const POINT outward[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  for (int i = 0; i < 4; ++i) {
    const POINT in{corners[i].x - 2 * outward[i].x, corners[i].y - 2 * outward[i].y};
    const POINT out{corners[i].x + 2 * outward[i].x, corners[i].y + 2 * outward[i].y};
    EXPECT_NE(target.At(in.x, in.y), 0u) << i;
    EXPECT_EQ(target.At(out.x, out.y), 0u) << i;
  }
  context->Release();
}

TEST_F(DrawContexts, AFixedColourWarpsTheBitmapsShapeIntoImageTargets) {
  const uint32_t bitmap = HalvedBitmap(document_->Styles(), 64, 64);
  const POINT quad[] = {{1000, 1000}, {3000, 1000}, {3000, 3000}, {1000, 3000}};
  const tagDEVICETYPE device{kOutputBitmap, 1, 5, 0};
  const tagCOLORDATALITE blue{0, 0x00FF0000, 0};

  ImageTarget colour(40, 40);
  IOrvDrawContext* context = Make(0, colour.dc(), nullptr, &device, colour.image());
  IOrvColorTransform* transform = nullptr;
  ASSERT_EQ(context->GetColorTransform(&transform), S_OK);
  transform->SetFixedColor(1, &blue);
  EXPECT_EQ(context->DrawBitmap(quad, bitmap, 0), S_OK);
  EXPECT_EQ(colour.At(14, 20), kBlue);  // the red half, in the fixed colour
  EXPECT_EQ(colour.At(26, 20), kBlue);
  EXPECT_EQ(colour.At(35, 20), 0u);
  transform->Release();
  context->Release();

  const HIMAGE mask = KIMCreateImage(40, 40, 1);
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = SelectObject(dc, KIMGetBitmap(mask));
  context = Make(0, dc, nullptr, &device, mask);
  context->GetColorTransform(&transform);
  transform->SetFixedColor(1, &blue);
  EXPECT_EQ(context->DrawBitmap(quad, bitmap, 0), S_OK);
  const auto bit = [&](int x, int y) {
    const BYTE* row = KIMGetBits(mask) + (KIMHeight(mask) - 1 - y) * KIMGetScanBytes(mask);
    return (row[x / 8] >> (7 - x % 8)) & 1;
  };
  EXPECT_EQ(bit(20, 20), 1);
  EXPECT_EQ(bit(35, 20), 0);
  transform->Release();
  context->Release();
  SelectObject(dc, previous);
  DeleteDC(dc);
  KIMDeleteImage(mask);
}

}  // namespace

TEST_F(DrawContexts, GradientAndBitmapFillsAndDashedArrowedPensDrawAsTheOutputDrawsThemDirectly) {
  // A rectangle (10, 10)-(70, 50) and an open line (80, 65)-(116, 65) in one poly-polyline, filled
  // with a red-to-blue linear gradient and stroked with a 4-pixel green pen, dashed 16 on and 16
  // off, with a triangle head whose tip lies one width beyond the line's end and whose base lies one
  // width back, one width to each side.
  const tagORVGRADIENTSTOP stops[2] = {{0, kRed, 0, 0}, {0, kBlue, 0, 1}};
  uint32_t fill = 0, head = 0, pen = 0;
  ASSERT_EQ(styleCreateGradientFill(&fill, document_->Styles(), 2, 0.5f, 0.5f, 0, 64, 2, stops, kRecordFill, 0), S_OK);
  tagFPOINT triangle[] = {{-1, 0}, {1, -1}, {1, 1}, {-1, 0}};  // x points back along the line
  tagFMEGAPPLINE_RT* shape = CreateFMegaPPLineFromFPoints(triangle, 4);
  ASSERT_EQ(styleCreateArrow(&head, document_->Styles(), 1.0f, shape), S_OK);
  Delete(shape);
  ASSERT_EQ(styleCreatePen(&pen, document_->Styles(), 0x0F, 8u << 26, 400, kGreen, 0, 0, 4, 0, 0, 1, kNoStyle, head, 0),
            S_OK);
  const auto scene = [] {
    return NewPolyPolyline({{{{1000, 1000}, {7000, 1000}, {7000, 5000}, {1000, 5000}, {1000, 1000}}, true},
                            {{{8000, 6500}, {11600, 6500}}, false}});
  };
  constexpr int kWidth = 128, kHeight = 80;

  // Through the context, once plainly and once inside a clip path that ends at x = 40.
  DibCanvas drawn(kWidth, kHeight), clipped(kWidth, kHeight);
  IOrvDrawContext* context = Make(0, drawn.dc(), nullptr, &kWindow);
  EXPECT_EQ(Draw(context, scene(), pen, fill), S_OK);
  context->Release();
  context = Make(0, clipped.dc(), nullptr, &kWindow);
  IOrvPath* clip = nullptr;
  ASSERT_EQ(CreatePath(&clip), S_OK);
  clip->Add(NewRectangle(0, 0, 4000, 8000));
  EXPECT_EQ(context->SetClipPath(clip, 0), S_OK);
  clip->Release();
  EXPECT_EQ(Draw(context, scene(), pen, fill), S_OK);
  context->Release();

  // The same record in device units straight into the output, with the packs of the same styles
  // and the fill bounds of the points widened by the pen.
  const auto draw_directly = [&](uint32_t fill_style, DibCanvas& canvas) {
    tagFillStylePack fill_pack{};
    PenPackHolder pen_pack;
    ASSERT_TRUE(LookUpFillPack(document_->Styles(), fill_style, &fill_pack));
    ASSERT_TRUE(LookUpPenPack(document_->Styles(), pen, 0, &pen_pack));
    tagMEGAPPLINE_RT* points = scene();
    RECT bounds{};
    const RECT document_bounds = PolyPolylineBounds(points, &pen_pack.pack);
    mapper_->TransformRects(&document_bounds, &bounds, 1, nullptr, nullptr, kMapBoundingBox);
    tagFMEGAPPLINE_RT* device = MegaPPLineToFMegaPPLine(points);
    mtFreeMegaline(points);
    ASSERT_EQ(mapper_->TransformFloatMegalineInPlace(device, nullptr, nullptr, 0), S_OK);
    tagDEVICETYPE type = kWindow;
    type.kind |= kDeviceTakesPaths;
    IOrvColorTransform* color = nullptr;
    ASSERT_EQ(colCreateColorTransform(&color), S_OK);
    color->SetSeparation(static_cast<int>(kWindow.color_model));
    DeviceOutlineRenderer renderer;
    DrawFMegaPPLine(mapper_, canvas.dc(), device, color, &fill_pack, &pen_pack.pack, &bounds, &type, renderer);
    color->Release();
    Delete(device);
  };
  const auto differing = [](const DibCanvas& a, const DibCanvas& b) {
    int count = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) count += a.At(x, y) != b.At(x, y);
    return count;
  };
  DibCanvas direct(kWidth, kHeight);
  draw_directly(fill, direct);
  EXPECT_EQ(differing(drawn, direct), 0);

  // What each piece shows: the gradient from red to blue inside the rectangle, dashes and gaps
  // along its top edge, and the head beside the line's end, beyond the pen's half width.
  const COLORREF left = drawn.At(14, 30), right = drawn.At(66, 30);
  // The gradient spans the whole path's bounds, so the rectangle's right edge is half way to blue.
  EXPECT_GT(GetRValue(left), GetRValue(right) + 60);
  EXPECT_GT(GetBValue(right), GetBValue(left) + 60);
  EXPECT_EQ(GetGValue(left), 0);
  int on = 0, off = 0;
  for (int x = 12; x < 68; ++x) (drawn.At(x, 9) == kGreen ? on : off) += 1;
  EXPECT_GT(on, 10);
  EXPECT_GT(off, 10);
  EXPECT_EQ(drawn.At(112, 68), kGreen);
  EXPECT_EQ(drawn.At(119, 65), kGreen);
  EXPECT_EQ(drawn.At(100, 68), 0u);

  // The clip path holds for the gradient as for the pen.
  EXPECT_EQ(clipped.At(30, 30), drawn.At(30, 30));
  for (int y = 0; y < kHeight; ++y)
    for (int x = 40; x < kWidth; ++x) ASSERT_EQ(clipped.At(x, y), 0u) << x << ", " << y;

  // A bitmap fill, red on the left half and green on the right, stretched over the same bounds.
  uint32_t bitmap_fill = 0;
  ASSERT_EQ(styleCreateBitmapFill(&bitmap_fill, document_->Styles(), 0, 0, 0, HalvedBitmap(document_->Styles(), 8, 8),
                                  kRecordFill, 0),
            S_OK);
  DibCanvas bitmap_drawn(kWidth, kHeight), bitmap_direct(kWidth, kHeight);
  context = Make(0, bitmap_drawn.dc(), nullptr, &kWindow);
  EXPECT_EQ(Draw(context, scene(), pen, bitmap_fill), S_OK);
  context->Release();
  draw_directly(bitmap_fill, bitmap_direct);
  EXPECT_EQ(differing(bitmap_drawn, bitmap_direct), 0);
  EXPECT_EQ(bitmap_drawn.At(14, 30), kRed);
  EXPECT_EQ(bitmap_drawn.At(75, 30), 0u);
}

// How far a point lies inside a convex polygon whose corners run clockwise on the screen
// (negative outside): the least distance to the lines of its sides.
double Depth(const std::vector<std::pair<double, double>>& corners, double x, double y) {
  double least = 1e9;
  for (size_t i = 0; i < corners.size(); ++i) {
    const auto [ax, ay] = corners[i];
    const auto [bx, by] = corners[(i + 1) % corners.size()];
    least = std::min(least, ((bx - ax) * (y - ay) - (by - ay) * (x - ax)) / std::hypot(bx - ax, by - ay));
  }
  return least;
}

TEST_F(DrawContexts, SupersampledGradientAndBitmapFillsShowTheirColoursWithSmoothEdges) {
  // A rectangle turned a little, so that every edge is slanted, filled supersampled (rasterisation
  // mode 2) and plainly (mode 1) on the same kind of target. Inside, the colours are the plain
  // fill's; along the edges the colours fade into the black background; outside nothing is drawn.
  // (Quality class 6 needs no clip to the outline, so the plain gradient covers the whole bounds:
  // the colours to compare with, not the shape.)
  constexpr int kWidth = 64, kHeight = 48;
  const RECT whole{0, 0, kWidth * 100, kHeight * 100};
  const tagORVGRADIENTSTOP stops[2] = {{0, kRed, 0, 0}, {0, kBlue, 0, 1}};
  uint32_t linear = 0, contour = 0, bitmap = 0;
  ASSERT_EQ(styleCreateGradientFill(&linear, document_->Styles(), 2, 0.5f, 0.5f, 0, 64, 2, stops, kRecordFill, 0), S_OK);
  ASSERT_EQ(styleCreateGradientFill(&contour, document_->Styles(), 7, 0.5f, 0.5f, 0, 16, 2, stops, kRecordFill, 0), S_OK);
  ASSERT_EQ(styleCreateBitmapFill(&bitmap, document_->Styles(), 0, 0, 0, HalvedBitmap(document_->Styles(), 8, 8),
                                  kRecordFill, 0),
            S_OK);
  // The corners in pixels; device coordinates name pixel centres.
  const std::vector<std::pair<double, double>> corners = {{10, 12}, {50, 10}, {51, 38}, {11, 40}};
  const auto turned = [] {
    return NewPolyPolyline({{{{1000, 1200}, {5000, 1000}, {5100, 3800}, {1100, 4000}, {1000, 1200}}, true}});
  };
  const auto draw = [&](uint32_t fill, uint32_t raster, ImageTarget& target) {
    const tagDEVICETYPE device{kOutputBitmap, 1, 6, raster};
    IOrvDrawContext* context = Make(0, target.dc(), &whole, &device, target.image());
    EXPECT_EQ(Draw(context, turned(), kNoStyle, fill, &IOrvDrawContext::FillPath), S_OK);
    context->Release();
  };
  const auto channel_gap = [](COLORREF a, COLORREF b) {
    return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                     std::abs(GetBValue(a) - GetBValue(b))});
  };
  struct Case {
    const char* name;
    uint32_t fill;
    int near_x, far_x;     // two points along row 25 whose colours differ
    COLORREF near, far;  // their colours when known
  };
  const Case cases[] = {{"linear gradient, left to right", linear, 15, 45, 0, 0},
                        {"contour gradient, edge to centre", contour, 13, 30, 0, 0},
                        {"bitmap, red half and green half", bitmap, 15, 45, kRed, kGreen}};
  for (const Case& c : cases) {
    ImageTarget smooth(kWidth, kHeight), plain(kWidth, kHeight);
    draw(c.fill, 0x20004, smooth);
    draw(c.fill, 0x10004, plain);
    int inside = 0, faded = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const double depth = Depth(corners, x, y);
        const COLORREF p = smooth.At(x, y);
        if (depth >= 1) {
          ++inside;
          EXPECT_LE(channel_gap(p, plain.At(x, y)), 24) << c.name << " at " << x << ", " << y;
        } else if (depth <= -1) {
          outside += p != 0;
        } else if (std::abs(depth) < 0.4) {
          faded += p != 0 && channel_gap(p, plain.At(x, y)) > 24;  // covered only in part
        }
      }
    }
    EXPECT_GT(inside, 800) << c.name;
    EXPECT_GT(faded, 20) << c.name;
    EXPECT_EQ(outside, 0) << c.name;
    EXPECT_GT(channel_gap(smooth.At(c.near_x, 25), smooth.At(c.far_x, 25)), 40) << c.name;
    if (c.near != c.far) {
      EXPECT_EQ(smooth.At(c.near_x, 25), c.near) << c.name;
      EXPECT_EQ(smooth.At(c.far_x, 25), c.far) << c.name;
    }
  }
}
