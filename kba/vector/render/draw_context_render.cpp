// SPDX-License-Identifier: GPL-3.0-or-later
// Filling and stroking the draw context's current path: in outline mode as thin blue outlines,
// otherwise with the selected styles, plainly on the device or into the export sink, or
// supersampled into the target image; the shapes of a blend, each drawn so; and the placeholder
// of an object that cannot be drawn.
#include <cstring>
#include <memory>

#include "kba/vector/geometry/blend_steps.h"
#include "kba/vector/geometry/outline_output.h"
#include "kba/vector/pdf/export_sink.h"
#include "kba/vector/pen/device_outline_renderer.h"
#include "kba/vector/render/draw_context_impl.h"
#include "kba/vector/render/path_bounds.h"
#include "kba/vector/render/supersampler.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"

namespace {

constexpr COLORREF kOutlineBlue = RGB(0, 0, 255);
constexpr COLORREF kPlaceholderRed = RGB(255, 0, 0);

// Calls `visit` with every poly-polyline of the path, in order.
template <typename Visit>
void ForEachPolyPolyline(IOrvPath* path, Visit visit) {
  // A path whose first position can't be had is passed over without a call, and the walk ends at
  // the first answer of GetNext other than S_OK.
  ORVPATHPOS at = nullptr;
  if (path->GetFirst(&at) != S_OK) return;
  tagMEGAPPLINE_RT* mppl = nullptr;
  while (path->GetNext(&at, &mppl) == S_OK) visit(mppl);
}

// A pen and a brush selected into a device context for a while; the pen is deleted afterwards.
class SelectedPenAndBrush {
 public:
  // The members are initialised in the order of their declaration, so pen_ exists before the
  // initialiser of old_pen_ selects it. Width 0 makes the line one pixel wide under any transform
  // of the device context.
  SelectedPenAndBrush(HDC dc, COLORREF color, int brush)
      : dc_(dc), pen_(CreatePen(PS_SOLID, 0, color)), old_pen_(SelectObject(dc, pen_)),
        old_brush_(SelectObject(dc, GetStockObject(brush))) {}
  ~SelectedPenAndBrush() {
    // The former objects go back first, because GDI does not delete a pen that is still selected.
    // The brush is a stock object and needs no deletion.
    SelectObject(dc_, old_brush_);
    SelectObject(dc_, old_pen_);
    DeleteObject(pen_);
  }
  // A copy would restore the objects and delete the pen a second time.
  SelectedPenAndBrush(const SelectedPenAndBrush&) = delete;
  SelectedPenAndBrush& operator=(const SelectedPenAndBrush&) = delete;

 private:
  HDC dc_;
  HPEN pen_;
  HGDIOBJ old_pen_, old_brush_;
};

}  // namespace

void CDrawContext::LookUpPacks(bool fill, bool stroke, StylePacks* packs) {
  // A style that is not asked for, not selected or not found leaves its flag false, so Fill() or
  // Pen() gives null and that part goes undrawn without an error.
  packs->has_fill = fill && state_.fill != kNoStyle && LookUpFillPack(styles_.get(), state_.fill, &packs->fill_pack);
  packs->has_pen = stroke && state_.pen != kNoStyle && LookUpPenPack(styles_.get(), state_.pen, 0, &packs->pen);
}

// Shared by FillPath, StrokePath and StrokeAndFillPath. A missing or empty path, or one that can't
// tell, gives S_FALSE; the path stays current after drawing.
HRESULT CDrawContext::RenderCurrent(bool fill, bool stroke) {
  int empty = 1;
  if (!current_ || FAILED(current_->IsEmpty(&empty)) || empty) return S_FALSE;
  const uint32_t mode = state_.flags & kDrawModeMask;
  // Outline mode disregards `fill` and `stroke`: FillPath traces the outline just as StrokePath
  // does.
  if (mode == kDrawOutline) {
    RenderOutline(current_.get());
    return S_OK;
  }
  if (mode != 0) return E_FAIL;
  StylePacks packs;
  LookUpPacks(fill, stroke, &packs);
  RenderChosen(current_.get(), packs.Fill(), packs.Pen());
  return S_OK;
}

// Plainly, or into an image target of a high quality class with the copying raster operation as
// the rasterisation mode asks: plainly, supersampled, or not at all.
void CDrawContext::RenderChosen(IOrvPath* path, tagFillStylePack* fill, tagPenStylePack* pen) {
  // Quality is the low four bits of word 3 of the device record: the initial record holds 4 there,
  // which is drawn plainly, and only 6 and above let the rasterisation mode decide.
  const bool image_target = state_.flags & (kTargetIs24Bit | kTargetIs1Bit);
  if (!image_target || Quality() <= 5 || ::GetROP2(state_.dc) != R2_COPYPEN) {
    RenderPlain(path, fill, pen);
    return;
  }
  if (RasterMode() == kRasterPlain) RenderPlain(path, fill, pen);
  if (RasterMode() == kRasterSupersampled && supersampler_) supersampler_->Render(*this, path, fill, pen);
}

HRESULT CDrawContext::DrawBlend(tagMEGAPPLINE_RT** mppls, int count, const uint32_t* pens, const uint32_t* fills,
                                int style_count, void* stops, int stop_count, float angle, int steps) {
  if (!mppls || !pens || !fills || count != 3 || style_count != 2) return E_INVALIDARG;
  // Blends are drawn in the normal mode only; in outline mode too the caller gets S_FALSE and
  // nothing appears.
  if ((state_.flags & kDrawModeMask) != 0) return S_FALSE;
  StylePacks start, end;
  StylePacks* packs[] = {&start, &end};
  for (int i = 0; i < 2; ++i) {
    // The styles come from the caller's arrays, not from the selected ones in state_, so
    // LookUpPacks doesn't serve here.
    packs[i]->has_fill = fills[i] != kNoStyle && LookUpFillPack(styles_.get(), fills[i], &packs[i]->fill_pack);
    packs[i]->has_pen = pens[i] != kNoStyle && LookUpPenPack(styles_.get(), pens[i], 0, &packs[i]->pen);
  }
  uint32_t angle_bits = 0;
  // The generator takes the float's bit pattern, not a rounded number: an angle of 1.0 is passed
  // as 0x3F800000.
  std::memcpy(&angle_bits, &angle, sizeof angle_bits);
  // The members are start, path and end; the generator takes start, end and path.
  const HRESULT drawn = RenderBlendSteps(mppls[0], mppls[2], mppls[1], start.Fill(), end.Fill(), start.Pen(), end.Pen(),
                                         steps, angle_bits, static_cast<const tagBLENDCOLORSTOP*>(stops), stop_count,
                                         DrawBlendShape, this);
  return FAILED(drawn) ? drawn : S_OK;
}

// RenderBlendSteps calls this with the context that DrawBlend handed it, so each shape goes
// through the same choice of plain or supersampled drawing as an ordinary path.
int CDrawContext::DrawBlendShape(tagMEGAPPLINE_RT* outline, tagFillStylePack* fill, tagPenStylePack* pen,
                                 void* context) {
  auto* self = static_cast<CDrawContext*>(context);
  COrvSmartPtr<IOrvPath> path;
  if (FAILED(::CreatePath(&path))) return 1;
  // The path is given a duplicate, which keeps the generator's own outline out of it.
  tagMEGAPPLINE_RT* copy = mtDuplicateMegaline(outline);
  if (copy && SUCCEEDED(path->Add(copy))) self->RenderChosen(path.get(), fill, pen);
  return 1;
}

void CDrawContext::RenderOutline(IOrvPath* path) {
  SelectedPenAndBrush outline(state_.dc, kOutlineBlue, NULL_BRUSH);
  // The outline is traced with the pen just selected, whatever the device's colours.
  COrvSmartPtr<IOrvColorTransform> color = std::move(color_);
  RenderPlain(path, nullptr, nullptr);
  // DrawOne reads color_ during the rendering, so the transform returns only afterwards; an early
  // exit before this line would leave the context without it.
  color_ = std::move(color);
}

tagFMEGAPPLINE_RT* CDrawContext::ToDevice(const tagMEGAPPLINE_RT* mppl) const {
  // The mapping works in place on a converted copy, so the path keeps its own coordinates and can
  // be drawn again.
  tagFMEGAPPLINE_RT* device = MegaPPLineToFMegaPPLine(mppl);
  if (device && FAILED(mapper_->TransformFloatMegalineInPlace(device, nullptr, nullptr, 0))) {
    Delete(device);
    return nullptr;
  }
  return device;
}

// The bounds are united in the path's units and mapped once, as a bounding box, so a rotating
// mapper still yields an upright rectangle.
RECT CDrawContext::DeviceBounds(IOrvPath* path, const tagPenStylePack* pen) {
  RECT bounds{};
  ForEachPolyPolyline(path, [&](tagMEGAPPLINE_RT* mppl) { UniteBounds(&bounds, PolyPolylineBounds(mppl, PenThatDraws(pen))); });
  RECT device{};
  mapper_->TransformRects(&bounds, &device, 1, nullptr, nullptr, kMapBoundingBox);
  return device;
}

// Leaves one saved state on the device context, which the caller must restore. RGN_AND can only
// narrow the clipping: a region spanning 0 to 100 and a path spanning 50 to 150 leave 50 to 100.
void CDrawContext::ApplyClipPath() {
  ::SaveDC(state_.dc);
  ::BeginPath(state_.dc);
  ForEachPolyPolyline(clip_path_.get(), [&](tagMEGAPPLINE_RT* mppl) {
    tagFMEGAPPLINE_RT* device = ToDevice(mppl);
    AddFMegaPPLineToGdiPath(state_.dc, device, 0);
    Delete(device);
  });
  ::EndPath(state_.dc);
  ::SelectClipPath(state_.dc, RGN_AND);
}

void CDrawContext::DrawOne(tagFMEGAPPLINE_RT* device, tagFillStylePack* fill, tagPenStylePack* pen,
                           const RECT* fill_bounds) {
  CExportBase* sink = state_.sink;
  if (!sink) {
    tagDEVICETYPE type{};
    // The device type is read from the record's second word onwards.
    std::memcpy(&type, &device_[1], sizeof type);
    // The drawing call gets a copy of the bounds, so it can't alter the rectangle that RenderPlain
    // reuses for the next poly-polyline.
    RECT bounds = fill_bounds ? *fill_bounds : RECT{};
    DeviceOutlineRenderer renderer;
    DrawFMegaPPLine(mapper_.get(), state_.dc, device, color_.get(), fill, pen, fill_bounds ? &bounds : nullptr, &type,
                    renderer);
    return;
  }
  sink->SetFillStyle(fill);
  sink->SetPenStyle(pen);
  // The sink's previous path is freed before it is replaced. The new one is a duplicate because
  // RenderPlain deletes `device` right after this call.
  Delete(sink->CurrentPath);
  sink->CurrentPath = mtDuplicateMegalineFF(device);
  sink->DrawPath();
  // The packs belong to the caller and may end with its stack frame, so the sink must not be left
  // holding them.
  sink->SetFillStyle(nullptr);
  sink->SetPenStyle(nullptr);
}

void CDrawContext::RenderPlain(IOrvPath* path, tagFillStylePack* fill, tagPenStylePack* pen) {
  const bool clipped = clip_path_ && state_.dc;
  if (clipped) ApplyClipPath();
  RECT fill_bounds{};
  // Fills of a kind other than 1 get the bounds of the whole path, not of each poly-polyline: two
  // parts spanning 0 to 10 and 20 to 30 are both drawn with 0 to 30.
  const bool bounded = fill && fill->pFillData && fill->pFillData->kind != 1;
  if (bounded) fill_bounds = DeviceBounds(path, pen);
  ForEachPolyPolyline(path, [&](tagMEGAPPLINE_RT* mppl) {
    tagFMEGAPPLINE_RT* device = ToDevice(mppl);
    if (!device) return;
    DrawOne(device, fill, pen, bounded ? &fill_bounds : nullptr);
    Delete(device);
  });
  // Undoes the SaveDC of ApplyClipPath, and so must run under the same condition; -1 names the
  // most recently saved state.
  if (clipped) ::RestoreDC(state_.dc, -1);
}

HRESULT CDrawContext::DrawPlaceholder(const POINT* quad) {
  if (!quad) return E_INVALIDARG;
  if ((state_.flags & kDrawModeMask) == kDrawOutline) return S_FALSE;
  POINT r[4];
  mapper_->TransformPoints(quad, r, 4, nullptr, nullptr, 0);
  SelectedPenAndBrush red(state_.dc, kPlaceholderRed, GRAY_BRUSH);
  ::Polygon(state_.dc, r, 4);
  SelectObject(state_.dc, GetStockObject(NULL_BRUSH));
  // The diagonals join opposite corners, which takes the quad's points in order around it: (0,0),
  // (10,0), (10,10), (0,10) gives a cross.
  const POINT first[] = {r[0], r[2]}, second[] = {r[1], r[3]};
  ::Polyline(state_.dc, first, 2);
  ::Polyline(state_.dc, second, 2);
  return S_OK;
}
