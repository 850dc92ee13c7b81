// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/calendar_style_text.h"

#include <cwchar>
#include <string>

#include "kba/xml_document.h"
#include "platform/win/format.h"

namespace {

const wchar_t* FontStyleText(const CalendarTextStyle& style) {
  if (style.bold && style.italic) return L"bold+italic";
  if (style.bold) return L"bold";
  if (style.italic) return L"italic";
  return L"normal";
}

// One number in C's %i forms: decimal, "0x" hexadecimal or leading-zero octal, with a sign.
// Answers false when no digits are there.
bool ReadNumber(const wchar_t*& at, long& value) {
  wchar_t* end = nullptr;
  value = std::wcstol(at, &end, 0);
  if (end == at) return false;
  at = end;
  return true;
}

}  // namespace

std::wstring ColourText(int32_t colour) {
  return kp::FormatW(L"rgb(%i,%i,%i)", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

int WriteTextStyleAttributes(CEDOMW& dom, const CalendarTextStyle& style) {
  dom.SetAttrib(L"font-facename", CalendarStyleFace(style).c_str());
  dom.SetAttrib(L"font-style", FontStyleText(style));
  dom.SetAttrib(L"color", style.colour < 0 ? L"nocolor" : ColourText(style.colour).c_str());
  dom.SetAttrib(L"background-color", style.background < 0 ? L"nocolor" : ColourText(style.background).c_str());
  dom.SetAttrib(L"relsize", kp::FormatW(L"%f", static_cast<double>(style.relSize)).c_str());
  return 0;
}

int ParseAlignment(const wchar_t* text) {
  if (!text || !*text) return kAlignCenter;
  if (wcscasecmp(text, L"left") == 0) return kAlignLeft;
  if (wcscasecmp(text, L"right") == 0) return kAlignRight;
  if (wcscasecmp(text, L"top") == 0) return kAlignTop;
  if (wcscasecmp(text, L"bottom") == 0) return kAlignBottom;
  return kAlignCenter;
}

int32_t ParseColor(const wchar_t* text) {
  if (!text || !*text || wcscasecmp(text, L"nocolor") == 0 || wcsncasecmp(text, L"rgb(", 4) != 0) return kNoColour;
  // Like "%i,%i,%i": the numbers are read in turn until one is missing or its comma is.
  long parts[3] = {0, 0, 0};
  const wchar_t* at = text + 4;
  for (int i = 0; i < 3; ++i) {
    if (!ReadNumber(at, parts[i])) break;
    if (i < 2 && *at++ != L',') break;
  }
  return static_cast<int32_t>((parts[0] & 0xFF) | (parts[1] & 0xFF) << 8 | (parts[2] & 0xFF) << 16);
}
