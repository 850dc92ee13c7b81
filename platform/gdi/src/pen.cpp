// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/pen.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/gdi/src/surface.h"
#include "platform/win/src/kernel_handles.h"

namespace kp::gdi {
namespace {

// Dash lengths in pixels, as the display draws the cosmetic styles.
constexpr std::array<LONG, 2> kDash{18, 6};
constexpr std::array<LONG, 2> kDot{3, 3};
constexpr std::array<LONG, 4> kDashDot{9, 6, 3, 6};
constexpr std::array<LONG, 6> kDashDotDot{9, 3, 3, 3, 3, 3};
constexpr std::array<LONG, 2> kAlternate{1, 1};

// The comparison rests on the numeric order of the PS_* line styles. PS_USERSTYLE lies between the
// two accepted cases and is refused here, so ValidExtendedStyle admits it by a test of its own.
bool KnownLineStyle(DWORD style) { return style <= PS_INSIDEFRAME || style == PS_ALTERNATE; }

HPEN Insert(const Pen::Description& description) {
  return static_cast<HPEN>(InsertObject(std::make_shared<Pen>(description)));
}

// A wide pen draws solid lines whatever dash style it was given.
HPEN MakePen(DWORD style, int width, COLORREF color) {
  // CreatePen casts a signed style to DWORD, so a negative one becomes a very large number and is
  // refused here too. Passing this test also means that no type, end cap or join bits are set.
  if (style > PS_INSIDEFRAME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A negative width is kept as 0, which Thin() treats like 1: a one-pixel line.
  const DWORD kept_width = width < 0 ? 0 : static_cast<DWORD>(width);
  const bool dashed = style >= PS_DASH && style <= PS_DASHDOTDOT;
  // PS_DASH with width 3 is stored as PS_SOLID, while with width 0 or 1 it stays PS_DASH. PS_NULL
  // and PS_INSIDEFRAME lie outside the dashed range and keep their style at any width. GetObject
  // reports the style stored here, not the one passed in.
  const DWORD kept_style = dashed && kept_width > 1 ? PS_SOLID : style;
  return Insert({kept_style, kept_width, color, false, false});
}

// The most entries a user style may have.
constexpr DWORD kMostUserEntries = 16;

// A user style has one to sixteen entries, not all of them zero; other styles have none.
bool ValidStyleEntries(DWORD line, DWORD count, const DWORD* entries) {
  if (line != PS_USERSTYLE) return count == 0;
  // The count is bounded before any entry is read, so the scan below never goes past
  // kMostUserEntries.
  if (count == 0 || count > kMostUserEntries || !entries) return false;
  return std::any_of(entries, entries + count, [](DWORD e) { return e != 0; });
}

bool ValidExtendedStyle(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD style_count, const DWORD* entries) {
  const DWORD line = style & PS_STYLE_MASK;
  const bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
  // The brush pointer is tested first because the returns at the end read its lbStyle.
  if (!brush || !(KnownLineStyle(line) || line == PS_USERSTYLE) || !ValidStyleEntries(line, style_count, entries)) {
    return false;
  }
  // Each mask covers more values than the styles defined for it, so a field above its largest
  // defined constant is refused rather than stored.
  if ((style & PS_TYPE_MASK) > PS_GEOMETRIC || (style & PS_ENDCAP_MASK) > PS_ENDCAP_FLAT) return false;
  if ((style & PS_JOIN_MASK) > PS_JOIN_MITER) return false;
  // A cosmetic pen must be exactly one pixel wide with a solid brush. A geometric one may have any
  // width, including 0, and also accepts a BS_NULL brush, but not PS_ALTERNATE.
  if (!geometric) return width == 1 && brush->lbStyle == BS_SOLID;
  return line != PS_ALTERNATE && (brush->lbStyle == BS_SOLID || brush->lbStyle == BS_NULL);
}

std::shared_ptr<Object> StockPen(COLORREF color, DWORD style = PS_SOLID) {
  return std::make_shared<Pen>(Pen::Description{style, 0, color, false, false});
}

const bool kStocksRegistered =
    RegisterStockObject(WHITE_PEN, [] { return StockPen(RGB(255, 255, 255)); }) &&
    RegisterStockObject(BLACK_PEN, [] { return StockPen(RGB(0, 0, 0)); }) &&
    RegisterStockObject(NULL_PEN, [] { return StockPen(RGB(0, 0, 0), PS_NULL); }) && RegisterStockObject(DC_PEN, [] {
      return std::shared_ptr<Object>(std::make_shared<Pen>(Pen::Description{PS_SOLID, 0, 0, false, true}));
    });

}  // namespace

// Both forms follow one protocol: a null `out` asks for the size needed, a buffer that is too
// small gets 0 with nothing written, and otherwise the bytes written are returned.
int Pen::Describe(int size, void* out) const {
  if (!description_.extended) {
    constexpr int kSize = sizeof(LOGPEN);
    if (!out) return kSize;
    if (size < kSize) return 0;
    const LOGPEN pen{description_.style, {static_cast<LONG>(description_.width), 0}, description_.color};
    std::memcpy(out, &pen, kSize);
    return kSize;
  }
  constexpr int kFixed = offsetof(EXTLOGPEN, elpStyleEntry);
  const std::vector<DWORD>& entries = description_.user_entries;
  // The size counts only the entries present: four entries need kFixed + 16 bytes, and a pen
  // without a user style needs kFixed alone.
  const int whole = kFixed + static_cast<int>(sizeof(DWORD) * entries.size());
  if (!out) return whole;
  if (size < whole) return 0;
  EXTLOGPEN pen{};
  pen.elpPenStyle = description_.style;
  pen.elpWidth = description_.width;
  // The brush style is not stored but derived: ExtCreatePen turns a BS_NULL brush into the PS_NULL
  // line style, and this turns it back. A pen created as PS_NULL with a solid brush therefore also
  // reports BS_NULL.
  pen.elpBrushStyle = LineStyle() == PS_NULL ? BS_NULL : BS_SOLID;
  pen.elpColor = description_.color;
  pen.elpNumEntries = static_cast<DWORD>(entries.size());
  std::memcpy(out, &pen, kFixed);
  if (!entries.empty()) std::memcpy(static_cast<BYTE*>(out) + kFixed, entries.data(), sizeof(DWORD) * entries.size());
  return whole;
}

std::span<const LONG> Pen::Dashes() const {
  // The user style is tested before the width, since it is the one style that dashes wide pens.
  // The span returned views this pen's own vector, so it must not outlive the pen.
  if (LineStyle() == PS_USERSTYLE) return description_.user_dashes;
  if (!Thin()) return {};
  switch (LineStyle()) {
    case PS_DASH:
      return kDash;
    case PS_DOT:
      return kDot;
    case PS_DASHDOT:
      return kDashDot;
    case PS_DASHDOTDOT:
      return kDashDotDot;
    case PS_ALTERNATE:
      return kAlternate;
    default:
      return {};
  }
}

uint32_t Pen::Color(const DcState& state) const {
  return ColorRefToRgb(description_.dc_color ? state.dc_pen_color : description_.color);
}

}  // namespace kp::gdi

using kp::kernel::Guarded;

extern "C" KPLATFORM_API HPEN CreatePen(int style, int width, COLORREF color) {
  return Guarded<HPEN>(nullptr, [&] { return kp::gdi::MakePen(static_cast<DWORD>(style), width, color); });
}

extern "C" KPLATFORM_API HPEN CreatePenIndirect(const LOGPEN* description) {
  return Guarded<HPEN>(nullptr, [&]() -> HPEN {
    if (!description) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    return kp::gdi::MakePen(description->lopnStyle, description->lopnWidth.x, description->lopnColor);
  });
}

extern "C" KPLATFORM_API HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD style_count,
                                           const DWORD* style_entries) {
  return Guarded<HPEN>(nullptr, [&]() -> HPEN {
    if (!kp::gdi::ValidExtendedStyle(style, width, brush, style_count, style_entries)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    // A BS_NULL brush overrides the line style, even PS_USERSTYLE, whose entries are then checked
    // but not stored. The type, end cap and join bits survive in kept_style.
    const DWORD line = brush->lbStyle == BS_NULL ? PS_NULL : style & PS_STYLE_MASK;
    const DWORD kept_style = (style & ~PS_STYLE_MASK) | line;
    kp::gdi::Pen::Description description{kept_style, width, brush->lbColor, true, false};
    if (line == PS_USERSTYLE) {
      description.user_entries.assign(style_entries, style_entries + style_count);
      for (const DWORD entry : description.user_entries) {
        // The cap comes before the cast: an entry of 0xFFFFFFFF would turn into -1 as a LONG, but
        // is drawn as 16777216. user_entries keeps the original number for GetObject.
        description.user_dashes.push_back(static_cast<LONG>(std::min(entry, kp::gdi::Pen::kMaxDrawnWidth)));
      }
    }
    return kp::gdi::Insert(description);
  });
}
