// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/xml_fields.h"

#include <locale.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <limits>

#include "platform/win/format.h"

namespace {

// The C locale, made once, for reading decimals the way the files write them.
locale_t CLocale() {
  // A function-local static is initialised once even when several threads arrive together.
  // newlocale answers null on failure, and that null is then kept for the life of the process.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return c_locale;
}

}  // namespace

int XmlInt(const CMarkup& document, const wchar_t* name) {
  const std::wstring text = document.GetAttrib(name);
  size_t at = 0;
  while (at < text.size() && std::iswspace(text[at])) ++at;
  const bool negative = at < text.size() && text[at] == L'-';
  if (at < text.size() && (text[at] == L'-' || text[at] == L'+')) ++at;
  long long value = 0;
  // One above the largest int, 2147483648, which is the magnitude of the smallest int, so that
  // "-2147483648" is read exactly.
  constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
  for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
    // Clamping after each digit keeps the product below about 2.2e10, so a digit run of any length
    // cannot overflow the long long.
    value = std::min(value * 10 + (text[at] - L'0'), kLimit);
  }
  if (negative) value = -value;
  // The positive side still has one value too many: "2147483648" becomes 2147483647 here.
  return static_cast<int>(
      std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double XmlDouble(const CMarkup& document, const wchar_t* name) {
  const std::wstring text = document.GetAttrib(name);
  // Without the C locale the number is read under the current one, where the decimal point may be
  // another character.
  return CLocale() ? wcstod_l(text.c_str(), nullptr, CLocale()) : std::wcstod(text.c_str(), nullptr);
}

void ReadTextParams(const CMarkup& document, SKmoTextParams& params) {
  params.cFaceName = document.GetAttrib(L"cFaceName");
  // A missing numeric attribute sets its field to 0; the value the field held before is not kept.
  params.iSize = XmlInt(document, L"iSize");
  params.iWeight = XmlInt(document, L"iWeight");
  params.iItalic = XmlInt(document, L"iItalic");
  params.iUnderline = XmlInt(document, L"iUnderline");
  params.dwAlign = XmlInt(document, L"dwAlign");
  params.clTextColor = static_cast<COLORREF>(XmlInt(document, L"clTextColor"));
  params.clOutlineColor = static_cast<COLORREF>(XmlInt(document, L"clOutlineColor"));
  params.iOutlineWidth = XmlInt(document, L"iOutlineWidth");
}

void WriteTextParams(CMarkup& document, const SKmoTextParams& params) {
  document.SetAttrib(L"cFaceName", params.cFaceName);
  document.SetAttrib(L"iSize", XmlText(params.iSize));
  document.SetAttrib(L"iWeight", XmlText(params.iWeight));
  document.SetAttrib(L"iItalic", XmlText(params.iItalic));
  document.SetAttrib(L"iUnderline", XmlText(params.iUnderline));
  document.SetAttrib(L"dwAlign", XmlText(params.dwAlign));
  // Colours travel as signed integers: 0xFF000000 is written as -16777216, and the cast in
  // ReadTextParams restores the same bits. Written unsigned, it would be clamped by XmlInt on
  // reading.
  document.SetAttrib(L"clTextColor", XmlText(static_cast<int>(params.clTextColor)));
  document.SetAttrib(L"clOutlineColor", XmlText(static_cast<int>(params.clOutlineColor)));
  document.SetAttrib(L"iOutlineWidth", XmlText(params.iOutlineWidth));
}

bool ReadChildTextParams(CMarkup& document, const wchar_t* name, SKmoTextParams& params) {
  if (!IntoChild(document, name)) return false;
  ReadTextParams(document, params);
  // Steps back out so that the caller's current element is the same as before the call.
  document.OutOfElem();
  return true;
}

bool IntoChild(CMarkup& document, const wchar_t* name) {
  document.ResetChildPos();
  return IntoNextChild(document, name);
}

bool IntoNextChild(CMarkup& document, const wchar_t* name) {
  // The element is entered only when the search succeeds, so after a failed search the current
  // element is unchanged and must not be left with OutOfElem.
  return document.FindChildElem(name) && document.IntoElem();
}

std::wstring XmlText(int value) { return kp::FormatW(L"%d", value); }

// The precision argument comes before the value: 1.5 with 3 decimals gives "1.500".
std::wstring XmlText(double value, int decimals) { return kp::FormatW(L"%.*f", decimals, value); }
