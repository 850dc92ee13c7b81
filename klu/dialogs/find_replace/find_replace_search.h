// SPDX-License-Identifier: GPL-3.0-or-later
// Finding and replacing a text inside the texts of a photo's metadata: every occurrence of the
// find text by the Turbo Boyer-Moore search, with or without regard to case, and whole words
// only when asked; and the splitting of an edited keyword line back into its keywords.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The tables of one search text and the occurrences found with them.
struct FindReplaceSearch {
  int m = 0;  // the length of the search text
  // Bad-character shifts in 256 buckets chosen by the low byte of a character; a character
  // that no bucket holds shifts by m.
  std::array<std::vector<std::pair<wchar_t, int>>, 256> badChar;
  // Good-suffix shifts, one per position of the search text (so no length limit applies).
  std::vector<int> goodSuffix;
  // The positions of the occurrences, in increasing order, overlapping ones included.
  std::vector<int> matches;

  int BadCharShift(wchar_t c) const;
};

// Builds the tables for the pattern and finds every occurrence in the text; returns their
// number (0 for an empty pattern or a text shorter than it).
int FindAllOccurrences(FindReplaceSearch& search, std::wstring_view pattern, std::wstring_view text);

// The text with every occurrence of the pattern that passes the rules replaced, taken from the
// left; an occurrence overlapping one already replaced is left as text. Nothing when the
// pattern does not occur at all; a new text otherwise, even when the whole-word rule let no
// occurrence through. *count (when given) receives the number of replacements.
std::optional<std::wstring> ReplaceAllInText(std::wstring_view text, std::wstring_view pattern,
                                             std::wstring_view replacement, int wholeWord, int caseSensitive,
                                             int* count);

// The position of the first occurrence that passes the whole-word rule, or -1.
int FindFirstInText(std::wstring_view text, std::wstring_view pattern, int wholeWord, int caseSensitive);
// The same among the occurrences at `from` or later, the rule judged within the whole text.
int FindNextInText(std::wstring_view text, std::wstring_view pattern, size_t from, int wholeWord, int caseSensitive);

// Whether the occurrence of the given length at position p stands as a whole word: the
// characters just before and after it (where the text has them) are no letters or digits.
bool IsWholeWordAt(std::wstring_view text, size_t p, size_t length);

// The keywords of an edited keyword line: each runs up to the next ";" while the rest of the
// line holds one, else up to the next ","; blanks around each are removed, empty ones left out.
// So commas inside semicolon-separated keywords stay part of them.
std::vector<std::wstring> SplitListEntry(std::wstring_view text);
