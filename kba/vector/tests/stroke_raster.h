// SPDX-License-Identifier: GPL-3.0-or-later
// Stroke pieces recorded and filled with cairo beside cairo's own stroke of the same contour, at
// four samples per pixel each way, and the share of coverage both have.
#pragma once

#include <cairo.h>

#include <vector>

#include "kba/vector/geometry/flattening.h"
#include "kba/vector/pen/wide_line.h"

namespace stroke_raster {

struct Piece {
  bool curve;
  std::vector<tagFPOINT> points;
};

class RecordingSink : public WidePieceSink {
 public:
  void Polygon(const tagFPOINT* points, int count) override { pieces.push_back({false, {points, points + count}}); }
  void Curve(const tagFPOINT* controls) override { pieces.push_back({true, {controls, controls + 4}}); }
  int Count(bool curve) const {
    int n = 0;
    for (const Piece& p : pieces) n += p.curve == curve;
    return n;
  }
  std::vector<Piece> pieces;
};

constexpr int kCanvas = 160;
constexpr int kSamples = 4;

struct Surface {
  Surface() : surface(cairo_image_surface_create(CAIRO_FORMAT_A8, kCanvas * kSamples, kCanvas * kSamples)) {
    cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_scale(cr, kSamples, kSamples);
  }
  ~Surface() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  bool Covered(int x, int y) const {
    return cairo_image_surface_get_data(surface)[y * cairo_image_surface_get_stride(surface) + x] != 0;
  }
  cairo_surface_t* surface;
  cairo_t* cr;
};

// Fills every piece on its own, as a device fills the polygons it is given.
inline void FillPieces(const std::vector<Piece>& pieces, Surface& s) {
  for (const Piece& piece : pieces) {
    std::vector<tagFPOINT> outline = piece.points;
    if (piece.curve) {
      outline.resize(RenderBezier(piece.points.data(), nullptr));
      outline.resize(RenderBezier(piece.points.data(), outline.data()));
    }
    cairo_new_path(s.cr);
    for (const tagFPOINT& p : outline) cairo_line_to(s.cr, p.x, p.y);
    cairo_close_path(s.cr);
    cairo_fill(s.cr);
  }
  cairo_surface_flush(s.surface);
}

// `dashes` in pen widths, alternately drawn and gap; empty for a solid pen.
inline void StrokeWithCairo(const std::vector<tagFPOINT>& points, bool closed, const WidePen& pen, Surface& s,
                            const std::vector<double>& dashes = {}) {
  const cairo_line_join_t joins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL};
  const cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_SQUARE, CAIRO_LINE_CAP_ROUND};
  cairo_set_line_width(s.cr, pen.width);
  cairo_set_line_join(s.cr, joins[pen.join]);
  cairo_set_line_cap(s.cr, caps[pen.cap]);
  // Our limit counts pen widths from the vertex; cairo's the miter's length over the width.
  cairo_set_miter_limit(s.cr, 2.0 * pen.miter_limit);
  std::vector<double> lengths;
  for (double d : dashes) lengths.push_back(d * pen.width);
  cairo_set_dash(s.cr, lengths.data(), static_cast<int>(lengths.size()), 0);
  const size_t drawn = closed ? points.size() - 1 : points.size();
  for (size_t i = 0; i < drawn; ++i) cairo_line_to(s.cr, points[i].x, points[i].y);
  if (closed) cairo_close_path(s.cr);
  cairo_stroke(s.cr);
  cairo_surface_flush(s.surface);
}

inline double CoverageIoU(const Surface& ours, const Surface& theirs) {
  long both = 0, either = 0;
  for (int y = 0; y < kCanvas * kSamples; ++y)
    for (int x = 0; x < kCanvas * kSamples; ++x) {
      const bool a = ours.Covered(x, y), b = theirs.Covered(x, y);
      both += a && b;
      either += a || b;
    }
  return either ? static_cast<double>(both) / either : 1.0;
}

// A contour to stroke both ways; a closed one repeats its first point at its end.
struct TestContour {
  const char* name;
  std::vector<tagFPOINT> points;
  bool closed;
  ContourEnds Ends() const { return closed ? ContourEnds::kClosed : ContourEnds::kOpen; }
  int Count() const { return static_cast<int>(points.size()); }
};

// Sharp turns both ways on an open contour, and right angles on a closed one.
inline std::vector<TestContour> CornerContours() {
  return {{"zigzag", {{20, 30}, {60, 120}, {100, 40}, {140, 130}}, false},
          {"square", {{40, 40}, {120, 40}, {120, 120}, {40, 120}, {40, 40}}, true}};
}

// Our pieces against cairo's stroke of the same contour.
inline double IoUAgainstCairo(const std::vector<Piece>& pieces, const std::vector<tagFPOINT>& points, bool closed,
                              const WidePen& pen, const std::vector<double>& dashes = {}) {
  Surface ours, theirs;
  FillPieces(pieces, ours);
  StrokeWithCairo(points, closed, pen, theirs, dashes);
  return CoverageIoU(ours, theirs);
}

}  // namespace stroke_raster
