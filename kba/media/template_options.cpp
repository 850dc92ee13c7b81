// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/template_options.h"

#include <cwctype>

namespace Kda::templates {

namespace {

bool SameCharacter(wchar_t a, wchar_t b, bool exact) {
  return exact ? a == b : std::towupper(a) == std::towupper(b);
}

}  // namespace

bool StartsWithNoCase(std::wstring_view text, size_t at, std::wstring_view word) {
  if (at > text.size() || text.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (!SameCharacter(text[at + i], word[i], false)) return false;
  }
  return true;
}

size_t FindOption(std::wstring_view token, std::wstring_view form, std::wstring_view exactCase) {
  for (size_t hash = token.find(L'#'); hash != std::wstring_view::npos; hash = token.find(L'#', hash + 1)) {
    const size_t start = hash + 1;
    if (token.size() - start < form.size()) return std::wstring_view::npos;
    bool matches = true;
    for (size_t i = 0; i < form.size() && matches; ++i) {
      const bool exact = exactCase.find(form[i]) != std::wstring_view::npos;
      matches = SameCharacter(token[start + i], form[i], exact);
    }
    if (matches) return start + form.size();
  }
  return std::wstring_view::npos;
}

std::optional<std::wstring> QuotedText(std::wstring_view token, size_t at, QuoteRule rule, size_t limit,
                                       size_t* end) {
  if (at >= token.size() || token[at] != L'"') return std::nullopt;
  std::wstring text;
  for (size_t i = at + 1; i < token.size(); ++i) {
    wchar_t c = token[i];
    if (rule == QuoteRule::Backslash && c == L'\\') {
      if (++i >= token.size()) return std::nullopt;
      c = token[i];
    } else if (c == L'"') {
      const bool doubled = i + 1 < token.size() && token[i + 1] == L'"';
      if (!doubled || rule == QuoteRule::UpToQuote || rule == QuoteRule::Backslash) {
        if (end) *end = i + 1;
        return text;
      }
      ++i;
      if (rule == QuoteRule::DoubledKept && text.size() < limit) text.push_back(L'"');
    }
    if (text.size() < limit) text.push_back(c);
  }
  return std::nullopt;
}

std::optional<std::wstring> QuotedOption(std::wstring_view token, std::wstring_view form, QuoteRule rule,
                                         size_t limit) {
  const size_t at = FindOption(token, form);
  if (at == std::wstring_view::npos) return std::nullopt;
  return QuotedText(token, at, rule, limit);
}

}  // namespace Kda::templates
