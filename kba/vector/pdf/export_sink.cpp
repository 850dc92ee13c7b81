// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/pdf/export_sink.h"

#include <iterator>

#include "kba/fill_renderers.h"
#include "kba/kim.h"
#include "kba/vector/geometry/flattening.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/pen/para_line.h"

// Turns shapes given as points or rectangles into one current path and hands it to the drawing
// operations of the derived sink. Each shape call builds a path, passes it through DrawShape and
// TakePath, and ends in DrawPath or StrokePath. Fill and pen are each held as a borrowed style
// pack or a plain colour, with a changed flag raised for the writer. FillByRenderer and
// StrokeByRenderer feed the sink back to the software renderers, whose pieces overwrite that same
// state, so both save it first and restore it at the end.
CExportBase::CExportBase(const CompressionTypes* types, int default_interpolation)
    : types_(types ? *types : CompressionTypes{}), default_interpolation_(default_interpolation) {}

// Only the path is owned here; the fill and pen packs are plain pointers that must outlive their
// use by the sink.
CExportBase::~CExportBase() { Delete(CurrentPath); }

EXPORT_ERROR CExportBase::BeforeClip(const tagFMEGAPPLINE_RT*, int, void*) { return error_ = EXPORT_OK; }

SIZE CExportBase::ImagePixelsFor(const RECT&, int) const { return {}; }

// The image belongs to this call and is deleted whether or not placing it worked, so PlaceImage
// must not rely on the handle afterwards. A `produce` that yields 0 counts as success with nothing
// placed.
EXPORT_ERROR CExportBase::PlaceImageLater(std::function<HIMAGE()> produce, const RECT& rect, int interpolate) {
  const HIMAGE image = produce();
  if (!image) return EXPORT_OK;
  const EXPORT_ERROR placed = PlaceImage(image, rect, interpolate);
  KIMDeleteImage(image);
  return placed;
}

int CExportBase::IsSolidFill(const tagFMEGAPPLINE_RT*, const tagFillStylePack*) { return 0; }

int CExportBase::IsSimplePen(const tagFMEGAPPLINE_RT*, const tagPenStylePack*) { return 0; }

// The pack is not compared with the previous one, so setting the same pointer again still raises
// the changed flag, which matters when its contents were edited. The colour goes to -1, so a
// following SetFillColor(0) is not mistaken for a repeat.
void CExportBase::SetFillStyle(tagFillStylePack* pack) {
  fill_style_ = pack;
  fill_colour_ = -1;
  fill_changed_ = 1;
}

void CExportBase::SetFillColor(int colour) {
  if (colour == fill_colour_) return;
  fill_colour_ = colour;
  fill_style_ = nullptr;
  fill_changed_ = 1;
}

void CExportBase::SetPenStyle(tagPenStylePack* pack) {
  pen_style_ = pack;
  pen_colour_ = -1;
  pen_changed_ = 1;
}

void CExportBase::SetPenColor(int colour) {
  if (colour == pen_colour_) return;
  pen_colour_ = colour;
  pen_style_ = nullptr;
  pen_changed_ = 1;
}

// Consumes `path`: it is flagged, copied and deleted here, so the caller must not use it again. It
// must not be CurrentPath itself, which is freed before the copy is made. A null path leaves the
// current one in place.
void CExportBase::TakePath(tagFMEGAPPLINE_RT* path, uint32_t closed) {
  if (!path) return;
  for (int32_t i = 0; i < path->count; ++i) path->lines[i].flags = closed;
  Delete(CurrentPath);
  CurrentPath = DuplicateFMEGAPPLINE(path);
  Delete(path);
}

float CExportBase::OutputLength(int32_t length) const {
  // Without a mapper the length passes through unscaled, so 250 gives 250.0.
  float converted = static_cast<float>(length);
  if (Mapper) Mapper->ConvertCoordsToFloat(&length, &converted, 1, kMapLengths);
  return converted;
}

// Takes ownership of the builder's result; null is reported as a memory error and leaves the
// current path unchanged.
EXPORT_ERROR CExportBase::DrawShape(tagFMEGAPPLINE_RT* path, bool closed) {
  if (!path) return error_ = EXPORT_ERR_MEMORY;
  TakePath(path, closed ? 1 : 0);
  return closed ? DrawPath() : StrokePath();
}

EXPORT_ERROR CExportBase::Polygon(const tagFPOINT* points, int count) {
  return DrawShape(CreateFMegaPPLineFromFPoints(points, count), true);
}
EXPORT_ERROR CExportBase::Polygon(const POINT* points, int count) {
  return DrawShape(CreateFMegaPPLineFromPoints(points, count), true);
}
EXPORT_ERROR CExportBase::Polyline(const tagFPOINT* points, int count) {
  return DrawShape(CreateFMegaPPLineFromFPoints(points, count), false);
}
EXPORT_ERROR CExportBase::Polyline(const POINT* points, int count) {
  return DrawShape(CreateFMegaPPLineFromPoints(points, count), false);
}
EXPORT_ERROR CExportBase::PolyPolygon(const tagFPOINT* points, const int* counts, int polygons) {
  return DrawShape(CreateFMegaPPLineFromFPointCounts(points, counts, polygons), true);
}
EXPORT_ERROR CExportBase::PolyPolygon(const POINT* points, const int* counts, int polygons) {
  return DrawShape(CreateFMegaPPLineFromPointCounts(points, counts, polygons), true);
}
EXPORT_ERROR CExportBase::PolyPolyline(const tagFPOINT* points, const int* counts, int polylines) {
  return DrawShape(CreateFMegaPPLineFromFPointCounts(points, counts, polylines), false);
}
EXPORT_ERROR CExportBase::PolyPolyline(const POINT* points, const int* counts, int polylines) {
  return DrawShape(CreateFMegaPPLineFromPointCounts(points, counts, polylines), false);
}

EXPORT_ERROR CExportBase::Rectangle(int left, int top, int right, int bottom) {
  const POINT corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  return DrawShape(CreateFMegaPPLineFromPoints(corners, 4), true);
}

namespace {

// By fill kind from 2 (linear) to 7 (contour).
constexpr GradientRenderer* kGradientRenderers[] = {LinearFill, RadialFill, ConicFill, CrossFill, SquareFill, ZozuvoFill};
// The table is indexed by kind minus kFirstGradient: kind 4 gives index 2, ConicFill. A new
// gradient must keep the kinds contiguous and below kBitmapFill.
constexpr int32_t kFirstGradient = 2, kBitmapFill = 8;
// What the renderers take as the device word of the sink.
constexpr unsigned long kSinkDeviceWord = 7;

}  // namespace

// The renderers paint their pieces as filled polygons of the sink inside the path as a clip,
// without an outline; the path and the styles are as they were afterwards.
EXPORT_ERROR CExportBase::FillByRenderer() {
  if (!fill_style_ || !fill_style_->pFillData) return error_ = EXPORT_ERR_NOSTYLE;
  // A copy is needed because each polygon a renderer draws through the sink replaces CurrentPath.
  tagFMEGAPPLINE_RT* shape = DuplicateFMEGAPPLINE(CurrentPath);
  MSPPOLY* polygons = FMegaPPLineToMSPPOLY(shape);
  tagFillStylePack* fill = fill_style_;
  tagPenStylePack* pen = pen_style_;
  const int pen_colour = pen_colour_;
  ClipPath(shape, 0, nullptr);
  SetPenStyle(nullptr);
  const int32_t kind = fill->pFillData->kind;
  EXPORT_ERROR result = EXPORT_OK;
  if (kind >= kFirstGradient && kind < kFirstGradient + static_cast<int32_t>(std::size(kGradientRenderers))) {
    kGradientRenderers[kind - kFirstGradient](nullptr, shape, polygons, fill->pFillData, nullptr, ColorTransform.get(),
                                              kSinkDeviceWord, nullptr, this);
  } else if (kind == kBitmapFill) {
    BmpFill(Mapper.get(), nullptr, shape, polygons, fill, nullptr, ColorTransform.get(), 0, this);
  } else {
    result = EXPORT_ERR_GENERAL;
  }
  // Read before the clip is ended, since that ClipPath call may set error_ itself.
  const EXPORT_ERROR drawn = error_;
  pen_style_ = pen;
  pen_colour_ = pen_colour;
  pen_changed_ = 1;
  SetFillStyle(fill);
  ClipPath(nullptr, 0, nullptr);
  Delete(CurrentPath);
  // The copy becomes the current path, so it is not deleted here, unlike `polygons`.
  CurrentPath = shape;
  DestroyMSPPOLY(polygons);
  return error_ = result != EXPORT_OK ? result : drawn;
}

// The stroker sets the sink's pen and fill for its pieces and makes each piece the current path:
// the pen, the fill and the path are given back afterwards, so that later drawing keeps them.
// The result is the state after the last piece.
EXPORT_ERROR CExportBase::StrokeByRenderer() {
  if (!pen_style_) return error_ = EXPORT_ERR_NOSTYLE;
  if (!CurrentPath) return error_ = EXPORT_ERR_NOSTYLE;
  tagPenStylePack* const pen = pen_style_;
  tagFillStylePack* const fill = fill_style_;
  const int fill_colour = fill_colour_;
  FPPOLY flat = FMegaPPLineToFPPOLY(CurrentPath);
  tagFMEGAPPLINE_RT* const path = DuplicateFMEGAPPLINE(CurrentPath);
  // Cleared so that an error from earlier drawing is not returned as the stroker's.
  error_ = EXPORT_OK;
  ParaLine(nullptr, pen, ColorTransform.get(), flat, path, Mapper.get(), this);
  Delete(flat);
  Delete(CurrentPath);
  CurrentPath = path;
  pen_style_ = pen;
  pen_colour_ = -1;
  pen_changed_ = 1;
  // Style and colour are put back directly because either may have been in effect; SetFillStyle
  // would reset a plain colour to -1.
  fill_style_ = fill;
  fill_colour_ = fill_colour;
  fill_changed_ = 1;
  return error_;
}
