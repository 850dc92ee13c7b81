// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "kba/media/util.h"
#include "kba/media_util.h"

// Checks a matcher for the wildcards *, ? and bracketed sets, which has to cover the whole text
// and not just a part of it. Sets take ranges in either direction, a leading "]" and a "-" at
// either end as plain characters, and an unclosed "[" stands for itself. The basic form respects
// case, while two others compare without it. The last test sets a long pattern against a long text
// to bound the work of a match.
TEST(UtilWildcard, MatchesWholeTexts) {
  struct Case {
    const wchar_t* pattern;
    const wchar_t* text;
    BOOL match;
  };
  const Case cases[] = {
      {L"*.jp?", L"a.jpg", TRUE},
      {L"[!a-c]*", L"b1", FALSE},
      {L"[!a-c]*", L"d1", TRUE},
      {L"a*b*c", L"axxbyyc", TRUE},
      {L"a*c", L"abcd", FALSE},
      {L"*", L"", TRUE},
      {L"", L"", TRUE},
      {L"", L"a", FALSE},
      {L"abc*", L"abc", TRUE},
      {L"abc**", L"abcdef", TRUE},
      {L"?", L"", FALSE},
      {L"*?", L"", FALSE},
      {L"*?", L"x", TRUE},
      {L"a*?c", L"ac", FALSE},
      {L"a*?c", L"abc", TRUE},
      {L"*ab", L"aab", TRUE},
      {L"*a*a*b", L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", TRUE},
      {L"*a*a*a*a*a*a*a*a*b", L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", FALSE},
      {L"[z-x]", L"y", TRUE},
      {L"[]a]", L"]", TRUE},
      {L"[-a]", L"-", TRUE},
      {L"[a-]", L"-", TRUE},
      {L"[abc]", L"d", FALSE},
      {L"*[0-9]", L"img12", TRUE},
      {L"a[bc", L"a[bc", TRUE},
      {L"a[bc", L"ab", FALSE},
      {L"[", L"[", TRUE},
      {L"*.JPG", L"a.jpg", FALSE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KdaUtilMatchWildcard(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
  }
  EXPECT_FALSE(KdaUtilMatchWildcard(nullptr, L"a"));
  EXPECT_FALSE(KdaUtilMatchWildcard(L"a", nullptr));
}

TEST(UtilWildcard, CaseInsensitiveFormsLowerCaseBothSides) {
  EXPECT_TRUE(KdaUtilMatchWildcardNoCase(L"*.JPG", L"a.jpg"));
  EXPECT_TRUE(KdaUtilMatchWildcardNoCase(L"[A-C]*", L"bild"));
  EXPECT_TRUE(KdaUtilMatchWildcardNoCase(L"\u00C4*", L"\u00E4pfel"));
  // Each ? takes exactly one character, so the four of them fit "0042" but not "42".
  EXPECT_EQ(KdaUtilCheckWildcardW(L"IMG_????.jpg", L"img_0042.JPG"), 1);
  EXPECT_EQ(KdaUtilCheckWildcardW(L"IMG_????.jpg", L"img_42.JPG"), 0);
  EXPECT_EQ(KdaUtilCheckWildcardW(nullptr, L"a"), 0);
}

TEST(UtilWildcard, LongPatternsMatchWithoutBlowingUp) {
  const std::wstring text(20000, L'a');
  std::wstring stars;
  for (int i = 0; i < 5000; ++i) stars += L"*a";
  EXPECT_TRUE(KdaUtilMatchWildcard(stars.c_str(), text.c_str()));
  // The text holds no "b", so the match has to fail. Trying each way to share 20000 letters among
  // 5000 stars would never end, so a matcher must not go back over all earlier stars.
  EXPECT_FALSE(KdaUtilMatchWildcard((stars + L"b").c_str(), text.c_str()));
}
