// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/render/supersampler.h"

#include <algorithm>
#include <cstdlib>

#include "kba/fill_renderers.h"
#include "kba/vector/render/coverage_resolve.h"
#include "kba/vector/render/draw_context_impl.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"

namespace {

// Coverage is drawn in white: this is the fixed colour of masked passes and the pen colour of the
// separate pen pass.
constexpr tagCOLORDATALITE kMaskWhite{0, 0x00FFFFFF, 0};
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int32_t kSolidFill = 1, kContourFill = 7;

// Both put in order, the larger left and top and the smaller right and bottom (right and bottom
// inclusive); false when nothing is left.
bool Intersect(RECT a, const RECT& b, RECT* out) {
  // Mapped rectangles can have their sides swapped when an axis is mirrored, so both are put in
  // order before comparing.
  const auto ordered = [](RECT r) {
    return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                std::max(r.top, r.bottom)};
  };
  a = ordered(a);
  const RECT c = ordered(b);
  *out = RECT{std::max(a.left, c.left), std::max(a.top, c.top), std::min(a.right, c.right), std::min(a.bottom, c.bottom)};
  // Edges are inclusive, so equal left and right still leave one column of pixels.
  return out->left <= out->right && out->top <= out->bottom;
}

// Paints the whole image selected into `dc` with a stock brush and pen of the colour.
void PaintAll(HDC dc, int width, int height, int brush, int pen) {
  const HGDIOBJ old_brush = SelectObject(dc, GetStockObject(brush));
  const HGDIOBJ old_pen = SelectObject(dc, GetStockObject(pen));
  // Rectangle leaves out the right and bottom edges; one pixel more makes sure the last column and
  // row are painted. Brush and pen have the same colour, so no border shows.
  Rectangle(dc, 0, 0, width + 1, height + 1);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
}

// A 1-bit mask of the target's size, white where the output's clip region lets drawing through
// (everywhere when it has none).
HIMAGE MakeClipMask(HDC memory, HDC output, HIMAGE target) {
  const int width = KIMWidth(target), height = KIMHeight(target);
  const HIMAGE mask = KIMCreateImage(width, height, 1);
  if (!mask) return 0;
  const HGDIOBJ old_bitmap = SelectObject(memory, KIMGetBitmap(mask));
  // The order matters: black over everything first, then the clip region, then white, which
  // reaches just the pixels inside the region.
  PaintAll(memory, width, height, BLACK_BRUSH, BLACK_PEN);
  const HRGN region = CreateRectRgn(0, 0, 0, 0);
  // GetClipRgn needs an existing region to fill and returns 1 when there is a clip region. For 0
  // (none) or -1 (error) nothing is selected, so the whole mask turns white.
  if (output && GetClipRgn(output, region) == 1) SelectClipRgn(memory, region);
  PaintAll(memory, width, height, WHITE_BRUSH, WHITE_PEN);
  // The same memory context draws the later passes, which must not be clipped. SelectClipRgn works
  // on a copy, so the region can be deleted afterwards.
  SelectClipRgn(memory, nullptr);
  DeleteObject(region);
  SelectObject(memory, old_bitmap);
  return mask;
}

}  // namespace

// Null when the memory context or the mask cannot be made. On success the object owns both. The
// clip region is read once here, so a change to it after this call does not show in the mask.
std::unique_ptr<Supersampler> Supersampler::Create(const CDrawContext& context) {
  const HDC memory = CreateCompatibleDC(nullptr);
  if (!memory) return nullptr;
  const HIMAGE mask = MakeClipMask(memory, context.State().dc, context.State().target);
  if (!mask) {
    DeleteDC(memory);
    return nullptr;
  }
  return std::unique_ptr<Supersampler>(new Supersampler(static_cast<int>(context.Factor()), memory, mask));
}

Supersampler::Supersampler(int factor, HDC memory, HIMAGE clip_mask)
    : factor_(factor), memory_(memory), clip_mask_(clip_mask) {}

Supersampler::~Supersampler() {
  // Each pass selects the previous bitmap back, so none of the images is still selected when they
  // are deleted.
  DeleteDC(memory_);
  KIMDeleteImage(clip_mask_);
  if (coverage_) KIMDeleteImage(coverage_);
  if (colors_) KIMDeleteImage(colors_);
}

// Reuses the buffer while it is large enough in both directions, otherwise replaces it with one of
// exactly the size asked for. A 100 by 10 buffer asked for 10 by 100 is replaced and no longer
// fits 100 by 10. After a failure the handle is 0 and the next call tries again.
bool Supersampler::EnsureCoverage(int width, int height) {
  if (coverage_ && KIMWidth(coverage_) >= width && KIMHeight(coverage_) >= height) return true;
  if (coverage_) KIMDeleteImage(coverage_);
  coverage_ = KIMCreateImage(width, height, 1);
  return coverage_ != 0;
}

// Same reuse as the coverage buffer, but with 24 bits a pixel and at the target's own resolution.
bool Supersampler::EnsureColors(int width, int height) {
  if (colors_ && KIMWidth(colors_) >= width && KIMHeight(colors_) >= height) return true;
  if (colors_) KIMDeleteImage(colors_);
  colors_ = KIMCreateImage(width, height, 24);
  return colors_ != 0;
}

void Supersampler::PaintColors(CDrawContext& context, IOrvPath* path, tagFillStylePack* fill, const RECT& bounds,
                               const RECT& inside) {
  const HGDIOBJ old_bitmap = SelectObject(memory_, KIMGetBitmap(colors_));
  if (fill->pFillData->kind == kContourFill) {
    // The contour gradient follows the outline itself, so it is drawn along the path.
    const tagTRANSFORMMATRIX2D offset{1, 0, 0, 1, double(-inside.left), double(-inside.top)};
    // The shift and the redirected target apply between this pair of calls; the second one ends
    // them, so the caller's drawing goes on where it was.
    context.SaveState(TRUE);
    context.Transform(nullptr, &offset, nullptr, nullptr, 1.0f);
    context.SetTarget(memory_, colors_, 0, 0);
    context.RenderPlain(path, fill, nullptr);
    context.SaveState(FALSE);
  } else {
    // The whole shape's bounds are passed, not just the visible part, so the gradient keeps its
    // place when the shape is cut off. With bounds from 10 to 110 and the visible part starting at
    // 50, the fill runs from -40 to 60.
    const RECT shifted{bounds.left - inside.left, bounds.top - inside.top, bounds.right - inside.left,
                       bounds.bottom - inside.top};
    DrawFillPreview(context.Mapper(), memory_, shifted, fill->pFillData, fill->bitmap, context.ColorTransform());
  }
  SelectObject(memory_, old_bitmap);
}

void Supersampler::CoveragePass(CDrawContext& context, IOrvPath* path, tagFillStylePack* fill,
                                tagPenStylePack* pen, bool masked) {
  const HGDIOBJ old_bitmap = SelectObject(memory_, KIMGetBitmap(coverage_));
  context.SaveState(TRUE);
  if (IOrvColorTransform* color = context.ColorTransform()) {
    color->Reset();
    // With a fixed colour any fill or pen becomes a plain white silhouette. The pen pass goes
    // without it, since its black fill and white pen must stay distinct.
    if (masked) color->SetFixedColor(1, &kMaskWhite);
  }
  context.Transform(nullptr, &matrix_, nullptr, nullptr, static_cast<float>(factor_));
  context.SetTarget(memory_, coverage_, 0, 0);
  context.RenderPlain(path, fill, pen);
  context.SaveState(FALSE);
  SelectObject(memory_, old_bitmap);
}

// Cuts the shape's bounds down to the visible pixels, draws it f times enlarged into the 1-bit
// coverage buffer, and resolves that into the target through the clip mask. Fill and pen get a
// pass each because their colours differ; on a 1-bit target one pass serves both.
void Supersampler::Render(CDrawContext& context, IOrvPath* path, tagFillStylePack* fill, tagPenStylePack* pen) {
  if (!fill && !pen) return;
  const DrawingState& state = context.State();
  const HIMAGE target = state.target;
  RECT inside{};
  // The last pixel is inclusive here, as Intersect expects, hence the - 1.
  const RECT image{0, 0, KIMWidth(target) - 1, KIMHeight(target) - 1};
  const RECT bounds = context.DeviceBounds(path, pen);
  if (!Intersect(bounds, state.device_bounds, &inside) ||
      !Intersect(inside, image, &inside)) {
    return;
  }
  const int f = factor_;
  const int w = inside.right - inside.left + 1, h = inside.bottom - inside.top + 1;
  // A target pixel maps to the centre of its f x f block.
  const double centre = (f - 1) * 0.5;
  // With f = 4 and inside.left = 10 the offset is -40 + 1.5, so pixel 10 maps to 1.5, the middle
  // of samples 0 to 3, and pixel 11 to 5.5.
  matrix_ = tagTRANSFORMMATRIX2D{double(f), 0, 0, double(f), -inside.left * double(f) + centre,
                                 -inside.top * double(f) + centre};
  if (!EnsureCoverage(f * w, f * h)) return;
  IOrvColorTransform* color = context.ColorTransform();
  if (state.flags & kTargetIs1Bit) {
    PenPackHolder wide;
    // A width of f samples is one pixel on the target. The pack is a copy, so the caller's pen
    // keeps its width.
    if (pen) wide.pack = *pen, wide.pack.width = static_cast<uint32_t>(f);
    CoveragePass(context, path, fill, pen ? &wide.pack : nullptr, true);
    ResolveCoverageColor(f, kWhite, coverage_, target, clip_mask_, inside, 0, 0);
    return;
  }
  COLORREF rgb = 0;
  if (fill && fill->pFillData->kind == kSolidFill) {
    // The colour is worked out before the pass, which resets the transform and fixes it to white.
    // Without a usable colour the fill is skipped, but the pen is still tried.
    if (color && SUCCEEDED(color->TransformColor(&fill->pFillData->color, &rgb))) {
      CoveragePass(context, path, fill, nullptr, true);
      ResolveCoverageColor(f, rgb, coverage_, target, clip_mask_, inside, 0, 0);
    }
  } else if (fill) {
    // Gradients and bitmaps are painted at the target's resolution into the colour buffer,
    // which the coverage then blends in. Without the buffer nothing is drawn, the pen neither.
    if (!EnsureColors(w, h)) return;
    CoveragePass(context, path, fill, nullptr, true);
    PaintColors(context, path, fill, bounds, inside);
    ResolveCoverageImage(f, colors_, coverage_, target, clip_mask_, inside, 0, 0);
  }
  if (pen && color && SUCCEEDED(color->TransformColor(&pen->data->color, &rgb))) {
    // The pen is recoloured in a local copy, leaving the style's own data alone. The copy must
    // outlive the pass, as the pack points at it.
    tagORVPENSTYLEDATA white = *pen->data;
    white.color = kMaskWhite;
    tagPenStylePack wide = *pen;
    wide.data = &white;
    wide.width = static_cast<uint32_t>(f);
    tagORVFILLSTYLEDATA_RT black{40, 1, 0, tagCOLORDATALITE{0, 0, 0}};
    tagFillStylePack under{&black, 0};
    // With a fill present its area is drawn black in the same pass, so wherever the fill lies over
    // the stroke no pen coverage remains. The pen's real colour comes in when the coverage is
    // resolved.
    CoveragePass(context, path, fill ? &under : nullptr, &wide, false);
    ResolveCoverageColor(f, rgb, coverage_, target, clip_mask_, inside, 0, 0);
  }
}
