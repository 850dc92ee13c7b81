// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/afx/afxstr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/afx/afxdlg.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

// Pins down how the string class answers ordinary calls and calls at the edges: null sources,
// positions outside the text, empty search strings and missing resources. The tests build their
// own strings and share no state. Several collect results beside the expected values in a local
// table and compare them in a loop. The last one also compiles a small string table and switches
// the process-wide resource handle, which it has to put back.
TEST(CStringTest, ConstructsFromWideNarrowAndRepeatedCharacters) {
  EXPECT_EQ(CString(L"abc"), L"abc");
  // Narrow text is read as UTF-8: the six bytes become four characters, with C3 BC giving U+00FC
  // and C3 9F giving U+00DF.
  EXPECT_EQ(CString("gr\xC3\xBC\xC3\x9F"), L"gr\u00FC\u00DF");
  EXPECT_EQ(CString(L"abcdef", 3), L"abc");
  EXPECT_EQ(CString(L'x', 3), L"xxx");
  // The casts choose between the wide and narrow constructors, as a bare nullptr would not say
  // which one is meant.
  EXPECT_TRUE(CString(static_cast<LPCWSTR>(nullptr)).IsEmpty());
  EXPECT_TRUE(CString(static_cast<const char*>(nullptr)).IsEmpty());
  CString s(L"text");
  EXPECT_EQ(s.GetLength(), 4);
  s.Empty();
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(std::wstring(static_cast<LPCWSTR>(s)), L"");
}

TEST(CStringTest, IndexingIsSafeOutsideTheString) {
  CString s(L"abc");
  EXPECT_EQ(s[1], L'b');
  // Index 3 equals the length, so it is already outside. Reads there answer a null character, and
  // writes outside leave the text and its length alone.
  EXPECT_EQ(s.GetAt(3), L'\0');
  EXPECT_EQ(s.GetAt(-1), L'\0');
  s.SetAt(0, L'X');
  s.SetAt(7, L'Y');
  s.SetAt(-2, L'Y');
  EXPECT_EQ(s, L"Xbc");
}

TEST(CStringTest, ConcatenatesAndCompares) {
  // The first operand has to be a CString, because two literals are plain pointers and cannot be
  // added.
  CString s = CString(L"ab") + L"cd" + L'e';
  s += L"f";
  s += CString(L"g");
  s += L'h';
  EXPECT_EQ(s, L"abcdefgh");
  EXPECT_EQ(L"<" + s + L">", L"<abcdefgh>");
  EXPECT_EQ(L'[' + CString(L"x"), L"[x");
  EXPECT_LT(CString(L"abc").Compare(L"abd"), 0);
  EXPECT_EQ(CString(L"abc").Compare(L"abc"), 0);
  EXPECT_GT(CString(L"b").Compare(L"abc"), 0);
  EXPECT_EQ(CString(L"HeLLo").CompareNoCase(L"hello"), 0);
  EXPECT_NE(CString(L"Hello").CompareNoCase(L"help"), 0);
  EXPECT_TRUE(CString(L"a") < CString(L"b"));
  EXPECT_TRUE(CString(L"a") < L"b");
  EXPECT_TRUE(L"a" < CString(L"b"));
  EXPECT_TRUE(CString(L"a") != L"b");
  EXPECT_TRUE(L"same" == CString(L"same"));
}

// A negative start counts as 0 and the count is kept, so Mid(-3, 2) gives "He". A count past the
// end is cut, so Mid(3, 100) gives the nine characters that remain. The span functions stop at the
// first character that breaks the rule: "Hell" ends before the "o".
TEST(CStringTest, ExtractsPartsWithClampedPositions) {
  const CString s(L"Hello, world");
  struct Case {
    CString actual;
    const wchar_t* expected;
  } const cases[] = {
      {s.Mid(7), L"world"},       {s.Mid(7, 3), L"wor"},        {s.Mid(-3, 2), L"He"},
      {s.Mid(20), L""},           {s.Mid(3, 100), L"lo, world"}, {s.Left(5), L"Hello"},
      {s.Left(-1), L""},          {s.Left(99), L"Hello, world"}, {s.Right(5), L"world"},
      {s.Right(99), L"Hello, world"}, {s.SpanIncluding(L"leH"), L"Hell"}, {s.SpanExcluding(L",w"), L"Hello"},
      {s.SpanExcluding(L"#"), L"Hello, world"}, {s.SpanIncluding(L"x"), L""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

// FindOneOf answers the earliest position in the text, whatever the order of the set: "wt" finds
// the "t" at 4 before the "w" at 5. A start outside the text finds nothing, while an empty string
// is found at the start position itself.
TEST(CStringTest, FindsCharactersAndSubstrings) {
  const CString s(L"one two one");
  struct Case {
    int actual;
    int expected;
  } const cases[] = {
      {s.Find(L'o'), 0},         {s.Find(L'o', 1), 6},     {s.Find(L"one", 1), 8}, {s.Find(L"three"), -1},
      {s.Find(L'o', 99), -1},    {s.Find(L"one", -1), -1}, {s.ReverseFind(L'o'), 8}, {s.ReverseFind(L'z'), -1},
      {s.FindOneOf(L"wt"), 4},   {s.FindOneOf(L"xyz"), -1}, {s.FindOneOf(L""), -1}, {s.Find(L"", 3), 3},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;
}

TEST(CStringTest, ReplacesRemovesInsertsAndDeletesWithCounts) {
  CString s(L"a-b-c--d");
  EXPECT_EQ(s.Replace(L"-", L"+="), 4);
  EXPECT_EQ(s, L"a+=b+=c+=+=d");
  EXPECT_EQ(s.Replace(L"+=+=", L""), 1);
  EXPECT_EQ(s, L"a+=b+=cd");
  // An empty search string matches nothing; otherwise it would match at every position without
  // moving on.
  EXPECT_EQ(s.Replace(L"", L"x"), 0);
  EXPECT_EQ(s.Replace(L'=', L':'), 2);
  EXPECT_EQ(s.Remove(L'+'), 2);
  EXPECT_EQ(s, L"a:b:cd");
  CString aa(L"aaaa");
  // One pass from left to right that does not look at its own output: the two pairs in "aaaa"
  // become "aa", which is not reduced again.
  EXPECT_EQ(aa.Replace(L"aa", L"a"), 2);
  EXPECT_EQ(aa, L"aa");

  CString t(L"ace");
  // Insert and Delete answer the new length. Insert clamps its position, so 99 appends and -5 puts
  // the text in front; Delete cuts an excessive count and removes nothing when its position is
  // past the end.
  EXPECT_EQ(t.Insert(1, L'b'), 4);
  EXPECT_EQ(t.Insert(3, L"d"), 5);
  EXPECT_EQ(t.Insert(99, L"!"), 6);
  EXPECT_EQ(t.Insert(-5, L">"), 7);
  EXPECT_EQ(t, L">abcde!");
  EXPECT_EQ(t.Delete(0), 6);
  EXPECT_EQ(t.Delete(4, 99), 4);
  EXPECT_EQ(t.Delete(99, 1), 4);
  EXPECT_EQ(t, L"abcd");
}

TEST(CStringTest, ChangesCaseAndTrims) {
  CString s(L"Stra\u00DFe \u00C9t\u00E9");
  // Works on a copy because the call changes the string in place. The sharp s stays as it is,
  // since case is mapped one character to one character.
  EXPECT_EQ(CString(s).MakeUpper(), L"STRA\u00DFE \u00C9T\u00C9");
  EXPECT_EQ(CString(s).MakeLower(), L"stra\u00DFe \u00E9t\u00E9");
  struct Case {
    CString actual;
    const wchar_t* expected;
  } const cases[] = {
      {CString(L" \t x y \r\n").Trim(), L"x y"},     {CString(L"  x  ").TrimLeft(), L"x  "},
      {CString(L"  x  ").TrimRight(), L"  x"},       {CString(L"--x--").Trim(L'-'), L"x"},
      {CString(L"-+x+-").Trim(L"+-"), L"x"},         {CString(L"-+x+-").TrimLeft(L"+-"), L"x+-"},
      {CString(L"-+x+-").TrimRight(L'-'), L"-+x+"},  {CString(L"   ").Trim(), L""},
      {CString(L"abc").MakeReverse(), L"cba"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(CStringTest, TokenizesSkippingEmptyTokensAndEndsWithMinusOne) {
  struct Case {
    const wchar_t* text;
    const wchar_t* delimiters;
    std::vector<std::wstring> tokens;
  } const cases[] = {
      {L"a,b;;c", L",;", {L"a", L"b", L"c"}},
      {L";;a;", L";", {L"a"}},
      {L"", L";", {}},
      {L";;;", L";", {}},
      {L"one two", L"", {L"one two"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kp::WideToUtf8(c.text));
    const CString s(c.text);
    std::vector<std::wstring> tokens;
    int position = 0;
    // The loop tests the position, not the token: -1 is how Tokenize reports that nothing is left.
    for (CString token = s.Tokenize(c.delimiters, position); position != -1;
         token = s.Tokenize(c.delimiters, position)) {
      tokens.emplace_back(token.GetString());
      // Stops the loop if the position should never become -1.
      ASSERT_LE(tokens.size(), c.tokens.size() + 1);
    }
    EXPECT_EQ(tokens, c.tokens);
  }
}

TEST(CStringTest, FormatsWithTheWindowsRules) {
  const CString name(L"world");
  struct Case {
    CString actual;
    const wchar_t* expected;
  };
  CString a, b, c, d, e;
  a.Format(L"%s, %d!", name, 42);
  b.Format(L"%x %X %08x", 255u, 0xABCu, 0x1Fu);
  // Both values need more than 32 bits, so a truncated argument would show.
  c.Format(L"%I64d %I64u", static_cast<int64_t>(-9000000000LL), static_cast<uint64_t>(18000000000ULL));
  d.Format(L"%S|%ls|%c|%5.1f", "narrow", L"wide", L'Q', 2.5);
  e.Format(L"%-4s|%4s|", L"ab", L"cd");
  const Case cases[] = {
      {a, L"world, 42!"}, {b, L"ff ABC 0000001f"}, {c, L"-9000000000 18000000000"}, {d, L"narrow|wide|Q|  2.5"},
      {e, L"ab  |  cd|"},
  };
  for (const Case& k : cases) EXPECT_EQ(k.actual, k.expected);
  CString appended(L"n=");
  appended.AppendFormat(L"%d,%s", 7, CString(L"x"));
  EXPECT_EQ(appended, L"n=7,x");
}

TEST(CStringTest, BufferRoundTripKeepsWhatTheCallerWrote) {
  CString s(L"abc");
  LPWSTR buffer = s.GetBuffer(10);
  EXPECT_EQ(std::wstring(buffer, 3), L"abc");
  buffer[3] = L'd';
  buffer[4] = L'\0';
  // Without an argument the length is found from the terminator written above, giving 4.
  s.ReleaseBuffer();
  EXPECT_EQ(s, L"abcd");
  EXPECT_EQ(s.GetLength(), 4);

  buffer = s.GetBuffer(8);
  std::wstring(L"12345678").copy(buffer, 8);
  // The copy writes eight characters and no terminator, so the length has to be given; 5 of the 8
  // are kept.
  s.ReleaseBuffer(5);
  EXPECT_EQ(s, L"12345");
  s.GetBuffer(0);
  s.ReleaseBuffer(99);
  EXPECT_EQ(s, L"12345");

  // Cuts "12345" to "12" and keeps its characters, so overwriting the first gives "z2".
  buffer = s.GetBufferSetLength(2);
  buffer[0] = L'z';
  s.ReleaseBuffer(2);
  EXPECT_EQ(s, L"z2");
}

TEST(CStringTest, LoadsStringsOfAResourceModule) {
  const std::filesystem::path dir = kelvo::test::MakeTempDir();
  const kelvo::test::RunResult result = kelvo::test::CompileResources(dir, "STRINGTABLE BEGIN 7 \"Seven days\" END\n", "strings");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  HMODULE module = LoadLibraryW(kp::Utf8ToWide((dir / "strings.res").string()).c_str());
  ASSERT_NE(module, nullptr);
  CString s(L"old");
  EXPECT_TRUE(s.LoadStringW(module, 7));
  EXPECT_EQ(s, L"Seven days");
  // A failed load empties the string, so the text loaded before does not linger.
  EXPECT_FALSE(s.LoadStringW(module, 8));
  EXPECT_TRUE(s.IsEmpty());
  // Without a module the strings come from the resource handle: the program itself, which
  // holds none, until a language module is set.
  EXPECT_TRUE(CString(MAKEINTRESOURCEW(7)).IsEmpty());
  EXPECT_FALSE(CString().LoadStringW(7));
  const HINSTANCE before = AfxGetResourceHandle();
  AfxSetResourceHandle(module);
  EXPECT_EQ(CString(MAKEINTRESOURCEW(7)), L"Seven days");
  EXPECT_TRUE(s.LoadStringW(7));
  EXPECT_EQ(s, L"Seven days");
  // Restored before the module is freed, so later lookups do not go to an unloaded module.
  AfxSetResourceHandle(before);
  FreeLibrary(module);
}

}  // namespace
