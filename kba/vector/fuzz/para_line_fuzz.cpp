// SPDX-License-Identifier: GPL-3.0-or-later
// Strokes random contours with random pens: any join, cap and miter limit a pen record may hold,
// widths from a hairline up, calligraphic nibs, any dash words, built-in arrow heads with their
// insets, open and closed lines. Each input is stroked into an export sink, into bounds and on a
// small device. No call may crash, every point handed to the sink must be finite and lie within
// the pen's reach of the contours, the bounds too, and the number of pieces must stay within what
// the lengths, the dash unit and the heads allow.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kba/vector/geometry/arrow_shapes.h"
#include "kba/vector/pdf/export_sink.h"
#include "kba/vector/pen/para_line.h"
#include "tests/support/dib_canvas.h"
#include "kba/vector/tests/stroke_outline.h"

namespace {

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint32_t Next(int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | (at_ < size_ ? data_[at_++] : 0);
    return v;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Counts the pieces and checks that each lies within the box it is given.
class CheckingSink final : public CExportBase {
 public:
  CheckingSink(RECT reach) : CExportBase(nullptr, 0), reach_(reach) {}
  EXPORT_ERROR Polygon(const tagFPOINT* points, int count) override { return Check(points, count); }
  EXPORT_ERROR Polyline(const tagFPOINT* points, int count) override { return Check(points, count); }
  EXPORT_ERROR Polyline(const POINT* points, int count) override {
    for (int i = 0; i < count; ++i) {
      const tagFPOINT p{static_cast<float>(points[i].x), static_cast<float>(points[i].y)};
      Check(&p, 1);
    }
    return EXPORT_OK;
  }
  EXPORT_ERROR FillPath() override {
    for (int32_t i = 0; CurrentPath && i < CurrentPath->count; ++i)
      Check(CurrentPath->lines[i].points, CurrentPath->lines[i].count);
    return EXPORT_OK;
  }
  EXPORT_ERROR WriteFillColor(const tagFillStylePack*) override { return EXPORT_OK; }
  EXPORT_ERROR WriteStrokeState(const tagPenStylePack*) override { return EXPORT_OK; }
  EXPORT_ERROR ClipPath(const tagFMEGAPPLINE_RT*, int, void*) override { return EXPORT_OK; }
  EXPORT_ERROR BeginPage(const RECT&, const RECT&) override { return EXPORT_OK; }
  EXPORT_ERROR EndPage() override { return EXPORT_OK; }
  EXPORT_ERROR WritePath(const tagFMEGAPPLINE_RT*) override { return EXPORT_OK; }
  EXPORT_ERROR DrawPath() override { return EXPORT_OK; }
  EXPORT_ERROR StrokePath() override { return EXPORT_OK; }
  EXPORT_ERROR DrawText(const POINT*, const float*, const wchar_t*, unsigned, const LOGFONTA*, int) override {
    return EXPORT_OK;
  }
  EXPORT_ERROR PlaceImage(HIMAGE, const RECT&, int) override { return EXPORT_OK; }

  uint64_t pieces = 0;

 private:
  EXPORT_ERROR Check(const tagFPOINT* points, int count) {
    ++pieces;
    for (int i = 0; i < count; ++i) {
      const tagFPOINT p = points[i];
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.x < reach_.left || p.x > reach_.right ||
          p.y < reach_.top || p.y > reach_.bottom) {
        std::abort();
      }
    }
    return EXPORT_OK;
  }
  RECT reach_;
};

struct Lines {
  std::vector<std::vector<tagFPOINT>> points;
  std::vector<bool> closed;
};

Lines ReadLines(Bytes& in) {
  Lines lines;
  const int count = 1 + static_cast<int>(in.Next(1) % 4);
  for (int i = 0; i < count; ++i) {
    const int n = 1 + static_cast<int>(in.Next(1) % 12);
    std::vector<tagFPOINT> line;
    for (int k = 0; k < n; ++k) {
      const auto x = static_cast<int16_t>(in.Next(2)) / 16, y = static_cast<int16_t>(in.Next(2)) / 16;
      line.push_back({static_cast<float>(x), static_cast<float>(y)});
    }
    lines.points.push_back(line);
    lines.closed.push_back(in.Next(1) & 1);
  }
  return lines;
}

tagORVPENSTYLEDATA ReadPen(Bytes& in) {
  tagORVPENSTYLEDATA pen;
  pen.nJoin = static_cast<int32_t>(in.Next(1) % 4);
  pen.nCap = static_cast<int32_t>(in.Next(1) % 5);
  pen.nMiterLimit = in.Next(1) % 32;
  pen.nWidth = static_cast<int32_t>(in.Next(1));
  pen.color.value = in.Next(3);
  pen.fNibAngle = static_cast<float>(in.Next(1)) * 0.05f;
  const uint32_t nib = in.Next(1);
  pen.fNibStretch = nib < 128 ? 1.0f : static_cast<float>(nib - 128) / 32;
  const uint32_t dash = in.Next(1);
  if (dash >= 64) {
    pen.dwDash0 = in.Next(4);
    pen.dwDash1 = in.Next(4);
  }
  return pen;
}

struct Reach {
  double extent;  // beyond the contours' box
  uint64_t most_pieces;
};

// How far the pieces may reach and how many there may be: each segment gives at most a few pieces
// per dash run of at least one unit, each head a few per point of its outline.
Reach ReachOf(const Lines& lines, const tagORVPENSTYLEDATA& pen, uint32_t hairline_width, bool arrows) {
  const double width = pen.nWidth;
  const double stretch = pen.fNibStretch == 1.0f ? 1.0 : std::max(1.0, double{pen.fNibStretch});
  double length = 0;
  uint64_t points = 0;
  for (const auto& line : lines.points) {
    points += line.size() + 1;
    for (size_t k = 1; k < line.size(); ++k) length += std::hypot(line[k].x - line[k - 1].x, line[k].y - line[k - 1].y);
    if (line.size() > 1) length += std::hypot(line.back().x - line[0].x, line.back().y - line[0].y);
  }
  const double unit = std::max(1.0, width);
  const uint64_t line_pieces = 8 * (points + static_cast<uint64_t>(length / unit) + 1);
  const uint64_t head_pieces = arrows ? 2 * lines.points.size() * 8 * 64 : 0;
  const double extent = width * (pen.nMiterLimit + 2 + stretch) + (arrows ? 12 * std::max(1.0, width) : 0) + hairline_width / 2 + 2;
  return {extent, line_pieces + head_pieces};
}

RECT Box(const Lines& lines, double extent) {
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  for (const auto& line : lines.points)
    for (const tagFPOINT& p : line) {
      left = std::min<double>(left, p.x), top = std::min<double>(top, p.y);
      right = std::max<double>(right, p.x), bottom = std::max<double>(bottom, p.y);
    }
  return {static_cast<LONG>(std::floor(left - extent)), static_cast<LONG>(std::floor(top - extent)),
          static_cast<LONG>(std::ceil(right + extent)), static_cast<LONG>(std::ceil(bottom + extent))};
}

tagFMEGAPPLINE_RT* ReadArrow(Bytes& in, float* inset) {
  int index = static_cast<int>(in.Next(1) % (kBuiltInArrowCount + 1));
  int own_inset = 0;
  tagFMEGAPPLINE_RT* arrow = CreateDefaultArrows(&index, &own_inset);
  *inset = static_cast<float>(own_inset) + static_cast<float>(in.Next(1) % 4);
  return arrow;
}

bool Within(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  const tagORVPENSTYLEDATA pen_data = ReadPen(in);
  float start_inset = 0, end_inset = 0;
  tagFMEGAPPLINE_RT* start = ReadArrow(in, &start_inset);
  tagFMEGAPPLINE_RT* end = ReadArrow(in, &end_inset);
  const tagPenStylePack pen{&pen_data, start, start_inset, end, end_inset, 1 + in.Next(1) % 16};
  const Lines lines = ReadLines(in);
  const Reach reach = ReachOf(lines, pen_data, pen.width, start || end);
  const RECT box = Box(lines, reach.extent);
  {
    CheckingSink sink(box);
    StrokeOutline outline(lines.points, lines.closed);
    ParaLine(nullptr, &pen, nullptr, outline.flat, outline.path, nullptr, &sink);
    if (sink.pieces > reach.most_pieces) std::abort();
  }
  {
    StrokeOutline outline(lines.points, lines.closed);
    RECT bounds{};
    ParaLine(&pen, outline.flat, outline.path, &bounds);
    const RECT empty{};
    if (!Within(bounds, box) && std::memcmp(&bounds, &empty, sizeof bounds) != 0) std::abort();
  }
  {
    StrokeOutline outline(lines.points, lines.closed);
    DibCanvas canvas(48, 48);
    ParaLine(canvas.dc(), &pen, nullptr, outline.flat, outline.path, nullptr, nullptr);
  }
  Delete(start);
  Delete(end);
  return 0;
}
