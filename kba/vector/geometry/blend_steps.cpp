// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/geometry/blend_steps.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "kba/vector/fill/gradient_stops.h"
#include "kba/vector/geometry/color_samples.h"
#include "kba/vector/geometry/flattening.h"
#include "kba/vector/geometry/outline_edits.h"
#include "kba/vector/geometry/outline_measures.h"
#include "kba/vector/geometry/point_geometry.h"
#include "kba/vector/objects/style_packs.h"
#include "kba/vector/styles/style_records_layout.h"

namespace {

// Kinds of the points in a polyline. A cubic takes three entries, its start and two controls; its
// end is the first point of whatever follows, so the walks below step by 3 over it.
constexpr int32_t kCurveStart = 2;
constexpr int32_t kCurveFirstControl = 3;
constexpr int32_t kCurveSecondControl = 4;
constexpr int32_t kConicStart = 5;
constexpr int32_t kLineEnd = 100;
constexpr uint32_t kNoPenColorType = 99;
constexpr int32_t kFillNone = 0;
// Fill kinds as the record stores them. IsGradient tests the range from 2 to 7, so the gradient
// kinds have to stay contiguous.
constexpr int32_t kFillSolid = 1;
constexpr int32_t kFillLinear = 2;
constexpr int32_t kFillContour = 7;
constexpr int32_t kFillBitmap = 8;
// A gradient fill's record: its stop count and the offset of its stops, its angle and band
// count after the centre, then the stops of 16 bytes (the colour and at 12 the position).
constexpr uint32_t kGradientStopCountAt = 12;
constexpr uint32_t kGradientStopOffsetAt = 16;
constexpr uint32_t kGradientAngleAt = 32;
constexpr uint32_t kGradientBandsAt = 36;
constexpr uint32_t kGradientStopsAt = 40;
constexpr uint32_t kGradientStopSize = 16;
constexpr uint32_t kGradientStopPositionAt = 12;

// A polyline held in vectors, with the record that views it.
struct Line {
  std::vector<POINT> points;
  std::vector<int32_t> kinds;
  uint32_t flags = 0;
  // The view points into the vectors: edits through it change this line, and it must be taken
  // again once the vectors have been reassigned or have grown.
  tagMEGAPLINE_RT View() {
    return {points.data(), kinds.data(), static_cast<int32_t>(points.size()), flags};
  }
};
using Shape = std::vector<Line>;

// The polylines of two or more points, each turning the engine's way round and, when closed,
// starting at its topmost vertex.
Shape Normalised(const tagMEGAPPLINE_RT& outline) {
  Shape shape;
  for (int32_t i = 0; i < outline.count; ++i) {
    const tagMEGAPLINE_RT& from = outline.lines[i];
    if (from.count < 2) continue;
    Line line{{from.points, from.points + from.count}, {from.kinds, from.kinds + from.count}, from.flags};
    tagMEGAPLINE_RT view = line.View();
    // Both shapes must turn the same way, or points paired by index would cross over during the
    // blend. The reversal works through the view on this line's own vectors.
    if (GetMEGAPLINEOrientation(&view) != 1) ReverseMEGAPLINE(&view);
    if (line.flags) {
      const POINT* top = nullptr;
      for (size_t k = 0; k < line.points.size(); ++k) {
        // Only points where a line or cubic begins can be the new start, since controls do not lie
        // on the curve. Among equally high points the leftmost wins: of (3, 0) and (1, 0) it is
        // (1, 0).
        if (line.kinds[k] != kKindLine && line.kinds[k] != kCurveStart) continue;
        const POINT& p = line.points[k];
        if (!top || p.y < top->y || (p.y == top->y && p.x < top->x)) top = &line.points[k];
      }
      if (top) {
        const POINT start = *top;
        view = line.View();
        // If no restarted polyline comes back, the line keeps its old start. Otherwise its content
        // is copied and the temporary freed.
        if (tagMEGAPLINE_RT* restarted = RestartMEGAPLINE(&view, &start)) {
          line.points.assign(restarted->points, restarted->points + restarted->count);
          line.kinds.assign(restarted->kinds, restarted->kinds + restarted->count);
          Delete(restarted);
        }
      }
    }
    shape.push_back(std::move(line));
  }
  return shape;
}

// The segments of a polyline: a line point is one, a cubic's three points one, a conic's two one.
int Segments(const Line& line) {
  // Counts by jumping from one segment start to the next: the kinds 1, 2, 3, 4, 1, 100 are a line,
  // a cubic and a line, so 3.
  int count = 0;
  for (size_t k = 0; k < line.kinds.size() && line.kinds[k] != kLineEnd;) {
    const int32_t kind = line.kinds[k];
    k += kind == kCurveStart ? 3 : kind == kConicStart ? 2 : 1;
    ++count;
  }
  return count;
}

// The coordinate at a fraction of the way; the cast cuts toward zero after adding a half. From 0
// to 10 at 0.25 it gives 3, from 10 to 0 it gives 8, and at 0 it gives exactly the start.
LONG Part(LONG start, LONG end, double fraction) { return start + static_cast<LONG>(0.5 + fraction * (end - start)); }

// The polyline rebuilt with `wanted` segments: each of its `have` segments cut into
// 1 + (wanted - have)/have pieces, the first (wanted - have) mod have into one more.
Line Equalised(const Line& line, int have, int wanted) {
  // Expects wanted to be at least have, which the caller ensures by passing the larger of two
  // counts. With 3 segments and 8 wanted, each is 1 and extra 2, so the segments are cut into 3, 3
  // and 2 pieces.
  if (have == wanted || have == 0) return line;
  Line out;
  out.flags = line.flags;
  const int each = (wanted - have) / have, extra = (wanted - have) % have;
  int segment = 0;
  for (size_t k = 0; k < line.kinds.size() && line.kinds[k] != kLineEnd;) {
    const int32_t kind = line.kinds[k];
    // The number of cuts, one less than the number of pieces.
    const int t = each + (segment < extra ? 1 : 0);
    ++segment;
    if (kind == kCurveStart && k + 3 < line.points.size()) {
      POINT* cut = SplitBezierEven(&line.points[k], t);
      // Three points are taken from each piece; its end is the next piece's start. The last
      // piece's end is left out too, because the next segment or the closing point after the loop
      // supplies it.
      for (int piece = 0; piece <= t; ++piece) {
        for (int c = 0; c < 3; ++c) {
          out.points.push_back(cut[3 * piece + c]);
          out.kinds.push_back(c == 0 ? kCurveStart : c == 1 ? kCurveFirstControl : kCurveSecondControl);
        }
      }
      delete[] cut;
      k += 3;
      continue;
    }
    if (kind == kKindLine && k + 1 < line.points.size()) {
      const POINT& s = line.points[k];
      const POINT& e = line.points[k + 1];
      for (int r = 0; r <= t; ++r) {
        // The fraction stays below 1, so the segment's end is not written here. One cut between 0
        // and 10 gives the points 0 and 5.
        const double f = static_cast<double>(r) / (t + 1);
        out.points.push_back({Part(s.x, e.x, f), Part(s.y, e.y, f)});
        out.kinds.push_back(kKindLine);
      }
    }
    // Other kinds are dropped.
    k += kind == kConicStart ? 2 : 1;
  }
  out.points.push_back(line.points.back());
  out.kinds.push_back(kLineEnd);
  return out;
}

// A straight segment from s to e as a cubic with its controls at a third and two thirds.
void AsCubic(Line& out, const POINT& s, const POINT& e) {
  // Writes only the start and the controls; the caller's next segment or closing point supplies e.
  // From 0 to 9 the controls lie at 3 and 6.
  out.points.push_back(s);
  out.points.push_back({Part(s.x, e.x, 1.0 / 3), Part(s.y, e.y, 1.0 / 3)});
  out.points.push_back({Part(s.x, e.x, 2.0 / 3), Part(s.y, e.y, 2.0 / 3)});
  out.kinds.insert(out.kinds.end(), {kCurveStart, kCurveFirstControl, kCurveSecondControl});
}

// The two equalised polylines walked in step: where one has a cubic and the other a straight
// segment, the straight one becomes a cubic.
void MatchKinds(const Line& a, const Line& b, Line& out_a, Line& out_b) {
  // Each pass appends equally many points to both outputs, one or three, and the end adds one to
  // each. RenderBlendSteps relies on this when it pairs points by index.
  out_a.flags = a.flags;
  out_b.flags = b.flags;
  size_t i = 0, j = 0;
  while (i < a.kinds.size() && j < b.kinds.size() && a.kinds[i] != kLineEnd && b.kinds[j] != kLineEnd) {
    const bool curve_a = a.kinds[i] == kCurveStart, curve_b = b.kinds[j] == kCurveStart;
    const auto copy = [](const Line& from, size_t at, size_t n, Line& to) {
      to.points.insert(to.points.end(), from.points.begin() + at, from.points.begin() + at + n);
      to.kinds.insert(to.kinds.end(), from.kinds.begin() + at, from.kinds.begin() + at + n);
    };
    // Segments of the same sort are copied unchanged, so two straight ones stay straight.
    if (curve_a == curve_b) {
      const size_t n = curve_a ? 3 : 1;
      copy(a, i, n, out_a);
      copy(b, j, n, out_b);
    } else if (curve_a) {
      copy(a, i, 3, out_a);
      // The point after j exists because the entry at j is not the end marker.
      AsCubic(out_b, b.points[j], b.points[j + 1]);
    } else {
      AsCubic(out_a, a.points[i], a.points[i + 1]);
      copy(b, j, 3, out_b);
    }
    i += curve_a ? 3 : 1;
    j += curve_b ? 3 : 1;
  }
  out_a.points.push_back(a.points.back());
  out_a.kinds.push_back(kLineEnd);
  out_b.points.push_back(b.points.back());
  out_b.kinds.push_back(kLineEnd);
}

// The step pen: a's pen with its colour, width and nib moving toward b's.
class StepPen {
 public:
  StepPen(const tagPenStylePack* a, const tagPenStylePack* b) {
    // Without a usable pen on a, the steps have no pen at all, whatever b has.
    if (!a || !a->data || a->data->color.type == kNoPenColorType) return;
    pack_ = *a;
    data_ = *a->data;
    start_ = data_;
    // The pack now refers to this object's own data, so changing it leaves a's pen alone. The
    // object must therefore stay where it was built, as a copy would still point at the first
    // one's data.
    pack_.data = &data_;
    // If b has no usable pen, both ends are a's, and the pen keeps its colour, width and nib
    // through all steps.
    if (b && b->data && b->data->color.type != kNoPenColorType) end_ = *b->data;
    else end_ = start_;
    used_ = true;
  }
  // Gives the same pack at each call with new values in it, so a result holds only until the next
  // call. Values are computed from the untouched start_, so nothing adds up from step to step.
  tagPenStylePack* At(double t) {
    if (!used_) return nullptr;
    uint32_t colour = 0;
    // The three low bytes are mixed one by one, so that no channel carries into another. From 0x20
    // to 0x40 at one half a byte becomes 0x30; the top byte ends up zero.
    for (int shift = 0; shift < 24; shift += 8) {
      const int from = static_cast<int>((start_.color.value >> shift) & 0xFF);
      const int to = static_cast<int>((end_.color.value >> shift) & 0xFF);
      colour |= (static_cast<uint32_t>(from + static_cast<int>(t * (to - from))) & 0xFF) << shift;
    }
    data_.color.type = 0;
    data_.color.value = colour;
    // From 10 to 20 at one third this adds the whole part of 3.83 and gives 13.
    data_.nWidth = start_.nWidth + static_cast<int32_t>(0.5 + t * (end_.nWidth - start_.nWidth));
    data_.fNibAngle = start_.fNibAngle + static_cast<float>(t) * (end_.fNibAngle - start_.fNibAngle);
    data_.fNibStretch = start_.fNibStretch + static_cast<float>(t) * (end_.fNibStretch - start_.fNibStretch);
    return &pack_;
  }

 private:
  bool used_ = false;
  tagPenStylePack pack_{};
  tagORVPENSTYLEDATA data_{}, start_{}, end_{};
};

int32_t FillKind(const tagFillStylePack* pack) { return pack && pack->pFillData ? pack->pFillData->kind : kFillNone; }

bool IsGradient(int32_t kind) { return kind >= kFillLinear && kind <= kFillContour; }

// The positions of a fill's colour list: a gradient's stops, a solid colour's 0 and 1.
std::vector<float> StopPositions(const tagORVFILLSTYLEDATA_RT* fill) {
  // Treating a solid colour as a gradient with stops at both ends lets it be merged with a real
  // one.
  if (fill->kind == kFillSolid) return {0.0f, 1.0f};
  GradientStopList list;
  list.InitFromFillData(fill);
  std::vector<float> positions;
  for (int32_t i = 0; i < list.count; ++i) positions.push_back(list.stops[i].position);
  list.Free();
  return positions;
}

// Both lists' positions in increasing order, a position the two share once; a hard edge within
// one list keeps its two stops.
std::vector<float> MergedPositions(const std::vector<float>& a, const std::vector<float>& b) {
  // Both lists must already be in increasing order. From 0, 0.5, 0.5, 1 and 0, 0.5, 1 comes 0,
  // 0.5, 0.5, 1: the first 0.5 uses up b's, and a's second one follows alone.
  std::vector<float> merged;
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (j == b.size() || (i < a.size() && a[i] < b[j])) {
      merged.push_back(a[i++]);
    } else if (i == a.size() || b[j] < a[i]) {
      merged.push_back(b[j++]);
    } else {
      merged.push_back(a[i++]);
      ++j;
    }
  }
  return merged;
}

// The step fill: none, a's fill as it is, a copy of a's whose solid colour moves through the
// stops (or from a's colour to b's), or, between gradients or a gradient and a solid fill, a
// gradient whose stops lie at both fills' stop positions and take the mix of both colours there,
// its centre, angle and bands moving from a's toward b's when both are gradients.
class StepFill {
 public:
  // Chooses the mode once; both moving modes read b's fill data, so they are entered only when b
  // has a fill. Pairs that match neither test, such as a gradient with a bitmap or a solid colour
  // with no fill, keep a's own pack for all steps.
  StepFill(tagFillStylePack* a, tagFillStylePack* b, const tagBLENDCOLORSTOP* stops, int32_t stop_count)
      : a_(a), b_(b) {
    const int32_t kind_a = FillKind(a), kind_b = FillKind(b);
    if (kind_a == kFillNone) {
      a_ = nullptr;
      return;
    }
    if ((kind_a == kFillSolid && kind_b == kFillSolid) ||
        (kind_a == kFillBitmap && kind_b != kFillNone && kind_b != kFillBitmap)) {
      MoveSolidColour(stops, stop_count);
    } else if ((IsGradient(kind_a) && (kind_b == kFillSolid || IsGradient(kind_b))) ||
               (kind_a == kFillSolid && IsGradient(kind_b))) {
      MoveGradient();
    }
  }
  ~StepFill() {
    // Only the solid mode fills the list, so only then is there something to free.
    if (mode_ == Mode::kSolid) list_.Free();
  }
  // Not copyable, since the pack points into data_ and the stop list is released by the
  // destructor.
  StepFill(const StepFill&) = delete;
  StepFill& operator=(const StepFill&) = delete;

  // In the moving modes the result is this object's own pack, rewritten by the next call. In the
  // fixed mode it is the caller's pack, or null when a has no fill.
  tagFillStylePack* At(double t) {
    if (mode_ == Mode::kSolid) {
      pack_.pFillData->color.value = list_.ColorAt(static_cast<float>(t), 0, nullptr);
    } else if (mode_ == Mode::kGradient) {
      GradientAt(static_cast<float>(t));
    } else {
      return a_;
    }
    return &pack_;
  }

 private:
  enum class Mode { kFixed, kSolid, kGradient };

  void CopyData(const tagORVFILLSTYLEDATA_RT* from, size_t size) {
    // The buffer is never smaller than the record struct, so its fields can be accessed even after
    // a short source. Bytes the source does not have stay zero, and the size field is set to the
    // buffer's real size.
    data_.assign(std::max<size_t>(size, sizeof(tagORVFILLSTYLEDATA_RT)), 0);
    std::memcpy(data_.data(), from, std::min<size_t>(from->size, size));
    pack_ = *a_;
    pack_.pFillData = reinterpret_cast<tagORVFILLSTYLEDATA_RT*>(data_.data());
    pack_.pFillData->size = static_cast<uint32_t>(data_.size());
  }

  void MoveSolidColour(const tagBLENDCOLORSTOP* stops, int32_t stop_count) {
    CopyData(a_->pFillData, a_->pFillData->size);
    // Given stops take the place of both fills' own colours.
    if (stops && stop_count > 0) {
      list_.InitFromStops(stops, stop_count);
    } else {
      list_.Init();
      list_.InsertStop(0.0f, a_->pFillData->color.value);
      list_.InsertStop(1.0f, b_->pFillData->color.value);
    }
    mode_ = Mode::kSolid;
  }

  void MoveGradient() {
    const tagORVFILLSTYLEDATA_RT* from = a_->pFillData;
    const tagORVFILLSTYLEDATA_RT* to = b_->pFillData;
    const std::vector<float> positions = MergedPositions(StopPositions(from), StopPositions(to));
    // Returning here or below leaves the mode fixed, so the steps show a's fill as it is.
    if (positions.empty()) return;
    // The record is built on a gradient in either case: b's when a is solid, otherwise a's. Its
    // kind and the other fields of its head carry over to the steps.
    const tagORVFILLSTYLEDATA_RT* base = from->kind == kFillSolid ? to : from;
    if (base->size < kGradientStopsAt) return;
    // For three merged stops this makes 40 + 3 * 16 = 88 bytes. The copy may bring along old stop
    // bytes, so count, offset and positions are set afterwards.
    CopyData(base, kGradientStopsAt + kGradientStopSize * positions.size());
    uint8_t* bytes = data_.data();
    RecordPut<int32_t>(bytes, kGradientStopCountAt, static_cast<int32_t>(positions.size()));
    RecordPut<int64_t>(bytes, kGradientStopOffsetAt, kGradientStopsAt);
    // The positions are the same at every step and are written once; GradientAt supplies what
    // changes with t.
    for (size_t i = 0; i < positions.size(); ++i) {
      RecordPut<float>(bytes, kGradientStopsAt + kGradientStopSize * i + kGradientStopPositionAt, positions[i]);
    }
    mode_ = Mode::kGradient;
  }

  void GradientAt(float t) {
    const tagORVFILLSTYLEDATA_RT* from = a_->pFillData;
    const tagORVFILLSTYLEDATA_RT* to = b_->pFillData;
    uint8_t* bytes = data_.data();
    BlendGradientStops(from, to, bytes + kGradientStopsAt, RecordGet<int32_t>(bytes, kGradientStopCountAt), t);
    // Against a solid colour there is nothing to move toward, so centre, angle and bands stay
    // those of the one gradient.
    if (!IsGradient(from->kind) || !IsGradient(to->kind)) return;
    for (const uint32_t at : {kFillCentreXAt, kFillCentreYAt, kGradientAngleAt}) {
      const float start = RecordGet<float>(from, at), end = RecordGet<float>(to, at);
      RecordPut<float>(bytes, at, start + t * (end - start));
    }
    const int32_t start = RecordGet<int32_t>(from, kGradientBandsAt), end = RecordGet<int32_t>(to, kGradientBandsAt);
    // From 4 to 9 bands at one half this gives 4 + 3 = 7.
    RecordPut<int32_t>(bytes, kGradientBandsAt, start + static_cast<int32_t>(0.5f + t * static_cast<float>(end - start)));
  }

  tagFillStylePack* a_;
  tagFillStylePack* b_;
  Mode mode_ = Mode::kFixed;
  std::vector<uint8_t> data_;
  tagFillStylePack pack_{};
  GradientStopList list_{};
};

// The path's first polyline flattened, with its piece lengths and their sum.
struct FlatPath {
  POLYGON polygon{nullptr, 0};
  float* lengths = nullptr;
  double total = 0;
  explicit FlatPath(const tagMEGAPPLINE_RT& path) {
    // An empty path leaves no points, no lengths and a total of 0, which the destructor handles as
    // well. Further polylines of the path are ignored.
    if (path.count < 1) return;
    polygon = MEGAPLINEToPOLYGON(&path.lines[0]);
    if (polygon.count < 1) return;
    lengths = SegmentLengths(polygon.points, polygon.count);
    for (int32_t k = 0; k + 1 < polygon.count; ++k) total += lengths[k];
  }
  ~FlatPath() {
    delete[] lengths;
    Delete(polygon);
  }
  FlatPath(const FlatPath&) = delete;
  FlatPath& operator=(const FlatPath&) = delete;
};

// Measures all points, curve controls included, so the box can be larger than the drawn curve. The
// first point sets it, so that the zero rectangle does not count as a corner.
RECT BoxOf(const Shape& shape) {
  RECT r{};
  bool first = true;
  for (const Line& line : shape) {
    for (const POINT& p : line.points) {
      if (first) r = {p.x, p.y, p.x, p.y};
      first = false;
      r.left = std::min(r.left, p.x);
      r.top = std::min(r.top, p.y);
      r.right = std::max(r.right, p.x);
      r.bottom = std::max(r.bottom, p.y);
    }
  }
  return r;
}

// What the hit test looks for and what it found.
struct BlendHit {
  POINT point;
  int tolerance;
  int options;
  int* code;
  int found;
};

// One shape of the blend hit-tested; 0 once a hit was found, so that the walk stops.
int HitTestBlendStep(tagMEGAPPLINE_RT* outline, tagFillStylePack* fill, tagPenStylePack* pen, void* context) {
  auto* hit = static_cast<BlendHit*>(context);
  // Needed although a hit answers 0: RenderBlendSteps ignores the answer for the first shape and
  // still offers the last one after stopping. Without this test a later shape could replace the
  // code already found.
  if (hit->found) return 0;
  MSPPOLY flat{nullptr, nullptr, 0};
  MegaPPLineToMSPPOLY(&flat, outline);
  int code = 0;
  // The pen goes before the inside, so a point on the edge of a filled shape counts as a pen hit.
  // A width of 20 and a tolerance of 3 reach 13 from the outline.
  if (pen && pen->data && IsPointNearMSPPOLY(&flat, &hit->point, pen->data->nWidth / 2 + hit->tolerance)) {
    code = kBlendHitPen;
  } else {
    bool closed = false;
    for (int32_t i = 0; i < outline->count; ++i) closed = closed || outline->lines[i].flags != 0;
    const bool filled = fill && fill->pFillData;
    // One closed polyline is enough to test the inside. An unfilled shape is hit there only if bit
    // 1 of the options is set.
    if (closed && (filled || (hit->options & 1)) && IsPointInMSPPOLY(&flat, &hit->point)) {
      code = filled ? kBlendHitFill : kBlendHitInside;
    }
  }
  FreeMSPPOLY(flat);
  if (code) {
    hit->found = 1;
    if (hit->code) *hit->code = code;
  }
  return code ? 0 : 1;
}

}  // namespace

int HitTestBlend(const tagMEGAPPLINE_RT* a, const tagMEGAPPLINE_RT* b, const tagMEGAPPLINE_RT* path,
                 tagFillStylePack* fill_a, tagFillStylePack* fill_b, tagPenStylePack* pen_a, tagPenStylePack* pen_b,
                 int32_t steps, uint32_t angle_bits, const POINT* point, int tolerance, int options, int* code) {
  if (!point) return 0;
  // Fills of no kind count as none.
  const auto usable = [](tagFillStylePack* pack) { return FillKind(pack) == kFillNone ? nullptr : pack; };
  BlendHit hit{*point, tolerance, options, code, 0};
  // Walks the same shapes as drawing does, so hits agree with their positions. The result code is
  // not looked at: if the arguments are refused, no shape is offered and found stays 0.
  RenderBlendSteps(a, b, path, usable(fill_a), usable(fill_b), pen_a, pen_b, steps, angle_bits, nullptr, 0,
                   HitTestBlendStep, &hit);
  return hit.found;
}

HRESULT RenderBlendSteps(const tagMEGAPPLINE_RT* a, const tagMEGAPPLINE_RT* b, const tagMEGAPPLINE_RT* path,
                         tagFillStylePack* fill_a, tagFillStylePack* fill_b, tagPenStylePack* pen_a,
                         tagPenStylePack* pen_b, int32_t steps, uint32_t angle_bits, const tagBLENDCOLORSTOP* stops,
                         int32_t stop_count, BlendStepCallback callback, void* context) {
  if (!a || !b || !path || !callback) return E_INVALIDARG;
  float angle = 0;
  // The angle arrives as the bit pattern of a float, so it is copied rather than converted.
  std::memcpy(&angle, &angle_bits, sizeof angle);
  try {
    const Shape shape_a = Normalised(*a), shape_b = Normalised(*b);
    if (shape_a.empty() || shape_b.empty()) return E_INVALIDARG;
    // The pairs of polylines, the shorter shape's last standing in for its missing ones.
    const size_t lines = std::max(shape_a.size(), shape_b.size());
    Shape matched_a(lines), matched_b(lines), step(lines);
    for (size_t i = 0; i < lines; ++i) {
      // With three polylines against one, the single one is paired with all three.
      const Line& la = shape_a[std::min(i, shape_a.size() - 1)];
      const Line& lb = shape_b[std::min(i, shape_b.size() - 1)];
      const int j = Segments(la), k = Segments(lb), m = std::max(j, k);
      MatchKinds(Equalised(la, j, m), Equalised(lb, k, m), matched_a[i], matched_b[i]);
      // The step starts as a copy to get the right number of points and the kinds, which both
      // matched lines share; its points are overwritten at each step. It counts as closed only if
      // both lines are.
      step[i] = matched_a[i];
      step[i].flags = matched_a[i].flags && matched_b[i].flags ? 1 : 0;
    }
    std::vector<tagMEGAPLINE_RT> views(lines);
    const FlatPath flat(*path);
    StepPen pen(pen_a, pen_b);
    StepFill fill(fill_a, fill_b, stops, stop_count);

    // The end shapes are passed as the caller's own outlines and packs, not copies, and without
    // rotation or placement.
    callback(const_cast<tagMEGAPPLINE_RT*>(a), fill_a, pen_a, context);
    for (int32_t i = 1; i <= steps; ++i) {
      // Three steps give 0.25, 0.5 and 0.75; 0 and 1 are left to the end shapes themselves.
      const double t = static_cast<double>(i) / (steps + 1);
      for (size_t l = 0; l < lines; ++l) {
        const size_t n = std::min(matched_a[l].points.size(), matched_b[l].points.size());
        for (size_t p = 0; p < n; ++p) {
          const POINT& from = matched_a[l].points[p];
          const POINT& to = matched_b[l].points[p];
          // Each step starts again from the matched shapes, so the rotation and shift applied to
          // the previous one do not build up.
          step[l].points[p] = {Part(from.x, to.x, t), Part(from.y, to.y, t)};
        }
        views[l] = step[l].View();
      }
      tagMEGAPPLINE_RT outline{views.data(), static_cast<int32_t>(lines)};
      // With no angle and a flattened path of fewer than three points, the shapes stay where plain
      // mixing of the coordinates puts them.
      if (flat.polygon.count >= 3 || angle != 0) {
        const POINT place = PointAtDistance(flat.polygon.points, flat.polygon.count, flat.lengths, flat.total * t);
        const RECT box = BoxOf(step);
        // Taken before the rotation, which turns about this very point. The shift below can then
        // bring it exactly onto the place on the path.
        const POINT centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
        if (angle != 0) RotateMegaPPLine(&outline, static_cast<float>(t * angle), &centre);
        for (Line& line : step) {
          // The views still point at these points, since no vector has changed its size, so the
          // outline moves with them.
          for (POINT& p : line.points) p = {p.x + place.x - centre.x, p.y + place.y - centre.y};
        }
      }
      // An answer of 0 ends the steps, but b is still passed on below. Outline and moving packs
      // are reused at the next step, so the callback must not keep them.
      if (callback(&outline, fill.At(t), pen.At(t), context) == 0) break;
    }
    callback(const_cast<tagMEGAPPLINE_RT*>(b), fill_b, pen_b, context);
  } catch (const std::bad_alloc&) {
    // Earlier shapes may already have gone to the callback by then.
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
