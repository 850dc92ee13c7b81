// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "kba/media/tests/guarded_buffer.h"
#include "kba/media/util.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"

using kba_media_test::BoundedWrite;
using kba_media_test::CharacterPrefix;
using kba_media_test::ExpectPrefixAtEverySize;
using kba_media_test::GuardedBuffer;
using kba_media_test::Utf8Prefix;

namespace {

// Pins down what the text converters do when the target is roomy, too small, missing or a standard
// string. The table tests wrap a converter call in a lambda that takes a buffer and its size, then
// pass it with the full expected text and a prefix rule to ExpectPrefixAtEverySize. The other
// tests call the converters directly and check the count, the text left behind and the
// default-character flag.
constexpr UINT kLatin1 = 28591;

}  // namespace

TEST(UtilConvert, WideResultsKeepTheLongestPrefixThatFits) {
  const BoundedWrite<wchar_t> cases[] = {
      {"whole text",
       [](wchar_t* b, size_t n) { KdaUtilMultiByteToWide("\xC3\x84pfel \xE2\x82\xAC", b, n, CP_UTF8, 0); },
       L"\u00C4pfel \u20AC"},
      {"counted",
       [](wchar_t* b, size_t n) { KdaUtilMultiByteToWideN(CP_ACP, 0, "abcdefXYZ", 6, b, static_cast<int>(n)); },
       L"abcdef"},
      {"Latin-1", [](wchar_t* b, size_t n) { KdaUtilMultiByteToWide("caf\xE9", b, n, kLatin1, 0); }, L"caf\u00E9"},
  };
  for (const auto& c : cases) ExpectPrefixAtEverySize(c, CharacterPrefix<wchar_t>);
}

TEST(UtilConvert, NarrowResultsAreCutBetweenCharacters) {
  const BoundedWrite<char> cases[] = {
      {"whole text",
       [](char* b, size_t n) { KdaUtilWideToMultiByte(L"\u00C4pfel \u20AC!", b, n, CP_UTF8, 0, nullptr, nullptr); },
       "\xC3\x84pfel \xE2\x82\xAC!"},
      {"counted",
       [](char* b, size_t n) {
         // Four source units are converted, so x stays and yz goes. The expected text takes 7
         // bytes, two for each umlaut and one for x, because CP_ACP stands for UTF-8 here.
         KdaUtilWideToMultiByteN(CP_ACP, 0, L"\u00E4\u00F6\u00FCxyz", 4, b, static_cast<int>(n), nullptr, nullptr);
       },
       "\xC3\xA4\xC3\xB6\xC3\xBCx"},
  };
  for (const auto& c : cases) ExpectPrefixAtEverySize(c, Utf8Prefix);
}

TEST(UtilConvert, AnswersConverterCountOrZeroWhenCut) {
  GuardedBuffer<wchar_t> wide(8);
  EXPECT_EQ(KdaUtilMultiByteToWide("abc", wide.get(), 8, CP_UTF8, 0), 4);
  // Counts include the terminator, so ten letters need 11 units, more than the 8 on offer. The
  // last error is read at once, before another call can change it.
  EXPECT_EQ(KdaUtilMultiByteToWide("abcdefghij", wide.get(), 8, CP_UTF8, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(KdaUtilMultiByteToWide("abcdefghij", nullptr, 0, CP_UTF8, 0), 11);

  GuardedBuffer<char> narrow(4);
  EXPECT_EQ(KdaUtilWideToMultiByte(L"\u20AC", narrow.get(), 4, CP_UTF8, 0, nullptr, nullptr), 4);
  // Two euro signs need 7 bytes. The answer is 0, yet the first sign stays whole: its three bytes
  // and the NUL fill all 4.
  EXPECT_EQ(KdaUtilWideToMultiByte(L"\u20AC\u20AC", narrow.get(), 4, CP_UTF8, 0, nullptr, nullptr), 0);
  EXPECT_EQ(narrow.Text(), "\xE2\x82\xAC");
}

TEST(UtilConvert, CountedConversionEndsAtTheConvertedCount) {
  GuardedBuffer<wchar_t> wide(10);
  // The counted source brings no terminator, so the answer is 3 rather than 4, though the buffer
  // text still ends after abc.
  EXPECT_EQ(KdaUtilMultiByteToWideN(CP_UTF8, 0, "abcdef", 3, wide.get(), 10), 3);
  EXPECT_EQ(wide.Text(), L"abc");
  // Three units into three: the last one gives way to the terminator.
  GuardedBuffer<wchar_t> exact(3);
  EXPECT_EQ(KdaUtilMultiByteToWideN(CP_UTF8, 0, "abc", 3, exact.get(), 3), 3);
  EXPECT_EQ(exact.Text(), L"ab");
}

TEST(UtilConvert, FailedConversionLeavesEmptyText) {
  GuardedBuffer<wchar_t> wide(8);
  // 0xFF occurs in no valid UTF-8, so the strict flag fails the whole call, and the convertible a
  // before it must not remain.
  EXPECT_EQ(KdaUtilMultiByteToWide("a\xFF", wide.get(), 8, CP_UTF8, MB_ERR_INVALID_CHARS), 0);
  EXPECT_EQ(wide.Text(), L"");
  GuardedBuffer<wchar_t> null_source(8);
  EXPECT_EQ(KdaUtilMultiByteToWide(nullptr, null_source.get(), 8, CP_UTF8, 0), 0);
  EXPECT_EQ(null_source.Text(), L"");
}

TEST(UtilConvert, ReportsDefaultCharacter) {
  GuardedBuffer<char> narrow(8);
  BOOL used = TRUE;
  EXPECT_EQ(KdaUtilWideToMultiByte(L"a\u20ACb", narrow.get(), 8, kLatin1, 0, "_", &used), 4);
  EXPECT_EQ(narrow.Text(), "a_b");
  EXPECT_TRUE(used);
  // The flag is still TRUE from the call before, so FALSE here shows that the converter writes it
  // in both cases.
  EXPECT_EQ(KdaUtilWideToMultiByte(L"ab", narrow.get(), 8, kLatin1, 0, "_", &used), 3);
  EXPECT_FALSE(used);
}

TEST(UtilConvert, ConvertsIntoStandardStrings) {
  std::wstring wide = L"old";
  EXPECT_TRUE(KdaUtilMultiByteToWString("\xC3\x84pfel", &wide, CP_UTF8, 0));
  EXPECT_EQ(wide, L"\u00C4pfel");
  // A null source counts as success and empties the string, unlike the buffer form, which answers
  // 0.
  EXPECT_TRUE(KdaUtilMultiByteToWString(nullptr, &wide, CP_UTF8, 0));
  EXPECT_EQ(wide, L"");
  const std::string long_text(1000, 'x');
  EXPECT_TRUE(KdaUtilMultiByteToWString(long_text.c_str(), &wide, CP_ACP, 0));
  EXPECT_EQ(wide, std::wstring(1000, L'x'));

  std::string narrow = "old";
  BOOL used = TRUE;
  EXPECT_TRUE(KdaUtilWideToString(L"caf\u00E9\u20AC", &narrow, kLatin1, 0, "?", &used));
  EXPECT_EQ(narrow, "caf\xE9?");
  EXPECT_TRUE(used);
  EXPECT_TRUE(KdaUtilWideToString(L"", &narrow, CP_UTF8, 0, nullptr, nullptr));
  EXPECT_EQ(narrow, "");
}
