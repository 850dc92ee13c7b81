// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/win/debug_output.h"
#include "platform/win/errors.h"
#include "tests/support/test_support.h"

namespace {

// Checks text conversion between wide strings and UTF-8, UTF-16 and other code pages, as well as
// simple case mapping and debug output. A wchar_t here holds a whole code point, so a character
// outside the BMP is one unit in a wide string but two in UTF-16. Lenient conversions turn bad
// input into U+FFFD, while the strict flags make the call fail instead. The code page tests go
// through ToWide and ToNarrow, which measure first and then convert, and OutcomeOf pairs a result
// with its error code.
constexpr DWORD kErrorNoUnicodeTranslation = 1113;
// A string rather than a character, so that it can be joined with literals by + in the tables
// below.
const std::wstring kFffd(1, L'\xFFFD');

TEST(Utf8, DecodesValidAndReplacesInvalidSequences) {
  struct Case {
    std::string utf8;
    std::wstring wide;
  };
  // A decoder replaces the longest start of a valid sequence as one unit. E2 82 could still become
  // a character, so it gives one U+FFFD. ED can't be followed by A0, nor F4 by 90, so there each
  // byte is replaced separately. The string with an embedded zero passes its length, or it would
  // end at the zero.
  const Case cases[] = {
      {"plain", L"plain"},
      {"caf\xC3\xA9", L"caf\u00E9"},
      {"\xE2\x82\xAC", L"\u20AC"},
      {"\xF0\x9F\x98\x80", L"\U0001F600"},
      {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
      {"a\xFF" "b", L"a" + kFffd + L"b"},
      {"\xC3", kFffd},                                  // truncated at the end
      {"\xE2\x82", kFffd},                              // one maximal invalid subsequence
      {"\xC0\xAF", kFffd + kFffd},                      // overlong
      {"\xED\xA0\x80", kFffd + kFffd + kFffd},          // encoded surrogate
      {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},  // above U+10FFFF
      {"\x80x", kFffd + L"x"},                          // stray continuation byte
      {"IMG_\xE2\x82\xAC_1.jpg", L"IMG_\u20AC_1.jpg"},  // runs of ASCII on both sides
  };
  for (const Case& c : cases) EXPECT_EQ(kp::Utf8ToWide(c.utf8), c.wide) << c.utf8;
}

TEST(Utf8, EncodesScalarValuesAndReplacesOthers) {
  EXPECT_EQ(kp::WideToUtf8(L"caf\u00E9 \U0001F600"), "caf\xC3\xA9 \xF0\x9F\x98\x80");
  EXPECT_EQ(kp::WideToUtf8(L"IMG_\u20AC_1.jpg"), "IMG_\xE2\x82\xAC_1.jpg");
  // EF BF BD is U+FFFD in UTF-8. Surrogates and values above U+10FFFF aren't scalar values, so
  // both are replaced.
  EXPECT_EQ(kp::WideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(kp::WideToUtf8(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xEF\xBF\xBD");
  // A unit that is negative as a wchar_t is no ASCII character.
  EXPECT_EQ(kp::WideToUtf8(std::wstring{L'a', static_cast<wchar_t>(-1), L'b'}), "a\xEF\xBF\xBD" "b");
}

TEST(Utf16, UsesSurrogatePairsAndReplacesLoneSurrogates) {
  // 0x1F600 - 0x10000 is 0xF600. Its upper ten bits, 0x3D, give D83D and its lower ten, 0x200,
  // give DE00.
  EXPECT_EQ(kp::WideToUtf16(L"A\U0001F600"), u"A\xD83D\xDE00");
  EXPECT_EQ(kp::WideToUtf16(std::wstring(1, static_cast<wchar_t>(0xDC00))), u"\xFFFD");
  EXPECT_EQ(kp::WideToUtf16(std::wstring(1, static_cast<wchar_t>(0x110000))), u"\xFFFD");

  struct Case {
    std::u16string utf16;
    std::wstring wide;
  };
  // A pair counts only as high unit then low unit. In reverse order both are alone, so each is
  // replaced.
  const Case cases[] = {
      {u"\xD83D\xDE00", L"\U0001F600"},
      {u"\xD83D", kFffd},
      {u"\xD83Dx", kFffd + L"x"},
      {u"\xDE00\xD83D", kFffd + kFffd},
      {u"\u00E9", L"\u00E9"},
  };
  for (const Case& c : cases) EXPECT_EQ(kp::Utf16ToWide(c.utf16), c.wide);
}

TEST(Utf16, BoundaryBytesAreLittleEndianWithOptionalTerminator) {
  // Low byte first: D83D becomes 3D D8. The length is passed because the expected bytes contain
  // zeros.
  EXPECT_EQ(kp::WideToUtf16LEBytes(L"A\U0001F600", false), std::string("A\0\x3D\xD8\x00\xDE", 6));
  EXPECT_EQ(kp::WideToUtf16LEBytes(L"A", true), std::string("A\0\0\0", 4));
  // The terminator is one UTF-16 unit, so even empty text gives two bytes.
  EXPECT_EQ(kp::WideToUtf16LEBytes(L"", true), std::string(2, '\0'));

  // Five units: the letter A, a surrogate pair, a zero, and a C that must not appear in the
  // result.
  const std::string bytes("A\0\x3D\xD8\x00\xDE\0\0C\0", 10);
  EXPECT_EQ(kp::Utf16LEBytesToWide(bytes.data(), bytes.size()), L"A\U0001F600");  // stops at the zero unit
  EXPECT_EQ(kp::Utf16LEBytesToWide(bytes.data(), 3), L"A");                       // odd byte ignored
  EXPECT_EQ(kp::Utf16LEBytesToWide(nullptr, 8), L"");
  const std::wstring round_trip = L"\u00E9t\u00E9 \U0001F600";
  const std::string encoded = kp::WideToUtf16LEBytes(round_trip, true);
  // The encoded bytes include the terminator, which decoding must drop for the strings to be
  // equal.
  EXPECT_EQ(kp::Utf16LEBytesToWide(encoded.data(), encoded.size()), round_trip);
}

TEST(Utf16, LengthCountsCodeUnits) {
  EXPECT_EQ(kp::Utf16Length(L""), 0u);
  EXPECT_EQ(kp::Utf16Length(L"abc"), 3u);
  // One unit for the letter and two for the surrogate pair.
  EXPECT_EQ(kp::Utf16Length(L"a\U0001F600"), 3u);
  // The value has no UTF-16 form and is converted to a single U+FFFD, so it counts as one unit.
  EXPECT_EQ(kp::Utf16Length(std::wstring(1, static_cast<wchar_t>(0x110000))), 1u);
}

TEST(CaseMapping, MapsEachCodePointSimplyAndIndependentOfLocale) {
  struct Case {
    std::wstring text, upper, lower;
  };
  const Case cases[] = {
      {L"Stra\u00DFe", L"STRA\u00DFE", L"stra\u00DFe"},  // no expansion to "SS"
      {L"i\u0131", L"II", L"i\u0131"},                   // dotless i uppers to I whatever the locale
      {L"\u0130", L"\u0130", L"i"},
      {L"\u01C6", L"\u01C4", L"\u01C6"},
      {L"\U00010428", L"\U00010400", L"\U00010428"},  // outside the BMP
      {L"1-2_x", L"1-2_X", L"1-2_x"},
      // every printable ASCII character
      {L" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~",
       L" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`ABCDEFGHIJKLMNOPQRSTUVWXYZ{|}~",
       L" !\"#$%&'()*+,-./0123456789:;<=>?@abcdefghijklmnopqrstuvwxyz[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"},
      {L"\u00E0\u00FF\u0100", L"\u00C0\u0178\u0100", L"\u00E0\u00FF\u0101"},  // just above ASCII
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kp::ToUpperSimple(c.text), c.upper);
    EXPECT_EQ(kp::ToLowerSimple(c.text), c.lower);
  }
}

TEST(CaseMapping, ComparesOnUpperCaseForms) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    // Compared exactly, so the functions must return -1, 0 or 1 and not just a value of the right
    // sign.
    int order;
  };
  const Case cases[] = {
      {L"Software\\Kelvo", L"SOFTWARE\\kelvo", 0}, {L"\u00E9t\u00E9", L"\u00C9T\u00C9", 0},
      {L"abc", L"ABD", -1},                        {L"abd", L"ABC", 1},
      {L"ab", L"ABC", -1},                         {L"", L"", 0},
      {L"_", L"a", 1},  // 'a' compares as 'A' (0x41), below '_' (0x5F)
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kp::CompareNoCase(c.a, c.b), c.order) << c.a << " " << c.b;
    EXPECT_EQ(kp::EqualsNoCase(c.a, c.b), c.order == 0);
    EXPECT_EQ(lstrcmpiW(c.a, c.b), c.order);
  }
  // Null is accepted: it equals null and sorts before even the empty string.
  EXPECT_EQ(lstrcmpiW(nullptr, nullptr), 0);
  EXPECT_LT(lstrcmpiW(nullptr, L""), 0);
  EXPECT_GT(lstrcmpiW(L"", nullptr), 0);
}

TEST(CaseMapping, CharBuffersMapInPlace) {
  wchar_t text[] = L"abc\u00E9def";
  // The count limits the change to the first four characters, and the return value is the number
  // processed. The rest stays in lower case.
  EXPECT_EQ(CharUpperBuffW(text, 4), 4u);
  EXPECT_STREQ(text, L"ABC\u00C9def");
  // Lowers only the first two characters, so the C raised above stays.
  EXPECT_EQ(CharLowerBuffW(text, 2), 2u);
  EXPECT_STREQ(text, L"abC\u00C9def");
  EXPECT_EQ(CharUpperBuffW(nullptr, 3), 0u);
  // Counts wchar_t units, so the emoji is 1 here, where Utf16Length counts it as 2.
  EXPECT_EQ(lstrlenW(L"\U0001F600x"), 2);
  EXPECT_EQ(lstrlenW(nullptr), 0);
  // The narrow form counts bytes, not characters.
  EXPECT_EQ(lstrlenA("\xC3\xA9"), 2);
  EXPECT_EQ(lstrlenA(nullptr), 0);
}

std::wstring ToWide(UINT code_page, const std::string& bytes) {
  // With no destination the call only returns the length needed. The source size is explicit, so
  // no terminator is counted or written.
  const int length = MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(length), L'\0');
  // The second call gets exactly the measured length and must fill all of it, so the two passes
  // have to agree.
  EXPECT_EQ(MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), length),
            length);
  return out;
}

std::string ToNarrow(UINT code_page, const std::wstring& text, const char* default_char = nullptr,
                     BOOL* used_default = nullptr, DWORD flags = 0) {
  const int size = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(code_page, flags, text.data(), size, nullptr, 0, default_char, used_default);
  std::string out(static_cast<size_t>(length), '\0');
  // used_default is passed to both calls, so the caller sees what the second one stored.
  EXPECT_EQ(WideCharToMultiByte(code_page, flags, text.data(), size, out.data(), length, default_char, used_default),
            length);
  return out;
}

TEST(CodePages, ConvertsEachCodePageBothWays) {
  struct Case {
    UINT code_page;
    std::string bytes;
    std::wstring wide;
  };
  // The first three code page names must all behave as UTF-8. For 932, four bytes give two
  // characters: 82 A0 is U+3042 and 93 FA is U+65E5.
  const Case cases[] = {
      {CP_ACP, "caf\xC3\xA9", L"caf\u00E9"},
      {CP_OEMCP, "\xE2\x82\xAC", L"\u20AC"},
      {CP_THREAD_ACP, "\xF0\x9F\x98\x80", L"\U0001F600"},
      {CP_UTF8, "\xC3\xA9t\xC3\xA9", L"\u00E9t\u00E9"},
      {1252, "caf\xE9 \x80", L"caf\u00E9 \u20AC"},
      {1250, "\x9A\xE8", L"\u0161\u010D"},
      {1251, "\xCF\xF0\xE8", L"\u041F\u0440\u0438"},
      {932, "\x82\xA0\x93\xFA", L"\u3042\u65E5"},
      {28591, "\xE9", L"\u00E9"},
      {20127, "ascii", L"ascii"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToWide(c.code_page, c.bytes), c.wide) << c.code_page;
    EXPECT_EQ(ToNarrow(c.code_page, c.wide), c.bytes) << c.code_page;
  }
}

TEST(CodePages, MinusOneLengthCountsTheTerminator) {
  // Three characters and the terminator make 4, though the source has five bytes before its zero.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA9t\xC3\xA9", -1, nullptr, 0), 4);
  // Filled with x so that a missing terminator would show in the string comparison.
  wchar_t wide[4] = {L'x', L'x', L'x', L'x'};
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC3\xA9t\xC3\xA9", -1, wide, 4), 4);
  EXPECT_STREQ(wide, L"\u00E9t\u00E9");
  EXPECT_EQ(WideCharToMultiByte(1252, 0, L"\u00E9t", -1, nullptr, 0, nullptr, nullptr), 3);
  char narrow[8];
  // In UTF-8 the accented letter takes two bytes, so 2 + 1 + 1 = 4, against 3 in code page 1252
  // above.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"\u00E9t", -1, narrow, sizeof(narrow), nullptr, nullptr), 4);
  EXPECT_STREQ(narrow, "\xC3\xA9t");
}

struct Outcome {
  int result;
  DWORD error;
};

// Runs one conversion call and takes its result and last error together.
template <typename Call>
Outcome OutcomeOf(Call call) {
  SetLastError(0);
  const int result = call();
  // The result is stored first and the error read straight after, before another call can replace
  // it.
  return {result, GetLastError()};
}

TEST(CodePages, RejectsSmallBuffersAndBadArguments) {
  struct Case {
    const char* name;
    // Filled in while the table is being built, so every call has already run, in order, when the
    // loop starts comparing.
    Outcome outcome;
    DWORD error;
  };
  wchar_t wide[2];
  char narrow[2];
  const char* text = "abc";
  // Named so that the string outlives the lambda that passes its pointer.
  const std::wstring lone_surrogate(1, static_cast<wchar_t>(0xD800));
  const Case cases[] = {
      {"small wide buffer", OutcomeOf([&] { return MultiByteToWideChar(CP_UTF8, 0, "abc", 3, wide, 2); }),
       ERROR_INSUFFICIENT_BUFFER},
      {"small narrow buffer",
       OutcomeOf([&] { return WideCharToMultiByte(CP_UTF8, 0, L"\u00E9", 1, narrow, 1, nullptr, nullptr); }),
       ERROR_INSUFFICIENT_BUFFER},
      {"unknown code page", OutcomeOf([&] { return MultiByteToWideChar(12345, 0, "abc", 3, nullptr, 0); }),
       ERROR_INVALID_PARAMETER},
      {"unknown code page out",
       OutcomeOf([&] { return WideCharToMultiByte(12345, 0, L"a", 1, nullptr, 0, nullptr, nullptr); }),
       ERROR_INVALID_PARAMETER},
      {"null source", OutcomeOf([&] { return MultiByteToWideChar(CP_UTF8, 0, nullptr, 3, nullptr, 0); }),
       ERROR_INVALID_PARAMETER},
      {"empty source", OutcomeOf([&] { return MultiByteToWideChar(CP_UTF8, 0, "abc", 0, nullptr, 0); }),
       ERROR_INVALID_PARAMETER},
      {"negative source",
       OutcomeOf([&] { return WideCharToMultiByte(CP_UTF8, 0, L"a", -2, nullptr, 0, nullptr, nullptr); }),
       ERROR_INVALID_PARAMETER},
      {"null destination", OutcomeOf([&] { return MultiByteToWideChar(CP_UTF8, 0, "abc", 3, nullptr, 4); }),
       ERROR_INVALID_PARAMETER},
      {"negative destination", OutcomeOf([&] { return MultiByteToWideChar(CP_UTF8, 0, "abc", 3, wide, -1); }),
       ERROR_INVALID_PARAMETER},
      {"same buffer", OutcomeOf([&] {
         // Source and destination are the same address, which must be refused before anything is
         // written: the text is a string literal.
         return MultiByteToWideChar(CP_UTF8, 0, text, 3, reinterpret_cast<wchar_t*>(const_cast<char*>(text)), 1);
       }),
       ERROR_INVALID_PARAMETER},
      {"default char with UTF-8",
       OutcomeOf([&] { return WideCharToMultiByte(CP_UTF8, 0, L"a", 1, narrow, 2, "?", nullptr); }),
       ERROR_INVALID_PARAMETER},
      {"strict invalid UTF-8",
       OutcomeOf([&] { return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, nullptr, 0); }),
       kErrorNoUnicodeTranslation},
      {"strict incomplete double-byte character",
       OutcomeOf([&] { return MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, "\x82", 1, nullptr, 0); }),
       kErrorNoUnicodeTranslation},
      {"strict lone surrogate", OutcomeOf([&] {
         // Without the flag a lone surrogate would be replaced by U+FFFD. With it, the call fails.
         return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone_surrogate.c_str(), 1, nullptr, 0, nullptr,
                                    nullptr);
       }),
       kErrorNoUnicodeTranslation},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.outcome.result, 0) << c.name;
    EXPECT_EQ(c.outcome.error, c.error) << c.name;
  }
}

TEST(CodePages, ReplacesUnrepresentableCharactersWithTheDefault) {
  // Neither TRUE nor FALSE, so the checks below also show that the call stored a value.
  BOOL used = -1;
  EXPECT_EQ(ToNarrow(1252, L"a\u65E5b", nullptr, &used), "a?b");
  EXPECT_EQ(used, TRUE);
  EXPECT_EQ(ToNarrow(1252, L"a\u65E5b", "*", &used), "a*b");
  EXPECT_EQ(ToNarrow(1252, L"ab", nullptr, &used), "ab");
  EXPECT_EQ(used, FALSE);
  // UTF-8 has no default character, but the flag is still reported: replacing the surrogate with
  // U+FFFD counts as using it.
  EXPECT_EQ(ToNarrow(CP_ACP, std::wstring(L"a") + static_cast<wchar_t>(0xD800), nullptr, &used), "a\xEF\xBF\xBD");
  EXPECT_EQ(used, TRUE);
  EXPECT_EQ(ToWide(932, "a\x82"), L"a" + kFffd);     // incomplete double-byte character at the end
  EXPECT_EQ(ToWide(CP_UTF8, "a\xFF"), L"a" + kFffd);  // lenient without MB_ERR_INVALID_CHARS
}

TEST(CodePages, TheWesternCodePageFallsBackToBaseLettersUnlessAskedNotTo) {
  struct Case {
    UINT code_page;
    DWORD flags;
    std::wstring text;
    const char* default_char;
    std::string bytes;
    BOOL used_default;
  };
  // Order of choice for 1252: the exact character, then the base letter left after its marks are
  // removed, then the default character. U+0151 becomes o and doesn't set the flag. With
  // WC_NO_BEST_FIT_CHARS the middle step is skipped, so U+00E9 stays E9 but U+0151 becomes a
  // question mark.
  const Case cases[] = {
      {1252, 0, L"caf\u00E9 \u20AC\u0152", nullptr, "caf\xE9 \x80\x8C", FALSE},  // held by the code page
      {1252, 0, L"\u0151\u017A\u015A\u1E66", nullptr, "ozSS", FALSE},            // base letters, one or two marks
      {1252, 0, L"\u01FE", nullptr, "\xD8", FALSE},                              // the base is itself accented
      // No canonical decomposition (L with stroke, a CJK letter), or a base outside the page.
      {1252, 0, L"\u0141\u65E5\uAC00\u2126", nullptr, "????", TRUE},
      {1252, 0, L"\u0151\u65E5", "*", "o*", TRUE},
      {1252, WC_NO_BEST_FIT_CHARS, L"\u00E9\u0151", nullptr, "\xE9?", TRUE},
      {1251, 0, L"\u0451\u00E9", nullptr, "\xB8?", TRUE},  // other code pages keep the default character
  };
  for (const Case& c : cases) {
    BOOL used = -1;
    // The text is converted to UTF-8 for the failure message, which is a narrow stream.
    EXPECT_EQ(ToNarrow(c.code_page, c.text, c.default_char, &used, c.flags), c.bytes) << kp::WideToUtf8(c.text);
    EXPECT_EQ(used, c.used_default) << kp::WideToUtf8(c.text);
  }
}

// Points standard error at a file for the life of the object.
class StderrToFile {
 public:
  // The duplicate is made in the initialiser, before the body replaces the descriptor, so it still
  // refers to the original target.
  explicit StderrToFile(const std::filesystem::path& path) : saved_(dup(STDERR_FILENO)) {
    // Sends out text buffered so far to the old target, or it could end up in the file.
    std::fflush(stderr);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDERR_FILENO);
    // Standard error now refers to the file by itself, so this extra descriptor isn't needed.
    close(fd);
  }
  ~StderrToFile() {
    // Has to come before the close, since the saved descriptor is the only way back to the
    // original target.
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  // A copy would close the same saved descriptor twice.
  StderrToFile(const StderrToFile&) = delete;
  StderrToFile& operator=(const StderrToFile&) = delete;

 private:
  int saved_;
};

TEST(DebugOutput, WritesTextUnchangedToStandardError) {
  const std::filesystem::path file = kelvo::test::MakeTempDir("debug") / "stderr.txt";
  {
    // Lives only in this inner scope, so standard error is restored before the file is read.
    StderrToFile redirect(file);
    OutputDebugStringW(L"wide \u00E9 \U0001F600\n");
    OutputDebugStringW(nullptr);
    OutputDebugStringA("narrow \xC3\xA9");
    OutputDebugStringA(nullptr);
    OutputDebugStringA("");
    // The bar marks the position: it must follow the narrow text directly, which shows that the
    // null and empty calls wrote nothing and that no line end is added.
    OutputDebugStringA("|\n");
  }
  EXPECT_EQ(kelvo::test::ReadFileBytes(file), "wide \xC3\xA9 \xF0\x9F\x98\x80\nnarrow \xC3\xA9|\n");
}

}  // namespace
