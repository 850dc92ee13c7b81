// SPDX-License-Identifier: GPL-3.0-or-later
// What a test reads from and does to an open warning dialog: the heading and body it shows
// (taken back from its HTML text), and its OK or Cancel pressed as the user would.
#pragma once

#include <string>

#include "klu/dialogs/warning/warning_dialog.h"
#include "platform/ui/button.h"
#include "platform/ui/user.h"

namespace warning_reading {

inline std::wstring HtmlOf(HWND dialog) {
  wchar_t text[2048] = {};
  GetDlgItemTextW(dialog, CWarningDlg::kTextId, text, 2048);
  return text;
}

// The text with the character references of the HTML text turned back into characters.
inline std::wstring Unescaped(std::wstring text) {
  const std::pair<const wchar_t*, const wchar_t*> references[] = {
      {L"&lt;", L"<"}, {L"&gt;", L">"}, {L"&quot;", L"\""}, {L"&amp;", L"&"}};
  for (const auto& [reference, character] : references) {
    for (size_t at = text.find(reference); at != std::wstring::npos; at = text.find(reference, at + 1))
      text.replace(at, std::wcslen(reference), character);
  }
  return text;
}

constexpr wchar_t kHeadingStart[] = L"<alb><b>";
constexpr wchar_t kBodyStart[] = L"</b><br /><br />";
constexpr wchar_t kEnd[] = L"</alb>";

inline std::wstring Heading(HWND dialog) {
  const std::wstring html = HtmlOf(dialog);
  const size_t start = html.find(kHeadingStart), end = html.find(kBodyStart);
  if (start != 0 || end == std::wstring::npos) return L"?" + html;
  return Unescaped(html.substr(std::wcslen(kHeadingStart), end - std::wcslen(kHeadingStart)));
}

inline std::wstring Body(HWND dialog) {
  const std::wstring html = HtmlOf(dialog);
  const size_t start = html.find(kBodyStart);
  if (start == std::wstring::npos || html.size() < std::wcslen(kEnd)) return L"?" + html;
  const size_t from = start + std::wcslen(kBodyStart);
  return Unescaped(html.substr(from, html.size() - std::wcslen(kEnd) - from));
}

// The button that answers IDOK (the question's OK or the notice's) or IDCANCEL.
inline int ButtonFor(HWND dialog, int answer) {
  if (answer == IDCANCEL) return CWarningDlg::kDeclineId;
  return IsWindowVisible(GetDlgItem(dialog, CWarningDlg::kConfirmId)) ? CWarningDlg::kConfirmId
                                                                       : CWarningDlg::kNoticeOkId;
}

inline void Press(HWND dialog, int answer) { SendDlgItemMessageW(dialog, ButtonFor(dialog, answer), BM_CLICK, 0, 0); }

inline bool IsQuestion(HWND dialog) {
  return IsWindowVisible(GetDlgItem(dialog, CWarningDlg::kDeclineId)) != FALSE;
}

}  // namespace warning_reading
