// SPDX-License-Identifier: GPL-3.0-or-later
// Wildcard matching of whole texts: '*', '?' and "[...]" classes.
//
// Every pattern element other than '*' consumes exactly one character, so when the rest of
// the pattern after a '*' fails at every position from some point on, trying later
// positions for an earlier '*' cannot help either. Going back only to the latest '*' is
// therefore enough, which keeps the match free of recursion and polynomial in time.
#include <string>

#include "kba/media/util.h"
#include "kba/media_util.h"
#include "platform/win/text.h"

namespace {

// Matches c against the class whose text starts after its '['. Returns the position after
// the closing ']', or null when the class has none (the '[' is then an ordinary character).
const wchar_t* MatchClass(const wchar_t* p, wchar_t c, bool* matched) {
  const bool negated = *p == L'!';
  if (negated) ++p;
  const wchar_t* const first = p;
  bool found = false;
  while (*p && (*p != L']' || p == first)) {
    if (p[1] == L'-' && p[2] && p[2] != L']') {
      const wchar_t low = p[0] < p[2] ? p[0] : p[2];
      const wchar_t high = p[0] < p[2] ? p[2] : p[0];
      found = found || (c >= low && c <= high);
      p += 3;
    } else {
      found = found || *p == c;
      ++p;
    }
  }
  if (!*p) return nullptr;
  *matched = found != negated;
  return p + 1;
}

// Matches one pattern element (not '*') against c; on success returns the next element.
const wchar_t* MatchElement(const wchar_t* p, wchar_t c) {
  if (*p == L'?') return p + 1;
  if (*p == L'[') {
    bool matched = false;
    if (const wchar_t* next = MatchClass(p + 1, c, &matched)) return matched ? next : nullptr;
  }
  return *p == c ? p + 1 : nullptr;
}

bool Matches(const wchar_t* p, const wchar_t* t) {
  const wchar_t* star_pattern = nullptr;  // the elements after the latest '*'
  const wchar_t* star_text = nullptr;     // where that '*' tries its next position
  while (*t) {
    if (*p == L'*') {
      while (*p == L'*') ++p;
      if (!*p) return true;
      star_pattern = p;
      star_text = t;
      continue;
    }
    if (*p) {
      if (const wchar_t* next = MatchElement(p, *t)) {
        p = next;
        ++t;
        continue;
      }
    }
    if (!star_pattern) return false;
    // The '*' takes one more character; a literal next element lets it skip ahead to the
    // next character that can match.
    ++star_text;
    if (*star_pattern != L'?' && *star_pattern != L'[') {
      while (*star_text && *star_text != *star_pattern) ++star_text;
    }
    p = star_pattern;
    t = star_text;
  }
  while (*p == L'*') ++p;
  return *p == L'\0';
}

}  // namespace

BOOL KdaUtilMatchWildcard(const wchar_t* pattern, const wchar_t* text) {
  return pattern && text && Matches(pattern, text) ? TRUE : FALSE;
}

BOOL KdaUtilMatchWildcardNoCase(const wchar_t* pattern, const wchar_t* text) {
  if (!pattern || !text) return FALSE;
  try {
    return KdaUtilMatchWildcard(kp::ToLowerSimple(pattern).c_str(), kp::ToLowerSimple(text).c_str());
  } catch (...) {
    return FALSE;
  }
}

BOOL KdaUtilCheckWildcardW(const wchar_t* pattern, const wchar_t* name) {
  return KdaUtilMatchWildcardNoCase(pattern, name);
}
