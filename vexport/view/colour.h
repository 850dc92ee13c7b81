// SPDX-License-Identifier: GPL-3.0-or-later
// The least of the pack's colour object that the styles need: an RGB colour with the colour it
// is drawn with, a tint and a name, copied whole, and its lightness change.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/types.h"

namespace vexport::view {

class CColor {
 public:
  CColor() = default;
  explicit CColor(COLORREF rgb) { SetColorRef(rgb); }

  // Selector 1: the colour it is drawn with.
  COLORREF GetRGB(int32_t selector) const { return selector == 1 ? display_ : 0; }
  void SetColorRef(COLORREF rgb);
  // Brightens (positive) or darkens (negative) by that percentage of the remaining range.
  void AdjustLightness(int32_t percent);

  int32_t GetType() const { return type_; }
  uint32_t GetTint() const { return tint_; }
  const std::string& GetName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

 private:
  int32_t type_ = 0;  // 0: RGB
  COLORREF value_ = 0;
  COLORREF display_ = 0;
  uint32_t tint_ = 0;
  std::string name_;
};

}  // namespace vexport::view
