// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows metafile recorder. The format has 16-bit coordinates, no curves and no paths:
// curves are recorded as polylines through points on them, and a path is collected here and
// recorded as the polygons or polylines that filling or stroking it draws. A clip is kept
// between a saved and a restored state, as the format can only narrow a clip: a changed clip
// restores the state saved before the last one and narrows it anew to the new clip's bounds.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/gdi/src/metafile_recorder.h"
#include "platform/gdi/src/wmf_format.h"

namespace kp::gdi {
namespace {

using namespace wmf;

// The bounds are those of a signed 16-bit word: 32767 passes and 32768 does not. Record and the
// poly writers check no range themselves, so emitters that can refuse a call test with this first.
bool Fits(LONG v) { return v >= -32768 && v <= 32767; }
bool Fits(POINT p) { return Fits(p.x) && Fits(p.y); }

// Weighs the four control points by the cubic Bernstein terms and rounds to whole units. With x
// values 0, 0, 10, 10 and t = 0.5 the weights are 1/8, 3/8, 3/8, 1/8, which gives 3.75 + 1.25 = 5.
// At t = 1 only d has weight, so a curve ends exactly on its end point.
POINT Cubic(POINT a, POINT b, POINT c, POINT d, double t) {
  const double u = 1 - t;
  const double x = u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x;
  const double y = u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y;
  return {static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
}

// Points along the curves from `from` through `points` (three per curve), `from` left out.
std::vector<POINT> FlattenBeziers(POINT from, std::span<const POINT> points) {
  std::vector<POINT> out;
  // A tail of fewer than three points forms no curve and is ignored.
  for (size_t i = 0; i + 2 < points.size(); i += 3) {
    const POINT a = from, b = points[i], c = points[i + 1], d = points[i + 2];
    const double hull = std::hypot(b.x - a.x, b.y - a.y) + std::hypot(c.x - b.x, c.y - b.y) + std::hypot(d.x - c.x, d.y - c.y);
    // The control polygon is at least as long as the curve, so this aims at about one segment per
    // four units: a hull of 100 gives 25 steps. The clamp keeps small curves from collapsing to a
    // line and bounds the size of large ones.
    const int steps = std::clamp(static_cast<int>(hull / 4), 4, 64);
    for (int s = 1; s <= steps; ++s) out.push_back(Cubic(a, b, c, d, static_cast<double>(s) / steps));
    // The next curve starts where this one ended.
    from = d;
  }
  return out;
}

// Walks the ellipse inside the box by angle, starting at its right end. A box from (0, 0) to (100,
// 60) has radii 50 and 30, so 40 steps: point 0 is (100, 30) and point 10 is (50, 60). The first
// point is not repeated at the end, so the caller has to mark the figure closed.
std::vector<POINT> EllipsePoints(const RECT& box) {
  const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  const double rx = std::abs(box.right - box.left) / 2.0, ry = std::abs(box.bottom - box.top) / 2.0;
  const int steps = std::clamp(static_cast<int>((rx + ry) / 2), 16, 256);
  std::vector<POINT> out;
  for (int s = 0; s < steps; ++s) {
    const double a = 2 * std::numbers::pi * s / steps;
    out.push_back({static_cast<LONG>(std::lround(cx + rx * std::cos(a))), static_cast<LONG>(std::lround(cy + ry * std::sin(a)))});
  }
  return out;
}

class WmfRecorder final : public MetafileRecorder {
 public:
  explicit WmfRecorder(bool on_disk) : on_disk_(on_disk) {}
  DWORD DcType() const override { return OBJ_METADC; }

  // Appends the end record first, because the header holds totals that must include it. The header
  // goes into a buffer of its own and the records are copied behind it.
  std::vector<BYTE> Finish() override {
    Begin(kEof);
    End();
    RecordBytes header;
    header.U16(on_disk_ ? 2 : 1);
    header.U16(9);
    header.U16(0x0300);
    // The size is counted in 16-bit words and includes the 18 header bytes. With nothing but the
    // 6-byte end record it is (18 + 6) / 2 = 12.
    header.U32(static_cast<uint32_t>((18 + records_.Size()) / 2));
    // slots_ never shrinks, so its size is the largest number of objects that existed at one time,
    // which is the table size a player needs.
    header.U16(static_cast<uint32_t>(slots_.size()));
    header.U32(longest_);
    header.U16(0);
    std::vector<BYTE> bytes = std::move(header.Data());
    bytes.insert(bytes.end(), records_.Data().begin(), records_.Data().end());
    return bytes;
  }

 protected:
  void EmitMapMode(int mode) override { Record(kSetMapMode, {mode}); }
  void EmitWindowOrg(POINT origin) override { Record(kSetWindowOrg, {origin.y, origin.x}); }
  void EmitWindowExt(SIZE extent) override { Record(kSetWindowExt, {extent.cy, extent.cx}); }
  void EmitViewportOrg(POINT origin) override { Record(kSetViewportOrg, {origin.y, origin.x}); }
  void EmitViewportExt(SIZE extent) override { Record(kSetViewportExt, {extent.cy, extent.cx}); }

  void EmitMode(Mode mode, uint32_t value) override {
    switch (mode) {
      case Mode::kTextColor:
      case Mode::kBkColor:
        // A colour takes 32 bits, so it cannot go through Record, which writes 16-bit words.
        Begin(mode == Mode::kTextColor ? kSetTextColor : kSetBkColor);
        records_.U32(value);
        End();
        return;
      case Mode::kBkMode:
        return Record(kSetBkMode, {static_cast<LONG>(value)});
      case Mode::kRop2:
        return Record(kSetRop2, {static_cast<LONG>(value)});
      case Mode::kStretchMode:
        return Record(kSetStretchBltMode, {static_cast<LONG>(value)});
      case Mode::kPolyFillMode:
        return Record(kSetPolyFillMode, {static_cast<LONG>(value)});
      case Mode::kTextAlign:
        return Record(kSetTextAlign, {static_cast<LONG>(value & 0xFFFF)});
    }
  }

  // Writes the create record and returns the index the player will give the object. Creation
  // records carry no index, so TakeSlot has to be called once per record and in the same order, or
  // later selects would name the wrong object.
  int EmitCreate(ObjectKind kind, DWORD type, std::span<const BYTE> description) override {
    switch (kind) {
      case kPenObject: {
        const PenFields pen = ReadPen(type, description);
        Begin(kCreatePenIndirect);
        records_.U16(pen.style & 0xFFFF);
        // The width is unsigned and may exceed a signed word, so it is capped at 32767.
        records_.I16(static_cast<LONG>(std::min<DWORD>(pen.width, 32767)));
        records_.I16(0);
        records_.U32(pen.color);
        break;
      }
      case kBrushObject: {
        const LOGBRUSH brush = ReadBrush(description);
        Begin(kCreateBrushIndirect);
        records_.U16(brush.lbStyle);
        records_.U32(brush.lbColor);
        records_.U16(static_cast<uint32_t>(brush.lbHatch));
        break;
      }
      case kFontObject:
        Begin(kCreateFontIndirect);
        WriteFont(ReadFont(description));
        break;
    }
    End();
    return TakeSlot();
  }

  void EmitSelect(int index) override { Record(kSelectObject, {index}); }

  // Frees the slot together with the record, so the next create reuses the index just as the
  // player does.
  void EmitDelete(int index) override {
    Record(kDeleteObject, {index});
    slots_[static_cast<size_t>(index)] = false;
  }

  // Drops an object that is no longer needed, unless the saved state still refers to it.
  void Release(int index) override {
    if (bracket_ && std::find(std::begin(saved_.indexes), std::end(saved_.indexes), index) != std::end(saved_.indexes)) {
      return;  // the state saved before the clip selects it again when it comes back
    }
    EmitDelete(index);
  }

  // Ends the current bracket, if there is one, and opens a new one for the new clip. With no clip
  // it stops after the restore, which leaves the state as it was before any narrowing.
  void EmitClip(const DeviceContext& dc, const std::optional<Region>& clip) override {
    if (bracket_) {
      Record(kRestoreDc, {-1});
      bracket_ = false;
      // The restore puts the player back to the saved state, so recorded_ must go back with it.
      // The state from inside the bracket is kept for the cleanup below.
      const Recorded inside = std::exchange(recorded_, saved_);
      for (int kind = 0; kind < 3; ++kind) {
        // An object selected inside the bracket but not in the saved state is deselected by the
        // restore and can now be deleted. If the pen was 2 at the save and 5 at the restore, 5 is
        // deleted. Deleting before the restore would hit an object still in use.
        if (inside.indexes[kind] != recorded_.indexes[kind] && inside.indexes[kind] >= 0) EmitDelete(inside.indexes[kind]);
      }
    }
    if (!clip) return;
    Record(kSaveDc, {});
    // Copied right at the save record, so that saved_ describes exactly the state the player
    // pushed.
    saved_ = recorded_;
    bracket_ = true;
    // An empty clip becomes a rectangle with no area, which hides everything drawn under it.
    RECT box = clip->Empty() ? RECT{0, 0, 0, 0} : clip->Bounds();
    const POINT a = dc.FromSurface(POINT{box.left, box.top});
    const POINT b = dc.FromSurface(POINT{box.right, box.bottom});
    // The conversion to logical units can flip an axis, so the larger and smaller coordinates are
    // sorted out here. The words go in the order bottom, right, top, left.
    Record(kIntersectClipRect, {std::max(a.y, b.y), std::max(a.x, b.x), std::min(a.y, b.y), std::min(a.x, b.x)});
  }

  void EmitMoveTo(POINT to) override {
    // A move inside a path starts a new open figure of one point. If no line follows, DrawPath
    // drops it.
    if (in_path_) {
      figures_.push_back({{to}, false});
      return;
    }
    Record(kMoveTo, {to.y, to.x});
  }

  // Turns each kind of line into one list of points, then either adds it to the path or records
  // it. The kinds that continue start at the recorded position; kPolyline and kBezier bring their
  // own first point.
  bool EmitLines(const DeviceContext&, LineKind kind, std::span<const POINT> points) override {
    const POINT from = recorded_.position;
    std::vector<POINT> line;
    switch (kind) {
      case LineKind::kLineTo:
      case LineKind::kPolylineTo:
      case LineKind::kPolyline:
        line.assign(points.begin(), points.end());
        break;
      case LineKind::kBezier:
        line.push_back(points[0]);
        for (const POINT& p : FlattenBeziers(points[0], points.subspan(1))) line.push_back(p);
        break;
      case LineKind::kBezierTo:
        line = FlattenBeziers(from, points);
        break;
    }
    const bool continues = kind != LineKind::kPolyline && kind != LineKind::kBezier;
    if (in_path_) {
      // A continuing line extends the last figure unless there is none or it is closed. After a
      // close, a line from (1, 1) to (5, 5) starts the figure (1, 1), (5, 5).
      if (!continues || figures_.empty() || figures_.back().closed) figures_.push_back({{continues ? from : line[0]}, false});
      auto& figure = figures_.back().points;
      // A line that does not continue has already put its first point into the new figure, so that
      // point is skipped here.
      figure.insert(figure.end(), line.begin() + (continues ? 0 : 1), line.end());
      return true;
    }
    // A polyline record does not use the player's position, so the start has to be among its
    // points. It is then range-checked with the rest.
    if (continues) line.insert(line.begin(), from);
    if (!AllFit(line)) return Fail(ERROR_INVALID_PARAMETER);
    if (kind == LineKind::kLineTo) {
      Record(kLineTo, {points[0].y, points[0].x});
      return true;
    }
    WritePoly(kPolyline, line);
    // The player's current position moves with LineTo only.
    if (continues) Record(kMoveTo, {line.back().y, line.back().x});
    return true;
  }

  // Takes the points of each polygon off the front of the span in turn, so the counts must not add
  // up to more points than were passed.
  bool EmitPolygons(const DeviceContext&, std::span<const POINT> points, std::span<const INT> counts) override {
    if (in_path_) {
      for (const INT count : counts) {
        // Path coordinates are stored without a range check; DrawPath makes it when the path is
        // drawn.
        figures_.push_back({std::vector<POINT>(points.begin(), points.begin() + count), true});
        points = points.subspan(static_cast<size_t>(count));
      }
      return true;
    }
    if (!AllFit(points)) return Fail(ERROR_INVALID_PARAMETER);
    if (counts.size() == 1) {
      WritePoly(kPolygon, points);
    } else {
      WritePolyPolygon(points, counts);
    }
    return true;
  }

  bool EmitPolylines(const DeviceContext&, std::span<const POINT> points, std::span<const DWORD> counts) override {
    if (in_path_) {
      for (const DWORD count : counts) {
        figures_.push_back({std::vector<POINT>(points.begin(), points.begin() + count), false});
        points = points.subspan(count);
      }
      return true;
    }
    if (!AllFit(points)) return Fail(ERROR_INVALID_PARAMETER);
    // Each polyline gets a record of its own.
    for (const DWORD count : counts) {
      WritePoly(kPolyline, points.first(count));
      points = points.subspan(count);
    }
    return true;
  }

  bool EmitBox(const DeviceContext&, BoxShape shape, const RECT& box) override {
    if (in_path_) {
      if (shape == BoxShape::kEllipse) {
        figures_.push_back({EllipsePoints(box), true});
      } else {
        figures_.push_back({{{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}}, true});
      }
      return true;
    }
    if (!Fits(POINT{box.left, box.top}) || !Fits(POINT{box.right, box.bottom})) return Fail(ERROR_INVALID_PARAMETER);
    Record(shape == BoxShape::kEllipse ? kEllipse : kRectangle, {box.bottom, box.right, box.top, box.left});
    return true;
  }

  // Keeps the path state: kBegin starts collecting and drops any earlier path, kEnd makes the
  // figures ready, and the drawing steps use them up. Ending or closing fails when no path is
  // being collected, while closing a path that has no figure yet succeeds and does nothing.
  bool EmitPath(const DeviceContext&, PathStep step) override {
    switch (step) {
      case PathStep::kBegin:
        in_path_ = true;
        ready_ = false;
        figures_.clear();
        return true;
      case PathStep::kEnd:
        if (!in_path_) return Fail(ERROR_CAN_NOT_COMPLETE);
        in_path_ = false;
        ready_ = true;
        return true;
      case PathStep::kClose:
        if (!in_path_) return Fail(ERROR_CAN_NOT_COMPLETE);
        if (!figures_.empty()) figures_.back().closed = true;
        return true;
      case PathStep::kFill:
      case PathStep::kStroke:
      case PathStep::kStrokeAndFill:
        return DrawPath(step);
    }
    return false;
  }

  // With no paths in the format, a path cannot be recorded as a clip.
  bool EmitClipPath(const DeviceContext&, int) override { return Fail(ERROR_NOT_SUPPORTED); }

  void EmitPattern(const DeviceContext&, const RECT& box, DWORD rop) override {
    // A plain brush copy is the filled rectangle without outline that readers draw; the
    // rectangle covers its right and bottom edge only without a pen, so it ends one further.
    if (rop == PATCOPY) {
      WithNullPen([&] { Record(kRectangle, {box.bottom + 1, box.right + 1, box.top, box.left}); });
      return;
    }
    Begin(kPatBlt);
    records_.U32(rop);
    records_.I16(box.bottom - box.top);
    records_.I16(box.right - box.left);
    records_.I16(box.top);
    records_.I16(box.left);
    End();
  }

  bool EmitDib(const DeviceContext&, const DibRun& run) override {
    // Checked before Begin, so a refused call leaves no half-written record behind.
    if (!Fits(run.at) || !Fits(POINT{run.size.cx, run.size.cy}) || !Fits(run.source_at) ||
        !Fits(POINT{run.source_size.cx, run.source_size.cy})) {
      return Fail(ERROR_INVALID_PARAMETER);
    }
    Begin(kStretchDib);
    records_.U32(run.rop);
    records_.U16(DIB_RGB_COLORS);
    for (const LONG v : {run.source_size.cy, run.source_size.cx, run.source_at.y, run.source_at.x, run.size.cy,
                         run.size.cx, run.at.y, run.at.x}) {
      records_.I16(v);
    }
    records_.Bytes(run.header);
    records_.Bytes(run.bits);
    // Record sizes are counted in 16-bit words, so an odd number of bytes has to be filled up
    // before End divides by two.
    records_.Pad(2);
    End();
    return true;
  }

  bool EmitText(const DeviceContext&, const TextRun& run) override {
    if (!Fits(run.at) || run.text.size() > 32767) return Fail(ERROR_INVALID_PARAMETER);
    // The rectangle is written only together with a flag that uses it, since the flags word tells
    // a reader whether four more words precede the text.
    const bool with_rect = run.rect && (run.options & (ETO_OPAQUE | ETO_CLIPPED));
    Begin(kExtTextOut);
    records_.I16(run.at.y);
    records_.I16(run.at.x);
    records_.I16(static_cast<LONG>(run.text.size()));
    records_.U16(with_rect ? run.options & (ETO_OPAQUE | ETO_CLIPPED) : 0);
    if (with_rect) {
      for (const LONG v : {run.rect->left, run.rect->top, run.rect->right, run.rect->bottom}) records_.I16(v);
    }
    // Text in the font's single-byte character set: what is outside Latin-1 becomes '?'.
    for (const wchar_t c : run.text) records_.Bytes(std::span<const BYTE>{{static_cast<BYTE>(c < 256 ? c : '?')}});
    // Three characters take four bytes, so that the advances behind them start on a word.
    records_.Pad(2);
    for (const INT advance : run.advances) records_.I16(advance);
    End();
    return true;
  }

  void EmitPixel(const DeviceContext&, POINT at, COLORREF color) override {
    Begin(kSetPixel);
    records_.U32(color);
    records_.I16(at.y);
    records_.I16(at.x);
    End();
  }

 private:
  // The points of a closed figure do not repeat the first one; stroking adds it when needed.
  struct Figure {
    std::vector<POINT> points;
    bool closed = false;
  };

  static bool AllFit(std::span<const POINT> points) { return std::all_of(points.begin(), points.end(), [](POINT p) { return Fits(p); }); }

  // Opens a record with a size of zero that End fills in. There is one start_, so records cannot
  // be nested: each Begin needs its End before the next Begin.
  void Begin(uint16_t function) {
    start_ = records_.Size();
    records_.U32(0);
    records_.U16(function);
  }

  // The size covers the size field and the function number too. A LineTo has 4 + 2 + 4 bytes, so 5
  // words.
  void End() {
    const auto words = static_cast<uint32_t>((records_.Size() - start_) / 2);
    records_.PatchU32(start_, words);
    longest_ = std::max(longest_, words);
  }

  void Record(uint16_t function, std::initializer_list<LONG> words) {
    Begin(function);
    for (const LONG word : words) records_.I16(word);
    End();
  }

  void WritePoly(uint16_t function, std::span<const POINT> points) {
    Begin(function);
    records_.I16(static_cast<LONG>(points.size()));
    for (const POINT& p : points) {
      records_.I16(p.x);
      records_.I16(p.y);
    }
    End();
  }

  // The counts come first and then the points of the polygons in one run, so the counts must add
  // up to the number of points.
  void WritePolyPolygon(std::span<const POINT> points, std::span<const INT> counts) {
    Begin(kPolyPolygon);
    records_.I16(static_cast<LONG>(counts.size()));
    for (const INT count : counts) records_.I16(count);
    for (const POINT& p : points) {
      records_.I16(p.x);
      records_.I16(p.y);
    }
    End();
  }

  void WriteFont(const LOGFONTW& font) {
    for (const LONG v : {font.lfHeight, font.lfWidth, font.lfEscapement, font.lfOrientation, font.lfWeight}) {
      records_.I16(std::clamp<LONG>(v, -32768, 32767));
    }
    const BYTE flags[] = {font.lfItalic,        font.lfUnderline,    font.lfStrikeOut, font.lfCharSet,
                          font.lfOutPrecision, font.lfClipPrecision, font.lfQuality,   font.lfPitchAndFamily};
    records_.Bytes(flags);
    BYTE face[LF_FACESIZE] = {};
    // Stops one short of the array, so the name always ends in a zero byte. The whole array is
    // written even for a short name, as the field has a fixed length.
    for (int i = 0; i < LF_FACESIZE - 1 && font.lfFaceName[i]; ++i) {
      face[i] = static_cast<BYTE>(font.lfFaceName[i] < 256 ? font.lfFaceName[i] : '?');
    }
    records_.Bytes(face);
  }

  // The lowest free index of the player's object table, as the player fills it.
  int TakeSlot() {
    const auto free = std::find(slots_.begin(), slots_.end(), false);
    if (free != slots_.end()) {
      *free = true;
      return static_cast<int>(free - slots_.begin());
    }
    slots_.push_back(true);
    return static_cast<int>(slots_.size() - 1);
  }

  // Draws the finished path and uses it up. A second call without a new path fails, and so does
  // one after a path that was refused for its range.
  bool DrawPath(PathStep step) {
    if (!ready_) return Fail(ERROR_CAN_NOT_COMPLETE);
    ready_ = false;
    std::vector<Figure> figures = std::move(figures_);
    figures.erase(std::remove_if(figures.begin(), figures.end(), [](const Figure& f) { return f.points.size() < 2; }),
                  figures.end());
    // All figures are checked before the first is written, so a path is never recorded in part.
    for (const Figure& figure : figures) {
      if (!AllFit(figure.points)) return Fail(ERROR_INVALID_PARAMETER);
    }
    if (figures.empty()) return true;
    if (step == PathStep::kStroke) {
      for (Figure& figure : figures) {
        // A polyline does not close itself, so the first point is added again at the end.
        if (figure.closed) figure.points.push_back(figure.points.front());
        WritePoly(kPolyline, figure.points);
      }
      return true;
    }
    std::vector<POINT> points;
    std::vector<INT> counts;
    // The figures go into one record so that they are filled together and one inside another can
    // leave a hole. Open figures are closed by the polygon.
    for (const Figure& figure : figures) {
      points.insert(points.end(), figure.points.begin(), figure.points.end());
      counts.push_back(static_cast<INT>(figure.points.size()));
    }
    // Filling alone draws no outline.
    if (step == PathStep::kFill) {
      WithNullPen([&] { WritePolyPolygon(points, counts); });
    } else {
      WritePolyPolygon(points, counts);
    }
    return true;
  }

  // Records `draw` with a null pen selected, and the recorded pen again after it.
  template <class Draw>
  void WithNullPen(Draw&& draw) {
    const LOGPEN none{PS_NULL, {0, 0}, 0};
    const int null_pen = EmitCreate(kPenObject, OBJ_PEN, std::span<const BYTE>(reinterpret_cast<const BYTE*>(&none), sizeof none));
    EmitSelect(null_pen);
    draw();
    if (recorded_.indexes[kPenObject] >= 0) EmitSelect(recorded_.indexes[kPenObject]);
    EmitDelete(null_pen);
  }

  const bool on_disk_;
  RecordBytes records_;
  size_t start_ = 0;
  // Three words, a size and a function number, are the least a record can have.
  uint32_t longest_ = 3;
  // One entry per index of the player's object table, true while the index is taken.
  std::vector<bool> slots_;
  bool bracket_ = false;  // a state is saved before the clip
  // Meaningful only while bracket_ is set.
  Recorded saved_;
  bool in_path_ = false;
  // Set between the end of a path and the step that draws it.
  bool ready_ = false;
  std::vector<Figure> figures_;
};

}  // namespace

std::unique_ptr<MetafileRecorder> CreateWmfRecorder(bool on_disk) { return std::make_unique<WmfRecorder>(on_disk); }

}  // namespace kp::gdi
