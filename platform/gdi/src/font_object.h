// SPDX-License-Identifier: GPL-3.0-or-later
// The font object (OBJ_FONT): the LOGFONTW a caller described and the face and size it
// resolves to, with the metrics that measuring and drawing use.
//
// Metric rules (MM_TEXT, 96 DPI): a negative lfHeight is the em size in pixels, a positive
// one the cell height (ascent + descent), 0 a cell of kDefaultCellHeight. Ascent and
// descent come from the face's Windows metrics (OS/2 usWinAscent/usWinDescent) scaled to
// the em size and rounded; tmHeight = ascent + descent and tmInternalLeading = tmHeight
// minus the em size, so a negative height h gives tmHeight - tmInternalLeading = -h.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/gdi/src/device_context.h"
#include "platform/gdi/src/font_face.h"
#include "platform/gdi/src/font_match.h"
#include "platform/gdi/src/gdi_object.h"
#include "platform/gdi/text.h"

namespace kp::gdi {

constexpr LONG kDefaultCellHeight = 16;

// A face at a size with the style the caller asked for.
struct ResolvedFont {
  std::shared_ptr<FontFace> face;
  std::shared_ptr<SizedFace> sized;  // the face at `em`
  FaceRequest request;
  FT_F26Dot6 em = 0;          // em size in 26.6 pixels
  bool mono = false;          // one-bit glyphs (NONANTIALIASED_QUALITY)
  bool synthetic_bold = false;    // a bold weight asked of a face that has none
  bool synthetic_italic = false;  // an italic asked of a face that has none
  bool underline = false;
  bool strike_out = false;
  TEXTMETRICW metrics{};
  LONG underline_offset = 0;  // top of the underline, pixels below the baseline
  LONG underline_thickness = 1;
  LONG strike_offset = 0;  // top of the strike-out line, pixels above the baseline
  LONG strike_thickness = 1;
  std::wstring family;  // the face's family name
};

class FontObject final : public Object {
 public:
  explicit FontObject(const LOGFONTW& font);

  DWORD Type() const override { return OBJ_FONT; }
  int Describe(int size, void* out) const override;
  int DescribeNarrow(int size, void* out) const override;

  const LOGFONTW& Logical() const { return logical_; }
  // The face and metrics, found on first use; null when no face is installed.
  std::shared_ptr<const ResolvedFont> Resolved() const;

 private:
  LOGFONTW logical_;
  mutable std::once_flag resolve_once_;
  mutable std::shared_ptr<const ResolvedFont> resolved_;
};

// The font's size of `face`, the font's own face or a fallback face; null when FreeType
// cannot open it. Takes the text lock for a fallback face.
std::shared_ptr<SizedFace> SizedFaceOf(const ResolvedFont& font, const FontFace& face);

// The font selected into a DC, resolved; null (ERROR_INVALID_HANDLE) when none can be.
std::shared_ptr<const ResolvedFont> SelectedFont(const DeviceContext& dc);

// Runs `body(dc, font)` with the DC's resolved font inside the guard of an exported
// function; `failure` when the handle names no DC or the DC's font cannot be used.
template <class Result, class Body>
Result WithFont(HDC handle, Result failure, Body&& body) {
  return WithDC(handle, failure, [&](DeviceContext& dc) -> Result {
    const auto font = SelectedFont(dc);
    return font ? body(dc, *font) : failure;
  });
}

// Keeps positions and widths far beyond any surface in a range where sums of a few of them
// cannot overflow.
constexpr LONG ClampCoordinate(int64_t value) {
  constexpr int64_t kLimit = int64_t{1} << 29;
  return static_cast<LONG>(value < -kLimit ? -kLimit : value > kLimit ? kLimit : value);
}

// Rounds 26.6 pixels to whole pixels, halves up.
constexpr LONG RoundPixels(FT_Pos value) { return static_cast<LONG>((value + 32) >> 6); }

}  // namespace kp::gdi
