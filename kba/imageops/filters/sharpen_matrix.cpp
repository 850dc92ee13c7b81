// SPDX-License-Identifier: GPL-3.0-or-later
// The sharpen-kernel design: the blur (a Gaussian with a disc or a streak) is modelled on a small
// window, and the kernel is the least-squares inverse of that blur under an exponential weight
// with distance, damped by a noise term on the diagonal of the normal equations.
#include "kba/imageops/filters/sharpen_matrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "kba/kim.h"
#include "kba/kim_sharpen_matrix.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kStages = 7;

// A square matrix of half-size h, addressed by offsets from its centre.
struct Centred {
  CFloatMatrix m;
  int h;
  explicit Centred(int half) : m(2 * half + 1, 2 * half + 1), h(half) {}
  float& at(int dy, int dx) { return m[h + dy][h + dx]; }
  float at(int dy, int dx) const { return m[h + dy][h + dx]; }
};

// result(y, x) = Σ f(v, u) g(y + v, x + u) over f's offsets whose partner lies inside g.
Centred Correlate(const Centred& f, const Centred& g, int half) {
  Centred result(half);
  for (int y = -half; y <= half; ++y) {
    for (int x = -half; x <= half; ++x) {
      float sum = 0;
      for (int v = -f.h; v <= f.h; ++v) {
        if (std::abs(y + v) > g.h) continue;
        for (int u = -f.h; u <= f.h; ++u) {
          if (std::abs(x + u) <= g.h) sum += f.at(v, u) * g.at(y + v, x + u);
        }
      }
      result.at(y, x) = sum;
    }
  }
  return result;
}

// The area under the quarter circle of radius r from 0 to t.
float QuarterArea(float t, float r) {
  const float ratio = t / r;
  if (r * r - t * t < 0 || ratio < -1 || ratio > 1) {
    const float quarter = static_cast<float>(kPi) * r * r / 4;
    return ratio < 0 ? -quarter : quarter;
  }
  return t / 2 * std::sqrt(r * r - t * t) + r * r / 2 * std::asin(ratio);
}

void Report(KimProgressCallback progress, void* user, int stage) {
  if (progress) progress(stage, kStages, user);
}

Centred Gaussian(int a, float radius, float amount) {
  Centred p(a);
  if (radius * radius <= 0.0001f) {
    p.at(0, 0) = 1;
  } else {
    const float k = static_cast<float>(std::log(2.0));
    for (int dy = -a; dy <= a; ++dy) {
      for (int dx = -a; dx <= a; ++dx) p.at(dy, dx) = std::exp(-(k / (radius * radius)) * static_cast<float>(dy * dy + dx * dx));
    }
  }
  if (radius > 0) ScaleToSum(p.m, amount <= 0 ? 1 : amount);
  return p;
}

Centred Blur(int a, float radius, float amount, int motion, float angle) {
  Centred q(a);
  if (motion) {
    DrawStreak(q.m, a, angle, radius);
  } else {
    for (int dy = -a; dy <= a; ++dy) {
      for (int dx = -a; dx <= a; ++dx) q.at(dy, dx) = DiscCoverage(dy, dx, radius);
    }
  }
  if (radius > 0) ScaleToSum(q.m, amount == 0 ? 1 : amount);
  return q;
}

// The normal equations M w = u over the window's offsets, numbered (dy + a) l + (dx + a).
CFloatMatrix SolveWeights(const Centred& p2, const Centred& p3, int a, float noise) {
  const int l = 2 * a + 1, n = l * l;
  CFloatMatrix m(n, n), u(n, 1);
  for (int dy = -a; dy <= a; ++dy) {
    for (int dx = -a; dx <= a; ++dx) {
      const int row = (dy + a) * l + (dx + a);
      for (int ey = -a; ey <= a; ++ey) {
        for (int ex = -a; ex <= a; ++ex) m[row][(ey + a) * l + (ex + a)] = p3.at(dy - ey, dx - ex);
      }
      m[row][row] += noise;
      u[row][0] = p2.at(dx, dy);
    }
  }
  return CFloatLU(m).Solve(u);
}

// The kernel of the weights: scaled to sum 1, then divided by the sum of its central block of
// up to 7 x 7, copied into a block the caller frees with KimDelete, and normalised once more.
float* KernelOf(const CFloatMatrix& w, int a) {
  const int l = 2 * a + 1;
  CFloatMatrix k(l, l);
  for (int i = 0; i < l * l; ++i) k[i / l][i % l] = w[i][0];
  ScaleToSum(k, 1);
  const int c = std::min(3, a);
  float centre = 0;
  for (int dy = -c; dy <= c; ++dy) {
    for (int dx = -c; dx <= c; ++dx) centre += k[a + dy][a + dx];
  }
  if (centre != 0) {
    for (int i = 0; i < l * l; ++i) k[i / l][i % l] /= centre;
  }
  const size_t count = static_cast<size_t>(l) * l;
  auto* result = static_cast<float*>(::operator new(count * sizeof(float)));
  for (size_t i = 0; i < count; ++i) result[i] = k[static_cast<int>(i) / l][static_cast<int>(i) % l];
  float sum = 0;
  for (int col = 0; col < l; ++col) {
    for (int row = 0; row < l; ++row) sum += result[row * l + col];
  }
  if (sum != 0) {
    for (size_t i = 0; i < count; ++i) result[i] /= sum;
  }
  return result;
}

}  // namespace

void ScaleToSum(CFloatMatrix& m, float total) {
  float sum = 0;
  for (int r = 0; r < m.Rows(); ++r) {
    for (int c = 0; c < m.Cols(); ++c) sum += m[r][c];
  }
  if (sum == 0) return;
  const float divisor = total == 0 ? sum : sum / total;
  for (int r = 0; r < m.Rows(); ++r) {
    for (int c = 0; c < m.Cols(); ++c) m[r][c] /= divisor;
  }
}

float DiscCoverage(int i, int j, float r) {
  if (r == 0) return i == 0 && j == 0 ? 1.f : 0.f;
  float x0 = std::abs(i) - 0.5f, x1 = std::abs(i) + 0.5f, y0 = std::abs(j) - 0.5f, y1 = std::abs(j) + 0.5f, g = 1;
  if (x0 < 0) x0 = 0, g = 2;
  if (y0 < 0) y0 = 0, g *= 2;
  const float r2 = r * r;
  const float xm = x0 * x0 + y1 * y1 > r2 ? x0 : r2 < x1 * x1 + y1 * y1 ? std::sqrt(r2 - y1 * y1) : x1;
  const float xe = r2 < y0 * y0 + x0 * x0 ? x0 : r2 < x1 * x1 + y0 * y0 ? std::sqrt(r2 - y0 * y0) : x1;
  const float area = QuarterArea(xe, r) + (y1 - y0) * (xm - x0) - QuarterArea(xm, r) - (xe - xm) * y0;
  return static_cast<float>(area * g / (kPi * r2));
}

void DrawStreak(CFloatMatrix& q, int n, float angle, float discRadius) {
  q[n][n] = 1;
  if (discRadius * discRadius <= 0.0001f) return;
  const double t = angle * kPi / 180;
  const bool steep = angle > 45 || angle < -45;
  // Cells beyond the matrix (a neighbour past its edge) are left out.
  const auto set = [&](int row, int col, float value) {
    if (row >= 0 && row <= 2 * n && col >= 0 && col <= 2 * n) q[row][col] = value;
  };
  for (int s = 1; s <= n; ++s) {
    const double v = steep ? s / std::tan(t) : s * std::tan(t);
    const int e = static_cast<int>(v);
    double f = v - e;
    if (angle <= 0) f = std::fabs(f);
    const float w = static_cast<float>(1 - std::min(1.0, 0.5 / std::sqrt(static_cast<double>(s) * s + static_cast<double>(e) * e)));
    const float main = static_cast<float>((1 - f) * w), side = static_cast<float>(f * w);
    const int step = angle > 0 ? 1 : -1;
    if (steep) {
      set(n + e, n + s, main), set(n - e, n - s, main);
      set(n + e + step, n + s, side), set(n - e - step, n - s, side);
    } else {
      set(n + s, n + e, main), set(n - s, n - e, main);
      set(n + s, n + e + step, side), set(n - s, n - e - step, side);
    }
  }
}

float* KimComputeSharpenMatrix(unsigned halfSize, float gaussRadius, float gaussAmount, float discRadius,
                               float discAmount, int motion, float angle, float correlation, float noise,
                               KimProgressCallback progress, void* user) {
  if (halfSize > kLargestSharpenHalfSize) return nullptr;
  try {
    const int a = halfSize == 0 ? 1 : static_cast<int>(halfSize);
    const Centred p = Gaussian(a, gaussRadius, gaussAmount);
    Report(progress, user, 1);
    const Centred q = Blur(a, discRadius, discAmount, motion, angle);
    Report(progress, user, 2);
    const Centred r = Correlate(q, p, a);
    Report(progress, user, 3);
    Centred s(4 * a);
    for (int dy = -4 * a; dy <= 4 * a; ++dy) {
      for (int dx = -4 * a; dx <= 4 * a; ++dx) s.at(dy, dx) = std::pow(correlation, std::sqrt(static_cast<float>(dy * dy + dx * dx)));
    }
    const Centred p2 = Correlate(r, s, 3 * a);
    Report(progress, user, 4);
    const Centred p3 = Correlate(r, p2, 2 * a);
    Report(progress, user, 5);
    Report(progress, user, 6);
    const CFloatMatrix w = SolveWeights(p2, p3, a, noise);
    float* kernel = w.Empty() ? nullptr : KernelOf(w, a);
    Report(progress, user, 7);
    return kernel;
  } catch (...) {
    return nullptr;
  }
}
