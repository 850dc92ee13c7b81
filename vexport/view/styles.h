// SPDX-License-Identifier: GPL-3.0-or-later
// The accessors of fill and pen styles that drawing code reads and changes: a fill's type, centre,
// angle and bands, its main colour and gradient stops with the colour at a position, its tiling
// settings; a pen's kind, width, line ends and colour. None of them tells the style's owner.
//
// Both styles begin with the same four leading words (a fill's type, centre x, centre y and
// angle; a pen's kind, width, start and end line ends): the accessors of CStyleWords read and
// write the word at its place in either style. (The styles' reference counting, storage and
// interface faces belong to the document model.)
#pragma once

#include <cstdint>
#include <vector>

#include "vexport/model/multi_color.h"

namespace vexport::view {

class CStyleWords {
 public:
  int32_t GetType() const { return words_[0]; }
  void SetKind(int32_t v) { words_[0] = v; }
  int32_t GetParamA() const { return words_[1]; }
  void SetParamA(int32_t v) { words_[1] = v; }
  int32_t GetParamC() const { return words_[2]; }
  void SetParamC(int32_t v) { words_[2] = v; }
  int32_t GetParamB() const { return words_[3]; }

 protected:
  explicit CStyleWords(int32_t first) : words_{first, 0, 0, 0} {}
  void SetWord(int i, int32_t v) { words_[i] = v; }

 private:
  int32_t words_[4];
};

class CFillStyle : public CStyleWords {
 public:
  enum Type { kNone = 0, kSolid = 1, kLinear = 2, kRadial = 3, kConic = 4, kCross = 5, kSquare = 6,
              kContour = 7, kBitmap = 8, kNoFill = 99 };

  CFillStyle() : CStyleWords(kNone) {}

  void SetType(int32_t type) { SetKind(type); }
  // The angle of a gradient, the fourth leading word.
  void SetParamA(int32_t angle) { SetWord(3, angle); }
  // The number of colour bands of a gradient.
  int32_t GetParamB() const { return step_count_; }
  void SetParamB(int32_t steps) { step_count_ = steps; }
  void GetParams(int32_t* type, int32_t* centre_x, int32_t* centre_y, int32_t* angle, int32_t* steps) const;

  void SetColor(const CColor* color) { color_ = *color; }
  CColor GetColor() const { return color_; }

  void SetExtra(int index, int32_t value) { extras_[index - 1] = value; }  // extras 1 to 9
  int32_t GetTiling() const { return extras_[1]; }
  int32_t GetTileWidth() const { return extras_[6]; }
  int32_t GetTileHeight() const { return extras_[7]; }
  int32_t GetKeepProportions() const { return extras_[8]; }

  // Keeps the stops ordered by position; a stop goes in front of those at its position or
  // later. With `unique`, a position already held takes no second stop.
  void AddColorStop(CColor color, uint32_t position, int32_t unique);
  uint32_t GetColorStopCount() const { return static_cast<uint32_t>(stops_.size()); }
  const ColorStop* GetColorStops() const { return stops_.data(); }
  void ClearColorStops() { stops_.clear(); }
  // The gradient's colour at a position from 0 to 100, counted from the end with `reverse`.
  COLORREF GetColorAt(int32_t position, int32_t reverse) const;

  void AdjustLightness(int32_t percent);

 private:
  int32_t step_count_ = 0;
  int32_t extras_[9] = {};
  CColor color_;
  std::vector<ColorStop> stops_;
};

class CPenStyle : public CStyleWords {
 public:
  enum Kind { kSolid = 0, kNoLine = 99 };

  CPenStyle() : CStyleWords(kNoLine) {}

  CColor GetColor() const { return color_; }
  void SetColor(CColor color) { color_ = color; }
  void AdjustLightness(int32_t percent) { color_.AdjustBright(percent); }

 private:
  CColor color_;
};

}  // namespace vexport::view
