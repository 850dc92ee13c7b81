// SPDX-License-Identifier: GPL-3.0-or-later
// The tiled engine's double-precision points and sizes, as its tools' records and its callers
// exchange them: component-wise arithmetic, rounding and the midpoint of two points.
#pragma once

#include "kba/export.h"
#include "platform/win/types.h"

struct STIEDoubleSize;

// What points and sizes share, component by component; `Self` names its two components
// through First() and Second() and is the type the operations give back.
template <typename Self>
struct TIEDoublePair {
  Self& Set(double a, double b) {
    self().*Self::First() = a;
    self().*Self::Second() = b;
    return self();
  }
  Self& operator+=(const STIEDoubleSize& o) { return Set(A() + OA(o), B() + OB(o)); }
  Self& operator-=(const STIEDoubleSize& o) { return Set(A() - OA(o), B() - OB(o)); }
  Self& operator*=(const STIEDoubleSize& o) { return Set(A() * OA(o), B() * OB(o)); }
  Self& operator/=(const STIEDoubleSize& o) { return Set(A() / OA(o), B() / OB(o)); }
  Self& operator*=(const double& f) { return Set(A() * f, B() * f); }
  Self& operator/=(const double& f) { return Set(A() / f, B() / f); }
  Self operator+(const STIEDoubleSize& o) const { return Self(self()) += o; }
  Self operator*(const STIEDoubleSize& o) const { return Self(self()) *= o; }
  Self operator/(const STIEDoubleSize& o) const { return Self(self()) /= o; }
  Self operator*(const double& f) const { return Self(self()) *= f; }
  Self operator/(const double& f) const { return Self(self()) /= f; }
  Self operator-() const { return Self(-A(), -B()); }
  bool operator==(const Self& o) const { return A() == o.*Self::First() && B() == o.*Self::Second(); }
  bool operator!=(const Self& o) const { return !(*this == o); }

 protected:
  double A() const { return self().*Self::First(); }
  double B() const { return self().*Self::Second(); }
  static double OA(const STIEDoubleSize& o);
  static double OB(const STIEDoubleSize& o);

 private:
  Self& self() { return static_cast<Self&>(*this); }
  const Self& self() const { return static_cast<const Self&>(*this); }
};

struct KBA_API STIEDoubleSize : TIEDoublePair<STIEDoubleSize> {
  static constexpr auto First() { return &STIEDoubleSize::cx; }
  static constexpr auto Second() { return &STIEDoubleSize::cy; }
  double cx = 0.0;
  double cy = 0.0;

  STIEDoubleSize() = default;
  STIEDoubleSize(double x, double y) : cx(x), cy(y) {}
  explicit STIEDoubleSize(const SIZE& size) : cx(size.cx), cy(size.cy) {}
  using TIEDoublePair::Set;
  STIEDoubleSize& Set(const SIZE& size) { return Set(size.cx, size.cy); }
  STIEDoubleSize& operator=(const SIZE& size) { return Set(size); }
  using TIEDoublePair::operator-;
  STIEDoubleSize operator-(const STIEDoubleSize& o) const { return STIEDoubleSize(*this) -= o; }
  // Each component rounded half away from zero.
  SIZE ToRoundedSIZE() const;
  STIEDoubleSize GetABS() const;
};

struct KBA_API STIEDoublePoint : TIEDoublePair<STIEDoublePoint> {
  static constexpr auto First() { return &STIEDoublePoint::x; }
  static constexpr auto Second() { return &STIEDoublePoint::y; }
  double x = 0.0;
  double y = 0.0;

  STIEDoublePoint() = default;
  STIEDoublePoint(double px, double py) : x(px), y(py) {}
  explicit STIEDoublePoint(const POINT& point) : x(point.x), y(point.y) {}
  using TIEDoublePair::Set;
  STIEDoublePoint& Set(const POINT& point) { return Set(point.x, point.y); }
  STIEDoublePoint& operator=(const POINT& point) { return Set(point); }
  using TIEDoublePair::operator-;
  STIEDoublePoint operator-(const STIEDoubleSize& o) const { return STIEDoublePoint(*this) -= o; }
  // The vector from the other point to this one.
  STIEDoubleSize operator-(const STIEDoublePoint& o) const { return {x - o.x, y - o.y}; }
  operator STIEDoubleSize() const { return {x, y}; }  // NOLINT: a point is also the vector to it
  POINT ToRoundedPOINT() const;
  double GetDistanceSqrTo(const STIEDoublePoint& o) const { return (x - o.x) * (x - o.x) + (y - o.y) * (y - o.y); }
  static STIEDoublePoint CreateAVG(const STIEDoublePoint& a, const STIEDoublePoint& b) {
    return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
  }
};

template <typename Self>
double TIEDoublePair<Self>::OA(const STIEDoubleSize& o) {
  return o.cx;
}
template <typename Self>
double TIEDoublePair<Self>::OB(const STIEDoubleSize& o) {
  return o.cy;
}
