// SPDX-License-Identifier: GPL-3.0-or-later
// The string helpers' bounds, the double-zero lists, the searches, the tokenizer and the
// exchange of an edit control's text.
#include "klu/utils/text_helpers.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

std::wstring Units(const wchar_t* buffer, size_t count) { return std::wstring(buffer, count); }

TEST(TextHelpers, BoundedCopiesAppendsAndFormattingCutAndTerminate) {
  wchar_t dst[10];
  std::fill(std::begin(dst), std::end(dst), L'#');
  EXPECT_EQ(Units(SafeWcsNCpy(dst, L"abcdef", 4), 5), std::wstring(L"abc\0#", 5));
  EXPECT_EQ(Units(SafeWcsNCpy(dst, L"abcdef", 9), 9), std::wstring(L"abcdef\0\0\0", 9));
  char narrow[4];
  EXPECT_STREQ(SafeStrNCpy(narrow, "abcdef", 4), "abc");

  struct Append {
    size_t size;
    const wchar_t* expected;
  };
  for (const Append& c : {Append{4, L"abc"}, Append{5, L"abcd"}, Append{3, L"ab"}}) {
    wchar_t text[8] = L"ab";
    EXPECT_STREQ(SafeWcsNCat(text, L"cd", c.size), c.expected) << c.size;
  }

  wchar_t formatted[4];
  EXPECT_LT(SafeFormatW(formatted, 4, L"%d", 123456), 0);
  EXPECT_STREQ(formatted, L"123");
  EXPECT_EQ(SafeFormatW(formatted, 4, L"%d", 12), 2);
}

TEST(TextHelpers, ConversionsFillStringObjectsAndFixedBuffers) {
  std::wstring wide;
  EXPECT_TRUE(MultiByteToWString("Fot\xC3\xB3", wide, CP_UTF8, 0));
  EXPECT_EQ(wide, L"Fot\u00F3");
  EXPECT_TRUE(MultiByteToWString(nullptr, wide, CP_UTF8, 0));
  EXPECT_TRUE(wide.empty());
  // Longer than the 260 characters of the fixed buffer.
  const std::wstring long_text(700, L'\u00E9');
  std::string narrow;
  EXPECT_TRUE(WideToMultiByteString(long_text.c_str(), narrow, CP_UTF8, 0, nullptr, nullptr));
  EXPECT_EQ(narrow.size(), 1400u);
  EXPECT_TRUE(MultiByteToWString(narrow.c_str(), wide, CP_UTF8, 0));
  EXPECT_EQ(wide, long_text);

  wchar_t small[3];
  EXPECT_EQ(MultiByteToWideSafe("ab", small, 3, CP_UTF8, 0), 3);
  EXPECT_STREQ(small, L"ab");
  EXPECT_EQ(MultiByteToWideSafe("abcd", small, 3, CP_UTF8, 0), 0);
  char bytes[4];
  EXPECT_EQ(WideToMultiByteSafe(L"\u00E9", bytes, 4, CP_UTF8, 0, nullptr, nullptr), 3);
  EXPECT_STREQ(bytes, "\xC3\xA9");
}

TEST(TextHelpers, DoubleZeroListsAreMeasuredCopiedAppendedAndConverted) {
  const wchar_t list[] = L"ab\0c\0";
  EXPECT_EQ(MultiStringLength(list), 5u);
  EXPECT_EQ(MultiStringLength(L"\0"), 1u);
  EXPECT_EQ(MultiStringLength(nullptr), 0u);
  EXPECT_EQ(CountMultiStrings(list), 2);
  EXPECT_EQ(CountMultiStrings(nullptr), 0);
  EXPECT_STREQ(NextMultiString(list), L"c");

  const wchar_t source[] = L"abc\0de\0";
  wchar_t dst[8];
  EXPECT_EQ(Units(CopyMultiString(dst, source, 5, TRUE), 5), std::wstring(L"abc\0\0", 5));
  EXPECT_EQ(Units(CopyMultiString(dst, source, 2, TRUE), 2), std::wstring(L"\0\0", 2));
  EXPECT_EQ(Units(CopyMultiString(dst, source, 8, FALSE), 5), std::wstring(L"abc\0\0", 5));
  EXPECT_EQ(Units(CopyMultiString(dst, source, 8, TRUE), 8), std::wstring(L"abc\0de\0\0", 8));

  wchar_t grown[10] = L"a\0";
  EXPECT_EQ(Units(AppendMultiString(grown, L"x\0", 10, TRUE), 5), std::wstring(L"a\0x\0\0", 5));

  const char narrow_list[] = "a\0bc\0";
  EXPECT_EQ(MultiStringToWide(narrow_list, nullptr, 0, CP_UTF8, 0), 6u);
  wchar_t converted[6];
  MultiStringToWide(narrow_list, converted, 6, CP_UTF8, 0);
  EXPECT_EQ(Units(converted, 6), std::wstring(L"a\0bc\0\0", 6));
  EXPECT_EQ(MultiStringToMultiByte(L"\u00E9\0b\0", nullptr, 0, CP_UTF8, 0, nullptr, nullptr), 6u);
  EXPECT_EQ(MultiStringToMultiByte(L"\0", nullptr, 0, CP_UTF8, 0, nullptr, nullptr), 1u);
}

TEST(TextHelpers, SearchesStepByCharacterAndIgnoreCase) {
  const wchar_t* photo = L"Photo.JPG";
  EXPECT_EQ(FindTextNoCase(photo, L".jpg"), photo + 5);
  EXPECT_EQ(FindTextNoCase(photo, L""), photo);
  EXPECT_EQ(FindTextNoCase(photo, L".png"), nullptr);
  EXPECT_STREQ(FindTextNoCaseA("a/B/c", "b/"), "B/c");
  // U+00C1 is C3 81 and U+0141 is C5 81: the byte 0x81 only ever trails, so it is never found;
  // '\\' found in the text is the one that starts a character.
  const char* text = "\xC3\x81\\x\xC5\x81\\y";
  EXPECT_EQ(FindCharA(text, '\x81'), nullptr);
  EXPECT_EQ(FindLastCharA(text, '\x81'), nullptr);
  EXPECT_EQ(FindCharA(text, '\\'), text + 2);
  EXPECT_EQ(FindLastBackslashA(text), text + 6);
  EXPECT_EQ(FindCharA(nullptr, 'a'), nullptr);
  wchar_t path[] = L"a\\b\\c";
  ReplaceCharW(path, L'\\', L'/');
  EXPECT_STREQ(path, L"a/b/c");
  ReplaceCharW(nullptr, L'a', L'b');
  EXPECT_EQ(CharToLowerW(L'\u00C9'), L'\u00E9');
  EXPECT_LT(CompareNatural(L"img2", L"IMG10"), 0);
}

TEST(TextHelpers, TheTokenizerSplitsOnDelimitersAndKeepsQuotedRuns) {
  struct Case {
    const wchar_t* text;
    std::vector<std::wstring> tokens;
  };
  const Case cases[] = {
      {L"  /a  /b", {L"/a", L"/b"}},
      {L"", {}},
      {L" \t\n", {}},
      {L"/open \"C:/My Photos/a b.jpg\" /x", {L"/open", L"\"C:/My Photos/a b.jpg\"", L"/x"}},
      {L"/p=\"a b", {L"/p=\"a b"}},
  };
  for (const Case& c : cases) {
    std::wstring text = c.text;
    TextTokenizer tokenizer(text.data());
    std::vector<std::wstring> tokens;
    while (const wchar_t* token = tokenizer.Next(L" \t\n")) tokens.emplace_back(token);
    EXPECT_EQ(tokens, c.tokens) << c.text;
    EXPECT_EQ(tokenizer.Next(L" \t\n"), nullptr);
  }
}

TEST(TextHelpers, DdxWStringExchangesAnEditControlsText) {
  kp::ui::null_host::Scope host;
  kp::ui::null_host::MessageLog log{L"DdxParent"};
  kp::ui::RegisterStandardControlClasses();
  const HWND parent = CreateWindowExW(0, log.ClassName().c_str(), nullptr, WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                      nullptr, nullptr);
  const HWND edit = CreateWindowExW(0, L"Edit", nullptr, WS_CHILD, 0, 0, 100, 20, parent,
                                    reinterpret_cast<HMENU>(static_cast<intptr_t>(7)), nullptr, nullptr);
  CWnd window;
  window.Attach(parent);
  std::wstring value = L"C:/Photos";
  CDataExchange load(&window, FALSE);
  DDX_WString(&load, 7, value);
  wchar_t shown[32];
  GetWindowTextW(edit, shown, 32);
  EXPECT_STREQ(shown, L"C:/Photos");
  SetWindowTextW(edit, L"");
  CDataExchange save(&window, TRUE);
  DDX_WString(&save, 7, value);
  EXPECT_TRUE(value.empty());
  SetWindowTextW(edit, L"/home/ann");
  DDX_WString(&save, 7, value);
  EXPECT_EQ(value, L"/home/ann");
  window.Detach();
  DestroyWindow(parent);
}

}  // namespace
