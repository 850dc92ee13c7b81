// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/view/shape_renderer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "vexport/objects/geometry.h"
#include "vexport/view/gradient_fill.h"
#include "vexport/view/output_device.h"
#include "vexport/view/pen_lines.h"
#include "vexport/view/primitives.h"

namespace vexport::view {
namespace {

// Draws polygons and groups of sub-polygons with a fill and a pen, at a quality taken from the
// context. The document-point members map their points first and the Dev members take device
// points as they are; both kinds then share DrawDevicePolygon or DrawDevicePolyPolygon, which
// paint the fill before the outline. Fills other than solid go through a clip, or a renderer that
// clips itself, to FillByType. Anti-aliased parts come last: SmoothFigure counts the figure at
// four times the scale, 0 to 16 a device pixel, and blends the counts straight into the context's
// bitmap. During a draw the caller's style objects are altered, and QualityAdjustment puts them
// back.
constexpr int32_t kFillNone = 0;
constexpr int32_t kFillSolid = 1;
constexpr int32_t kFillContour = 7;
constexpr int32_t kFillBitmap = 8;
constexpr int32_t kPenSolid = 0;
constexpr int32_t kPenNone = 99;

// The style values a quality changes, put back when the drawing ends.
class QualityAdjustment {
 public:
  // Works on the caller's own style objects, so they must outlive this one and hold changed values
  // until it goes. The old values are read before the first change. Full and smooth quality change
  // nothing.
  QualityAdjustment(CFillStyle* fill, CPenStyle* pen, int32_t quality)
      : fill_(fill), pen_(pen), steps_(fill != nullptr ? fill->GetParamB() : 0) {
    if (pen_ != nullptr) {
      kind_ = pen_->GetType();
      width_ = pen_->GetParamA();
      colour_ = pen_->GetColor();
    }
    if (quality == kQualityWireFrame && pen_ != nullptr) {
      // A pen of kind 99 turns solid too, so a wire frame shows even figures that otherwise have
      // no line.
      pen_->SetKind(kPenSolid);
      pen_->SetParamA(0);
      pen_->SetColor(CColor(RGB(0, 0, 0)));
    } else if (quality == kQualityFast) {
      // The limit lowers and does not raise: 64 becomes 10 here and 50 at normal quality, while 8
      // stays 8 in both.
      if (fill_ != nullptr) fill_->SetParamB(std::min(steps_, 10));
      if (pen_ != nullptr) {
        pen_->SetParamA(0);
        // Kind 99 is kept, so that a figure without a pen does not gain an outline at fast
        // quality.
        if (kind_ != kPenNone) pen_->SetKind(kPenSolid);
      }
    } else if (quality == kQualityNormal && fill_ != nullptr) {
      fill_->SetParamB(std::min(steps_, 50));
    }
  }
  ~QualityAdjustment() {
    // Written back whatever the quality was; where nothing had changed this stores the same values
    // again.
    if (fill_ != nullptr) fill_->SetParamB(steps_);
    if (pen_ == nullptr) return;
    pen_->SetKind(kind_);
    pen_->SetParamA(width_);
    pen_->SetColor(colour_);
  }
  QualityAdjustment(const QualityAdjustment&) = delete;
  QualityAdjustment& operator=(const QualityAdjustment&) = delete;

 private:
  CFillStyle* fill_;
  CPenStyle* pen_;
  int32_t steps_;
  int32_t kind_ = kPenNone;
  int32_t width_ = 0;
  CColor colour_;
};

// A GDI object selected for a scope and deleted after when it was made here.
class Selection {
 public:
  // `old_` is declared last, so the other members are set before the object is selected.
  Selection(HDC dc, HGDIOBJ object, bool owned) : dc_(dc), object_(object), owned_(owned), old_(SelectObject(dc, object)) {}
  ~Selection() {
    // The old object goes back first, since GDI does not delete a pen or brush properly while it
    // is selected. Stock objects come with `owned` false and are left alone.
    SelectObject(dc_, old_);
    if (owned_) DeleteObject(object_);
  }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ object_;
  bool owned_;
  HGDIOBJ old_;
};

// A missing context and an unknown value both count as full quality, so the code below compares
// against known values alone.
int32_t QualityOf(const ShapeContext* context) {
  const int32_t quality = context != nullptr ? context->quality : kQualityFull;
  return quality == kQualityWireFrame || quality == kQualityFast || quality == kQualityNormal || quality == kQualitySmooth
             ? quality
             : kQualityFull;
}

int32_t ColourMode(const ShapeContext* context) { return context != nullptr ? context->colour_mode : 1; }

bool HasPen(const CPenStyle* pen) { return pen != nullptr && pen->GetType() != kPenNone; }

bool IsThin(const CPenStyle* pen, const CMapper* mapper, int32_t quality) {
  if (pen == nullptr || pen->GetType() != kPenSolid) return false;
  // Decides whether a plain width-0 GDI pen will do. The smooth route can show widths between
  // pixels, so there just width 0 is thin; elsewhere a width that maps to 0 or 1 pixels is. Dashed
  // pens do not qualify, because the hairline would lose their pattern.
  return quality == kQualitySmooth ? pen->GetParamA() == 0 : mapper->absDBtoVWx(pen->GetParamA()) < 2;
}

bool HasLineEnds(const CPenStyle* pen) { return pen != nullptr && (pen->GetParamC() != 0 || pen->GetParamB() != 0); }

// The pen's line through the device points: a plain width-0 line for a thin pen, else the
// styled pen primitive.
void DrawOutline(HDC dc, const CMapper* mapper, const POINT* points, int32_t count, const CPenStyle* pen,
                 const ShapeContext* context, int32_t quality) {
  if (!HasPen(pen)) return;
  const COLORREF colour = pen->GetColor().GetRGB(ColourMode(context));
  if (IsThin(pen, mapper, quality)) {
    Selection line(dc, CreatePen(PS_SOLID, 0, colour), true);
    Polyline(dc, points, count);
    return;
  }
  // On device kind 4 wide lines are drawn without the patches at their corners.
  const bool without_clip = context != nullptr && context->device_kind == 4;
  DrawPenPolyline(dc, points, count, pen->GetType(), colour, mapper->absDBtoVWx(pen->GetParamA()), without_clip, false);
}

RECT BoxOf(const POINT* points, int32_t count) {
  // Needs at least one point. Right and bottom are the largest coordinates themselves, not one
  // past them.
  RECT box{points[0].x, points[0].y, points[0].x, points[0].y};
  for (int32_t i = 1; i < count; ++i) {
    box.left = std::min(box.left, points[i].x);
    box.top = std::min(box.top, points[i].y);
    box.right = std::max(box.right, points[i].x);
    box.bottom = std::max(box.bottom, points[i].y);
  }
  return box;
}

// The PostScript clip path of the polygon: every point but the last, a line break before each
// tenth.
void SendClipPath(HDC dc, const POINT* points, int32_t count) {
  std::string path = "\n: ";
  // The last point is left out because a closed polygon repeats its first there and the path is
  // closed by C. The points (0,0), (10,0), (10,10), (0,0) give "0 0 N M 10 0 I 10 10 I C eoclip".
  // The ':' opened here is ended by the ';' that the caller sends after the fill.
  for (int32_t i = 0; i + 1 < count; ++i) {
    if (i > 0 && i % 10 == 0) path += "\n";
    path += std::to_string(points[i].x) + " " + std::to_string(points[i].y) + (i == 0 ? " N M " : " I ");
  }
  path += "C eoclip\n";
  PSPassThrough(dc, path.c_str());
}

// Every sub-polygon mapped (the mapper may drop repeated points), with the counts it gave.
void MapSubpolygons(const CMapper* mapper, const POINT* points, const int32_t* counts, int32_t polygons, int32_t dx,
                    int32_t dy, std::vector<POINT>* device, std::vector<INT>* device_counts) {
  size_t first = 0;
  for (int32_t i = 0; i < polygons; ++i) {
    const int32_t count = counts[i];
    // An empty entry takes no points from the input, so `first` stays where it is.
    if (count <= 0) continue;
    std::vector<POINT> mapped(static_cast<size_t>(count));
    const int32_t kept = mapper->DBtoVWArray(points + first, count, mapped.data(), dx, dy, 0, 1);
    // Moves on by the input count, not by `kept`, and before the next test. With counts 4 and 5
    // the second polygon starts at 4 even if the mapper kept 3 points, or none, of the first.
    first += static_cast<size_t>(count);
    if (kept <= 0) continue;
    device->insert(device->end(), mapped.begin(), mapped.begin() + kept);
    device_counts->push_back(kept);
  }
}

void FillByType(HDC dc, const CMapper* mapper, const POINT* points, int32_t count, const CFillStyle* fill,
                const ShapeContext* context, const RECT* update, int32_t pattern, bool self_clip) {
  const int32_t type = fill->GetType();
  const int32_t quality = QualityOf(context);
  if (type == kFillBitmap) {
    // Fast quality shows a grey cross hatch in place of the image, which avoids the stretching.
    if (quality == kQualityFast) {
      Selection hatch(dc, CreateHatchBrush(HS_DIAGCROSS, RGB(200, 200, 200)), true);
      Polygon(dc, points, count);
      return;
    }
    // Null for another kind of mapper; BmpFill then stretches the image over the whole box and
    // does not tile.
    const auto* screen = dynamic_cast<const CScrMapper*>(mapper);
    const bool invert = context != nullptr && context->device_kind == 4;
    BmpFill(dc, screen, points, count, *fill, update, invert);
    if (!invert) return;
    {
      // Middle step of the three: the first pass leaves D xor S, the black polygon sets its inside
      // to 0, and the second pass gives S inside and D again outside. Both passes must cover the
      // same pixels with the same arguments. The callers have NULL_PEN selected, so no outline
      // spoils the result.
      Selection black(dc, GetStockObject(BLACK_BRUSH), false);
      Polygon(dc, points, count);
    }
    BmpFill(dc, screen, points, count, *fill, update, true);
    return;
  }
  // A local copy of the style's values; ContourFill gets a pointer to it, so changes made there do
  // not reach the fill style.
  GradientParams gradient = GradientFromStyle(*fill, ColourMode(context));
  const RECT box = BoxOf(points, count);
  switch (type) {
    case CFillStyle::kLinear: LinearFill(dc, points, count, box, gradient, self_clip); break;
    case CFillStyle::kRadial: RadialFill(dc, points, count, box, gradient, self_clip); break;
    case CFillStyle::kConic: ConicFill(dc, points, count, box, gradient, self_clip); break;
    case CFillStyle::kCross: CrossFill(dc, points, count, box, gradient, self_clip); break;
    case CFillStyle::kSquare: SquareFill(dc, points, count, box, gradient, self_clip); break;
    case kFillContour: ContourFill(dc, points, count, box, &gradient, self_clip, pattern != 0); break;
    // None and solid end here without drawing, as solid fills are painted by the callers with a
    // plain brush.
    default: break;
  }
}

}  // namespace

void shpFillPolygon(HDC dc, const CMapper* mapper, const POINT* points, int32_t count, const CFillStyle* fill,
                    const ShapeContext* context, const RECT* update, int32_t pattern) {
  if (fill == nullptr || count < 3) return;
  // Stays selected for the whole fill, so that the polygons drawn by the fill get no border of
  // their own.
  Selection null_pen(dc, GetStockObject(NULL_PEN), false);
  const int32_t kind = context != nullptr ? context->device_kind : 1;
  const int32_t method = context != nullptr ? context->clip_method : 1;
  HRGN saved = nullptr;
  bool had_clip = false;
  bool self_clip = false;
  if (kind == 3) {
    // The GDI clip is dropped, as the PostScript path sent next does the confining. Here and in
    // the next branch the old region is not kept, so the context has no clip region afterwards.
    SelectClipRgn(dc, nullptr);
    SendClipPath(dc, points, count);
  } else if (kind == 4 || method != 1) {
    SelectClipRgn(dc, nullptr);
    // Tells the gradient renderers to confine themselves to the polygon, since no clip does it for
    // them.
    self_clip = true;
  } else {
    // GetClipRgn copies into a region that already exists, hence the empty one. It answers 1 when
    // the context has a clip and 0 when it has none; in the second case the restore below must
    // remove the clip and not select the empty region, which would hide later drawing.
    saved = CreateRectRgn(0, 0, 0, 0);
    had_clip = GetClipRgn(dc, saved) == 1;
    BeginPath(dc);
    // Between BeginPath and EndPath this records the outline and paints nothing. RGN_AND then
    // keeps the fill inside the clip that was already set.
    Polygon(dc, points, count);
    EndPath(dc);
    SelectClipPath(dc, RGN_AND);
  }
  FillByType(dc, mapper, points, count, fill, context, update, pattern, self_clip);
  if (kind == 3) {
    // Ends what SendClipPath opened, so it has to come after the fill.
    PSPassThrough(dc, ";\n");
  } else if (saved != nullptr) {
    // SelectClipRgn works with a copy, so the region can be deleted straight after.
    SelectClipRgn(dc, had_clip ? saved : nullptr);
    DeleteObject(saved);
  }
}

namespace {

// The points an open line's ends take their directions from: the first two and the last two.
struct LineEnds {
  POINT first, second, next_to_last, last;
};

// Draws the anti-aliased outline (a pen) or edge (a colour) of the figure; null where the
// figure is drawn without anti-aliasing.
using SmoothLine = std::function<void(const CPenStyle* pen, uint32_t colour)>;

// The steps both polygon members share, on device points: an open line (with its line ends), a
// closed figure with a solid or another fill, or the outline alone. `smooth` draws the
// anti-aliased parts at quality 6; without it a solid fill without a pen gets a hairline of its
// own colour (none on device kind 6).
void DrawDevicePolygon(HDC dc, const CMapper* mapper, const POINT* device, int32_t count, CFillStyle* fill,
                       CPenStyle* pen, const ShapeContext* context, const RECT* update, bool closed,
                       const LineEnds& ends, const SmoothLine* smooth) {
  const int32_t quality = QualityOf(context);
  // Has to stand before the style reads below and live to the end: thinness, pen kind and colours
  // are meant to be the adjusted ones. The destructor also covers the early returns.
  const QualityAdjustment adjusted(fill, pen, quality);
  const int32_t fill_type = fill != nullptr && quality != kQualityWireFrame ? fill->GetType() : kFillNone;
  // The device-point members pass no `smooth`, so at quality 6 they fall back to ordinary drawing.
  const bool smoothing = smooth != nullptr && quality == kQualitySmooth;
  const int32_t mode = ColourMode(context);
  auto outline = [&]() {
    if (smoothing && HasPen(pen)) (*smooth)(pen, pen->GetColor().GetRGB(mode));
    else DrawOutline(dc, mapper, device, count, pen, context, quality);
  };
  // An open line is not filled, whatever the fill style says.
  if (!closed) {
    if (smoothing) {
      if (HasPen(pen)) (*smooth)(pen, pen->GetColor().GetRGB(mode));
    } else if (HasPen(pen) && HasLineEnds(pen) && count >= 2) {
      const auto* screen = dynamic_cast<const CScrMapper*>(mapper);
      if (screen != nullptr)
        DrawLineWithEnds(dc, device, count, *pen, screen, ends.first, ends.second, ends.next_to_last, ends.last, mode);
    } else {
      DrawOutline(dc, mapper, device, count, pen, context, quality);
    }
    return;
  }
  if (fill_type == kFillSolid) {
    const COLORREF colour = fill->GetColor().GetRGB(mode);
    Selection brush(dc, CreateSolidBrush(colour), true);
    // With a thin pen, fill and outline come from one Polygon call, and the function returns right
    // after it. When smoothing, the fill goes down without a line and the anti-aliased one follows
    // on top.
    const bool thin_line = IsThin(pen, mapper, quality) && !smoothing;
    // GDI leaves the right and bottom edge pixels of a polygon unpainted without a pen; a hairline
    // in the fill's colour covers them.
    const bool fill_line = smooth == nullptr && !HasPen(pen) && (context == nullptr || context->device_kind != 6);
    const bool own_pen = thin_line || fill_line;
    const COLORREF line_colour = thin_line ? pen->GetColor().GetRGB(mode) : colour;
    Selection line(dc, own_pen ? CreatePen(PS_SOLID, 0, line_colour) : GetStockObject(NULL_PEN), own_pen);
    Polygon(dc, device, count);
    if (thin_line) return;
    if (!HasPen(pen)) {
      // The area is already solid; this blends its partly covered border pixels in the same
      // colour.
      if (smoothing) (*smooth)(nullptr, colour);
      return;
    }
    outline();
    return;
  }
  if (fill_type != kFillNone) {
    const int32_t pattern = 0;
    shpFillPolygon(dc, mapper, device, count, fill, context, update, pattern);
    // A gradient or image has no single colour for its border, so kSmoothEdge asks for the border
    // to be mixed from neighbouring pixels. That needs the fill to be on the bitmap already.
    if (smoothing && !HasPen(pen)) (*smooth)(nullptr, kSmoothEdge);
    else outline();
    return;
  }
  outline();
}

}  // namespace

void shpDrawPolygon(HDC dc, const CMapper* mapper, const POINT* points, int32_t count, CFillStyle* fill,
                    CPenStyle* pen, const ShapeContext* context, const RECT* update, const RECT* bounds, int32_t dx,
                    int32_t dy, int32_t line_flags) {
  if (dc == nullptr || mapper == nullptr || points == nullptr || count < 1) return;
  std::vector<POINT> device(static_cast<size_t>(count));
  const int32_t mapped = mapper->DBtoVWArray(points, count, device.data(), dx, dy, 0, 1);
  if (mapped < 1) return;
  // Judged on the document points, because mapping may drop repeated points or bring different
  // ones to the same pixel. Two points are not closed even when equal.
  const bool closed = count > 2 && points[0].x == points[count - 1].x && points[0].y == points[count - 1].y;
  // Also taken from the document points. The index tests keep short lines in range: with one point
  // all four are that point, and with two the second is the last and the next to last is the
  // first.
  const LineEnds ends{points[0], points[count > 1 ? 1 : 0], points[count > 1 ? count - 2 : 0], points[count - 1]};
  // Captures by reference, which holds because it is called just within this call. It passes the
  // document points and not `device`, since the smooth route maps them itself at a finer scale.
  const SmoothLine smooth = [&](const CPenStyle* with, uint32_t colour) {
    shpDrawPolygonSmooth(dc, mapper, points, count, with, colour, context, update, bounds, dx, dy, line_flags);
  };
  DrawDevicePolygon(dc, mapper, device.data(), mapped, fill, pen, context, update, closed, ends, &smooth);
}

void shpDrawPolygonDev(HDC dc, const CMapper* mapper, const POINT* points, int32_t count, CFillStyle* fill,
                       CPenStyle* pen, POINT first, POINT second, POINT next_to_last, POINT last,
                       const ShapeContext* context, const RECT* update, int32_t closed, int32_t) {
  // The points are already in device pixels and are used unchanged; the mapper still serves for
  // the pen width, line ends and image tiles. Whether the figure is closed is the caller's word
  // and is not checked against the points.
  if (dc == nullptr || mapper == nullptr || points == nullptr || count < 1) return;
  DrawDevicePolygon(dc, mapper, points, count, fill, pen, context, update, closed != 0,
                    LineEnds{first, second, next_to_last, last}, nullptr);
}

namespace {

// The PostScript clip path of the sub-polygons, every one closed, filled by the even-odd rule.
void SendSubpathClip(HDC dc, const POINT* points, const INT* counts, size_t polygons) {
  std::string path = "\n: N ";
  size_t first = 0;
  for (size_t p = 0; p < polygons; ++p) {
    // Unlike SendClipPath this writes the last point as well. The single N in front starts one
    // path for all sub-polygons, so a ring inside another one becomes a hole under the even-odd
    // rule. The line breaks count from the start of the sub-polygon.
    for (INT i = 0; i < counts[p]; ++i) {
      if (i > 0 && i % 10 == 0) path += "\n";
      const POINT& point = points[first + static_cast<size_t>(i)];
      path += std::to_string(point.x) + " " + std::to_string(point.y) + (i == 0 ? " M " : " I ");
    }
    path += "C\n";
    first += static_cast<size_t>(counts[p]);
  }
  path += "eoclip\n";
  PSPassThrough(dc, path.c_str());
}

// The clip of the sub-polygons (even-odd), intersected with the device's clip when it has one.
// Answers the clip to put back (null: none), and whether there was one.
HRGN ClipToSubpolygons(HDC dc, const POINT* points, const INT* counts, size_t polygons, bool* had_clip) {
  // The caller owns the returned region: it selects it back, or null when there was no clip, and
  // then deletes it.
  HRGN saved = CreateRectRgn(0, 0, 0, 0);
  *had_clip = GetClipRgn(dc, saved) == 1;
  // The fill mode decides how SelectClipPath turns the path into a region, so overlapping
  // sub-polygons leave holes. The mode stays set afterwards.
  SetPolyFillMode(dc, ALTERNATE);
  BeginPath(dc);
  PolyPolygon(dc, points, counts, static_cast<int>(polygons));
  EndPath(dc);
  SelectClipPath(dc, RGN_AND);
  return saved;
}

// The non-solid fill of several sub-polygons: drawn into their bounds through their clip, or
// into one ring that joins them when the renderer clips by itself.
void FillSubpolygons(HDC dc, const CMapper* mapper, const std::vector<POINT>& device, const std::vector<INT>& counts,
                     const CFillStyle* fill, const ShapeContext* context, const RECT* update, const RECT* bounds) {
  const int32_t kind = context != nullptr ? context->device_kind : 1;
  const int32_t method = context != nullptr ? context->clip_method : 1;
  const bool bitmap = fill->GetType() == kFillBitmap;
  Selection null_pen(dc, GetStockObject(NULL_PEN), false);
  // Here the renderer gets one polygon and clips by itself, so the sub-polygons are first joined
  // into a single ring. An image on device kind 4 does not come here unless the method is 3; its
  // inverting passes run over the rectangle below inside a clip.
  if (method == 3 || (kind == 4 && !bitmap)) {
    const std::vector<int32_t> sizes(counts.begin(), counts.end());
    const std::vector<POINT> ring = objects::geoJoinSubpaths(device.data(), sizes.data(), static_cast<int32_t>(sizes.size()));
    SelectClipRgn(dc, nullptr);
    FillByType(dc, mapper, ring.data(), static_cast<int32_t>(ring.size()), fill, context, update, 0, true);
    return;
  }
  const auto* screen = dynamic_cast<const CScrMapper*>(mapper);
  // The box that a gradient is spread over. The document bounds are preferred when they can be
  // mapped; otherwise the extent of the device points serves.
  RECT box = BoxOf(device.data(), static_cast<int32_t>(device.size()));
  if (screen != nullptr && bounds != nullptr) box = screen->DocToScreenRect(bounds);
  // A closed ring, its first corner repeated, stands in for the figure: the fill covers the whole
  // box and the clip cuts it to shape.
  const POINT rectangle[5] = {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom},
                              {box.left, box.top}};
  if (kind == 3) {
    SelectClipRgn(dc, nullptr);
    SendSubpathClip(dc, device.data(), counts.data(), counts.size());
    FillByType(dc, mapper, rectangle, 5, fill, context, update, 0, false);
    PSPassThrough(dc, ";\n");
    return;
  }
  bool had_clip = false;
  HRGN saved = ClipToSubpolygons(dc, device.data(), counts.data(), counts.size(), &had_clip);
  FillByType(dc, mapper, rectangle, 5, fill, context, update, 0, false);
  // The same order as in shpFillPolygon: the old clip goes back before its saved region is
  // deleted.
  SelectClipRgn(dc, had_clip ? saved : nullptr);
  DeleteObject(saved);
}

}  // namespace

namespace {

// The steps both poly-polygon members share, on device points; `smooth` draws the outline
// anti-aliased at quality 6, and without it a solid fill without a pen gets a hairline of its
// own colour around the figure.
void DrawDevicePolyPolygon(HDC dc, const CMapper* mapper, const std::vector<POINT>& device,
                           const std::vector<INT>& device_counts, CFillStyle* fill, CPenStyle* pen,
                           const ShapeContext* context, const RECT* update, const RECT* bounds,
                           const SmoothLine* smooth) {
  const int32_t quality = QualityOf(context);
  const QualityAdjustment adjusted(fill, pen, quality);
  const int32_t fill_type = fill != nullptr && quality != kQualityWireFrame ? fill->GetType() : kFillNone;
  const bool smoothing = smooth != nullptr && quality == kQualitySmooth;
  // Computed after the adjustment, so at fast quality a visible pen counts as thin.
  const bool thin = IsThin(pen, mapper, quality);
  const int32_t mode = ColourMode(context);
  const int n = static_cast<int>(device_counts.size());
  if (fill_type == kFillSolid) {
    Selection brush(dc, CreateSolidBrush(fill->GetColor().GetRGB(mode)), true);
    // Thin pens are drawn in the same call as the fill, so the return below skips the second
    // outline.
    const bool with_pen = thin && !smoothing;
    Selection line(dc, with_pen ? CreatePen(PS_SOLID, 0, pen->GetColor().GetRGB(mode)) : GetStockObject(NULL_PEN),
                   with_pen);
    PolyPolygon(dc, device.data(), device_counts.data(), n);
    if (with_pen) return;
  } else if (fill_type != kFillNone) {
    FillSubpolygons(dc, mapper, device, device_counts, fill, context, update, bounds);
  }
  // The pen's colour comes first, then that of a solid fill; gradients and images get kSmoothEdge.
  // A null pen asks for the area and not for a line.
  if (smoothing) {
    const uint32_t colour = HasPen(pen) ? pen->GetColor().GetRGB(mode)
                            : fill_type == kFillSolid ? fill->GetColor().GetRGB(mode)
                                                      : kSmoothEdge;
    (*smooth)(HasPen(pen) ? pen : nullptr, colour);
    return;
  }
  // Wide and dashed lines are stroked one sub-polygon at a time, so no line joins the end of one
  // to the start of the next. `first` walks the shared array by the mapped counts.
  if (HasPen(pen) && !thin) {
    size_t first = 0;
    for (const INT count : device_counts) {
      DrawOutline(dc, mapper, device.data() + first, count, pen, context, quality);
      first += static_cast<size_t>(count);
    }
    return;
  }
  const bool device_variant = smooth == nullptr;
  // Device kind 6 goes without this hairline just when `smooth` was given; the device-point member
  // draws it there as well.
  const bool around_fill = !HasPen(pen) && fill_type == kFillSolid &&
                           (device_variant || context == nullptr || context->device_kind != 6);
  if (!thin && !around_fill) return;
  const COLORREF colour = thin ? pen->GetColor().GetRGB(mode) : fill->GetColor().GetRGB(mode);
  Selection line(dc, CreatePen(PS_SOLID, 0, colour), true);
  // The fill is already on the device, so the figure is drawn again with a hollow brush and just
  // its lines appear.
  Selection hollow(dc, GetStockObject(NULL_BRUSH), false);
  PolyPolygon(dc, device.data(), device_counts.data(), n);
}

}  // namespace

void shpDrawPolyPolygon(HDC dc, const CMapper* mapper, const POINT* points, const int32_t* counts, int32_t total,
                        int32_t polygons, CFillStyle* fill, CPenStyle* pen, const ShapeContext* context,
                        const RECT* update, const RECT* bounds, int32_t dx, int32_t dy) {
  if (dc == nullptr || mapper == nullptr || points == nullptr || counts == nullptr || polygons < 1) return;
  std::vector<POINT> device;
  std::vector<INT> device_counts;
  MapSubpolygons(mapper, points, counts, polygons, dx, dy, &device, &device_counts);
  // The mapper may have dropped everything; the code after this reads the first device point
  // without a test.
  if (device.empty()) return;
  const SmoothLine smooth = [&](const CPenStyle* with, uint32_t colour) {
    shpDrawPolyPolygonSmooth(dc, mapper, points, counts, total, polygons, with, colour, context, update, bounds, dx,
                             dy);
  };
  DrawDevicePolyPolygon(dc, mapper, device, device_counts, fill, pen, context, update, bounds, &smooth);
}

void shpDrawPolyPolygonDev(HDC dc, const CMapper* mapper, const POINT* points, const int32_t* counts,
                           int32_t polygons, CFillStyle* fill, CPenStyle* pen, const ShapeContext* context,
                           const RECT* update, const RECT* bounds) {
  if (dc == nullptr || mapper == nullptr || points == nullptr || counts == nullptr || polygons < 1) return;
  std::vector<POINT> device;
  std::vector<INT> device_counts;
  size_t first = 0;
  for (int32_t i = 0; i < polygons; ++i) {
    // As in MapSubpolygons, an empty entry moves nothing on, and the packed counts can be fewer
    // than `polygons`.
    if (counts[i] <= 0) continue;
    device.insert(device.end(), points + first, points + first + static_cast<size_t>(counts[i]));
    device_counts.push_back(counts[i]);
    first += static_cast<size_t>(counts[i]);
  }
  if (device.empty()) return;
  DrawDevicePolyPolygon(dc, mapper, device, device_counts, fill, pen, context, update, bounds, nullptr);
}

void shpBlendRow(uint8_t* row, const uint8_t* coverage, int32_t count, COLORREF colour) {
  // 24-bit bitmaps keep their bytes in the order blue, green, red, the reverse of RGB().
  const uint8_t target[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
  // Eight pixels of the colour, copied at once where eight pixels in a row are whole.
  uint8_t eight[24];
  for (int i = 0; i < 24; i += 3) std::memcpy(eight + i, target, 3);
  // Eight coverage bytes of 16, the count of a fully covered pixel, seen as one number. Since all
  // bytes are equal, the byte order of the machine does not matter.
  constexpr uint64_t kEightWhole = 0x1010101010101010u;
  for (int32_t i = 0; i < count;) {
    if (i + 8 <= count) {
      uint64_t group;
      // memcpy allows any alignment, so the group test can resume at whatever pixel follows a
      // partly covered one. Fewer than 8 remaining pixels are handled singly, which keeps the read
      // inside the row.
      std::memcpy(&group, coverage + i, 8);
      if (group == 0 || group == kEightWhole) {
        if (group != 0) std::memcpy(row + 3 * i, eight, 24);
        i += 8;
        continue;
      }
    }
    const int32_t c = coverage[i];
    uint8_t* pixel = row + 3 * i;
    ++i;
    if (c == 0) continue;
    if (c >= 16) {
      std::memcpy(pixel, target, 3);
      continue;
    }
    // Between the old value and the colour's, so always a byte: truncated towards zero.
    for (int channel = 0; channel < 3; ++channel) {
      const int32_t old = pixel[channel];
      // Old 200, target 100 and count 4 give 200 - 100 * 4 / 16 = 175.
      pixel[channel] = static_cast<uint8_t>(old - (old - target[channel]) * c / 16);
    }
  }
}

void shpMaskRow(uint8_t* row, int32_t first_pixel, const uint8_t* coverage, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (coverage[i] == 0) continue;
    const int32_t x = first_pixel + i;
    // One bit has no room for mixing, so a single covered sixteenth is enough to clear it. The
    // leftmost pixel is the high bit: x 10 is bit 0x20 of byte 1.
    row[x / 8] = static_cast<uint8_t>(row[x / 8] & ~(0x80 >> (x % 8)));
  }
}

void shpSmoothRow(uint8_t* row, const uint8_t* above, const uint8_t* below, const uint8_t* coverage_above,
                  const uint8_t* coverage, const uint8_t* coverage_below, int32_t count) {
  // The neighbours to the left and right are read from this copy; reading `row` would feed pixels
  // that are already smoothed into the next ones. `above` must be an unsmoothed copy for the same
  // reason.
  std::vector<uint8_t> unchanged(row, row + 3 * static_cast<size_t>(count));
  const uint8_t black[3] = {0, 0, 0};
  // Carried along the row: where a pixel has no inside neighbour to read, the last one found is
  // used again, and black before the first.
  const uint8_t* reference = black;
  auto covered = [](const uint8_t* line, int32_t i, int32_t count) {
    // Beyond the ends of the row, and where there is no row, the figure counts as absent.
    return line != nullptr && i >= 0 && i < count ? static_cast<int32_t>(line[i]) : 0;
  };
  for (int32_t i = 0; i < count; ++i) {
    int32_t t = coverage[i];
    if (t == 0) continue;
    const int32_t around[4] = {covered(coverage, i - 1, count), covered(coverage, i + 1, count),
                               covered(coverage_above, i, count), covered(coverage_below, i, count)};
    // Wholly inside the figure, where the fill is already right; just the border is mixed.
    if (t == 16 && around[0] == 16 && around[1] == 16 && around[2] == 16 && around[3] == 16) continue;
    // Ties go to the earlier neighbour in the order left, right, above, below. With counts 4, 16,
    // 16, 16 the left is least, so the colour is read from the right.
    int least = 0;
    for (int n = 1; n < 4; ++n)
      if (around[n] < around[least]) least = n;
    // The pixel across from the least covered neighbour lies further inside the figure.
    const uint8_t* inside = nullptr;
    switch (least) {
      case 0: inside = i + 1 < count ? unchanged.data() + 3 * (i + 1) : nullptr; break;
      case 1: inside = i > 0 ? unchanged.data() + 3 * (i - 1) : nullptr; break;
      case 2: inside = below != nullptr ? below + 3 * i : nullptr; break;
      default: inside = above != nullptr ? above + 3 * i : nullptr; break;
    }
    if (inside != nullptr) reference = inside;
    const int32_t along[2] = {least < 2 ? around[0] : around[2], least < 2 ? around[1] : around[3]};
    // A pixel covered more than both neighbours on that axis belongs to a thin part, and its count
    // is evened out. A count of 8 with 2, 3, 10 and 12 around it becomes 35 / 5 = 7.
    if (t < 16 && along[0] < t && along[1] < t) t = (t + around[0] + around[1] + around[2] + around[3]) / 5;
    uint8_t* pixel = row + 3 * i;
    for (int channel = 0; channel < 3; ++channel) {
      const int32_t p = unchanged[static_cast<size_t>(3 * i + channel)];
      // 200 with reference 100 and count 8 gives 150; from 16 on the reference replaces the pixel.
      const int32_t mixed = t >= 16 ? reference[channel] : p - (p - reference[channel]) * t / 16;
      pixel[channel] = static_cast<uint8_t>(std::clamp(mixed, 0, 255));
    }
  }
}

namespace {

// The device pixels a blend at (x, y) of a mask of `mask_width` x `mask_height` goes over: each
// device pixel's count of black mask pixels in its 4 x 4 block, row by row.
struct Coverage {
  // `counts` holds rows times pixels bytes, none above 16 for a 4 x 4 block.
  int32_t rows = 0;
  int32_t pixels = 0;
  std::vector<uint8_t> counts;
  uint8_t* Row(int32_t row) { return counts.data() + static_cast<size_t>(row) * static_cast<size_t>(pixels); }
};

// The blend's area on the device, cut to it; false when nothing is blended there.
bool CoverageArea(const BITMAPINFOHEADER* device, int32_t x, int32_t y, int32_t mask_width, int32_t mask_height,
                  Coverage& coverage) {
  const int32_t device_width = device->biWidth;
  // A negative height marks a bitmap stored from the top row down; its size is the absolute value.
  const int32_t device_height = device->biHeight < 0 ? -device->biHeight : device->biHeight;
  // The start must lie on the device; what hangs over on the right or below is cut off next.
  if (x < 0 || y < 0 || x >= device_width || y >= device_height) return false;
  if (device->biBitCount != 24 && device->biBitCount != 1) return false;
  coverage.rows = std::min(mask_height / 4, device_height - y);
  coverage.pixels = std::min(mask_width / 4, device_width - x);
  if (coverage.rows <= 0 || coverage.pixels <= 0) return false;
  // Zeroed because RunCounts adds to these bytes.
  coverage.counts.assign(static_cast<size_t>(coverage.rows) * static_cast<size_t>(coverage.pixels), 0);
  return true;
}

// The counts of a 1-bit mask's black pixels (`stride` bytes a row).
void CountMaskBits(const uint8_t* mask_bits, int32_t mask_stride, Coverage& coverage) {
  // The black pixels of a mask byte's two nibbles (the count of a nibble comes from 4, 3, 3, 2,
  // 3, 2, 2, 1, 3, 2, 2, 1, 2, 1, 1, 0), the high nibble's in the low byte of the pair, so that
  // four rows' pairs add up without carrying.
  static constexpr auto kBlackPairs = [] {
    // A 0 bit is black. Byte 0x0F has four black pixels on the left and none on the right, which
    // gives the pair 0x0004; four such rows add up to 0x0010, counts 16 and 0.
    constexpr uint8_t kBlackInNibble[16] = {4, 3, 3, 2, 3, 2, 2, 1, 3, 2, 2, 1, 2, 1, 1, 0};
    std::array<uint16_t, 256> pairs{};
    for (int b = 0; b < 256; ++b)
      pairs[static_cast<size_t>(b)] = static_cast<uint16_t>(kBlackInNibble[b >> 4] | kBlackInNibble[b & 0x0F] << 8);
    return pairs;
  }();
  const int32_t pixels = coverage.pixels;
  for (int32_t row = 0; row < coverage.rows; ++row) {
    uint8_t* counts = coverage.Row(row);
    // Four mask lines make one device row. The mask is read from its first line downwards, with no
    // regard to the sign of its height.
    const uint8_t* line = mask_bits + static_cast<size_t>(4 * row) * mask_stride;
    for (int32_t p = 0; p < pixels; p += 2) {
      const size_t at = static_cast<size_t>(p / 2);
      const uint16_t pair = static_cast<uint16_t>(kBlackPairs[line[at]] + kBlackPairs[line[at + mask_stride]] +
                                                  kBlackPairs[line[at + 2 * mask_stride]] +
                                                  kBlackPairs[line[at + 3 * mask_stride]]);
      counts[p] = static_cast<uint8_t>(pair);
      // One mask byte serves two device pixels. With an odd number of pixels the second count has
      // no place in this row and would land in the next one.
      if (p + 1 < pixels) counts[p + 1] = static_cast<uint8_t>(pair >> 8);
    }
  }
}

// The counts blended into the device's rows from (x, y) on.
void BlendCounts(const BITMAPINFOHEADER* device, uint8_t* bits, int32_t x, int32_t y, Coverage& coverage,
                 uint32_t colour) {
  const int32_t device_width = device->biWidth;
  const int32_t device_height = device->biHeight < 0 ? -device->biHeight : device->biHeight;
  // Rows of a bitmap are padded to 4 bytes: 10 pixels of 24 bits take 30 bytes and a stride of 32.
  const int32_t device_stride = ((device_width * device->biBitCount + 31) / 32) * 4;
  const int32_t rows = coverage.rows, pixels = coverage.pixels;
  // A bottom-up device keeps its top row last.
  auto row_at = [&](int32_t row) {
    const int32_t device_row = device->biHeight < 0 ? y + row : device_height - 1 - (y + row);
    return bits + static_cast<size_t>(device_row) * device_stride;
  };
  std::vector<uint8_t> previous;  // the row above as it was before it was smoothed
  for (int32_t row = 0; row < rows; ++row) {
    uint8_t* target = row_at(row);
    const uint8_t* cov = coverage.Row(row);
    if (device->biBitCount == 1) {
      shpMaskRow(target, x, cov, pixels);
    } else if (colour <= 0xFFFFFF) {
      shpBlendRow(target + 3 * x, cov, pixels, colour);
    } else {
      // Copied before smoothing changes the row and handed to `previous` at the end, so the next
      // row sees the old pixels above it. Rows go downwards, so the one below is still unchanged
      // too.
      std::vector<uint8_t> kept(target + 3 * x, target + 3 * x + 3 * static_cast<size_t>(pixels));
      const uint8_t* below = row + 1 < rows ? row_at(row + 1) + 3 * x : nullptr;
      shpSmoothRow(target + 3 * x, previous.empty() ? nullptr : previous.data(), below,
                   row > 0 ? coverage.Row(row - 1) : nullptr, cov, row + 1 < rows ? coverage.Row(row + 1) : nullptr,
                   pixels);
      previous.swap(kept);
    }
  }
}

}  // namespace

void shpBlendCoverage(const BITMAPINFOHEADER* device, uint8_t* bits, int32_t x, int32_t y,
                      const BITMAPINFOHEADER* mask, const uint8_t* mask_bits, uint32_t colour) {
  if (device == nullptr || bits == nullptr || mask == nullptr || mask_bits == nullptr || mask->biBitCount != 1) return;
  // The sign is dropped here because just the number of mask rows matters to the area.
  const int32_t mask_height = mask->biHeight < 0 ? -mask->biHeight : mask->biHeight;
  Coverage coverage;
  if (!CoverageArea(device, x, y, mask->biWidth, mask_height, coverage)) return;
  CountMaskBits(mask_bits, ((mask->biWidth + 31) / 32) * 4, coverage);
  BlendCounts(device, bits, x, y, coverage, colour);
}

namespace {

// The figure in black at four times the scale: its line with the pen, or its area (edged with
// a 3-pixel line for kSmoothEdge) without one.
void DrawMask(HDC dc, const CScrMapper* scaled, const POINT* points, const int32_t* counts, int32_t polygons,
              const CPenStyle* pen, uint32_t colour, bool filled) {
  std::vector<POINT> device;
  std::vector<INT> device_counts;
  // No offset here: SmoothFigure puts dx and dy, which are device pixels, into the position of the
  // blend.
  MapSubpolygons(scaled, points, counts, polygons, 0, 0, &device, &device_counts);
  if (device.empty()) return;
  if (pen != nullptr) {
    // A hairline is 3 fine pixels; a wider pen its width at the fine scale.
    const int32_t pen_width = pen->GetParamA() == 0 ? 3 : std::max(scaled->absDBtoVWx(pen->GetParamA()), 3);
    size_t first = 0;
    for (const INT count : device_counts) {
      // Black whatever the pen's colour, as the mask records coverage alone and the colour comes
      // in with the blend.
      DrawPenPolyline(dc, device.data() + first, count, pen->GetType(), RGB(0, 0, 0), pen_width, false, false);
      first += static_cast<size_t>(count);
    }
  } else if (filled) {
    const bool edge = colour == kSmoothEdge;
    Selection line(dc, edge ? CreatePen(PS_SOLID, 3, RGB(0, 0, 0)) : GetStockObject(NULL_PEN), edge);
    Selection brush(dc, GetStockObject(BLACK_BRUSH), false);
    PolyPolygon(dc, device.data(), device_counts.data(), static_cast<int>(device_counts.size()));
  }
}

// The counts of a four-times mask's runs as they come: a run's partly covered device pixels at
// its ends take their share at once, the whole ones between them 4 each through a difference
// row that Finish adds up.
struct RunCounts {
  Coverage& coverage;
  // The extra column takes the closing -4 of a run that reaches the right edge, which would
  // otherwise fall into the next row.
  std::vector<int16_t> steps;  // rows of pixels + 1: the change of the whole pixels' count

  explicit RunCounts(Coverage& into)
      : coverage(into), steps(static_cast<size_t>(into.rows) * static_cast<size_t>(into.pixels + 1), 0) {}

  static void Add(void* context, LONG y, LONG x0, LONG x1) {
    auto& self = *static_cast<RunCounts*>(context);
    const Coverage& coverage = self.coverage;
    const LONG row = y / 4;
    // After this cut `last` can equal `pixels`, but then x1 is a multiple of 4 and the partial
    // count below is not written past the row.
    x1 = std::min<LONG>(x1, 4 * coverage.pixels);
    // y is tested itself, because -1 / 4 is 0 and would pass as row 0.
    if (y < 0 || row >= coverage.rows || x0 < 0 || x0 >= x1) return;
    uint8_t* counts = self.coverage.Row(row);
    LONG first = x0 / 4;
    const LONG last = x1 / 4;
    // Without this case a run inside one pixel would be counted from both of its ends.
    if (first == last) {
      counts[first] = static_cast<uint8_t>(counts[first] + (x1 - x0));
      return;
    }
    if ((x0 & 3) != 0) {
      counts[first] = static_cast<uint8_t>(counts[first] + (4 - (x0 & 3)));
      ++first;
    }
    if ((x1 & 3) != 0) counts[last] = static_cast<uint8_t>(counts[last] + (x1 & 3));
    int16_t* step = self.steps.data() + static_cast<size_t>(row) * static_cast<size_t>(coverage.pixels + 1);
    // If no whole pixel lies between the ends, `first` now equals `last` and the two steps cancel.
    step[first] = static_cast<int16_t>(step[first] + 4);
    step[last] = static_cast<int16_t>(step[last] - 4);
  }

  // Must run once, after the last run and before the counts are read; a second call would add the
  // whole pixels again.
  void Finish() {
    // Held here: the byte stores below may alias anything, so a field would be read again each time.
    const int32_t rows = coverage.rows, pixels = coverage.pixels;
    for (int32_t row = 0; row < rows; ++row) {
      uint8_t* counts = coverage.Row(row);
      const int16_t* step = steps.data() + static_cast<size_t>(row) * static_cast<size_t>(pixels + 1);
      int32_t whole = 0;
      for (int32_t p = 0; p < pixels; ++p) {
        whole += step[p];
        counts[p] = static_cast<uint8_t>(counts[p] + whole);
      }
    }
  }
};

// A filled figure without a pen: the runs its mask would be drawn with (the fill of the
// sub-polygons by the even-odd rule inside the mask) are counted as they come, without drawing
// the mask, and blended as the mask's counts would be.
void BlendPlainFill(const CScrMapper* scaled, const POINT* points, const int32_t* counts, int32_t polygons,
                    uint32_t colour, const ShapeContext* context, POINT at, int32_t mask_width, int32_t mask_height) {
  Coverage coverage;
  // The counts are set up here, so this must come before anything is counted. When it fails, the
  // device is still locked and unlocked below, but no pixel changes.
  const bool blended = CoverageArea(context->bitmap, at.x, at.y, mask_width, mask_height, coverage) &&
                       context->bits != nullptr;
  if (blended) {
    std::vector<POINT> device;
    std::vector<INT> device_counts;
    MapSubpolygons(scaled, points, counts, polygons, 0, 0, &device, &device_counts);
    const RECT box{0, 0, mask_width, mask_height};
    RunCounts runs(coverage);
    if (!device.empty())
      PolyPolygonRuns(device.data(), device_counts.data(), static_cast<int>(device_counts.size()), ALTERNATE, &box,
                      RunCounts::Add, &runs);
    runs.Finish();
  }
  // The counting is finished by now, so the lock is held for the blend alone.
  if (context->lock != nullptr) context->lock->LockDevice();
  if (blended) BlendCounts(context->bitmap, context->bits, at.x, at.y, coverage, colour);
  if (context->lock != nullptr) context->lock->UnlockDevice(0);
}

// The anti-aliased figure of sub-polygons: a mask of the area in view at four times the scale,
// blended into the context's bitmap.
void SmoothFigure(const CMapper* mapper, const POINT* points, const int32_t* counts, int32_t polygons,
                  const CPenStyle* pen, uint32_t colour, bool filled, const ShapeContext* context, const RECT* bounds,
                  int32_t dx, int32_t dy) {
  const auto* screen = dynamic_cast<const CScrMapper*>(mapper);
  if (screen == nullptr || context == nullptr || context->bitmap == nullptr || bounds == nullptr || polygons < 1) return;
  const RECT mapped = screen->DocToScreenRect(bounds);
  RECT client;
  screen->GetClient(&client);
  RECT area;
  // Just the part in view is drawn, so the mask's size is bounded by the client area and not by
  // the figure.
  if (!IntersectRect(&area, &mapped, &client)) return;
  const int32_t width = area.right - area.left, height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return;
  // The second mapper puts the area's top-left corner at the mask's origin, four times finer.
  const POINT corner_px{area.left, area.top};
  const POINT corner = screen->VWtoDB(&corner_px);
  CScrMapper scaled;
  scaled.CopyScaled(screen, corner.x, corner.y);
  // Mapped back from the document corner that `scaled` starts at, and not read from `area`:
  // rounding on the way can move it, and the mask has to land where its own origin lies.
  const POINT origin = screen->DocToScreen(&corner);
  const POINT at{origin.x + dx - context->bitmap_origin.x, origin.y + dy - context->bitmap_origin.y};
  // The 16 extra fine pixels leave 4 device pixels on the right and below for what reaches past
  // the bounds: 100 pixels wide gives a mask of 416, or 104 device pixels.
  const int32_t mask_width = 4 * width + 16, mask_height = 4 * height + 16;
  // The shortcut fits a plain area alone; a pen and the border line of kSmoothEdge have to be
  // drawn into a real mask.
  if (pen == nullptr && filled && colour != kSmoothEdge) {
    BlendPlainFill(&scaled, points, counts, polygons, colour, context, at, mask_width, mask_height);
    return;
  }
  const CoverageMask mask(mask_width, mask_height);
  if (mask.Bits() == nullptr) return;
  // Drawn before the device is locked, because the mask has its own context and does not touch the
  // device's bits.
  DrawMask(mask.Dc(), &scaled, points, counts, polygons, pen, colour, filled);
  if (context->lock != nullptr) context->lock->LockDevice();
  shpBlendCoverage(context->bitmap, context->bits, at.x, at.y, mask.Header(), mask.Bits(), colour);
  if (context->lock != nullptr) context->lock->UnlockDevice(0);
}

}  // namespace

void shpDrawPolygonSmooth(HDC, const CMapper* mapper, const POINT* points, int32_t count, const CPenStyle* pen,
                          uint32_t colour, const ShapeContext* context, const RECT*, const RECT* bounds, int32_t dx,
                          int32_t dy, int32_t) {
  if (points == nullptr || count < 2) return;
  const bool closed = count > 2 && points[0].x == points[count - 1].x && points[0].y == points[count - 1].y;
  // The single polygon is passed as a group of one, with the address of `count` as its array of
  // counts. `closed` serves as `filled`, so without a pen an open line leaves nothing.
  SmoothFigure(mapper, points, &count, 1, pen, colour, closed, context, bounds, dx, dy);
}

void shpDrawPolyPolygonSmooth(HDC, const CMapper* mapper, const POINT* points, const int32_t* counts, int32_t,
                              int32_t polygons, const CPenStyle* pen, uint32_t colour, const ShapeContext* context,
                              const RECT*, const RECT* bounds, int32_t dx, int32_t dy) {
  if (points == nullptr || counts == nullptr) return;
  // Sub-polygons are treated as filled whether or not their first and last points meet.
  SmoothFigure(mapper, points, counts, polygons, pen, colour, true, context, bounds, dx, dy);
}

}  // namespace vexport::view
