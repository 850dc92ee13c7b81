// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/view/blend_steps.h"

#include <algorithm>

#include "vexport/model/color.h"
#include "vexport/objects/blend_geometry.h"
#include "vexport/view/mapper.h"
#include "vexport/view/shape_renderer.h"

namespace vexport::view {
namespace {

// Builds the shapes between two blend ends and draws them. BlendSteps matches the outlines, then
// reuses one BlendStep for all passes, moving its points, pen and fill by the share t and copying
// it into the result, so whatever a pass does not set keeps its earlier value. DrawBlendSteps
// takes that list and sends each step down one of two routes, in document units or in device
// points.
constexpr COLORREF kBlack = RGB(0, 0, 0);

// a moved the share t of the way to b, rounded by adding a half and truncating.
LONG Between(LONG a, LONG b, double t) { return a + static_cast<LONG>((b - a) * t + 0.5); }

COLORREF ColourBetween(COLORREF a, COLORREF b, double t) {
  return RGB(Between(GetRValue(a), GetRValue(b), t), Between(GetGValue(a), GetGValue(b), t),
             Between(GetBValue(a), GetBValue(b), t));
}

bool HasLine(const CPenStyle& pen) { return pen.GetType() != CPenStyle::kNoLine; }

bool IsGradient(const CFillStyle& fill) {
  return fill.GetType() != CFillStyle::kNone && fill.GetType() != CFillStyle::kSolid;
}

int32_t FillAngle(const CFillStyle& fill) { return fill.CStyleWords::GetParamB(); }

// The pens of both ends as the steps move between them: a missing pen on one side fades the
// width from or to 0 in the other's kind and colour.
struct PenMove {
  bool moves;
  int32_t width_a, width_b;
  COLORREF colour_a, colour_b;
};

// Fills in the step's pen and returns the widths and colours to move between. The step starts as a
// copy of a, and takes b's kind and colour when only b has a line. Going from no line to width 10,
// t = 0.25 gives width 3. With no line on either side nothing moves and a's pen stays.
PenMove MoveOfPens(const CPenStyle& a, const CPenStyle& b, CPenStyle* step) {
  *step = a;
  const bool line_a = HasLine(a), line_b = HasLine(b);
  if (!line_a && !line_b) return PenMove{false, 0, 0, 0, 0};
  if (!line_a) {
    step->SetKind(b.GetType());
    step->SetColor(b.GetColor());
  }
  const COLORREF ca = (line_a ? a : b).GetColor().GetRGB(1), cb = (line_b ? b : a).GetColor().GetRGB(1);
  return PenMove{true, line_a ? a.GetParamA() : 0, line_b ? b.GetParamA() : 0, ca, cb};
}

// The step's fill the share t of the way: a gradient's stops mixed, its angle the short way
// round and its parameters moved; solid or empty ends take the ramp's colour; bitmaps stay.
void MoveFill(const CFillStyle& a, const CFillStyle& b, const CMultiColorData* ramp, double t, CFillStyle* step) {
  if (a.GetType() == CFillStyle::kBitmap || b.GetType() == CFillStyle::kBitmap) return;
  if (IsGradient(a) || IsGradient(b)) {
    objects::geoBlendColorStops(a, b, step, t);
    // The difference is brought within half a turn: from 350 to 10 it is -340, which becomes 20,
    // so the halfway angle is 350 + 10, stored as 0. The 360 added before the remainder keeps a
    // backward turn from giving a negative angle.
    int32_t turn = FillAngle(b) - FillAngle(a);
    if (turn > 180) turn -= 360;
    if (turn < -180) turn += 360;
    step->SetParamA((FillAngle(a) + static_cast<int32_t>(turn * t + 0.5) + 360) % 360);
    step->SetParamB(Between(a.GetParamB(), b.GetParamB(), t));
    step->CStyleWords::SetParamA(Between(a.CStyleWords::GetParamA(), b.CStyleWords::GetParamA(), t));
    step->SetParamC(Between(a.GetParamC(), b.GetParamC(), t));
    return;
  }
  // The ramp is read by whole per cent, so t = 0.25 asks for position 25. Without a ramp the fill
  // keeps the template's colour.
  if (ramp != nullptr) {
    const CColor colour(ramp->GetColorAt(static_cast<int32_t>(t * 100 + 0.5), 0));
    step->SetColor(&colour);
  }
}

// Drops only neighbouring repeats. A closed outline keeps its last point equal to its first, which
// DrawBlendSteps relies on to recognise it.
std::vector<POINT> WithoutRepeats(std::vector<POINT> points) {
  points.erase(std::unique(points.begin(), points.end(),
                           [](POINT p, POINT q) { return p.x == q.x && p.y == q.y; }),
               points.end());
  return points;
}

}  // namespace

std::vector<BlendStep> BlendSteps(const BlendEnd& a, const BlendEnd& b, const BlendSetting& setting) {
  std::vector<POINT> from, to;
  // No steps result when fewer than one is asked for or the outlines cannot be matched. Past this
  // point the fill and pen pointers of both ends are dereferenced and must not be null.
  if (setting.steps < 1 || !objects::geoMatchBlendOutlines(a.outline, b.outline, &from, &to)) return {};
  CFillStyle fill_a(*a.fill), fill_b(*b.fill);
  BlendStep step{{}, objects::geoBlendFillTemplate(&fill_a, &fill_b), CPenStyle(), {}};
  std::copy(a.ends, a.ends + 4, step.ends);
  PenMove pens = MoveOfPens(*a.pen, *b.pen, &step.pen);
  // A mask takes a's pen, recoloured black, even where MoveOfPens had borrowed from b, and the
  // loop then leaves pen, fill and line-end points alone.
  if (setting.mask != 0) {
    const CColor black(kBlack);
    step.fill.SetType(CFillStyle::kSolid);
    step.fill.SetColor(&black);
    step.pen = *a.pen;
    step.pen.SetColor(black);
    pens.moves = false;
  }
  std::vector<BlendStep> steps;
  // Three steps give t = 0.25, 0.5 and 0.75; the ends themselves are not among the steps.
  const double share = 1.0 / (setting.steps + 1);
  double t = 0;
  for (int32_t i = 0; i < setting.steps; ++i) {
    t += share;
    // The previous pass moved the points out and may have dropped repeats, so the full matched
    // count is restored before writing by index.
    step.points.resize(from.size());
    for (size_t k = 0; k < from.size(); ++k)
      step.points[k] = {Between(from[k].x, to[k].x, t), Between(from[k].y, to[k].y, t)};
    if (setting.mask == 0) {
      if (pens.moves) {
        for (int k = 0; k < 4; ++k) step.ends[k] = {Between(a.ends[k].x, b.ends[k].x, t), Between(a.ends[k].y, b.ends[k].y, t)};
        step.pen.SetParamA(Between(pens.width_a, pens.width_b, t));
        step.pen.SetColor(CColor(ColourBetween(pens.colour_a, pens.colour_b, t)));
      }
      MoveFill(fill_a, fill_b, setting.ramp, t, &step.fill);
    }
    // The turn follows i, not t: a rotation of 90 over three steps gives 0, 30 and 60. Repeats are
    // removed only after placing, so points that rounding brought together go too.
    objects::geoPlaceAlongPath(setting.path, setting.path_count, t, setting.rotation * i / setting.steps,
                               step.points.data(), static_cast<int32_t>(step.points.size()));
    step.points = WithoutRepeats(std::move(step.points));
    steps.push_back(step);
  }
  return steps;
}

namespace {

// The step in document units: its points and its box, widened by what its pen adds.
void DrawInDocumentUnits(HDC dc, BlendStep& step, const CScrMapper* mapper, const ShapeContext* context,
                         const RECT* update) {
  std::vector<POINT> points;
  for (const POINT& p : step.points) points.push_back(mapper->VWtoDB(&p));
  POINT low, high;
  objects::geoBoundingBox(&low, &high, points.data(), static_cast<int32_t>(points.size()));
  const int32_t width = step.pen.GetParamA();
  const bool line_ends = step.pen.GetParamC() != 0 || step.pen.CStyleWords::GetParamB() != 0;
  // The margin goes on each side of the box: a pen of width 100 adds 100, or 3675 when line_ends
  // is set.
  const int32_t margin = line_ends ? 5 * width + 3175 : (HasLine(step.pen) ? width : 0);
  const RECT box{low.x - margin, low.y - margin, high.x + margin, high.y + margin};
  shpDrawPolygon(dc, mapper, points.data(), static_cast<int32_t>(points.size()), &step.fill, &step.pen, context,
                 update, &box, 0, 0, 0);
}

}  // namespace

void DrawBlendSteps(HDC dc, const BlendEnd& a, const BlendEnd& b, const BlendSetting& setting, const CMapper* mapper,
                    const ShapeContext* context, const RECT* update) {
  for (BlendStep& step : BlendSteps(a, b, setting)) {
    const auto* screen = dynamic_cast<const CScrMapper*>(mapper);
    // Kind 6 alone is not enough: without a context, or with a mapper that is not a CScrMapper,
    // the step is drawn in device points.
    if (context != nullptr && context->device_kind == 6 && screen != nullptr) {
      DrawInDocumentUnits(dc, step, screen, context, update);
      continue;
    }
    const int32_t n = static_cast<int32_t>(step.points.size());
    // The points A, B, C, A count as closed; two points or fewer never do.
    const bool closed = n > 2 && step.points.front().x == step.points.back().x &&
                        step.points.front().y == step.points.back().y;
    shpDrawPolygonDev(dc, mapper, step.points.data(), n, &step.fill, &step.pen, step.ends[0], step.ends[1],
                      step.ends[2], step.ends[3], context, update, closed ? 1 : 0, 0);
  }
}

}  // namespace vexport::view
