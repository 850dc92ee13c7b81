// SPDX-License-Identifier: GPL-3.0-or-later
// String resources of any length, read from a resource module that the test compiles, and
// printf-style formatting into callers' buffers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/res/resource_ids.h"
#include "kba/runtime.h"
#include "kba/strings.h"
#include "platform/win/module.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

// String ids of the test module.
constexpr UINT kLong = 1;           // 300 characters
constexpr UINT kLongestWhole = 2;   // the longest text that is loaded whole
constexpr UINT kTooLong = 3;        // one character more
constexpr UINT kNonAscii = 4;       // "Grüße"
// The script defines ids 1 to 4 only. String tables are stored in blocks of 16 ids, so for 99 even
// the block is absent.
constexpr UINT kMissing = 99;

// The text of a given length: the letters a to z over and over.
std::wstring Letters(size_t length) {
  std::wstring text(length, L'a');
  // The letters repeat after 26, index 25 being "z" and index 26 "a" again, so a copy that starts
  // at the wrong place differs from the expected text.
  for (size_t i = 0; i < length; ++i) text[i] = static_cast<wchar_t>(L'a' + i % 26);
  return text;
}

// The module is compiled and loaded once for the whole suite, and the tests only read from it.
class StringResources : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    KbaInit();
    const std::filesystem::path dir = kelvo::test::MakeTempDir("strings");
    // Ids 2 and 3 differ by one character and so fix the exact limit, 16382 against 16383.
    const std::string script = "STRINGTABLE\nBEGIN\n  1 \"" + kp::WideToUtf8(Letters(300)) + "\"\n  2 \"" +
                               kp::WideToUtf8(Letters(16382)) + "\"\n  3 \"" + kp::WideToUtf8(Letters(16383)) +
                               "\"\n  4 \"Grüße\"\nEND\n";
    const kelvo::test::RunResult compiled = kelvo::test::CompileResources(dir, script, "strings");
    ASSERT_EQ(compiled.exit_code, 0) << compiled.err;
    module_ = LoadLibraryW(kp::Utf8ToWide((dir / "strings.res").string()).c_str());
    ASSERT_NE(module_, nullptr);
  }
  static void TearDownTestSuite() {
    // The teardown reverses the setup: the module goes first, then the library is shut down.
    FreeLibrary(module_);
    KbaDone();
  }

  // Static because SetUpTestSuite runs before any fixture object exists.
  static HMODULE module_;
};

HMODULE StringResources::module_ = nullptr;

}  // namespace

TEST_F(StringResources, MeasuresTheWholeText) {
  struct Case {
    UINT id;
    int length;
  };
  for (const Case& c : {Case{kLong, 300}, Case{kLongestWhole, 16382}, Case{kTooLong, 0}, Case{kNonAscii, 5},
                        Case{kMissing, 0}}) {
    // A null buffer of size 0 asks for the length without the terminator. A text over the limit
    // gives 0, just like a missing one.
    EXPECT_EQ(Kba::LoadStringExW(module_, c.id, nullptr, 0), c.length) << c.id;
  }
}

TEST_F(StringResources, CutsTheCopyToTheBuffer) {
  wchar_t buffer[100];
  // The result counts the characters copied, not the 300 of the resource: 99 and the terminator
  // fill the buffer.
  EXPECT_EQ(Kba::LoadStringExW(module_, kLong, buffer, 100), 99);
  EXPECT_EQ(std::wstring(buffer), Letters(99));
  EXPECT_EQ(Kba::LoadStringExW(module_, kMissing, buffer, 100), 0);
  // A missing string still ends the buffer at its start, so the letters of the previous call are
  // gone.
  EXPECT_EQ(buffer[0], L'\0');
  buffer[0] = L'x';
  EXPECT_EQ(Kba::LoadStringExW(module_, kLong, buffer, 0), 0);  // no room even for the terminator
  EXPECT_EQ(buffer[0], L'x');
}

TEST_F(StringResources, ReplacesOrAppendsToAString) {
  std::wstring text = L"old";
  EXPECT_EQ(Kba::LoadStringExW(module_, kLongestWhole, text), 16382);
  EXPECT_EQ(text, Letters(16382));
  // Unlike the buffer form, the string form keeps the old content when nothing is loaded; the
  // comparison below covers both failed calls.
  EXPECT_EQ(Kba::LoadStringExW(module_, kTooLong, text), 0);
  EXPECT_EQ(Kba::LoadStringExW(module_, kMissing, text), 0);
  EXPECT_EQ(text, Letters(16382));

  text = L"Hello: ";
  // The result is the 5 characters added, not the 12 of the whole text.
  EXPECT_EQ(Kba::LoadStringAddToEndW(module_, kNonAscii, text), 5);
  EXPECT_EQ(text, L"Hello: Grüße");
  EXPECT_EQ(Kba::LoadStringAddToEndW(module_, kMissing, text), 0);
  EXPECT_EQ(text, L"Hello: Grüße");
}

TEST_F(StringResources, CountsNarrowTextInUtf8Bytes) {
  // "ü" and "ß" take two bytes each, so five characters make 3 + 2 * 2 = 7 bytes.
  EXPECT_EQ(Kba::LoadStringExA(module_, kNonAscii, nullptr, 0), 7);
  char buffer[8];
  EXPECT_EQ(Kba::LoadStringExA(module_, kNonAscii, buffer, 8), 7);
  EXPECT_EQ(std::string(buffer), "Grüße");
  // Four bytes leave three for text: "G", "r" and only half of "ü", which is dropped instead of
  // being split.
  EXPECT_EQ(Kba::LoadStringExA(module_, kNonAscii, buffer, 4), 2);  // "ü" does not fit whole
  EXPECT_EQ(std::string(buffer), "Gr");
  EXPECT_EQ(Kba::LoadStringExA(module_, kMissing, nullptr, 0), 0);
}

TEST_F(StringResources, NullModuleMeansTheLibrarysOwn) {
  wchar_t wide[16];
  char narrow[16];
  std::wstring text;
  EXPECT_EQ(Kba::LoadStringExW(nullptr, IDS_SIZE_UNIT_BYTES, wide, 16), 5);
  EXPECT_EQ(std::wstring(wide), L"bytes");
  EXPECT_EQ(Kba::LoadStringExW(nullptr, IDS_SIZE_UNIT_BYTES, nullptr, 0), 5);
  EXPECT_EQ(Kba::LoadStringExA(nullptr, IDS_SIZE_UNIT_BYTES, narrow, 16), 5);
  EXPECT_EQ(std::string(narrow), "bytes");
  EXPECT_EQ(Kba::LoadStringExW(nullptr, IDS_SIZE_UNIT_BYTES, text), 5);
  // The text already holds "bytes" from the call before, so the append doubles it while the result
  // stays 5.
  EXPECT_EQ(Kba::LoadStringAddToEndW(nullptr, IDS_SIZE_UNIT_BYTES, text), 5);
  EXPECT_EQ(text, L"bytesbytes");
}

TEST(SPrintf, FormatsWithTheWindowsRulesWithoutALengthLimit) {
  wchar_t buffer[64];
  // By the Windows rules a wide format takes wide text for %s and narrow text for %S. The number
  // exceeds 32 bits, so a shortened %I64d argument would show. The length is 8 + 10 + 6 + 2 + 3 =
  // 29.
  EXPECT_EQ(KbaSPrintfW(buffer, L"%s: %I64d %S, %ld%%", L"Folder", int64_t{5'000'000'000}, "files", 42), 29);
  EXPECT_EQ(std::wstring(buffer), L"Folder: 5000000000 files, 42%");

  const std::wstring long_text = Letters(3000);
  // One place more than the text for the terminator. The "x" filling makes a missing terminator
  // visible as an extra character.
  std::wstring large(3001, L'x');
  EXPECT_EQ(KbaSPrintfW(large.data(), L"%s", long_text.c_str()), 3000);
  EXPECT_EQ(std::wstring(large.c_str()), long_text);

  // A null buffer or a null format gives -1, and in the second case the buffer keeps its content.
  EXPECT_EQ(KbaSPrintfW(nullptr, L"%d", 1), -1);
  buffer[0] = L'x';
  EXPECT_EQ(KbaSPrintfW(buffer, nullptr), -1);
  EXPECT_EQ(buffer[0], L'x');
}
