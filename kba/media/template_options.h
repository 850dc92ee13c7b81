// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the options of a template token: "#" and a form, then often a quoted text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Kda::templates {

// Where the text after "#form" starts in the token, or npos. The form is matched without
// regard to case, except its characters listed in `exactCase`; the search also looks inside
// quoted values and the first occurrence counts.
size_t FindOption(std::wstring_view token, std::wstring_view form, std::wstring_view exactCase = {});

// How a quoted option text is read.
enum class QuoteRule {
  UpToQuote,       // the text up to the next double quote
  Doubled,         // two double quotes stand for one
  DoubledKept,     // two double quotes are kept as they stand and do not end the text
  Backslash,       // a backslash takes the next character literally
};

// The quoted text that starts at `at` (which must be a double quote), cut to `limit`
// characters; nothing when there is no opening quote or no closing one. *end receives the
// position after the closing quote.
std::optional<std::wstring> QuotedText(std::wstring_view token, size_t at, QuoteRule rule, size_t limit,
                                       size_t* end = nullptr);

// The quoted text of option "#form" followed directly by a quote; nothing when the option is
// missing, unquoted or unterminated.
std::optional<std::wstring> QuotedOption(std::wstring_view token, std::wstring_view form, QuoteRule rule,
                                         size_t limit);

// True when the text at `at` begins with `word` (without regard to case).
bool StartsWithNoCase(std::wstring_view text, size_t at, std::wstring_view word);

}  // namespace Kda::templates
