// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/geometry/outline_output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "kba/engine_services.h"
#include "kba/vector/geometry/outline_edits.h"
#include "kba/vector/geometry/outline_measures.h"
#include "kba/vector/geometry/path_geometry.h"
#include "kba/vector/objects/style_packs.h"
#include "kba/vector/pen/stroke_targets.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"

namespace {

// Draws outlines on a GDI device context, filling the closed lines and stroking them all.
// DrawFMegaPPLine sorts the closed lines to the front, sends patterned fills to FillFMegaPPLine
// and plain colours to SolidFill, which may draw the pen in the same step; StrokeOutline then
// draws a pen that is still due. The device's mode selects PostScript, path-free, point-by-point
// or ordinary output, and strokes that GDI cannot match go to the renderer. Sorting reorders the
// caller's own line array, so the outline passed in must be writable.
constexpr uint32_t kLinesToEachPlatform = 0x20001;
constexpr int kLineCapsWide = 16;  // LINECAPS: wide lines
constexpr int kPostScriptLineBreak = 71;
constexpr COLORREF kHatchGrey = 0xC8C8C8;
// The byte offset in the fill data where FillData finds the step count.
constexpr uint32_t kFillStepsAt = 36;
constexpr int32_t kFillBitmap = 8;
constexpr int32_t kFillContour = 7;

LONG Rounded(float v) { return static_cast<LONG>(v + 0.5f); }
// Lets At and the templates built on it serve integer records too.
LONG Rounded(LONG v) { return v; }
int RoundedSymmetric(float v) { return static_cast<int>(v > 0 ? v + 0.5f : v - 0.5f); }

template <typename Line>
POINT At(const Line& line, int32_t k) {
  return POINT{Rounded(line.points[k].x), Rounded(line.points[k].y)};
}

// Adds the outline's figures to the device context's open path.
template <typename Record>
void TraceGdiPath(HDC dc, const Record* outline, int line_to_each) {
  for (int32_t i = 0; outline && i < outline->count; ++i) {
    const auto& line = outline->lines[i];
    if (line.count < 1) continue;
    std::vector<POINT> points(static_cast<size_t>(line.count));
    for (int32_t k = 0; k < line.count; ++k) points[k] = At(line, k);
    MoveToEx(dc, points[0].x, points[0].y, nullptr);
    // k is the next point to send and kinds[k - 1] the kind of the segment that leads to it. Each
    // round gathers a run of curves and then a run of lines: curve, line, line goes out as one
    // PolyBezierTo of three points and one PolylineTo of two.
    int32_t k = 1;
    while (k < line.count) {
      const int32_t from = k;
      while (k + 2 < line.count && line.kinds[k - 1] == kKindCubic) k += 3;
      if (k > from) PolyBezierTo(dc, &points[from], static_cast<DWORD>(k - from));
      const int32_t lines = k;
      while (k < line.count && line.kinds[k - 1] == kKindLine) ++k;
      if (k > lines && !line_to_each) PolylineTo(dc, &points[lines], static_cast<DWORD>(k - lines));
      // The same run point by point, for output that wants a separate LineTo for each segment.
      for (int32_t j = lines; k > lines && line_to_each && j < k; ++j) LineTo(dc, points[j].x, points[j].y);
      if (k == from) break;  // a kind neither line nor cubic: the rest cannot be read
    }
    // CloseFigure joins the last segment to the first with the pen's line join; merely returning
    // to the first point would leave two line ends there.
    if (line.flags) CloseFigure(dc);
  }
}

// BeginPath discards a path the context already holds, so a caller that is building one must use
// AddFMegaPPLineToGdiPath. The finished path stays in the context until a call such as StrokePath
// or SelectClipPath uses it up.
template <typename Record>
void ToGdiPath(HDC dc, const Record* outline, int line_to_each) {
  BeginPath(dc);
  TraceGdiPath(dc, outline, line_to_each);
  EndPath(dc);
}

// The polygon sets of a record's lines taken as they are.
MSPPOLY* Flatten(const tagFMEGAPPLINE_RT* part) { return part->count ? FMegaPPLineToMSPPOLY(part) : nullptr; }
MSPPOLY* Flatten(const tagMEGAPPLINE_RT* part) {
  if (!part->count) return nullptr;
  auto* flat = new MSPPOLY{};
  return MegaPPLineToMSPPOLY(flat, part);
}
// The unused parameter picks the release that matches the Flatten overload: the float version gets
// its set from the conversion, while the integer version allocates the MSPPOLY itself and so
// deletes it here.
void Free(MSPPOLY* flat, const tagFMEGAPPLINE_RT*) { DestroyMSPPOLY(flat); }
void Free(MSPPOLY* flat, const tagMEGAPPLINE_RT*) {
  if (!flat) return;
  FreeMSPPOLY(*flat);
  delete flat;
}

void DrawPolygons(HDC dc, const MSPPOLY* flat) {
  if (flat && flat->count) PolyPolygon(dc, flat->points, flat->counts, flat->count);
}
// The counts are copied because PolyPolyline takes them as DWORD, where PolyPolygon takes int.
void DrawPolylines(HDC dc, const MSPPOLY* flat) {
  if (!flat || !flat->count) return;
  std::vector<DWORD> counts(flat->counts, flat->counts + flat->count);
  PolyPolyline(dc, flat->points, counts.data(), static_cast<DWORD>(counts.size()));
}

template <typename Record>
void ToHDC(HDC dc, Record* outline, int (*sort)(Record*)) {
  if (!outline) return;
  // Has to come first: the two parts below are ranges of the same line array, split at the number
  // of closed lines, and own nothing.
  const int closed = sort(outline);
  const Record closed_part{outline->lines, closed};
  const Record open_part{outline->lines + closed, outline->count - closed};
  MSPPOLY* polygons = Flatten(&closed_part);
  MSPPOLY* polylines = Flatten(&open_part);
  DrawPolygons(dc, polygons);
  DrawPolylines(dc, polylines);
  Free(polygons, &closed_part);
  Free(polylines, &open_part);
}

// One PostScript line's pieces, broken into text lines once they reach the break width.
class PostScriptLines {
 public:
  void Piece(const char* format, int x, int y) {
    // The longest piece, a curveto with two 11-character numbers, takes 33 bytes with its
    // terminator.
    char piece[48];
    const int length = std::snprintf(piece, sizeof piece, format, x, y);
    text_ += piece;
    column_ += length;
    // Breaks fall between pieces, so a number is not split. A text line can run past the width by
    // its last piece: at most 70 + 32 = 102 characters.
    if (column_ >= kPostScriptLineBreak) {
      text_ += "\n";
      column_ = 0;
    }
  }
  void EndLine() {
    // Skipped when the last piece has just broken the line, which avoids an empty one.
    if (column_ != 0) text_ += "\n";
    column_ = 0;
    text_ += "closepath\n";
  }
  std::string& Text() { return text_; }

 private:
  // The gsave is matched by the grestore that FillFMegaPPLine sends after the fill, which takes
  // the clip away again.
  std::string text_ = "gsave newpath\n";
  int column_ = 0;
};

// Puts a GDI object into the context for as long as it lives, deleting what it made.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object, bool owned) : dc_(dc), object_(object), owned_(owned) {
    // A null object selects nothing and leaves the context's current one in use.
    previous_ = object ? SelectObject(dc, object) : nullptr;
  }
  ~Selected() {
    // The old object goes back first, because GDI does not properly delete a pen or brush that is
    // still selected. Several of these in one scope unwind in reverse order, which restores nested
    // selections correctly.
    if (previous_) SelectObject(dc_, previous_);
    if (owned_ && object_) DeleteObject(object_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ object_, previous_ = nullptr;
  bool owned_;
};

// The fill data the device draws: for the simplified devices a copy whose step count is capped.
struct FillData {
  // Words of 64 bits keep the copied record aligned; 41 bytes take 6 of them. `data` points into
  // this buffer once a copy is made, so a FillData must not be copied itself.
  std::vector<uint64_t> copy;
  tagORVFILLSTYLEDATA_RT* data;
  FillData(tagORVFILLSTYLEDATA_RT* original, uint32_t device_kind) : data(original) {
    const int32_t cap = device_kind == kDeviceSimplified ? 10 : device_kind == kDeviceFiftySteps ? 50 : 0;
    // Data too short to hold a step count is used as it stands, as is all data on devices without
    // a cap.
    if (!cap || original->size < kFillStepsAt + sizeof(int32_t)) return;
    copy.resize((original->size + 7) / 8);
    std::memcpy(copy.data(), original, original->size);
    data = reinterpret_cast<tagORVFILLSTYLEDATA_RT*>(copy.data());
    int32_t steps = 0;
    auto* bytes = reinterpret_cast<uint8_t*>(data);
    std::memcpy(&steps, bytes + kFillStepsAt, sizeof steps);
    // The cap only lowers the count: with a cap of 10, 200 steps become 10 and 6 stay 6. The
    // caller's fill data keeps its own value.
    steps = std::min(steps, cap);
    std::memcpy(bytes + kFillStepsAt, &steps, sizeof steps);
  }
};

// The names cross: KindOf reads the low four bits of `quality`, and ModeOf the low byte of `kind`,
// whose higher bits hold flags such as kDeviceGeometricPens.
uint32_t KindOf(const tagDEVICETYPE* device) { return device->quality & 0xF; }
uint32_t ModeOf(const tagDEVICETYPE* device) { return device->kind & 0xFF; }

// The pen as the output's choices read it.
struct PenFacts {
  bool solid, thin, ordinary_nib, pointed, arrows, arrows_matter, invisible;
  // Reads pen->data unchecked, so pens without data must be dropped before, as DrawFMegaPPLine
  // does.
  PenFacts(const tagPenStylePack* pen, int open_lines) {
    const tagORVPENSTYLEDATA& d = *pen->data;
    // Solid needs all bits set in both dash words, whereas a single word of 0 makes the pen
    // invisible.
    solid = d.dwDash0 == 0xFFFFFFFF && d.dwDash1 == 0xFFFFFFFF;
    invisible = d.dwDash0 == 0 || d.dwDash1 == 0;
    thin = d.nWidth <= 1;
    ordinary_nib = d.fNibStretch == 1.0f;
    pointed = d.nCap == 3;
    arrows = pen->start_arrow || pen->end_arrow;
    // Arrows sit at the ends of open lines, so an outline of closed lines alone can be drawn as if
    // the pen had none.
    arrows_matter = arrows && open_lines > 0;
  }
  // A pen GDI draws alike: thin, or of the ordinary nib without pointed caps.
  bool GdiShaped() const { return thin || (ordinary_nib && !pointed); }
};

COLORREF PenColour(const tagPenStylePack* pen, IOrvColorTransform* transform) {
  COLORREF colour = 0;
  transform->TransformColor(&pen->data->color, &colour);
  return colour;
}

// Draws the closed part as a path filled and outlined, and the open part as a path outlined.
void StrokeParts(HDC dc, const tagFMEGAPPLINE_RT& closed, const tagFMEGAPPLINE_RT& open, int line_to_each) {
  // StrokeAndFillPath closes open figures and fills them, so the open lines need a path of their
  // own that is merely stroked.
  if (closed.count) {
    FMegaPPLineToGdiPath(dc, &closed, line_to_each);
    StrokeAndFillPath(dc);
  }
  if (open.count) {
    FMegaPPLineToGdiPath(dc, &open, line_to_each);
    StrokePath(dc);
  }
}

void FillPathOf(HDC dc, const tagFMEGAPPLINE_RT& closed, int line_to_each) {
  FMegaPPLineToGdiPath(dc, &closed, line_to_each);
  FillPath(dc);
}

// Everything one call of DrawFMegaPPLine works with.
struct Drawing {
  IOrvMapper* mapper;
  HDC dc;
  tagFMEGAPPLINE_RT* outline;
  IOrvColorTransform* transform;
  const tagPenStylePack* pen;
  const tagDEVICETYPE* device;
  OutlineRenderer& renderer;
  // Ranges of outline->lines set by SplitFMegaPPLineClosedOpen after construction; they must not
  // be freed.
  tagFMEGAPPLINE_RT closed, open;
  int line_to_each;
  bool wide_lines;

  // GDI draws a solid pen of width 0 one pixel wide whatever the mapping, which is what the
  // hairline branches ask for.
  HPEN SolidPen(int width, COLORREF colour) const { return CreatePen(PS_SOLID, width, colour); }
  void StrokeFlat() const {
    FPPOLY flat = FMegaPPLineToFPPOLY(outline);
    renderer.Stroke(dc, pen, transform, flat, outline, mapper);
    Delete(flat);
  }
};

// The GDI pen of the pen style, selected while it lives, with the device's miter limit set to
// twice the pen's; empty when GDI has no pen for the style, which the stroker then draws.
class PackPen {
 public:
  explicit PackPen(const Drawing& d)
      : pen_(d.renderer.PenFromPack(d.pen, d.transform, d.mapper)), selected_(d.dc, pen_, true) {
    if (pen_) SetMiterLimit(d.dc, 2.0f * static_cast<float>(d.pen->data->nMiterLimit), nullptr);
  }
  explicit operator bool() const { return pen_ != nullptr; }

 private:
  // Must stay declared ahead of selected_, whose initialiser reads it. selected_ owns the pen and
  // deletes it after restoring the old one.
  HPEN pen_;
  Selected selected_;
};

// The solid fill with whatever pen the device lets it draw at once; true when the pen is done.
bool SolidFill(Drawing& d, COLORREF colour) {
  Selected brush(d.dc, CreateSolidBrush(colour), true);
  const uint32_t mode = ModeOf(d.device);
  const bool bit = (d.device->kind & kDeviceGeometricPens) != 0;
  std::optional<PenFacts> facts;
  if (d.pen) facts.emplace(d.pen, d.open.count);
  // Inside the cases, true means that nothing is left for the pen, and false leaves it to
  // StrokeOutline after a fill made with NULL_PEN. A false without a pen has no effect, since
  // DrawFMegaPPLine strokes only when there is one.
  switch (mode) {
    case kOutputPostScript: {
      // If GDI has no pen for the style, PackPen is empty and control drops to the plain fill
      // below, leaving the stroke for later.
      if (facts && !facts->arrows && facts->GdiShaped()) {
        if (const PackPen pen(d); pen) {
          StrokeParts(d.dc, d.closed, d.open, d.line_to_each);
          return true;
        }
      }
      Selected none(d.dc, GetStockObject(NULL_PEN), false);
      FMegaPPLineToGdiPath(d.dc, &d.closed, d.line_to_each);
      // With NULL_PEN selected this paints the interior alone.
      StrokeAndFillPath(d.dc);
      return false;
    }
    case kOutputNoPaths: {
      MSPPOLY* polygons = Flatten(&d.closed);
      // Without a pen the fill alone completes the job.
      bool done = !facts;
      if (facts && facts->solid && !facts->arrows && (facts->thin || (facts->ordinary_nib && bit))) {
        Selected pen(d.dc,
                     d.SolidPen(d.renderer.DeviceWidth(d.mapper, d.pen->data->nWidth), PenColour(d.pen, d.transform)),
                     true);
        DrawPolygons(d.dc, polygons);
        // Null when there are no open lines, which DrawPolylines accepts.
        MSPPOLY* polylines = Flatten(&d.open);
        DrawPolylines(d.dc, polylines);
        DestroyMSPPOLY(polylines);
        done = true;
      } else {
        Selected none(d.dc, GetStockObject(NULL_PEN), false);
        DrawPolygons(d.dc, polygons);
      }
      DestroyMSPPOLY(polygons);
      return done;
    }
    case kOutputPointByPoint: {
      if (facts && !facts->arrows && facts->GdiShaped() && bit) {
        if (const PackPen pen(d); pen) {
          StrokeParts(d.dc, d.closed, d.open, 1);
          return true;
        }
      } else if (facts && !facts->arrows && facts->solid && facts->thin) {
        Selected pen(d.dc, d.SolidPen(0, PenColour(d.pen, d.transform)), true);
        StrokeParts(d.dc, d.closed, d.open, 1);
        return true;
      }
      Selected none(d.dc, GetStockObject(NULL_PEN), false);
      FillPathOf(d.dc, d.closed, 1);
      return false;
    }
    default:
      break;
  }
  if (facts && KindOf(d.device) == kDeviceSimplified) {
    Selected pen(d.dc, d.SolidPen(0, PenColour(d.pen, d.transform)), true);
    StrokeParts(d.dc, d.closed, d.open, d.line_to_each);
    return false;
  }
  // The pen colours the edge in the same pass as the brush, so the outline is traced once for
  // both.
  if (facts && facts->solid && facts->thin && !facts->arrows_matter) {
    Selected pen(d.dc, d.SolidPen(static_cast<int>(d.pen->width), PenColour(d.pen, d.transform)), true);
    StrokeParts(d.dc, d.closed, d.open, d.line_to_each);
    return true;
  }
  if (facts && d.wide_lines && !facts->arrows_matter && facts->GdiShaped()) {
    if (const PackPen pen(d); pen) {
      StrokeParts(d.dc, d.closed, d.open, d.line_to_each);
      return true;
    }
  }
  // Reached when there is no pen, or one that GDI cannot draw together with the fill.
  Selected none(d.dc, GetStockObject(NULL_PEN), false);
  FillPathOf(d.dc, d.closed, d.line_to_each);
  return false;
}

// The pen after the fill.
void StrokeOutline(Drawing& d) {
  const PenFacts facts(d.pen, d.open.count);
  const bool bit = (d.device->kind & kDeviceGeometricPens) != 0;
  const bool thick = !facts.thin;
  // The opposite of facts.GdiShaped(): thick, with a stretched nib or pointed caps.
  const bool unusual = thick && !(facts.ordinary_nib && !facts.pointed);
  // Strokes the whole outline, closed and open lines alike, with the GDI pen; when there is none
  // for the style, the renderer's stroker takes over.
  const auto pack_path = [&](int line_to_each) {
    const PackPen pen(d);
    if (!pen) {
      d.StrokeFlat();
      return;
    }
    FMegaPPLineToGdiPath(d.dc, d.outline, line_to_each);
    StrokePath(d.dc);
  };
  const auto hairline_path = [&](int line_to_each) {
    Selected pen(d.dc, d.SolidPen(0, PenColour(d.pen, d.transform)), true);
    FMegaPPLineToGdiPath(d.dc, d.outline, line_to_each);
    StrokePath(d.dc);
  };
  switch (ModeOf(d.device)) {
    case kOutputPostScript:
      if (unusual || facts.arrows)
        d.StrokeFlat();
      else
        pack_path(d.line_to_each);
      return;
    case kOutputNoPaths: {
      // Arrow outlines of size 0 at both ends count as no arrows in this mode.
      const bool no_arrows = !facts.arrows || (d.pen->start_size == 0 && d.pen->end_size == 0);
      if (!(facts.solid && bit && facts.ordinary_nib && no_arrows)) {
        d.StrokeFlat();
        return;
      }
      Selected pen(
          d.dc, d.SolidPen(d.renderer.DeviceWidth(d.mapper, d.pen->data->nWidth), PenColour(d.pen, d.transform)), true);
      // PolyPolygon also fills with the current brush, so an empty one keeps the fill already
      // painted visible.
      Selected brush(d.dc, GetStockObject(NULL_BRUSH), false);
      FPPOLY closed = FMegaPPLineToFPPOLY(&d.closed);
      MSPPOLY polygons{};
      FPPolyToMSPPoly(polygons, closed);
      DrawPolygons(d.dc, &polygons);
      FreeMSPPOLY(polygons);
      Delete(closed);
      FPPOLY open = FMegaPPLineToFPPOLY(&d.open);
      for (int32_t i = 0; i < open.count; ++i) {
        // Open contours are drawn one at a time; a negative count becomes an empty run, and
        // Polyline needs at least two points.
        std::vector<POINT> points(static_cast<size_t>(std::max(open.counts[i], 0)));
        for (size_t k = 0; k < points.size(); ++k)
          points[k] = POINT{Rounded(open.contours[i][k].x), Rounded(open.contours[i][k].y)};
        if (points.size() > 1) Polyline(d.dc, points.data(), static_cast<int>(points.size()));
      }
      Delete(open);
      return;
    }
    case kOutputPointByPoint:
      if ((!facts.arrows && facts.thin) || (facts.ordinary_nib && !facts.pointed && bit))
        pack_path(1);
      else if (!facts.solid || thick)
        d.StrokeFlat();
      else
        hairline_path(1);
      return;
    default:
      break;
  }
  // The simplified device gets a hairline whatever the pen's width, dashes or arrows.
  if (KindOf(d.device) == kDeviceSimplified) {
    hairline_path(d.line_to_each);
    return;
  }
  if (!facts.solid || thick || facts.arrows_matter) {
    // GDI may draw a thick or dashed pen only if the device has wide lines, segments need not go
    // out singly, no arrows show and the nib and caps are ordinary. Failing one of these, the
    // renderer strokes the flattened outline.
    if (d.line_to_each || !d.wide_lines || facts.arrows_matter || unusual)
      d.StrokeFlat();
    else
      pack_path(d.line_to_each);
    return;
  }
  // What remains is a solid thin pen without arrows that matter. SolidFill has already drawn such
  // a pen along with a plain colour, so this serves outlines with a patterned fill or none.
  Selected pen(d.dc, d.SolidPen(static_cast<int>(d.pen->width), PenColour(d.pen, d.transform)), true);
  FPPOLY flat = FMegaPPLineToFPPOLY(d.outline);
  DeviceStrokeTarget target(d.dc);
  for (int32_t i = 0; i < flat.count; ++i) DrawThinSolidContour(flat.contours[i], flat.counts[i], target);
  Delete(flat);
}

// The outline alone, thin, for outline-only devices and drawings without a colour transform.
void DrawOutlineOnly(HDC dc, tagFMEGAPPLINE_RT* outline, const tagDEVICETYPE* device) {
  const bool black = KindOf(device) == kDeviceOutlineOnly;
  // For other devices the null object keeps the pen and brush the caller selected. NULL_BRUSH
  // leaves the closed polygons of FMegaPPLineToHDC unfilled.
  Selected pen(dc, black ? GetStockObject(BLACK_PEN) : nullptr, false);
  Selected brush(dc, black ? GetStockObject(NULL_BRUSH) : nullptr, false);
  if (device->kind & kDeviceTakesPaths) {
    FMegaPPLineToGdiPath(dc, outline, 0);
    StrokePath(dc);
  } else {
    FMegaPPLineToHDC(dc, outline, 0, 0);
  }
}

}  // namespace

void FMegaPPLineToGdiPath(HDC dc, const tagFMEGAPPLINE_RT* outline, int line_to_each) {
  ToGdiPath(dc, outline, line_to_each);
}
void MegaPPLineToGdiPath(HDC dc, const tagMEGAPPLINE_RT* outline, int line_to_each) {
  ToGdiPath(dc, outline, line_to_each);
}
// For a path the caller has already begun: it neither starts nor ends one, so several outlines can
// be gathered into one path.
void AddFMegaPPLineToGdiPath(HDC dc, const tagFMEGAPPLINE_RT* outline, int line_to_each) {
  TraceGdiPath(dc, outline, line_to_each);
}
// The two trailing integers are ignored. The outline is not const because sorting rearranges its
// lines.
void FMegaPPLineToHDC(HDC dc, tagFMEGAPPLINE_RT* outline, int, int) { ToHDC(dc, outline, &SortFMegaPPLineClosedFirst); }
void MegaPPLineToHDC(HDC dc, tagMEGAPPLINE_RT* outline, int, int) { ToHDC(dc, outline, &SortMegaPPLineClosedFirst); }

std::string OutlineClipPostScript(const tagFMEGAPPLINE_RT* outline) {
  PostScriptLines lines;
  for (int32_t i = 0; outline && i < outline->count; ++i) {
    const tagFMEGAPLINE_RT& line = outline->lines[i];
    if (line.count < 1) continue;
    const auto piece = [&](const char* format, int32_t k) {
      lines.Piece(format, RoundedSymmetric(line.points[k].x), RoundedSymmetric(line.points[k].y));
    };
    piece(" %i %i moveto", 0);
    for (int32_t j = 1; j < line.count; ++j) {
      // Point j is where the segment leaving j - 1 arrives. A curve uses j, j + 1 and j + 2, so j
      // skips two more before the loop's own step.
      if (line.kinds[j - 1] == kKindLine) {
        piece(" %i %i lineto", j);
      } else if (line.kinds[j - 1] == kKindCubic && j + 2 < line.count) {
        piece(" %i %i", j);
        piece(" %i %i", j + 1);
        piece(" %i %i curveto", j + 2);
        j += 2;
      }
    }
    lines.EndLine();
  }
  // The even-odd clip leaves holes where contours overlap, whichever way they run.
  return lines.Text() + "eoclip\n";
}

void FillFMegaPPLine(IOrvMapper* mapper, HDC dc, MSPPOLY* flat, tagFMEGAPPLINE_RT* outline, tagFillStylePack* fill,
                     RECT* bounds, const tagDEVICETYPE* device, IOrvColorTransform* transform,
                     OutlineRenderer& renderer) {
  if (!fill || !fill->pFillData || !outline || !device) return;
  Selected null_pen(dc, GetStockObject(NULL_PEN), false);
  FillData data(fill->pFillData, KindOf(device));
  const int32_t kind = data.data->kind;
  // The flattened outline, made here when the caller had none.
  MSPPOLY* own_flat = nullptr;
  // Flattening is needed to find missing bounds or to draw the hatch; otherwise a null `flat` is
  // passed on to the renderer as it is.
  if (!flat && (!bounds || (kind == kFillBitmap && KindOf(device) == kDeviceSimplified)))
    flat = own_flat = FMegaPPLineToMSPPOLY(outline);
  RECT box{};
  if (bounds)
    box = *bounds;
  else
    GetMSPPOLYBoundRect(flat, &box, 0);
  // Tested for a single contour only, and it reads `flat`, which is why DrawFMegaPPLine flattens
  // the outline beforehand for this kind. Such a fill goes without a clip.
  const bool star = kind == kFillContour && outline->count == 1 && IsStarShapedFromCentre(flat, data.data, &box);
  const bool clip = KindOf(device) != kDeviceNoClipNeeded && !star;
  const uint32_t mode = ModeOf(device);
  tagMEGAPPLINE_RT* clip_outline = nullptr;
  HRGN saved = nullptr;
  // Three ways to confine the fill: PostScript text, an outline handed to the renderer, or a GDI
  // clip region. The chain after the fill tests the same conditions in the same order to undo
  // whichever was chosen, so the two must change together.
  if (clip && mode == kOutputPostScript) {
    renderer.PassThrough(dc, OutlineClipPostScript(outline).c_str());
  } else if (clip && mode == kOutputNoPaths) {
    clip_outline = FMegaPPLineToMegaPPLine(outline);
  } else if (clip) {
    saved = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn answers 1 only when the context has a clip region. Otherwise `saved` becomes
    // null, and selecting null afterwards removes the clip made here.
    if (GetClipRgn(dc, saved) != 1) {
      DeleteObject(saved);
      saved = nullptr;
    }
    // Within the clip the caller set (a clip path of the draw context), which comes back after.
    FMegaPPLineToGdiPath(dc, outline, 1);
    // Uses up the path just built and intersects it with the current clip.
    SelectClipPath(dc, RGN_AND);
  }
  // A grey diagonal hatch with a black edge stands in for the bitmap. The black pen replaces the
  // NULL_PEN above for this block alone.
  if (kind == kFillBitmap && KindOf(device) == kDeviceSimplified) {
    Selected hatch(dc, CreateHatchBrush(HS_DIAGCROSS, kHatchGrey), true);
    Selected black(dc, GetStockObject(BLACK_PEN), false);
    DrawPolygons(dc, flat);
  } else if (kind == kFillBitmap) {
    renderer.BitmapFill(mapper, dc, outline, flat, fill, &box, transform);
  } else if (kind >= 2 && kind <= kFillContour) {
    renderer.Fill(kind, dc, outline, flat, data.data, &box, transform, device->kind, clip_outline);
  }
  if (clip && mode == kOutputPostScript) {
    renderer.PassThrough(dc, "grestore\n");
  } else if (clip && mode == kOutputNoPaths) {
    Delete(clip_outline);
  } else if (clip) {
    SelectClipRgn(dc, saved);
    if (saved) DeleteObject(saved);
  }
  // Holds only a set flattened here; one passed in by the caller stays the caller's.
  DestroyMSPPOLY(own_flat);
}

void DrawFMegaPPLine(IOrvMapper* mapper, HDC dc, tagFMEGAPPLINE_RT* outline, IOrvColorTransform* transform,
                     tagFillStylePack* fill, const tagPenStylePack* pen, RECT* bounds, const tagDEVICETYPE* device,
                     OutlineRenderer& renderer) {
  if (!outline || !device) return;
  if (!transform || KindOf(device) == kDeviceOutlineOnly) {
    DrawOutlineOnly(dc, outline, device);
    return;
  }
  // A pen without data, or with a dash word of 0, draws nothing: neither with the fill nor after.
  if (pen && (!pen->data || PenFacts(pen, 0).invisible)) pen = nullptr;
  Drawing d{mapper,
            dc,
            outline,
            transform,
            pen,
            device,
            renderer,
            {},
            {},
            KvdVerifyVersion(kLinesToEachPlatform),
            (GetDeviceCaps(dc, LINECAPS) & kLineCapsWide) != 0};
  // Fills in d.closed and d.open, which the code below relies on, and reorders the caller's lines.
  SplitFMegaPPLineClosedOpen(outline, &d.closed, &d.open);
  const int32_t kind = fill && fill->pFillData ? fill->pFillData->kind : 0;
  if (kind != 0 && d.closed.count > 0) {
    int fixed = 0;
    tagCOLORDATALITE colour = fill->pFillData->color;
    // Kind 1 is already a plain colour. For the other kinds the transform may set `fixed` and
    // supply one colour, and the fill is then drawn solid with it instead of its pattern.
    if (kind != 1) transform->GetFixedColor(&fixed, &colour);
    if (kind != 1 && !fixed) {
      if (kind == kFillContour) {
        MSPPOLY* flat = FMegaPPLineToMSPPOLY(&d.closed);
        FillFMegaPPLine(mapper, dc, flat, &d.closed, fill, bounds, device, transform, renderer);
        DestroyMSPPOLY(flat);
      } else if (kind >= 2 && kind <= kFillBitmap) {
        FillFMegaPPLine(mapper, dc, nullptr, &d.closed, fill, bounds, device, transform, renderer);
      }
    } else {
      COLORREF solid = 0;
      transform->TransformColor(&colour, &solid);
      // True means the pen went out with the fill, so stroking again would draw it twice.
      if (SolidFill(d, solid)) return;
    }
  }
  if (pen) StrokeOutline(d);
}
