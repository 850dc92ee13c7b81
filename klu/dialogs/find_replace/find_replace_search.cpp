// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/find_replace/find_replace_search.h"

#include <algorithm>

#include "platform/win/char_class.h"

namespace {

using Pattern = std::wstring_view;

// Finds all positions of a pattern with a shift-table search and builds replacing and stepping on
// that list. FindAllOccurrences has to fill both tables before Search runs, since Search reads its
// shifts from the shared FindReplaceSearch and adds the matches there. Occurrences wraps this and
// folds case when asked; ReplaceAllInText and FindNextInText then filter the positions but cut
// from the unfolded text. SplitListEntry works on its own, without the search.
size_t Bucket(wchar_t c) { return static_cast<size_t>(c) & 0xFF; }

void SetBadChar(FindReplaceSearch& search, wchar_t c, int shift) {
  auto& bucket = search.badChar[Bucket(c)];
  for (auto& entry : bucket) {
    // Characters with the same low byte share a bucket, such as 0x0041 and 0x0141, so the whole
    // character is compared.
    if (entry.first == c) {
      entry.second = shift;
      return;
    }
  }
  bucket.emplace_back(c, shift);
}

// Every character but the last gets its distance to the end; a later position overrides.
void BuildBadChar(FindReplaceSearch& search, Pattern x) {
  for (auto& bucket : search.badChar) bucket.clear();
  const int m = static_cast<int>(x.size());
  // For "abcab" the shifts end as a 1, b 3 and c 2. The last b is left out, as its distance of 0
  // would not move the pattern.
  for (int i = 0; i < m - 1; ++i) SetBadChar(search, x[static_cast<size_t>(i)], m - 1 - i);
}

// suff[i]: the length of the longest suffix of x that ends at position i.
std::vector<int> Suffixes(Pattern x) {
  // The pattern must not be empty, as the last position is written at once. "abab" gives 0, 2, 0,
  // 4: "ab" ending at position 1 is also the pattern's ending.
  const int m = static_cast<int>(x.size());
  std::vector<int> suff(static_cast<size_t>(m));
  suff[static_cast<size_t>(m - 1)] = m;
  int g = m - 1, f = 0;
  for (int i = m - 2; i >= 0; --i) {
    // Position i lies inside the stretch matched last, so the value at its counterpart is copied
    // unless it reaches the stretch's edge, where more characters might match.
    if (i > g && suff[static_cast<size_t>(i + m - 1 - f)] < i - g) {
      suff[static_cast<size_t>(i)] = suff[static_cast<size_t>(i + m - 1 - f)];
      continue;
    }
    if (i < g) g = i;
    f = i;
    while (g >= 0 && x[static_cast<size_t>(g)] == x[static_cast<size_t>(g + m - 1 - f)]) --g;
    suff[static_cast<size_t>(i)] = f - g;
  }
  return suff;
}

void BuildGoodSuffix(FindReplaceSearch& search, Pattern x) {
  const int m = static_cast<int>(x.size());
  const std::vector<int> suff = Suffixes(x);
  auto& gs = search.goodSuffix;
  gs.assign(static_cast<size_t>(m), m);
  // A prefix that is also a suffix limits the shift: in "abab" the prefix "ab" sets positions 0
  // and 1 to 2.
  for (int i = m - 1, j = 0; i >= 0; --i) {
    if (suff[static_cast<size_t>(i)] != i + 1) continue;
    for (; j < m - 1 - i; ++j) {
      if (gs[static_cast<size_t>(j)] == m) gs[static_cast<size_t>(j)] = m - 1 - i;
    }
  }
  // Rising i writes ever smaller shifts, so the smallest one stays. "abab" ends with 2, 2, 4, 1.
  for (int i = 0; i <= m - 2; ++i) gs[static_cast<size_t>(m - 1 - suff[static_cast<size_t>(i)])] = m - 1 - i;
}

// The Turbo Boyer-Moore walk: u remembers the length of the factor matched at the previous
// attempt so that it is not compared again.
void Search(FindReplaceSearch& search, Pattern x, std::wstring_view y) {
  const int m = search.m, n = static_cast<int>(y.size());
  const auto& gs = search.goodSuffix;
  int j = 0, u = 0, shift = m;
  while (j <= n - m) {
    int i = m - 1;
    while (i >= 0 && x[static_cast<size_t>(i)] == y[static_cast<size_t>(i + j)]) {
      --i;
      // Searching "abab" in "ababab", the second attempt at 2 compares two characters, then jumps
      // over the two known from the first.
      if (u != 0 && i == m - 1 - shift) i -= u;
    }
    if (i < 0) {
      search.matches.push_back(j);
      // This shift is the pattern's period, not its length, so overlapping occurrences are found.
      shift = gs[0];
      u = m - shift;
    } else {
      const int v = m - 1 - i;
      const int turbo = u - v;
      // This can be zero or negative when the character occurs further right in the pattern; the
      // good-suffix shift is at least 1 and keeps the walk moving.
      const int bc = search.BadCharShift(y[static_cast<size_t>(i + j)]) - m + 1 + i;
      shift = std::max({turbo, bc, gs[static_cast<size_t>(i)]});
      if (shift == gs[static_cast<size_t>(i)]) {
        u = std::min(m - shift, v);
      } else {
        if (turbo < bc) shift = std::max(shift, u + 1);
        // The remembered factor is kept after a good-suffix shift alone; after another shift its
        // place under the pattern is not known.
        u = 0;
      }
    }
    j += shift;
  }
}

// The occurrences of the pattern in the text, found on case-folded copies unless case counts
// (simple folding maps one character to one, so positions stay those of the text).
std::vector<int> Occurrences(std::wstring_view text, Pattern pattern, int caseSensitive) {
  FindReplaceSearch search;
  if (caseSensitive) {
    FindAllOccurrences(search, pattern, text);
  } else {
    FindAllOccurrences(search, kp::FoldCaseSimple(pattern), kp::FoldCaseSimple(text));
  }
  return std::move(search.matches);
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::wstring_view TrimBlanks(std::wstring_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

int FindReplaceSearch::BadCharShift(wchar_t c) const {
  for (const auto& entry : badChar[Bucket(c)]) {
    if (entry.first == c) return entry.second;
  }
  return m;
}

int FindAllOccurrences(FindReplaceSearch& search, std::wstring_view pattern, std::wstring_view text) {
  search.m = static_cast<int>(pattern.size());
  search.matches.clear();
  // The tables cannot be built for an empty pattern; matches were cleared above, so a reused
  // search reports none.
  if (pattern.empty() || text.size() < pattern.size()) return 0;
  BuildBadChar(search, pattern);
  BuildGoodSuffix(search, pattern);
  Search(search, pattern, text);
  return static_cast<int>(search.matches.size());
}

bool IsWholeWordAt(std::wstring_view text, size_t p, size_t length) {
  if (p > 0 && IsCharAlphaNumericW(text[p - 1])) return false;
  return p + length >= text.size() || !IsCharAlphaNumericW(text[p + length]);
}

std::optional<std::wstring> ReplaceAllInText(std::wstring_view text, std::wstring_view pattern,
                                             std::wstring_view replacement, int wholeWord, int caseSensitive,
                                             int* count) {
  if (count) *count = 0;
  const std::vector<int> found = Occurrences(text, pattern, caseSensitive);
  if (found.empty()) return std::nullopt;
  std::wstring result;
  size_t done = 0;  // the end of the last replaced occurrence
  int replaced = 0;
  for (const int at : found) {
    const auto p = static_cast<size_t>(at);
    // With "aa" in "aaa" the positions are 0 and 1; replacing at 0 sets done to 2, so 1 is skipped
    // and the last "a" stays.
    if (p < done) continue;
    if (wholeWord && !IsWholeWordAt(text, p, pattern.size())) continue;
    result.append(text.substr(done, p - done)).append(replacement);
    done = p + pattern.size();
    ++replaced;
  }
  result.append(text.substr(done));
  if (count) *count = replaced;
  return result;
}

int FindFirstInText(std::wstring_view text, std::wstring_view pattern, int wholeWord, int caseSensitive) {
  return FindNextInText(text, pattern, 0, wholeWord, caseSensitive);
}

int FindNextInText(std::wstring_view text, std::wstring_view pattern, size_t from, int wholeWord, int caseSensitive) {
  for (const int at : Occurrences(text, pattern, caseSensitive)) {
    // The whole text is searched anew and earlier positions skipped, so the whole-word check still
    // sees the character before `from`.
    if (static_cast<size_t>(at) < from) continue;
    if (!wholeWord || IsWholeWordAt(text, static_cast<size_t>(at), pattern.size())) return at;
  }
  return -1;
}

std::vector<std::wstring> SplitListEntry(std::wstring_view text) {
  std::vector<std::wstring> members;
  while (!text.empty()) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    // The separator is chosen anew for each keyword: "a, b; c, d" gives "a, b", then "c" and "d",
    // as no semicolon is left.
    size_t end = text.find(L';');
    if (end == std::wstring_view::npos) end = text.find(L',');
    const std::wstring_view member = TrimBlanks(text.substr(0, end));
    if (!member.empty()) members.emplace_back(member);
    text = end == std::wstring_view::npos ? std::wstring_view() : text.substr(end + 1);
  }
  return members;
}
