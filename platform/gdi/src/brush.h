// SPDX-License-Identifier: GPL-3.0-or-later
// Brush objects: solid, hatched, bitmap-pattern, hollow, and the DC brush whose colour is
// a DC's state. Each answers GetObject with a LOGBRUSH and gives the raster code its
// pixels through BrushBase::PatternRow.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/gdi/draw.h"
#include "platform/gdi/src/device_context.h"

namespace kp::gdi {

// The pattern cell of a brush: patterns repeat from the brush origin.
inline LONG PatternPhase(LONG value, LONG origin, LONG period) {
  const LONG phase = (value - origin) % period;
  return phase < 0 ? phase + period : phase;
}

class Brush : public BrushBase {
 public:
  int Describe(int size, void* out) const override;
  bool Hollow() const override { return false; }

 protected:
  // What GetObject reports.
  virtual LOGBRUSH Description() const = 0;
};

class SolidBrush final : public Brush {
 public:
  explicit SolidBrush(COLORREF color) : color_(color) {}
  bool Uniform() const override { return true; }
  void PatternRow(const DcState& state, POINT origin, LONG x, LONG y, LONG count, uint32_t* out) const override;

 protected:
  LOGBRUSH Description() const override { return {BS_SOLID, color_, 0}; }

 private:
  COLORREF color_;
};

// The stock DC_BRUSH: solid in the colour SetDCBrushColor gives the DC.
class DcColorBrush final : public Brush {
 public:
  bool Uniform() const override { return true; }
  void PatternRow(const DcState& state, POINT origin, LONG x, LONG y, LONG count, uint32_t* out) const override;

 protected:
  LOGBRUSH Description() const override { return {BS_SOLID, RGB(255, 255, 255), 0}; }
};

class HollowBrush final : public Brush {
 public:
  bool Hollow() const override { return true; }
  void PatternRow(const DcState& state, POINT origin, LONG x, LONG y, LONG count, uint32_t* out) const override;

 protected:
  LOGBRUSH Description() const override { return {BS_NULL, 0, 0}; }
};

// Lines of an 8x8 hatch in the brush colour; the gaps take the DC's background colour, or
// are left alone in TRANSPARENT background mode (see BrushPainter).
class HatchBrush final : public Brush {
 public:
  HatchBrush(int style, COLORREF color);
  void PatternRow(const DcState& state, POINT origin, LONG x, LONG y, LONG count, uint32_t* out) const override;
  // Whether surface pixel (x, y) lies on a hatch line.
  bool OnLine(POINT origin, LONG x, LONG y) const;

 protected:
  LOGBRUSH Description() const override { return {BS_HATCHED, color_, static_cast<ULONG_PTR>(style_)}; }

 private:
  int style_;
  COLORREF color_;
};

// A copied bitmap repeated from the brush origin. Monochrome patterns keep their bits and
// are coloured at drawing time: 0 in the text colour, 1 in the background colour.
class PatternBrush final : public Brush {
 public:
  struct Pixels {
    LONG width = 0;
    LONG height = 0;
    bool monochrome = false;
    std::vector<uint32_t> values;  // RGB, or 0/1 when monochrome; top row first
  };
  PatternBrush(LOGBRUSH description, Pixels pixels) : description_(description), pixels_(std::move(pixels)) {}
  void PatternRow(const DcState& state, POINT origin, LONG x, LONG y, LONG count, uint32_t* out) const override;

 protected:
  LOGBRUSH Description() const override { return description_; }

 private:
  LOGBRUSH description_;
  Pixels pixels_;
};

// The brush that FillRect and its kin take in place of a handle: a system colour index + 1
// names a solid brush of that colour.
std::shared_ptr<BrushBase> BrushFromHandle(HBRUSH handle);

}  // namespace kp::gdi
