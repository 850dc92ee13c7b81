// SPDX-License-Identifier: GPL-3.0-or-later
// The exported functions that measure and draw text.
#include <algorithm>
#include <cmath>
#include <cwchar>
#include <memory>
#include <string_view>

#include "platform/gdi/src/device_context.h"
#include "platform/gdi/src/font_object.h"
#include "platform/gdi/src/glyph_cache.h"
#include "platform/gdi/src/narrow_text.h"
#include "platform/gdi/src/raster_span.h"
#include "platform/gdi/src/text_draw.h"
#include "platform/gdi/src/text_format.h"
#include "platform/gdi/src/text_shape.h"
#include "platform/gdi/text.h"

using kp::gdi::DcState;
using kp::gdi::DeviceContext;
using kp::gdi::ResolvedFont;
using kp::gdi::WithDC;
using kp::gdi::WithFont;

namespace {

// Sets the error code and yields FALSE in one step, so an entry point can return it directly; as
// an int it is 0, which DrawTextExW returns as its failure height.
BOOL InvalidParameter() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// A null pointer passes only with a count of 0, and a negative count never does, so callers may
// cast the count to an unsigned type afterwards.
bool ValidText(LPCWSTR text, int count) { return count >= 0 && (text || count == 0); }

std::wstring_view TextOf(LPCWSTR text, size_t count) { return count ? std::wstring_view(text, count) : std::wstring_view(); }

// The text's extent after each character (in logical order) and in all.
BOOL Extents(HDC dc, std::wstring_view text, int max_extent, INT* fit, INT* dx, SIZE* size) {
  // Either output array may be null. The running sums go into dx for the whole text, even past
  // max_extent; only the fit count stops there.
  return WithFont(dc, FALSE, [&](DeviceContext&, const ResolvedFont& font) {
    const auto kept = kp::gdi::ShapeText(font, text, false);
    const kp::gdi::ShapedText& shaped = *kept;
    LONG sum = 0;
    int fitting = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      // The addition is done in 64 bits and clamped, so very long text saturates instead of
      // overflowing LONG.
      sum = kp::gdi::ClampCoordinate(int64_t{sum} + shaped.advances[i]);
      if (dx) dx[i] = sum;
      // Counts only an unbroken run from the start: once one character does not fit, fitting stays
      // behind i for good. With max_extent 20, sums of 8, 16, 24 give 2, and sums of 8, 24, 18
      // give 1 although the last sum is within the limit again.
      if (sum <= max_extent && fitting == static_cast<int>(i)) ++fitting;
    }
    if (fit) *fit = fitting;
    *size = {shaped.width, font.metrics.tmHeight};
    return TRUE;
  });
}

// A fixed mapping mode's text drawn in device pixels: the rectangle and the selected font's
// height (both in logical units) are turned into pixels, the text is laid out and drawn as in
// MM_TEXT, and the state, the rectangle and the height come back in logical units.
class DeviceUnitsScope {
 public:
  // The state is copied before anything changes, and the scale is probed while the old mapping is
  // still in force, so the resets to MM_TEXT have to come after both.
  explicit DeviceUnitsScope(DeviceContext& context) : context_(context), saved_(context.State()) {
    // Mapping two points and subtracting cancels the origins. The long distance keeps fractions of
    // the scale that a single unit would lose to pixel rounding: 65536 units landing 16384 pixels
    // apart give 0.25. The sign is dropped because the y axis may point up.
    const POINT zero = context.ToSurface(POINT{0, 0});
    const POINT unit = context.ToSurface(POINT{0, kUnits});
    scale_y_ = std::abs(static_cast<double>(unit.y - zero.y) / kUnits);
    const auto font = context.SelectedAs<kp::gdi::FontObject>(kp::gdi::Slot::kFont);
    LOGFONTW logical = font ? font->Logical() : LOGFONTW{};
    // The cast truncates towards zero, so the half added has to carry the sign of the height. At
    // scale 0.25, -40 becomes -10.5 and then -10, while 10 becomes 3.0 and then 3. A height of 0
    // stays 0, which keeps its meaning of a default size.
    logical.lfHeight = static_cast<LONG>(logical.lfHeight * scale_y_ + (logical.lfHeight < 0 ? -0.5 : 0.5));
    logical.lfWidth = static_cast<LONG>(logical.lfWidth * scale_y_ + 0.5);
    DcState& state = context.State();
    state.map_mode = MM_TEXT;
    state.window_org = POINT{};
    state.viewport_org = POINT{};
    if (font) {
      auto scaled = std::make_shared<kp::gdi::FontObject>(logical);
      context.Select(kp::gdi::Slot::kFont, nullptr, std::move(scaled));
    }
  }
  // Puts back the whole state, so any other change made to it during the scope is dropped too.
  ~DeviceUnitsScope() { context_.State() = saved_; }
  DeviceUnitsScope(const DeviceUnitsScope&) = delete;
  DeviceUnitsScope& operator=(const DeviceUnitsScope&) = delete;

  // A logical rectangle in device pixels (corners ordered), as the saved state maps it.
  RECT ToDevice(const RECT& logical) const {
    const RECT surface = Mapped(logical, true);
    const POINT origin = context_.SurfaceOrigin();
    return {surface.left - origin.x, surface.top - origin.y, surface.right - origin.x, surface.bottom - origin.y};
  }
  // A device rectangle back in logical units, with its top still the logical top.
  RECT ToLogical(const RECT& device) const { return Mapped(device, false); }
  int HeightToLogical(int height) const { return static_cast<int>(height / scale_y_ + 0.5); }

 private:
  static constexpr LONG kUnits = 1 << 16;

  // Runs the conversion under the saved mapping by swapping it into the context for a moment, then
  // returns the MM_TEXT state, which the drawing still needs. The surface origin is added on the
  // way back because FromSurface takes surface coordinates, while device rectangles are relative
  // to that origin.
  RECT Mapped(const RECT& rect, bool to_device) const {
    DcState now = context_.State();
    context_.State() = saved_;
    const POINT origin = context_.SurfaceOrigin();
    POINT a{rect.left, rect.top};
    POINT b{rect.right, rect.bottom};
    if (to_device) {
      a = context_.ToSurface(a);
      b = context_.ToSurface(b);
    } else {
      a = context_.FromSurface(POINT{a.x + origin.x, a.y + origin.y});
      b = context_.FromSurface(POINT{b.x + origin.x, b.y + origin.y});
    }
    context_.State() = std::move(now);
    // With y pointing up, a logical top of 0 and bottom of -400 at scale 0.25 lie 100 pixels apart
    // going down; the way back leaves the corners unsorted, so -400 remains the bottom.
    if (to_device) return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    return {a.x, a.y, b.x, b.y};
  }

  DeviceContext& context_;
  DcState saved_;
  double scale_y_ = 1.0;
};

// Returns the height in logical units, or 0 on failure with *rect untouched. The rectangle is
// written back only for DT_CALCRECT, so plain drawing does not expose the caller's values to
// rounding. The scope's destructor restores the state on both returns.
int FormatInDevice(DeviceContext& context, const kp::gdi::DrawTextRequest& request, RECT* rect,
                   kp::gdi::DrawTextResult& result) {
  const DeviceUnitsScope scope(context);
  RECT device = scope.ToDevice(*rect);
  if (!kp::gdi::FormatText(context, request, device, result)) return 0;
  if (request.format & DT_CALCRECT) *rect = scope.ToLogical(device);
  return scope.HeightToLogical(result.height);
}

}  // namespace

extern "C" KPLATFORM_API BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size) {
  if (!ValidText(text, count) || !size) return InvalidParameter();
  return Extents(dc, TextOf(text, static_cast<size_t>(count)), 0, nullptr, nullptr, size);
}

extern "C" KPLATFORM_API BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int max_extent, INT* fit,
                                                    INT* dx, SIZE* size) {
  if (!ValidText(text, count) || !size) return InvalidParameter();
  return Extents(dc, TextOf(text, static_cast<size_t>(count)), max_extent, fit, dx, size);
}

extern "C" KPLATFORM_API BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, INT* widths) {
  if (last < first || !widths) return InvalidParameter();
  return WithFont(dc, FALSE, [&](DeviceContext&, const ResolvedFont& font) {
    // The second condition stops the loop when c wraps: for first 0xFFFFFFFE and last 0xFFFFFFFF
    // two widths are written, then c becomes 0 and is below first.
    for (UINT c = first; c <= last && c >= first; ++c) widths[c - first] = kp::gdi::CharacterAdvance(font, c);
    return TRUE;
  });
}

extern "C" KPLATFORM_API BOOL GetCharABCWidthsW(HDC dc, UINT first, UINT last, LPABC widths) {
  if (last < first || !widths) return InvalidParameter();
  return WithFont(dc, FALSE, [&](DeviceContext&, const ResolvedFont& font) {
    for (UINT c = first; c <= last && c >= first; ++c) widths[c - first] = kp::gdi::CharacterABC(font, c);
    return TRUE;
  });
}

extern "C" KPLATFORM_API BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text,
                                          UINT count, const INT* dx) {
  // The range test comes first, so the cast to int cannot turn a large count negative.
  if (count > 0x7FFFFFFF || !ValidText(text, static_cast<int>(count))) return InvalidParameter();
  // The text drawing records itself on a metafile DC.
  const auto draw = [&](DeviceContext& context, auto&&...) {
    return kp::gdi::ExtTextOut(context, POINT{x, y}, options, rect, TextOf(text, count), dx);
  };
  // One callable serves both roles because ExtTextOut itself looks for a recorder on the context,
  // and the lambda ignores any further arguments.
  return kp::gdi::RecordOrDraw(dc, draw, draw);
}

extern "C" KPLATFORM_API BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
  if (!ValidText(text, count)) return InvalidParameter();
  return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

extern "C" KPLATFORM_API int DrawTextExW(HDC dc, LPWSTR text, int count, LPRECT rect, UINT format,
                                         LPDRAWTEXTPARAMS params) {
  // A count of -1 asks for the length up to the terminator, so it is accepted only with a non-null
  // text; this is what makes the wcslen call below valid.
  const bool valid = rect && (text ? count >= -1 : count == 0) && (!params || params->cbSize == sizeof(DRAWTEXTPARAMS));
  if (!valid) return InvalidParameter();
  const size_t length = count == -1 ? std::wcslen(text) : static_cast<size_t>(count);
  kp::gdi::DrawTextRequest request{TextOf(text, length), format};
  if (params) {
    // A tab length of zero or less leaves the request's default in place.
    if (params->iTabLength > 0) request.tab_length = params->iTabLength;
    request.left_margin = params->iLeftMargin;
    request.right_margin = params->iRightMargin;
  }
  return WithDC(dc, 0, [&](DeviceContext& context) {
    // A metafile records ExtTextOut's runs, not formatted text.
    if (!(format & DT_CALCRECT) && kp::gdi::RefusesDrawing(context)) return 0;
    kp::gdi::DrawTextResult result;
    int height = 0;
    // Other mapping modes are laid out in pixels on a copy of the rectangle; in MM_TEXT the
    // caller's rectangle is handed over directly.
    if (context.State().map_mode != MM_TEXT) {
      height = FormatInDevice(context, request, rect, result);
      if (height == 0) return 0;
    } else {
      if (!kp::gdi::FormatText(context, request, *rect, result)) return 0;
      height = result.height;
    }
    if (params) params->uiLengthDrawn = result.length_drawn;
    // Text that was not shortened is left alone, even when the flag is set.
    if ((format & DT_MODIFYSTRING) && result.shortened && text) {
      // The caller's buffer holds the text and four characters more.
      const size_t written = std::min(result.shown.size(), length + 3);
      // For a length of 10, at most 13 characters are copied and the terminator lands at index 13,
      // filling exactly the 14 places the buffer must have.
      std::copy_n(result.shown.data(), written, text);
      text[written] = L'\0';
    }
    return height;
  });
}

extern "C" KPLATFORM_API int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  // DT_MODIFYSTRING writes into the text, as GDI does for callers that ask for it.
  return DrawTextExW(dc, const_cast<LPWSTR>(text), count, rect, format, nullptr);
}
