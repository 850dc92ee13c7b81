// SPDX-License-Identifier: GPL-3.0-or-later
// The PDF writer's drawing operators: paths, clips, fill colours and the stroke state of pens.
#include <algorithm>
#include <vector>

#include "kba/vector/geometry/dash_pattern.h"
#include "kba/vector/pdf/export_pdf.h"

namespace {

// The runs a dash array keeps, as the device's geometric pens do.
constexpr int kMostPdfDashRuns = 11;

std::string Point(const tagFPOINT& point) { return PdfFixed(point.x, 2) + " " + PdfFixed(point.y, 2); }

// The lines of a path that are closed (or open), sharing the path's point arrays.
struct PathPart {
  // The line records are copied, but their points and kinds still belong to the original path,
  // which must outlive the part.
  std::vector<tagFMEGAPLINE_RT> lines;
  tagFMEGAPPLINE_RT view{};
  PathPart(const tagFMEGAPPLINE_RT* path, bool closed) {
    for (int32_t i = 0; path && i < path->count; ++i) {
      if ((path->lines[i].flags != 0) == closed) lines.push_back(path->lines[i]);
    }
    // Set only after the loop, since push_back may move the array. The view points into this
    // object's own vector, so a copied PathPart would still refer to the lines of its source.
    view = {lines.data(), static_cast<int32_t>(lines.size())};
  }
  bool Empty() const { return lines.empty(); }
};

bool HasOpenLine(const tagFMEGAPPLINE_RT* path) {
  for (int32_t i = 0; path && i < path->count; ++i) {
    if (path->lines[i].flags == 0) return true;
  }
  return false;
}

}  // namespace

// A path saves the graphics state and intersects the clip by the even-odd rule; a null path
// restores the state. The calls must therefore come in pairs, as each Q needs its q.
EXPORT_ERROR CExportPDF::ClipPath(const tagFMEGAPPLINE_RT* path, int flag, void* extra) {
  if (!path) {
    Print("Q\n");
    return error_;
  }
  if (flag) BeforeClip(path, flag, extra);
  Print("q\n");
  WritePath(path);
  // The n ends the path without painting it, so that it serves as the clip alone.
  Print("W* n\n");
  return error_;
}

int CExportPDF::IsSolidFill(const tagFMEGAPPLINE_RT*, const tagFillStylePack* fill) {
  if (!fill) fill = fill_style_;
  // Without a pack or its data there is only a plain colour to fill with, which counts as solid.
  if (!fill || !fill->pFillData) return 1;
  return fill->pFillData->kind == 1 ? 1 : 0;
}

int CExportPDF::IsSimplePen(const tagFMEGAPPLINE_RT* path, const tagPenStylePack* pen) {
  if (!pen) pen = pen_style_;
  if (!pen || !pen->data) return 1;
  if (!path) path = CurrentPath;
  // Arrows matter only at the ends of open lines, and this test comes before the width test, so
  // even a thin pen with arrows is not simple on an open line.
  if ((pen->start_arrow || pen->end_arrow) && HasOpenLine(path)) return 0;
  // At this width the nib and the cap are not looked at: a pen of width 1 with cap 3 is simple,
  // one of width 10 with cap 3 is not.
  if (pen->data->nWidth <= 1) return 1;
  return pen->data->fNibStretch == 1.0f && pen->data->nCap != 3 ? 1 : 0;
}

EXPORT_ERROR CExportPDF::WritePath(const tagFMEGAPPLINE_RT* path) {
  if (!path) path = CurrentPath;
  // Sets only the error of the last call, not the lasting failure, so the document can still be
  // finished.
  if (!path) return error_ = EXPORT_ERR_NOSTYLE;
  std::string text;
  for (int32_t i = 0; i < path->count; ++i) {
    const tagFMEGAPLINE_RT& line = path->lines[i];
    if (line.count <= 0) continue;
    text += Point(line.points[0]) + " m\n";
    for (int32_t k = 1; k < line.count; ++k) {
      // The kind at k - 1 belongs to the segment that ends at point k, so there is one kind fewer
      // than there are points.
      const int32_t kind = line.kinds[k - 1];
      if (kind == kKindLine) {
        text += Point(line.points[k]) + " l\n";
      } else if (kind == kKindCubic && k + 2 < line.count) {
        text += Point(line.points[k]) + " " + Point(line.points[k + 1]) + " " + Point(line.points[k + 2]) + " c\n";
        // The curve used up points k to k + 2, and the loop's own step moves on to the next
        // segment. With four points and a cubic at k = 1, k becomes 3 and the loop ends. A cubic
        // that lacks points writes nothing.
        k += 2;
      }
    }
    if (line.flags) text += "h\n";
  }
  Print(text);
  return error_;
}

EXPORT_ERROR CExportPDF::WriteFillColor(const tagFillStylePack* fill) {
  uint32_t colour;
  if (fill) {
    colour = fill->pFillData ? fill->pFillData->color.value : 0;
  } else {
    // Without a pack of its own the call writes a colour only after a change, which keeps repeated
    // operators out of the page.
    if (!fill_changed_) return error_ = EXPORT_OK;
    colour = fill_style_ && fill_style_->pFillData ? fill_style_->pFillData->color.value
                                                   : static_cast<uint32_t>(fill_colour_);
  }
  fill_changed_ = 0;
  Print(PdfColour(colour, "rg"));
  return error_;
}

EXPORT_ERROR CExportPDF::WriteStrokeState(const tagPenStylePack* pen) {
  if (!pen_changed_ || pen) return error_ = EXPORT_OK;
  if (pen_style_ && pen_style_->data) {
    const tagORVPENSTYLEDATA& data = *pen_style_->data;
    const float width = OutputLength(data.nWidth);
    std::string text = PdfFixed(width, 2) + " w\n" + PdfColour(data.color.value, "RG");
    // The pen's caps 1 and 2 map to PDF's 2 (square) and 1 (round), so the table is not in numeric
    // order. Any cap outside it writes no operator.
    static const char* const kCaps[] = {"0 J\n", "2 J\n", "1 J\n"};
    if (data.nCap >= 0 && data.nCap < 3) text += kCaps[data.nCap];
    // The limit is doubled: a pen value of 5 gives "10 M".
    text += PdfInt(2 * static_cast<int64_t>(data.nMiterLimit)) + " M\n";
    static const char* const kJoins[] = {"0 j\n", "1 j\n", "2 j\n"};
    if (data.nJoin >= 0 && data.nJoin < 3) text += kJoins[data.nJoin];
    // Both dash words with all bits set mean an unbroken line. The empty array must still be
    // written to end a dash set earlier.
    if (data.dwDash0 == 0xFFFFFFFF && data.dwDash1 == 0xFFFFFFFF) {
      text += "[ ] 0 d\n";
    } else {
      int32_t runs[kMaxDashRuns];
      const int count = std::min(kMostPdfDashRuns, CreatePatternArray(&data, runs));
      // Runs are multiples of the pen width: a run of 3 at width 2.5 is 7.50 long. Thin pens use a
      // fixed unit, or their dashes would shrink along with the width.
      const float unit = width <= 1.0f ? OutputLength(254) : width;
      text += "[";
      for (int i = 0; i < count; ++i) text += PdfFixed(runs[i] * unit, 2) + (i + 1 < count ? " " : "] 0 d\n");
    }
    Print(text);
  } else if (pen_colour_ != -1) {
    // In PDF a width of 0 is the thinnest line that the device can draw.
    Print("0 w\n[ ] 0 d\n" + PdfColour(static_cast<uint32_t>(pen_colour_), "RG"));
  }
  return error_;
}

EXPORT_ERROR CExportPDF::DrawPath() {
  const PathPart fill_part(CurrentPath, true);
  const PathPart stroke_part(CurrentPath, false);
  const bool fill_wanted = (fill_style_ || fill_colour_ != -1) && !fill_part.Empty();
  const bool pen_wanted = pen_style_ || pen_colour_ != -1;
  const bool simple = IsSimplePen(CurrentPath, pen_style_) != 0;
  const bool solid = IsSolidFill(CurrentPath, fill_style_) != 0;
  // One operator can fill and stroke the closed lines together; the open ones are then stroked on
  // their own and never filled.
  if (fill_wanted && pen_wanted && simple && solid) {
    // Pen and colour go out before the path, because PDF allows no state operators between
    // building a path and painting it.
    WriteStrokeState(nullptr);
    WriteFillColor(nullptr);
    WritePath(&fill_part.view);
    Print("B*\n");
    if (!stroke_part.Empty()) {
      WritePath(&stroke_part.view);
      Print("S\n");
    }
    return error_;
  }
  // The fill is drawn first, so that the stroke lies on top of it.
  if (fill_wanted) {
    if (solid) {
      WriteFillColor(nullptr);
      WritePath(&fill_part.view);
      Print("f*\n");
    } else {
      FillByRenderer();
    }
  }
  if (pen_wanted) {
    if (simple) {
      WriteStrokeState(nullptr);
      // Here the stroke takes the whole path, closed and open lines alike.
      WritePath(CurrentPath);
      Print("S\n");
    } else {
      StrokeByRenderer();
    }
  }
  return error_;
}

EXPORT_ERROR CExportPDF::FillPath() {
  WriteFillColor(nullptr);
  WritePath(CurrentPath);
  // The operator closes open lines by itself for filling, so the whole path can be handed over.
  Print("f*\n");
  return error_;
}

EXPORT_ERROR CExportPDF::StrokePath() {
  // The null arguments stand for the current path and the current pen.
  if (!IsSimplePen(nullptr, nullptr)) return StrokeByRenderer();
  WriteStrokeState(nullptr);
  WritePath(CurrentPath);
  Print("S\n");
  return error_;
}
