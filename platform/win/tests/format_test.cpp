// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <cstdint>
#include <string>

#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

// One row of a table. The formatting call runs while the table is built, so got already holds its
// result and Check merely compares. The name is the one thing that tells rows apart when a
// comparison fails.
struct WideCase {
  const char* name;
  std::wstring got;
  std::wstring expected;
};

struct NarrowCase {
  const char* name;
  std::string got;
  std::string expected;
};

// Uses EXPECT, not ASSERT, so a failing row does not hide the rows after it. Failures are reported
// at this line for whichever test called it, hence the name in the message.
void Check(const WideCase* begin, const WideCase* end) {
  for (const WideCase* c = begin; c != end; ++c) EXPECT_EQ(c->got, c->expected) << c->name;
}

void Check(const NarrowCase* begin, const NarrowCase* end) {
  for (const NarrowCase* c = begin; c != end; ++c) EXPECT_EQ(c->got, c->expected) << c->name;
}

// Windows keeps long at 32 bits, where 64-bit Linux has 64, so a plain l prefix must read a 32-bit
// argument. The shorter prefixes cut the value: 70000 - 65536 = 4464 for hd, and 300 - 256 = 44
// for hhd.
TEST(Format, IntegerSizePrefixesFollowWindowsWidths) {
  // Passed as a 32-bit argument on purpose: read as 64 bits, %lu could not be relied on to give
  // 4294967295.
  const int32_t minus_one = -1;
  // Rows with a second conversion, such as "%lx|%d" and "%I64i/%d", also show that the argument
  // after a prefixed one is still found in its place. The row for SIZE_MAX expects a 64-bit
  // size_t.
  const WideCase cases[] = {
      {"d", kp::FormatW(L"%d", 42), L"42"},
      {"i", kp::FormatW(L"%i", -7), L"-7"},
      {"u", kp::FormatW(L"%u", 4294967295u), L"4294967295"},
      {"x X o", kp::FormatW(L"%x %X %o", 255, 255, 8), L"ff FF 10"},
      {"hd", kp::FormatW(L"%hd", 70000), L"4464"},
      {"hu", kp::FormatW(L"%hu", -1), L"65535"},
      {"hhd", kp::FormatW(L"%hhd", 300), L"44"},
      {"ld is 32-bit", kp::FormatW(L"%ld", minus_one), L"-1"},
      {"lu is 32-bit", kp::FormatW(L"%lu", minus_one), L"4294967295"},
      {"lx is 32-bit", kp::FormatW(L"%lx|%d", minus_one, 5), L"ffffffff|5"},
      {"lld", kp::FormatW(L"%lld", LLONG_MIN), L"-9223372036854775808"},
      {"llu", kp::FormatW(L"%llu", ULLONG_MAX), L"18446744073709551615"},
      {"I64d", kp::FormatW(L"%I64d", INT64_MIN), L"-9223372036854775808"},
      {"I64u", kp::FormatW(L"%I64u", UINT64_MAX), L"18446744073709551615"},
      {"I64x", kp::FormatW(L"%I64x", 0xFFFFFFFFFFFFFFFFull), L"ffffffffffffffff"},
      {"I64X", kp::FormatW(L"%I64X", 0xABCDEF0123456789ull), L"ABCDEF0123456789"},
      {"I64o", kp::FormatW(L"%I64o", 8ull), L"10"},
      {"I64i then int", kp::FormatW(L"%I64i/%d", 5000000000ll, 7), L"5000000000/7"},
      {"I32d", kp::FormatW(L"%I32d", -5), L"-5"},
      {"I32x", kp::FormatW(L"%I32x", 0xDEADBEEFu), L"deadbeef"},
      {"Id", kp::FormatW(L"%Id", static_cast<ptrdiff_t>(-3)), L"-3"},
      {"Iu", kp::FormatW(L"%Iu", SIZE_MAX), L"18446744073709551615"},
      {"Ix", kp::FormatW(L"%Ix", static_cast<size_t>(0x1234567890)), L"1234567890"},
      {"zd zu", kp::FormatW(L"%zd %zu", static_cast<ptrdiff_t>(-2), static_cast<size_t>(3)), L"-2 3"},
      {"jd td", kp::FormatW(L"%jd %td", INTMAX_MIN, static_cast<ptrdiff_t>(9)), L"-9223372036854775808 9"},
  };
  Check(std::begin(cases), std::end(cases));
}

// Precision is applied before width: %8.3d of -7 first becomes -007, four characters, and is then
// padded with four spaces to eight. A negative star width means left alignment in that width, and
// a negative star precision counts as none given, so 1.5 prints with the default six decimals.
TEST(Format, FlagsWidthAndPrecision) {
  // Zero padding of a string, "%06s", has no defined result in standard C; the row pins it to
  // leading zeros.
  const WideCase cases[] = {
      {"left", kp::FormatW(L"%-5d|", 42), L"42   |"},
      {"plus", kp::FormatW(L"%+d %+d", 5, -5), L"+5 -5"},
      {"space", kp::FormatW(L"% d", 5), L" 5"},
      {"zero", kp::FormatW(L"%05d", -42), L"-0042"},
      {"alternate hex", kp::FormatW(L"%#x %#X %#x", 255, 255, 0), L"0xff 0XFF 0"},
      {"alternate octal", kp::FormatW(L"%#o", 8), L"010"},
      {"integer precision", kp::FormatW(L"%.3d|%8.3d", 7, -7), L"007|    -007"},
      {"star width", kp::FormatW(L"%*d|", 6, 42), L"    42|"},
      {"negative star width", kp::FormatW(L"%*d|", -4, 42), L"42  |"},
      {"star precision", kp::FormatW(L"%.*f", 2, 3.14159), L"3.14"},
      {"negative star precision", kp::FormatW(L"%.*f", -1, 1.5), L"1.500000"},
      {"5.2f", kp::FormatW(L"%5.2f", 3.14159), L" 3.14"},
      {"16.6f fills 16", kp::FormatW(L"%16.6f", 1.5), std::wstring(8, L' ') + L"1.500000"},
      {"F", kp::FormatW(L"%F", 2.0), L"2.000000"},
      {"e", kp::FormatW(L"%e", 12345.678), L"1.234568e+04"},
      {"E", kp::FormatW(L"%.2E", 0.000123), L"1.23E-04"},
      {"g G", kp::FormatW(L"%g %G", 0.0001, 1e-10), L"0.0001 1E-10"},
      {"a", kp::FormatW(L"%a", 1.0), L"0x1p+0"},
      {"long double", kp::FormatW(L"%Lf", 2.5L), L"2.500000"},
      {"lf is double", kp::FormatW(L"%lf", 0.25), L"0.250000"},
      {"string width", kp::FormatW(L"[%6s][%-6s]", L"abcd", L"abcd"), L"[  abcd][abcd  ]"},
      {"string zero pad", kp::FormatW(L"%06s", L"ab"), L"0000ab"},
      {"string precision", kp::FormatW(L"%.2s|%5.1s", L"abcdef", L"xyz"), L"ab|    x"},
      {"char width", kp::FormatW(L"%3c|%-3c|", L'a', L'b'), L"  a|b  |"},
  };
  Check(std::begin(cases), std::end(cases));
}

// In a wide format, s and c take wide arguments while S and C take narrow ones. An h prefix makes
// either letter narrow, and l or w makes either wide. Narrow text is read as UTF-8.
TEST(Format, WideFormatTakesWideSAndNarrowCapitalS) {
  // Typed null pointers, so that the variable arguments have the pointer type the conversion
  // reads. Null prints as "(null)", and precision cuts that text like any other: %.3s leaves
  // "(nu".
  const wchar_t* null_wide = nullptr;
  const char* null_narrow = nullptr;
  const WideCase cases[] = {
      {"s wide", kp::FormatW(L"%s", L"wide \u00E9"), L"wide \u00E9"},
      {"S narrow", kp::FormatW(L"%S", "narrow \xC3\xA9"), L"narrow \u00E9"},
      {"hs narrow", kp::FormatW(L"%hs", "h"), L"h"},
      {"hS narrow", kp::FormatW(L"%hS", "h"), L"h"},
      {"ls ws lS wide", kp::FormatW(L"%ls %ws %lS", L"l", L"w", L"L"), L"l w L"},
      {"c wide", kp::FormatW(L"%c", L'\u00E9'), L"\u00E9"},
      {"C narrow", kp::FormatW(L"%C", 'n'), L"n"},
      {"hc narrow", kp::FormatW(L"%hc", 'h'), L"h"},
      {"lc wc wide", kp::FormatW(L"%lc%wc", L'\u00E9', L'\u00E8'), L"\u00E9\u00E8"},
      {"null s", kp::FormatW(L"%s", null_wide), L"(null)"},
      {"null S", kp::FormatW(L"%S", null_narrow), L"(null)"},
      {"null with precision", kp::FormatW(L"%.3s", null_wide), L"(nu"},
      {"non-BMP s", kp::FormatW(L"%s|%.1s", L"\U0001F600", L"\U0001F600x"), L"\U0001F600|\U0001F600"},
      {"non-BMP S", kp::FormatW(L"%S", "\xF0\x9F\x98\x80"), L"\U0001F600"},
      {"non-BMP c", kp::FormatW(L"%c", static_cast<wint_t>(0x1F600)), L"\U0001F600"},
      {"S precision counts bytes read", kp::FormatW(L"%.4S", "ab\xC3\xA9xyz"), L"ab\u00E9"},
      {"S precision never splits", kp::FormatW(L"%.3S", "ab\xC3\xA9"), L"ab"},
  };
  Check(std::begin(cases), std::end(cases));
}

TEST(Format, NarrowFormatTakesNarrowSAndWideCapitalS) {
  const NarrowCase cases[] = {
      {"s narrow", kp::FormatA("%s", "n\xC3\xA9"), "n\xC3\xA9"},
      {"S wide", kp::FormatA("%S", L"w\u00E9 \U0001F600"), "w\xC3\xA9 \xF0\x9F\x98\x80"},
      {"ls ws wide", kp::FormatA("%ls %ws", L"l", L"w"), "l w"},
      {"hs narrow", kp::FormatA("%hs", "h"), "h"},
      {"c narrow", kp::FormatA("%c", 'a'), "a"},
      {"C wide", kp::FormatA("%C", L'\u00E9'), "\xC3\xA9"},
      {"lc wide", kp::FormatA("%lc", static_cast<wint_t>(0x1F600)), "\xF0\x9F\x98\x80"},
      {"I64x", kp::FormatA("%I64x", 0xFFFFFFFFFFFFFFFFull), "ffffffffffffffff"},
      {"ld", kp::FormatA("%ld", -1), "-1"},
      {"S precision cuts whole characters", kp::FormatA("%.3S", L"\u00E9\U0001F600"), "\xC3\xA9"},
      {"S width counts bytes", kp::FormatA("%4S|", L"\u00E9"), "  \xC3\xA9|"},
      {"16.6f fills 16", kp::FormatA("%16.6f", 1.5), std::string(8, ' ') + "1.500000"},
  };
  Check(std::begin(cases), std::end(cases));
}

// %p gives 16 upper-case digits without a 0x prefix. An unknown or unfinished conversion is copied
// as it stands and takes no argument, which is why %d still prints 3 after %y and %5k.
TEST(Format, PointersPercentAndUnknownConversions) {
  // Handed to %n, which must take its argument without storing through it: the 5 that follows
  // still reaches %d.
  int untouched = 7;
  const WideCase cases[] = {
      {"p", kp::FormatW(L"%p", reinterpret_cast<void*>(0x1234ABCD)), L"000000001234ABCD"},
      {"null p", kp::FormatW(L"%p", nullptr), L"0000000000000000"},
      {"p width", kp::FormatW(L"%-18p|", reinterpret_cast<void*>(1)), L"0000000000000001  |"},
      {"n writes nothing", kp::FormatW(L"ab%ncd%d", &untouched, 5), L"abcd5"},
      {"percent", kp::FormatW(L"100%%"), L"100%"},
      {"unknown letter", kp::FormatW(L"%y|%5k|%d", 3), L"%y|%5k|3"},
      {"unknown wide letter", kp::FormatW(L"%\u00E9"), L"%\u00E9"},
      {"trailing percent", kp::FormatW(L"50%"), L"50%"},
      {"unfinished", kp::FormatW(L"x%-08"), L"x%-08"},
      {"null format", kp::FormatW(nullptr), L""},
  };
  Check(std::begin(cases), std::end(cases));
  // A %n that stored its count would have left 2 here, the length of "ab". The narrow call below
  // would have left 0.
  EXPECT_EQ(untouched, 7);
  EXPECT_EQ(kp::FormatA("%n%s", &untouched, "ok"), "ok");
  EXPECT_EQ(untouched, 7);
}

// A caller that hands its va_list on, as every formatting wrapper of the suite does.
std::wstring FormatTwice(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring first = kp::VFormatW(format, args);
  // Reads the same va_list again without a new va_start. That works only because VFormatW leaves
  // its caller's list where it was; the C library's own v functions leave it unusable after a
  // call.
  const std::wstring second = kp::VFormatW(format, args);
  va_end(args);
  return first + L"|" + second;
}

TEST(Format, LeavesTheCallersArgumentListUntouched) {
  // 1ll << 40 does not fit in 32 bits, so the equal halves also show that the second pass reads
  // the full value.
  EXPECT_EQ(FormatTwice(L"%s=%I64d", L"size", 1ll << 40), L"size=1099511627776|size=1099511627776");
}

// wvsprintfW takes a va_list, so a variadic wrapper is needed to call it with plain arguments.
int CallWvsprintfW(wchar_t* buffer, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = wvsprintfW(buffer, format, args);
  va_end(args);
  return result;
}

// These calls receive no buffer size. They write at most 1023 characters and a terminator, so a
// caller's buffer must hold 1024.
TEST(Wsprintf, CutsAt1023CharactersAndTerminates) {
  wchar_t wide[1024];
  EXPECT_EQ(wsprintfW(wide, L"%s-%d", L"abc", 5), 5);
  EXPECT_STREQ(wide, L"abc-5");
  const std::wstring long_text(2000, L'x');
  EXPECT_EQ(CallWvsprintfW(wide, L"%s", long_text.c_str()), 1023);
  // Index 1023 is the last element: the text fills the rest of the array and the terminator still
  // lies inside it.
  EXPECT_EQ(wide[1023], L'\0');
  EXPECT_EQ(std::wstring(wide), long_text.substr(0, 1023));

  char narrow[1024];
  EXPECT_EQ(wsprintfA(narrow, "%S %I64u", L"\u00E9", 7ull), 4);
  EXPECT_STREQ(narrow, "\xC3\xA9 7");
  // 1022 bytes and then a two-byte character: the character does not fit and is left out whole.
  const std::string ascii(1022, 'a');
  EXPECT_EQ(wsprintfA(narrow, "%s\xC3\xA9", ascii.c_str()), 1022);
  EXPECT_EQ(std::string(narrow), ascii);
  // A null buffer is answered with 0 instead of being written to.
  EXPECT_EQ(wsprintfW(nullptr, L"x"), 0);
}

// Unlike wsprintf, the counted calls leave the terminator out when the text fills the count
// exactly, and return -1 when it is longer. Callers that need a terminated string must allow for
// both.
TEST(CountedFormat, FollowsTheRunTimeLibraryRules) {
  struct Case {
    size_t count;
    int result;
    std::wstring contents;  // the whole 6-unit buffer afterwards; '#' marks untouched units
  };
  // The first row gives the length 6 explicitly, since the string would otherwise end at its
  // embedded zero and lose the untouched marks.
  const Case cases[] = {
      {6, 3, std::wstring(L"abc\0##", 6)},  // fits with room: terminated
      {3, 3, L"abc###"},                    // fits exactly: not terminated
      {2, -1, L"ab####"},                   // too long: filled, not terminated
      {0, -1, L"######"},
  };
  for (const Case& c : cases) {
    // Filled afresh for each row, so a unit that still holds '#' was not written by this call.
    wchar_t wide[6] = {L'#', L'#', L'#', L'#', L'#', L'#'};
    EXPECT_EQ(_snwprintf(wide, c.count, L"%s", L"abc"), c.result) << c.count;
    // Compares all six units, including those beyond the count, so a write past the limit shows up
    // too.
    EXPECT_EQ(std::wstring(wide, 6), c.contents) << c.count;

    char narrow[6] = {'#', '#', '#', '#', '#', '#'};
    EXPECT_EQ(_snprintf(narrow, c.count, "%S", L"abc"), c.result) << c.count;
    EXPECT_EQ(std::string(narrow, 6), kp::WideToUtf8(c.contents)) << c.count;
  }
  // Null with a count of zero asks for the length, 5 for "12345", with no terminator counted. Null
  // with a count above zero is refused with -1.
  EXPECT_EQ(_snwprintf(nullptr, 0, L"%d", 12345), 5);
  EXPECT_EQ(_snprintf(nullptr, 0, "%s", "abc"), 3);
  EXPECT_EQ(_snprintf(nullptr, 4, "%s", "abc"), -1);
  char buffer[4];
  EXPECT_EQ(_snprintf(buffer, sizeof(buffer), nullptr), -1);
}

}  // namespace

namespace {

// A locale with a decimal comma, built into the test's own folder from the locale sources.
bool UseDecimalCommaLocale() {
  const std::filesystem::path folder = kelvo::test::MakeTempDir("locales");
  // Compiles the German locale into the temporary folder, so the test does not depend on which
  // locales the machine has installed.
  const kelvo::test::RunResult built =
      kelvo::test::RunProgram("/usr/bin/localedef", {"-i", "de_DE", "-f", "UTF-8", (folder / "de_DE.UTF-8").string()});
  EXPECT_EQ(built.exit_code, 0) << built.err;
  // Must be set before setlocale, which looks in this folder for the compiled locale.
  setenv("LOCPATH", folder.c_str(), 1);
  return setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

}  // namespace

// The program's numeric locale does not reach the Windows formatting calls: settings and
// files written with "%f" keep a decimal point.
TEST(Format, FloatsKeepTheDecimalPointWhateverLocaleIsSet) {
  // Stops the test if the locale could not be set: under a decimal point locale the checks below
  // would pass without showing anything.
  ASSERT_TRUE(UseDecimalCommaLocale());
  char c_library[16];
  // The control: the C library itself must print a comma, or the locale would not be in force.
  std::snprintf(c_library, sizeof c_library, "%.1f", 1.5);
  EXPECT_STREQ(c_library, "1,5") << "the locale is in force for the C library";
  const WideCase cases[] = {
      {"f", kp::FormatW(L"%16.6f", 2.25), L"        2.250000"},
      {"e g", kp::FormatW(L"%.2e %g", 1250.0, 0.5), L"1.25e+03 0.5"},
  };
  Check(std::begin(cases), std::end(cases));
  // The numeric locale belongs to the whole process, so it is put back for tests that run later in
  // this program.
  setlocale(LC_NUMERIC, "C");
  unsetenv("LOCPATH");
}
