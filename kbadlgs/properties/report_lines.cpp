// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/properties/report_lines.h"

namespace {

constexpr size_t kLineWidth = 80, kValueColumn = 32;

// The text padded with the character up to the width (unchanged when it is as wide or wider).
std::wstring PaddedTo(std::wstring text, size_t width, wchar_t fill) {
  if (text.size() < width) text.append(width - text.size(), fill);
  return text;
}

}  // namespace

std::wstring ReportHeadingLine(const std::wstring& heading) {
  return PaddedTo(L"---- " + heading + L" ", kLineWidth, L'-') + L"\r\n";
}

std::wstring ReportValueLine(const std::wstring& label, const std::wstring& value) {
  std::wstring shown = label;
  if (const size_t mark = shown.find(L'&'); mark != std::wstring::npos) shown.erase(mark, 1);
  return PaddedTo(shown, kValueColumn, L' ') + value + L"\r\n";
}
