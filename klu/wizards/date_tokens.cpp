// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/date_tokens.h"

#include <string>
#include <string_view>

#include "klu/shell/shell_helpers.h"
#include "klu/utils/text_helpers.h"

namespace {

constexpr std::wstring_view kCounterToken = L"{C}";

// The name template's expansion for the date, on a piece that holds no counter token.
std::wstring ExpandPiece(const std::wstring& piece, const SYSTEMTIME& date) {
  wchar_t expanded[MAX_PATH] = {};
  ExpandNameTemplateAt(piece.c_str(), 0, 0, date, expanded);
  return expanded;
}

}  // namespace

BOOL ExpandDateTokens(wchar_t* path, const SYSTEMTIME& date) {
  if (path == nullptr) return FALSE;
  // The counter token belongs to file names, not to folders: the pieces between its
  // occurrences are expanded and the token is kept between them.
  const std::wstring text(path);
  std::wstring result;
  size_t start = 0;
  for (size_t found = text.find(kCounterToken); found != std::wstring::npos; found = text.find(kCounterToken, start)) {
    result += ExpandPiece(text.substr(start, found - start), date);
    result += kCounterToken;
    start = found + kCounterToken.size();
  }
  result += ExpandPiece(text.substr(start), date);
  if (!result.empty() && result.back() != L'/') result += L'/';
  if (result.size() >= MAX_PATH) return FALSE;
  SafeWcsNCpy(path, result.c_str(), MAX_PATH);
  return TRUE;
}
