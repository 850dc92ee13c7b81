// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/fill/piece_painters.h"

#include <vector>

#include "kba/vector/geometry/flattening.h"
#include "kba/vector/geometry/outline_output.h"
#include "kba/vector/geometry/poly_boolean.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/pdf/export_sink.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"

namespace {

// The contour gradient's outer piece is edged by a pen this wide, so that it meets the shape's
// own outline without a gap.
constexpr int kOutlineEdgeWidth = 2;

// Runs `paint` with a solid brush of the colour selected.
template <typename Paint>
void WithBrush(HDC dc, uint32_t color, Paint paint) {
  HBRUSH brush = CreateSolidBrush(color);
  HGDIOBJ previous = SelectObject(dc, brush);
  paint();
  // The previous brush goes back first, because GDI does not delete an object that is still
  // selected.
  SelectObject(dc, previous);
  DeleteObject(brush);
}

// Each contour of the flattened shape.
template <typename Visit>
void ForEachContour(const tagMEGAPPLINE_RT* shape, Visit visit) {
  MSPPOLY flat{};
  MegaPPLineToMSPPOLY(&flat, shape);
  const POINT* points = flat.points;
  // The contours lie back to back in one array: with counts 5 and 4 the second starts at point 5.
  // The pointer has to move on before c does, and what `visit` receives is valid only until the
  // polygon is freed below.
  for (int c = 0; c < flat.count; points += flat.counts[c], ++c) visit(points, flat.counts[c]);
  FreeMSPPOLY(flat);
}

}  // namespace

// Every contour goes through the virtual Piece on its own, so an inner contour is painted over in
// the same colour and not left open as a hole.
void GradientPiecePainter::Shape(const tagMEGAPPLINE_RT* shape, uint32_t color) {
  ForEachContour(shape, [&](const POINT* points, int count) { Piece(points, count, color); });
}

// The count must not be negative, as it sizes the buffer. Rounding takes 2.5 to 3 and -2.5 to -2.
// A painter that overrides only Piece, such as the clipped one, still receives float pieces this
// way.
void GradientPiecePainter::FloatPiece(const tagFPOINT* points, int count, uint32_t color) {
  std::vector<POINT> rounded(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) rounded[i] = {GradientRound(points[i].x), GradientRound(points[i].y)};
  Piece(rounded.data(), count, color);
}

void GradientPiecePainter::ShapeOutline(const tagFMEGAPPLINE_RT*, const POINT* points, int count, uint32_t color,
                                        bool) {
  Piece(points, count, color);
}

// GDI joins the last point to the first, so callers need not repeat it.
void DevicePiecePainter::Piece(const POINT* points, int count, uint32_t color) {
  WithBrush(dc_, color, [&] { Polygon(dc_, points, count); });
}

void DevicePiecePainter::Rectangle(const RECT& rect, uint32_t color) {
  // The leading :: is needed, since the member of the same name hides the GDI function.
  WithBrush(dc_, color, [&] { ::Rectangle(dc_, rect.left, rect.top, rect.right, rect.bottom); });
}

void DevicePiecePainter::ShapeOutline(const tagFMEGAPPLINE_RT*, const POINT* points, int count, uint32_t color,
                                      bool edged) {
  if (!edged) return Piece(points, count, color);
  // The pen stays selected around the whole of Piece, which selects and restores its own brush
  // inside; like the brush, it must be deselected before it is deleted.
  HPEN pen = CreatePen(PS_SOLID, kOutlineEdgeWidth, color);
  HGDIOBJ previous = SelectObject(dc_, pen);
  Piece(points, count, color);
  SelectObject(dc_, previous);
  DeleteObject(pen);
}

// Call it between BeginPath and EndPath; with no path open, the same calls would draw lines at
// once.
void AddToDevicePath(HDC dc, const tagMEGAPPLINE_RT* shape) {
  ForEachContour(shape, [&](const POINT* points, int count) {
    // A single point has no segment to add. Five points become a move to the first, lines to the
    // other four and the closing line back.
    if (count < 2) return;
    MoveToEx(dc, points[0].x, points[0].y, nullptr);
    PolylineTo(dc, points + 1, static_cast<DWORD>(count - 1));
    CloseFigure(dc);
  });
}

// All contours enter one path and are filled together, so the device context's polygon fill mode
// decides about holes, unlike the default Shape, which paints contour by contour. FillPath uses
// the brush alone and discards the path.
void PathPiecePainter::Shape(const tagMEGAPPLINE_RT* shape, uint32_t color) {
  WithBrush(dc_, color, [&] {
    BeginPath(dc_);
    AddToDevicePath(dc_, shape);
    EndPath(dc_);
    FillPath(dc_);
  });
}

// The sink is borrowed and must outlive the painter. Its pen is turned off only here, so pieces
// rely on nobody setting one in between.
SinkPiecePainter::SinkPiecePainter(CExportBase* sink) : sink_(sink) { sink_->SetPenStyle(nullptr); }

void SinkPiecePainter::Piece(const POINT* points, int count, uint32_t color) {
  sink_->SetFillColor(static_cast<int>(color));
  sink_->Polygon(points, count);
}

void SinkPiecePainter::Rectangle(const RECT& rect, uint32_t color) {
  sink_->SetFillColor(static_cast<int>(color));
  sink_->Rectangle(rect.left, rect.top, rect.right, rect.bottom);
}

// Hands the fractions on unrounded, where the default would round them to whole units.
void SinkPiecePainter::FloatPiece(const tagFPOINT* points, int count, uint32_t color) {
  sink_->SetFillColor(static_cast<int>(color));
  sink_->Polygon(points, count);
}

void SinkPiecePainter::FillAsCurrentPath(tagFMEGAPPLINE_RT* path, uint32_t color) {
  // The sink owns its current path, so the old one is deleted before its pointer is overwritten.
  // From here on the caller must neither use nor delete `path`.
  Delete(sink_->CurrentPath);
  sink_->CurrentPath = path;
  sink_->SetFillColor(static_cast<int>(color));
  sink_->FillPath();
}

void SinkPiecePainter::Shape(const tagMEGAPPLINE_RT* shape, uint32_t color) {
  FillAsCurrentPath(MegaPPLineToFMegaPPLine(shape), color);
}

void SinkPiecePainter::ShapeOutline(const tagFMEGAPPLINE_RT* outline, const POINT* points, int count, uint32_t color,
                                    bool) {
  // Without an outline the flattened points stand in for it. Otherwise the sink gets a duplicate,
  // because it takes over what it is given while `outline` stays the caller's.
  if (!outline) return Piece(points, count, color);
  FillAsCurrentPath(DuplicateFMEGAPPLINE(outline), color);
}

ClippedPiecePainter::ClippedPiecePainter(HDC dc, const tagMEGAPPLINE_RT* clip)
    : dc_(dc), clip_(DuplicateMEGAPPLINE(clip)) {
  // Flags are set on the private copy, so open contours in the caller's outline stay open.
  for (int32_t i = 0; clip_ && i < clip_->count; ++i) clip_->lines[i].flags = 1;
}

ClippedPiecePainter::~ClippedPiecePainter() { Delete(clip_); }

void ClippedPiecePainter::Piece(const POINT* points, int count, uint32_t color) {
  // Fewer than three points enclose no area to intersect.
  if (count < 3) return;
  std::vector<POINT> ring(points, points + count);
  ring.push_back(points[0]);
  std::vector<int32_t> kinds(ring.size(), kKindLine);
  kinds.back() = kKindEnd;
  // The line only borrows the two vectors, which is enough because Shape duplicates it before
  // working on it. A triangle arrives as four points, the first repeated, with three line kinds
  // and one end kind.
  tagMEGAPLINE_RT line{ring.data(), kinds.data(), static_cast<int32_t>(ring.size()), 1};
  tagMEGAPPLINE_RT piece{&line, 1};
  Shape(&piece, color);
}

void ClippedPiecePainter::Rectangle(const RECT& rect, uint32_t color) {
  const POINT corners[4] = {{rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom},
                            {rect.left, rect.bottom}};
  Piece(corners, 4, color);
}

void ClippedPiecePainter::Shape(const tagMEGAPPLINE_RT* shape, uint32_t color) {
  // The operation sorts its inputs closed first: it works on a copy, the caller's stays as given.
  tagMEGAPPLINE_RT* piece = DuplicateMEGAPPLINE(shape);
  tagMEGAPPLINE_RT* inside = CombineMegaPPLines(piece, clip_, MPLOP_INTERSECT);
  Delete(piece);
  // With no result there is nothing to draw or delete.
  if (!inside) return;
  WithBrush(dc_, color, [&] { MegaPPLineToHDC(dc_, inside, 0, 0); });
  Delete(inside);
}

ScopedClipOutline::ScopedClipOutline(HDC dc, const tagMEGAPPLINE_RT* outline) {
  // Leaving dc_ null here tells the destructor that there is no saved state to restore.
  if (!dc || !outline) return;
  dc_ = dc;
  // Saving comes before the fill mode and the clip change, so that one restore undoes both. The
  // clip is ANDed with the one already in force, and ALTERNATE, which makes inner contours holes,
  // also applies to polygons painted meanwhile.
  saved_ = SaveDC(dc);
  SetPolyFillMode(dc, ALTERNATE);
  BeginPath(dc);
  AddToDevicePath(dc, outline);
  EndPath(dc);
  SelectClipPath(dc, RGN_AND);
}

ScopedClipOutline::~ScopedClipOutline() {
  // Restoring to this level also drops any saved after it, so nested scopes must end in reverse
  // order.
  if (dc_) RestoreDC(dc_, saved_);
}
