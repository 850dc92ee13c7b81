// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/geometry/curve_fitting.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using V = tagDPOINT;

V Add(V a, V b) { return {a.x + b.x, a.y + b.y}; }
V Sub(V a, V b) { return {a.x - b.x, a.y - b.y}; }
V Scale(V a, double s) { return {a.x * s, a.y * s}; }
double Dot(V a, V b) { return a.x * b.x + a.y * b.y; }
double Length(V a) { return std::sqrt(Dot(a, a)); }
double Distance2(V a, V b) { return Dot(Sub(a, b), Sub(a, b)); }

// A vector of length 0 stays as it is.
V Unit(V a) {
  const double length = Length(a);
  return length == 0 ? a : Scale(a, 1 / length);
}

// A zero vector has no direction to scale and stays zero whatever length is asked for.
V WithLength(V a, double length) { return Scale(Unit(a), length); }

// Repeated interpolation between neighbours (de Casteljau) on a copy, so the caller's control
// points stay intact. The work array limits the degree to 3.
V Bezier(const V* c, int degree, double t) {
  V work[4];
  std::copy(c, c + degree + 1, work);
  for (int i = 1; i <= degree; ++i) {
    for (int j = 0; j <= degree - i; ++j) work[j] = Add(Scale(work[j], 1 - t), Scale(work[j + 1], t));
  }
  return work[0];
}

double B0(double u) { return (1 - u) * (1 - u) * (1 - u); }
double B1(double u) { return 3 * u * (1 - u) * (1 - u); }
double B2(double u) { return 3 * u * u * (1 - u); }
double B3(double u) { return u * u * u; }

struct Cubic {
  V p[4];
};

// Finds the cubic from d[first] to d[last] whose inner control points lie along t1 and t2. Only
// their two distances from the ends are unknown, which leaves a 2 x 2 least-squares system.
Cubic Generate(const V* d, int first, int last, const std::vector<double>& u, V t1, V t2) {
  double c11 = 0, c12 = 0, c22 = 0, x1 = 0, x2 = 0;
  for (int i = 0; i <= last - first; ++i) {
    const V a1 = WithLength(t1, B1(u[i])), a2 = WithLength(t2, B2(u[i]));
    c11 += Dot(a1, a1);
    c12 += Dot(a1, a2);
    c22 += Dot(a2, a2);
    // The part of the curve that does not depend on the unknown distances: each end point counted
    // with its own weight and that of its inner neighbour.
    const V fixed = Add(Scale(d[first], B0(u[i]) + B1(u[i])), Scale(d[last], B2(u[i]) + B3(u[i])));
    const V r = Sub(d[first + i], fixed);
    x1 += Dot(a1, r);
    x2 += Dot(a2, r);
  }
  double det = c11 * c22 - c12 * c12;
  // A singular system gets a tiny determinant instead; if that is zero too, both distances become
  // 0 and the test below replaces them.
  if (det == 0) det = c11 * c22 * 1e-11;
  double alpha1 = det == 0 ? 0 : (x1 * c22 - x2 * c12) / det;
  double alpha2 = det == 0 ? 0 : (c11 * x2 - c12 * x1) / det;
  // The negated comparisons also catch NaN. One bad distance replaces both with a third of the
  // chord, so ends 30 apart put each control point 10 from its end.
  if (!(alpha1 >= 1e-6) || !(alpha2 >= 1e-6)) alpha1 = alpha2 = std::sqrt(Distance2(d[first], d[last])) / 3;
  return Cubic{{d[first], Add(d[first], WithLength(t1, alpha1)), Add(d[last], WithLength(t2, alpha2)), d[last]}};
}

// Answers a squared distance, comparable with the tolerance as it stands. For three points or more
// the split lies strictly between first and last, even when no comparison succeeds, so both halves
// Fit makes are shorter than the whole.
double MaxError(const V* d, int first, int last, const Cubic& c, const std::vector<double>& u, int* split) {
  double worst = 0;
  *split = (last - first + 1) / 2 + first;
  for (int i = first + 1; i < last; ++i) {
    const double error = Distance2(Bezier(c.p, 3, u[i - first]), d[i]);
    if (error >= worst) {
      worst = error;
      *split = i;
    }
  }
  return worst;
}

// One Newton step towards the parameter where the line from p to the curve is perpendicular to the
// tangent. q1 and q2 are the control points of the first and second derivatives.
double NewtonStep(const Cubic& c, V p, double u) {
  V q1[3], q2[2];
  for (int i = 0; i < 3; ++i) q1[i] = Scale(Sub(c.p[i + 1], c.p[i]), 3);
  for (int i = 0; i < 2; ++i) q2[i] = Scale(Sub(q1[i + 1], q1[i]), 2);
  const V q = Bezier(c.p, 3, u), d1 = Bezier(q1, 2, u), d2 = Bezier(q2, 1, u);
  const double numerator = Dot(Sub(q, p), d1);
  const double denominator = Dot(d1, d1) + Dot(Sub(q, p), d2);
  return denominator == 0 ? u : u - numerator / denominator;
}

LONG AwayFromZero(double v) { return static_cast<LONG>(v > 0 ? v + 0.5 : v - 0.5); }

// Appends segments to the line. A segment's kind is stored at its start point, so every new
// segment overwrites the end mark left by the one before and sets its own.
class Output {
 public:
  explicit Output(tagMEGAPLINE_RT* line) : line_(line) {}

  void Emit(const Cubic& c) {
    Reserve();
    // Only the first segment writes its start; later ones begin at the end point already stored.
    if (line_->count == 0) Append(c.p[0], kKindEnd);
    if (Straight(c)) {
      line_->kinds[line_->count - 1] = kKindLine;
      Append(c.p[3], kKindEnd);
      return;
    }
    line_->kinds[line_->count - 1] = kKindCubic;
    Append(c.p[1], kKindCubicControl1);
    Append(c.p[2], kKindCubicControl2);
    Append(c.p[3], kKindEnd);
  }

 private:
  static bool Near(V a, V b) { return std::fabs(a.x - b.x) < 2 && std::fabs(a.y - b.y) < 2; }

  // The box is taken from P0 to P3 as written, also when P3 lies left of or above P0.
  static bool Straight(const Cubic& c) {
    const V p0 = c.p[0], p3 = c.p[3];
    // Controls lying exactly on the ends are what Fit emits for two points. They are accepted
    // before the box test, which would reject such a line when it runs left or up.
    if (c.p[1].x == p0.x && c.p[1].y == p0.y && c.p[2].x == p3.x && c.p[2].y == p3.y) return true;
    for (int i = 1; i <= 2; ++i) {
      const V pi = c.p[i];
      // Each control must lie within the box widened by 1, and also near an end or almost on the
      // chord. The value held below 0.1 is a cross product, so it grows with the chord's length
      // and is not a distance.
      const bool inside = pi.x >= p0.x - 1 && pi.y >= p0.y - 1 && pi.x <= p3.x + 1 && pi.y <= p3.y + 1;
      const bool near = Near(pi, p0) || Near(pi, p3) ||
                        std::fabs((p0.y - p3.y) * (pi.x - p0.x) - (pi.y - p0.y) * (p0.x - p3.x)) < 0.1;
      if (!inside || !near) return false;
    }
    return true;
  }

  void Reserve() {
    // Emit appends at most four points, so five free places are enough. The subtraction is done in
    // 64 bits because an unsigned one would wrap around.
    if (static_cast<int64_t>(line_->flags) - line_->count >= 5) return;
    const size_t capacity = line_->flags + 1000;
    auto* points = new POINT[capacity]();
    auto* kinds = new int32_t[capacity]();
    std::copy(line_->points, line_->points + line_->count, points);
    std::copy(line_->kinds, line_->kinds + line_->count, kinds);
    delete[] line_->points;
    delete[] line_->kinds;
    line_->points = points;
    line_->kinds = kinds;
    line_->flags = static_cast<uint32_t>(capacity);
  }

  void Append(V p, int32_t kind) {
    line_->points[line_->count] = POINT{AwayFromZero(p.x), AwayFromZero(p.y)};
    line_->kinds[line_->count++] = kind;
  }

  tagMEGAPLINE_RT* line_;
};

// Fits one cubic to d[first..last], or splits at the worst point and fits both parts. t1 and t2
// both point into the curve from their ends, and e is a squared distance.
void Fit(const V* d, int first, int last, V t1, V t2, double e, Output& out) {
  if (last - first + 1 == 2) return out.Emit(Cubic{{d[first], d[first], d[last], d[last]}});  // straight
  std::vector<double> u(static_cast<size_t>(last - first + 1));
  u[0] = 0;
  // Parameters follow the distance travelled: steps of length 3 and 1 give 0, 0.75 and 1.
  for (int i = first + 1; i <= last; ++i) u[i - first] = u[i - first - 1] + std::sqrt(Distance2(d[i], d[i - 1]));
  const double total = u.back();
  // When all points coincide this is 0 / 0. The NaN parameters then fail the comparisons in
  // Generate and MaxError, which fall back to a chord of length 0 and an error of 0.
  for (double& v : u) v /= total;
  Cubic c = Generate(d, first, last, u, t1, t2);
  int split = 0;
  double error = MaxError(d, first, last, c, u, &split);
  if (error < e) return out.Emit(c);
  // Only a near miss is worth refining: with e = 4, errors from 4 up to 16. For e of 1 or less
  // this never runs.
  if (error < e * e) {
    for (int round = 0; round < 5; ++round) {
      // Moving the parameters changes the best cubic, so each round refits and measures again;
      // this also renews the split used below.
      for (int i = 0; i <= last - first; ++i) u[i] = NewtonStep(c, d[first + i], u[i]);
      c = Generate(d, first, last, u, t1, t2);
      error = MaxError(d, first, last, c, u, &split);
      if (error < e) return out.Emit(c);
    }
  }
  // The average of the two steps around the split, pointing back along the track. The first part
  // uses it as its end tangent and the second uses its opposite, so the two meet without a corner.
  const V center = Unit(Scale(Add(Sub(d[split - 1], d[split]), Sub(d[split], d[split + 1])), 0.5));
  // The first part must be finished before the second, because the output only appends.
  Fit(d, first, split, t1, center, e, out);
  Fit(d, split, last, Scale(center, -1), t2, e, out);
}

// ---- The nearest point ----

constexpr int kDegree = 5;
constexpr int kMostDepth = 64;
const double kFlatness = std::ldexp(1.0, -65);

// Counts sign changes of the control points' heights, which a Bezier polynomial's roots cannot
// outnumber. Zero counts as positive.
int Crossings(const V* w) {
  int count = 0;
  for (int i = 1; i <= kDegree; ++i) count += (w[i].y < 0) != (w[i - 1].y < 0) ? 1 : 0;
  return count;
}

// Half the width of the band, between the chord-parallel lines through the farthest control
// points above and below, at y = 0.
bool FlatEnough(const V* w) {
  // The line through the two ends as a * x + b * y + c = 0; the inner control points' values show
  // how far they lie to either side.
  const double a = w[0].y - w[kDegree].y, b = w[kDegree].x - w[0].x, c = w[0].x * w[kDegree].y - w[kDegree].x * w[0].y;
  double above = 0, below = 0;
  for (int i = 1; i < kDegree; ++i) {
    const double value = a * w[i].x + b * w[i].y + c;
    above = std::max(above, value);
    below = std::min(below, value);
  }
  if (a == 0) return false;  // one crossing: the ends lie on both sides, so the chord is not level
  const double first = (above - c) / a, second = (below - c) / a;
  return 0.5 * std::fabs(first - second) < kFlatness;
}

double ChordCrossing(const V* w) {
  const double dx = w[kDegree].x - w[0].x, dy = w[kDegree].y - w[0].y;
  // Ends at (0, -1) and (1, 3) give 0 + 1 * 1 / 4 = 0.25.
  return dy == 0 ? w[0].x : w[0].x - w[0].y * dx / dy;
}

// Collects the x of each crossing of y = 0. The control points' x values start evenly spaced over
// 0 to 1 and are halved along with the heights, so a root found in any piece is already the
// parameter on the whole curve.
void FindRoots(const V* w, int depth, std::vector<double>& roots) {
  const int crossings = Crossings(w);
  if (crossings == 0) return;
  if (crossings == 1) {
    if (depth >= kMostDepth) return roots.push_back((w[0].x + w[kDegree].x) / 2);
    if (FlatEnough(w)) return roots.push_back(ChordCrossing(w));
  }
  // Splits at the middle: the first point of each averaging level builds the left half, the last
  // one the right half.
  V left[kDegree + 1], right[kDegree + 1], work[kDegree + 1];
  std::copy(w, w + kDegree + 1, work);
  for (int level = 0; level <= kDegree; ++level) {
    left[level] = work[0];
    right[kDegree - level] = work[kDegree - level];
    for (int j = 0; j < kDegree - level; ++j) work[j] = Scale(Add(work[j], work[j + 1]), 0.5);
  }
  FindRoots(left, depth + 1, roots);
  FindRoots(right, depth + 1, roots);
}

}  // namespace

tagMEGAPLINE_RT* FitBezierCurve(tagMEGAPLINE_RT* out, const tagDPOINT* points, int count, double tolerance) {
  if (count < 2) return out;
  Output output(out);
  const V t1 = Unit(Sub(points[1], points[0])), t2 = Unit(Sub(points[count - 2], points[count - 1]));
  Fit(points, 0, count - 1, t1, t2, tolerance, output);
  // Reserve reads the capacity from this field, so it is cleared only after the last segment.
  out->flags = 0;
  return out;
}

double NearestPointOnBezier(const tagNEARESTQUERY* query) {
  // The factors of the product of a quadratic and a cubic in Bezier form. Row i and column j add
  // to coefficient i + j, for instance 2 * 3 / 10 = 0.6 for row 1, column 1.
  static constexpr double kWeights[3][4] = {{1.0, 0.6, 0.3, 0.1}, {0.4, 0.6, 0.6, 0.4}, {0.1, 0.3, 0.6, 1.0}};
  const V* v = query->v;
  V c[4], d[3];
  // At an inner nearest point, the vector from P to the curve is perpendicular to the tangent. The
  // polynomial w is the dot product of the two, and its roots are the candidates.
  for (int i = 0; i < 4; ++i) c[i] = Sub(v[i], query->p);
  for (int i = 0; i < 3; ++i) d[i] = Scale(Sub(v[i + 1], v[i]), 3);
  V w[kDegree + 1];
  for (int i = 0; i <= kDegree; ++i) w[i] = V{static_cast<double>(i) / kDegree, 0};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) w[row + column].y += Dot(d[row], c[column]) * kWeights[row][column];
  }
  std::vector<double> roots;
  FindRoots(w, 0, roots);
  double best_t = 0, best = Distance2(query->p, v[0]);
  for (const double t : roots) {
    const double distance = Distance2(query->p, Bezier(v, 3, t));
    if (distance < best) best = distance, best_t = t;
  }
  // The ends are compared separately, as the nearest point may be an end where the perpendicular
  // condition does not hold. On a tie the earlier candidate stays.
  if (Distance2(query->p, v[3]) < best) best_t = 1;
  return best_t;
}
