// SPDX-License-Identifier: GPL-3.0-or-later
// Pen objects. A cosmetic pen draws one-pixel lines, solid or in a dash style whose gaps
// take the background colour in OPAQUE background mode; a geometric pen draws lines of a
// width with end caps and joins, dashed by its own lengths (PS_USERSTYLE) at any width: the
// lengths are in pixels, as the width is, so a caller scales them with the width it wants.
// GetObject answers a LOGPEN for CreatePen pens and an EXTLOGPEN, with the user style's
// entries, for ExtCreatePen pens.
#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "platform/gdi/draw.h"
#include "platform/gdi/src/device_context.h"

namespace kp::gdi {

class Pen final : public Object {
 public:
  static constexpr DWORD kMaxDrawnWidth = 1u << 24;

  struct Description {
    DWORD style = PS_SOLID;  // all PS_* bits
    DWORD width = 0;
    COLORREF color = 0;
    bool extended = false;  // made by ExtCreatePen
    bool dc_color = false;  // the stock DC_PEN: the colour is the DC's pen colour
    std::vector<DWORD> user_entries;  // PS_USERSTYLE: the on and off lengths it was given
    std::vector<LONG> user_dashes;    // the same, each at most kMaxDrawnWidth, as drawn
  };
  explicit Pen(const Description& description) : description_(description) {}

  DWORD Type() const override { return description_.extended ? OBJ_EXTPEN : OBJ_PEN; }
  int Describe(int size, void* out) const override;

  DWORD LineStyle() const { return description_.style & PS_STYLE_MASK; }
  bool Null() const { return LineStyle() == PS_NULL; }
  // Lines one pixel wide, drawn with the cosmetic rules (end point left out, dash styles).
  bool Thin() const { return description_.width <= 1; }
  // The width drawn: wider pens than kMaxDrawnWidth draw as wide as that.
  LONG Width() const { return static_cast<LONG>(std::min<DWORD>(description_.width, kMaxDrawnWidth)); }
  DWORD EndCap() const { return description_.style & PS_ENDCAP_MASK; }
  DWORD Join() const { return description_.style & PS_JOIN_MASK; }
  bool InsideFrame() const { return LineStyle() == PS_INSIDEFRAME; }
  // The on and off lengths (pixels) of the dash style, alternating from "on"; empty for a
  // solid line. Wide pens are dashed only by a user style; their other styles draw solid.
  std::span<const LONG> Dashes() const;
  // RGB (0x00RRGGBB).
  uint32_t Color(const DcState& state) const;

 private:
  Description description_;
};

}  // namespace kp::gdi
