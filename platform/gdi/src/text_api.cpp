// SPDX-License-Identifier: GPL-3.0-or-later
// The exported functions that measure and draw text.
#include <algorithm>
#include <cwchar>
#include <string_view>

#include "platform/gdi/src/device_context.h"
#include "platform/gdi/src/font_object.h"
#include "platform/gdi/src/glyph_cache.h"
#include "platform/gdi/src/raster_span.h"
#include "platform/gdi/src/text_draw.h"
#include "platform/gdi/src/text_format.h"
#include "platform/gdi/src/text_shape.h"
#include "platform/gdi/text.h"

using kp::gdi::DeviceContext;
using kp::gdi::ResolvedFont;
using kp::gdi::WithDC;
using kp::gdi::WithFont;

namespace {

BOOL InvalidParameter() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

bool ValidText(LPCWSTR text, int count) { return count >= 0 && (text || count == 0); }

std::wstring_view TextOf(LPCWSTR text, size_t count) { return count ? std::wstring_view(text, count) : std::wstring_view(); }

// The text's extent after each character (in logical order) and in all.
BOOL Extents(HDC dc, std::wstring_view text, int max_extent, INT* fit, INT* dx, SIZE* size) {
  return WithFont(dc, FALSE, [&](DeviceContext&, const ResolvedFont& font) {
    const auto kept = kp::gdi::ShapeText(font, text, false);
    const kp::gdi::ShapedText& shaped = *kept;
    LONG sum = 0;
    int fitting = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      sum = kp::gdi::ClampCoordinate(int64_t{sum} + shaped.advances[i]);
      if (dx) dx[i] = sum;
      if (sum <= max_extent && fitting == static_cast<int>(i)) ++fitting;
    }
    if (fit) *fit = fitting;
    *size = {shaped.width, font.metrics.tmHeight};
    return TRUE;
  });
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
    for (UINT c = first; c <= last && c >= first; ++c) widths[c - first] = kp::gdi::CharacterAdvance(font, c);
    return TRUE;
  });
}

extern "C" KPLATFORM_API BOOL GetCharABCWidthsW(HDC dc, UINT first, UINT last, LPABC widths) {
  if (last < first || !widths) return InvalidParameter();
  return WithFont(dc, FALSE, [&](DeviceContext&, const ResolvedFont& font) {
    for (UINT c = first; c <= last && c >= first; ++c) {
      const kp::gdi::FaceGlyph found = kp::gdi::GlyphFor(font, c);
      const auto mask = kp::gdi::RenderGlyph(font, *found.face, found.glyph);
      const LONG advance = kp::gdi::CharacterAdvance(font, c);
      const LONG a = mask->width > 0 ? mask->left : 0;
      widths[c - first] = {a, static_cast<UINT>(mask->width), advance - a - mask->width};
    }
    return TRUE;
  });
}

extern "C" KPLATFORM_API BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text,
                                          UINT count, const INT* dx) {
  if (count > 0x7FFFFFFF || !ValidText(text, static_cast<int>(count))) return InvalidParameter();
  return kp::gdi::DrawOnDC(dc, [&](DeviceContext& context) {
    return kp::gdi::ExtTextOut(context, POINT{x, y}, options, rect, TextOf(text, count), dx);
  });
}

extern "C" KPLATFORM_API BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
  if (!ValidText(text, count)) return InvalidParameter();
  return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

extern "C" KPLATFORM_API int DrawTextExW(HDC dc, LPWSTR text, int count, LPRECT rect, UINT format,
                                         LPDRAWTEXTPARAMS params) {
  const bool valid = rect && (text ? count >= -1 : count == 0) && (!params || params->cbSize == sizeof(DRAWTEXTPARAMS));
  if (!valid) return InvalidParameter();
  const size_t length = count == -1 ? std::wcslen(text) : static_cast<size_t>(count);
  kp::gdi::DrawTextRequest request{TextOf(text, length), format};
  if (params) {
    if (params->iTabLength > 0) request.tab_length = params->iTabLength;
    request.left_margin = params->iLeftMargin;
    request.right_margin = params->iRightMargin;
  }
  return WithDC(dc, 0, [&](DeviceContext& context) {
    kp::gdi::DrawTextResult result;
    if (!kp::gdi::FormatText(context, request, *rect, result)) return 0;
    if (params) params->uiLengthDrawn = result.length_drawn;
    if ((format & DT_MODIFYSTRING) && result.shortened && text) {
      // The caller's buffer holds the text and four characters more.
      const size_t written = std::min(result.shown.size(), length + 3);
      std::copy_n(result.shown.data(), written, text);
      text[written] = L'\0';
    }
    return result.height;
  });
}

extern "C" KPLATFORM_API int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  // DT_MODIFYSTRING writes into the text, as GDI does for callers that ask for it.
  return DrawTextExW(dc, const_cast<LPWSTR>(text), count, rect, format, nullptr);
}
