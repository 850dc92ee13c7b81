// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/dialog/src/dialog_units.h"

#include <cwchar>
#include <memory>
#include <type_traits>

#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/win/mul_div.h"

namespace kp::ui {

namespace {

// Measures fonts off screen and turns dialog units into pixels. The measuring functions each
// create a memory device context, select the font, measure, put the previous font back and let the
// smart pointer delete the context. Base units from FontBaseUnits feed MapDialogUnits, and
// MapFontDialogUnits joins the two steps for a size.
constexpr wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kAlphabetLength = 52;

struct DcDeleter {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
using MeasureDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;

}  // namespace

HFONT CreateTemplateFont(const DialogSpec& spec) {
  const MeasureDc dc(CreateCompatibleDC(nullptr));
  const int dpi = dc ? GetDeviceCaps(dc.get(), LOGPIXELSY) : 96;
  LOGFONTW logical{};
  // A negative height asks for the character height rather than the cell height. At 96 dpi, 8
  // points give 8 * 96 / 72 = 10.67, rounded to -11.
  logical.lfHeight = -MulDiv(spec.point_size, dpi, 72);
  logical.lfWeight = spec.weight;
  logical.lfItalic = spec.italic;
  logical.lfCharSet = spec.charset;
  // The copy stops one short of the array, and the zeroed structure supplies the terminator for a
  // long face name.
  std::wcsncpy(logical.lfFaceName, spec.face.c_str(), LF_FACESIZE - 1);
  return CreateFontIndirectW(&logical);
}

BaseUnits FontBaseUnits(HFONT font) {
  const MeasureDc dc(CreateCompatibleDC(nullptr));
  if (!dc) return {};
  const HGDIOBJ chosen = font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT);
  const HGDIOBJ previous = SelectObject(dc.get(), chosen);
  TEXTMETRICW metrics{};
  SIZE extent{};
  GetTextMetricsW(dc.get(), &metrics);
  GetTextExtentPoint32W(dc.get(), kAlphabet, kAlphabetLength, &extent);
  // The font must leave the context before the context is deleted, since the caller still owns it.
  SelectObject(dc.get(), previous);
  // Dividing by 26 and then halving with + 1 rounds the average over 52 letters: a width of 390
  // gives 15, then 16 / 2 = 8.
  return BaseUnits{(extent.cx / 26 + 1) / 2, static_cast<int>(metrics.tmHeight)};
}

SIZE MeasureWrappedText(HFONT font, std::wstring_view text, int max_width) {
  const MeasureDc dc(CreateCompatibleDC(nullptr));
  if (!dc) return {};
  const HGDIOBJ previous = SelectObject(dc.get(), font);
  RECT box{0, 0, max_width, 0};
  constexpr UINT kFormat = DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
  DrawTextW(dc.get(), text.data(), static_cast<int>(text.size()), &box, kFormat);
  SelectObject(dc.get(), previous);
  return SIZE{box.right - box.left, box.bottom - box.top};
}

RECT MapDialogUnits(const RECT& rect, BaseUnits units) {
  // Four horizontal units make one base width and eight vertical units one base height. Each edge
  // is mapped by itself, so rectangles that share an edge still meet after rounding.
  return RECT{MulDiv(rect.left, units.x, 4), MulDiv(rect.top, units.y, 8),
              MulDiv(rect.right, units.x, 4), MulDiv(rect.bottom, units.y, 8)};
}

SIZE MapFontDialogUnits(HFONT font, SIZE units) {
  const RECT mapped = MapDialogUnits(RECT{0, 0, units.cx, units.cy}, FontBaseUnits(font));
  return SIZE{mapped.right, mapped.bottom};
}

}  // namespace kp::ui
