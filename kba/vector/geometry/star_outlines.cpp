// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/geometry/star_outlines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "kba/vector/geometry/flattening.h"
#include "kba/vector/geometry/line_geometry.h"
#include "kba/vector/geometry/point_geometry.h"
#include "kba/vector/geometry/shape_outlines.h"

namespace {

// An edited arm's end that stays within this many units of the drawn one in both axes has not
// been moved.
constexpr LONG kMoveThreshold = 1016;

LONG Rounded(double v) { return static_cast<LONG>(v + 0.5); }
// Halves go away from zero (2.5 to 3, -2.5 to -3), so opposite corners of a turned frame keep
// mirrored offsets.
LONG RoundedSymmetrically(double v) { return static_cast<LONG>(v > 0 ? v + 0.5 : v - 0.5); }
// The conversion to double comes before the subtraction, so far apart coordinates cannot overflow.
double Distance(const POINT& a, const POINT& b) {
  return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
}

// The ellipse inscribed in a frame, flattened to integer points, with its segment lengths.
struct FlatEllipse {
  std::vector<POINT> points;
  std::unique_ptr<float[]> lengths;
  // The length of the whole outline; At divides it evenly among the arms.
  double total = 0;

  explicit FlatEllipse(const POINT* frame) {
    tagMEGAPPLINE_RT* ellipse = CreateMegaPPLineAsCircle(&frame[0], &frame[1], &frame[2], &frame[3], 0, 0, 0);
    MSPPOLY flat{};
    MegaPPLineToMSPPOLY(&flat, ellipse);
    Delete(ellipse);
    // Only the first contour is taken, and it is copied before FreeMSPPOLY releases the flat
    // points. Without a contour `points` stays empty.
    if (flat.count > 0) points.assign(flat.points, flat.points + flat.counts[0]);
    FreeMSPPOLY(flat);
    const int n = static_cast<int>(points.size());
    lengths.reset(SegmentLengths(points.data(), n));
    total = PolyLength(points.data(), n);
  }

  // The point `arm_position` arms along the ellipse (wrapping into (0, arms] from above and
  // [0, arms) from below), for a star of `arms` arms. The remainder is taken at once: a profile
  // read from a record may place a point any number of turns away, or at no finite place at all.
  POINT At(double arm_position, unsigned long arms) const {
    const double a = static_cast<double>(arms);
    if (!std::isfinite(arm_position)) arm_position = 0;
    // A position equal to `arms` is kept, so it names the end of the outline and not its start.
    // With 5 arms, 7.5 becomes 2.5 and 10 becomes 5.
    if (arm_position > a) {
      arm_position = std::fmod(arm_position, a);
      if (arm_position == 0) arm_position = a;
    } else if (arm_position < 0) {
      // With 5 arms, -0.1 becomes 4.9. A remainder of zero, as for -5, would give 5 here, which
      // the next line brings back to 0.
      arm_position = std::fmod(arm_position, a) + a;
      if (arm_position >= a) arm_position -= a;
    }
    return PointAtDistance(points.data(), static_cast<int>(points.size()), lengths.get(), total * arm_position / a);
  }
};

// The centre plus the scaled offset to q, each coordinate rounded.
POINT Scaled(const POINT& centre, const POINT& q, float factor) {
  // A factor of 0 gives the centre and 1 gives q itself.
  return POINT{centre.x + Rounded((static_cast<double>(q.x) - centre.x) * factor),
               centre.y + Rounded((static_cast<double>(q.y) - centre.y) * factor)};
}

// Both vectors must have the same length, as the line stores a single count. The result owns its
// new arrays and the caller releases it with Delete.
tagMEGAPPLINE_RT* OneLine(std::vector<POINT>& points, std::vector<int32_t>& kinds, uint32_t flags) {
  auto* line = new tagMEGAPLINE_RT[1];
  *line = tagMEGAPLINE_RT{new POINT[points.size()], new int32_t[kinds.size()], static_cast<int32_t>(points.size()), flags};
  std::copy(points.begin(), points.end(), line->points);
  std::copy(kinds.begin(), kinds.end(), line->kinds);
  return new tagMEGAPPLINE_RT{line, 1};
}

// The frame turned by `angle` about g, each coordinate rounded symmetrically; an angle grows
// toward decreasing y, as the angles of directions do.
POINT Turned(const POINT& p, const POINT& g, double angle) {
  const double dx = static_cast<double>(p.x) - g.x, dy = static_cast<double>(p.y) - g.y;
  const double c = std::cos(angle), s = std::sin(angle);
  // With y growing downwards, the offset (10, 0) turned by a quarter becomes (0, -10).
  return POINT{g.x + RoundedSymmetrically(dx * c + dy * s), g.y + RoundedSymmetrically(dy * c - dx * s)};
}

bool Near(const POINT& a, const POINT& b) {
  // Both axes must stay below the threshold, so a shift of exactly 1016 in one of them already
  // counts as a move.
  return std::labs(static_cast<long>(a.x) - b.x) < kMoveThreshold && std::labs(static_cast<long>(a.y) - b.y) < kMoveThreshold;
}

bool SameSide(LONG v, LONG w, LONG centre) {
  // Zero counts as the same side, which horizontal and vertical rays need: there the crossing
  // shares one coordinate with the centre. The product is taken in doubles because it can exceed
  // 32 bits.
  return (static_cast<double>(v) - centre) * (static_cast<double>(w) - centre) >= 0;
}

// Where the ray from the centre g through p leaves the flattened ellipse: the arc length up to
// there and the crossing; false when none is found (p at the centre).
bool RayExit(const FlatEllipse& ellipse, const POINT& g, const POINT& p, double& length, POINT& exit) {
  double walked = 0;
  for (size_t i = 0; i + 1 < ellipse.points.size(); ++i) {
    const POINT& a = ellipse.points[i];
    const POINT& b = ellipse.points[i + 1];
    POINT h{};
    // The crossing belongs to the unbounded lines. The box test keeps it on this segment, and the
    // side tests drop the one where the line leaves the ellipse on the far side of the centre.
    GetIntersect(p, g, a, b, h);
    const bool in_box = h.x >= std::min(a.x, b.x) && h.x <= std::max(a.x, b.x) && h.y >= std::min(a.y, b.y) &&
                        h.y <= std::max(a.y, b.y);
    if (h.x != 2147483647 && in_box && SameSide(h.x, p.x, g.x) && SameSide(h.y, p.y, g.y)) {
      // `walked` holds the segments already passed: 300 units of them plus 40 into this one give
      // 340.
      length = walked + Distance(a, h);
      exit = h;
      return true;
    }
    walked += ellipse.lengths[i];
  }
  return false;
}

// The arrays start zeroed and the count at 0, so the caller must set the count after filling them.
// `room` is only the allocated size.
tagFMEGAPLINE_RT* NewProfile(int32_t room) {
  auto* profile = new tagFMEGAPLINE_RT{new tagFPOINT[static_cast<size_t>(room)](), new int32_t[static_cast<size_t>(room)](), 0, 0};
  return profile;
}

}  // namespace

tagMEGAPPLINE_RT* CreateMegaPPLineAsStar(const POINT* p1, const POINT* p2, const POINT* p3, const POINT* p4,
                                         const tagFMEGAPLINE_RT* profile, unsigned long arms) {
  POINT centre{};
  if (!profile || arms == 0 || !FrameCentre(*p1, *p2, *p3, *p4, centre)) return nullptr;
  const POINT frame[4] = {*p1, *p2, *p3, *p4};
  const FlatEllipse ellipse(frame);
  std::vector<POINT> points;
  std::vector<int32_t> kinds;
  for (unsigned long i = 0; i < arms; ++i) {
    // The profile's last point is skipped because the next arm's first point takes its place. Five
    // arms of a 3-point profile give 10 points, and the closing one makes 11.
    for (int32_t j = 0; j + 1 < profile->count; ++j) {
      const tagFPOINT& step = profile->points[j];
      // The arm's number plus the step's position counts along the whole outline: in arm 2 of 5,
      // position 0.5 is 2.5 arms, half the way round.
      points.push_back(Scaled(centre, ellipse.At(static_cast<double>(i) + step.x, arms), step.y));
      kinds.push_back(profile->kinds[j]);
    }
  }
  // A profile with fewer than two points contributes nothing above and ends here.
  if (points.empty()) return nullptr;
  // The closing point repeats the first one exactly, and the flag of 1 marks the line as closed.
  points.push_back(points.front());
  kinds.push_back(kKindEnd);
  return OneLine(points, kinds, 1);
}

float GetStarSharpness(const tagFMEGAPLINE_RT* profile) {
  if (!profile || profile->count < 1) return 0;
  float least = profile->points[0].y;
  for (int32_t i = 1; i < profile->count; ++i) least = std::min(least, profile->points[i].y);
  return least;
}

void SetStarSharpness(tagFMEGAPLINE_RT* profile, float sharpness) {
  if (!profile || profile->count < 1) return;
  float least = profile->points[0].y, most = least;
  for (int32_t i = 1; i < profile->count; ++i) {
    least = std::min(least, profile->points[i].y);
    most = std::max(most, profile->points[i].y);
  }
  // Equal factors would divide by zero below.
  if (least == most) return;
  // Factors 0.4 and 1 with sharpness 0.7 give a scale of 0.5: 0.4 becomes 0.7 and 1 stays 1. A
  // sharpness above the largest factor makes the scale negative, so inner and outer points change
  // places.
  const float scale = (most - sharpness) / (most - least);
  for (int32_t i = 0; i < profile->count; ++i) {
    float& y = profile->points[i].y;
    y = scale * (y - least) + sharpness;
  }
}

void NormalizeStar(POINT* p1, POINT* p2, POINT* p3, POINT* p4, tagFMEGAPLINE_RT* profile) {
  if (!profile || profile->count < 1) return;
  float largest = profile->points[0].y;
  for (int32_t i = 1; i < profile->count; ++i) largest = std::max(largest, profile->points[i].y);
  // The negated comparison also turns away a largest factor that is not a number.
  if (largest == 1.0f || !(largest > 0)) return;
  const auto middle = [](const POINT* a, const POINT* b) {
    // The sums are made in 64 bits, as two large coordinates can exceed 32.
    return tagPOINT64{(int64_t{a->x} + b->x) / 2, (int64_t{a->y} + b->y) / 2};
  };
  const tagPOINT64 centre = GetIntersect64(middle(p1, p2), middle(p3, p4), middle(p2, p3), middle(p1, p4));
  if (centre.x != 2147483647 || centre.y != 2147483647) {
    // With a largest factor of 1.5, a corner 1000 from the centre moves out to 1500 and a factor
    // of 0.6 becomes 0.4 below; 1500 * 0.4 is the same 600 as 1000 * 0.6.
    for (POINT* p : {p1, p2, p3, p4}) {
      *p = POINT{static_cast<LONG>(centre.x + Rounded((p->x - static_cast<double>(centre.x)) * largest)),
                 static_cast<LONG>(centre.y + Rounded((p->y - static_cast<double>(centre.y)) * largest))};
    }
  }
  const float inverse = 1 / largest;
  for (int32_t i = 0; i < profile->count; ++i) profile->points[i].y *= inverse;
}

tagMEGAPPLINE_RT* Get1SegmentFromStar(POINT* p1, POINT* p2, POINT* p3, POINT* p4, tagFMEGAPLINE_RT* profile,
                                      unsigned long arms) {
  if (!profile || arms == 0 || profile->count < 1) return nullptr;
  const POINT before[4] = {*p1, *p2, *p3, *p4};
  const FlatEllipse ellipse(before);
  NormalizeStar(p1, p2, p3, p4, profile);
  POINT centre{};
  if (!FrameCentre(*p1, *p2, *p3, *p4, centre)) return nullptr;
  std::vector<POINT> points;
  std::vector<int32_t> kinds;
  // Unlike CreateMegaPPLineAsStar this takes the closing point too. With its position at 1 it lies
  // where the second arm starts, so the arm has both ends to compare or drag.
  for (int32_t i = 0; i < profile->count; ++i) {
    const tagFPOINT& step = profile->points[i];
    points.push_back(Scaled(centre, ellipse.At(step.x, arms), step.y));
    kinds.push_back(profile->kinds[i]);
  }
  return OneLine(points, kinds, 0);
}

tagFMEGAPLINE_RT* CreateRelativeSegmentUsingModifiedAbsoluteOne(POINT* p1, POINT* p2, POINT* p3, POINT* p4,
                                                                const tagMEGAPLINE_RT* edited, unsigned long arms,
                                                                const tagFMEGAPLINE_RT* profile, int& rotated) {
  // Set before the first return, so the caller finds it defined even when the result is null.
  rotated = 0;
  POINT g{};
  if (!edited || !profile || arms == 0 || edited->count < 2 || !FrameCentre(*p1, *p2, *p3, *p4, g)) return nullptr;
  // The arm as drawn now, from copies: the caller's frame and profile stay as they are.
  POINT frame[4] = {*p1, *p2, *p3, *p4};
  // The deleter releases the working profile on each return path.
  std::unique_ptr<tagFMEGAPLINE_RT, void (*)(tagFMEGAPLINE_RT*)> old(NewProfile(profile->count + 1),
                                                                    [](tagFMEGAPLINE_RT* p) { Delete(p); });
  old->count = profile->count;
  std::copy(profile->points, profile->points + profile->count, old->points);
  std::copy(profile->kinds, profile->kinds + profile->count, old->kinds);
  // Get1SegmentFromStar normalises what it is given in place, so it gets a copy and `frame` keeps
  // the caller's corners for the measuring below.
  POINT copy[4] = {frame[0], frame[1], frame[2], frame[3]};
  tagMEGAPPLINE_RT* drawn = Get1SegmentFromStar(&copy[0], &copy[1], &copy[2], &copy[3], old.get(), arms);
  if (!drawn) return nullptr;
  const tagMEGAPLINE_RT& s = drawn->lines[0];
  const int32_t n = edited->count;
  const POINT& edited_first = edited->points[0];
  const POINT& edited_last = edited->points[n - 1];
  bool from_last = false;
  double turn = 0;
  // The first point takes precedence; the last one is compared only when the first stayed in
  // place. With both in place the turn is 0.
  if (!Near(edited_first, s.points[0])) {
    turn = static_cast<double>(mrGetAngleRad(g, edited_first)) - mrGetAngleRad(g, s.points[0]);
    rotated = 1;
  } else if (!Near(edited_last, s.points[s.count - 1])) {
    turn = static_cast<double>(mrGetAngleRad(g, edited_last)) - mrGetAngleRad(g, s.points[s.count - 1]);
    rotated = 1;
    from_last = true;
  }
  Delete(drawn);

  const FlatEllipse ellipse(frame);
  // The length of outline that one arm spans, the unit of the profile's positions.
  const double arm_length = ellipse.total / static_cast<double>(arms);
  tagFMEGAPLINE_RT* result = NewProfile(n + 1);
  for (int32_t k = 0; k + 1 < n; ++k) {
    // When the last end was dragged, it stands in for the first point, so its distance from the
    // centre sets the factor that both ends receive.
    const POINT& p = edited->points[from_last && k == 0 ? n - 1 : k];
    double length = 0;
    POINT exit{};
    float factor = 0;
    if (RayExit(ellipse, g, p, length, exit)) {
      const double out = Distance(exit, g);
      // A point 600 from the centre, on a ray that leaves the ellipse at 1000, gets the factor
      // 0.6.
      factor = out > 0 ? static_cast<float>(Distance(p, g) / out) : 0;
    }
    // Points more than half way round count backwards from the start. With a total of 10000 and 5
    // arms, a length of 9800 becomes -200 and the position -0.1, which At later wraps to 4.9.
    if (length > ellipse.total / 2) length -= ellipse.total;
    result->points[k] = tagFPOINT{arm_length > 0 ? static_cast<float>(length / arm_length) : 0, factor};
    result->kinds[k] = edited->kinds[k];
  }
  // The ends are pinned to 0 and 1 whatever was measured, and the last takes the first one's
  // factor, so that neighbouring arms meet in one point.
  result->points[0].x = 0;
  result->points[n - 1] = tagFPOINT{1.0f, result->points[0].y};
  result->kinds[n - 1] = kKindEnd;
  result->count = n;

  if (rotated) {
    for (POINT& p : frame) p = Turned(p, g, turn);
  }
  *p1 = frame[0], *p2 = frame[1], *p3 = frame[2], *p4 = frame[3];
  // A point dragged beyond the ellipse has a factor above 1; normalising last lets the frame grow
  // to hold it.
  NormalizeStar(p1, p2, p3, p4, result);
  return result;
}
