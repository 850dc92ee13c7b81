// SPDX-License-Identifier: GPL-3.0-or-later
// The file size texts: exact byte counts in groups of three, and real files (an empty one, a sparse
// one of 5 GiB) whose sizes are checked against what `stat` reports, grouped by Python.
#include "kbadlgs/properties/file_size_text.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <string>

#include "platform/com/unknown.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// The byte unit of the default language module.
std::wstring Unit() { return L"bytes"; }

// Trailing line ends are dropped so the output can be compared or passed on as an argument; a
// nonzero exit code fails the test but does not stop it.
std::string Tool(const std::string& program, const std::vector<std::string>& args) {
  const auto run = kelvo::test::RunProgram(program, args);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::string out = run.out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

using FileSizeTextTest = StartedMedia;

TEST_F(FileSizeTextTest, ByteCountsAreGroupedByThreeWithTheLibrarysUnit) {
  struct Row {
    int64_t count;
    const wchar_t* digits;
  };
  // The rows sit on both sides of the first separator (999, 1000) and of the signed 32-bit limit,
  // then go past 32 bits.
  for (const Row& row : {Row{0, L"0"}, Row{7, L"7"}, Row{999, L"999"}, Row{1000, L"1 000"}, Row{1234567, L"1 234 567"},
                         Row{2147483647, L"2 147 483 647"}, Row{2147483648, L"2 147 483 648"},
                         Row{4294967296, L"4 294 967 296"}, Row{1099511627776, L"1 099 511 627 776"}}) {
    wchar_t buffer[64];
    const std::wstring expected = std::wstring(row.digits) + L" " + Unit();
    // The result counts the characters without the terminator: 11 for "1 000 bytes".
    EXPECT_EQ(kbadlgs::FormatByteCount(row.count, buffer, 64), static_cast<int>(expected.size()));
    EXPECT_EQ(std::wstring(buffer), expected);
  }
  // Six places hold five characters and the terminator, so "1 234 567 bytes" is cut to "1 234",
  // and the result is the 5 stored, not the full 15.
  wchar_t small[6];
  EXPECT_EQ(kbadlgs::FormatByteCount(1234567, small, 6), 5);
  EXPECT_STREQ(small, L"1 234");
}

TEST_F(FileSizeTextTest, ItemSizesOfAnyWidthMatchStat) {
  const fs::path dir = kelvo::test::MakeTempDir("file_size");
  // 5ull << 30 is 5368709120; a size cut to 32 bits would show as 1073741824 instead.
  for (const auto& [name, size] :
       {std::pair<const char*, uintmax_t>{"empty.jpg", 0}, {"small.jpg", 1234567}, {"big.jpg", 5ull << 30}}) {
    const fs::path file = dir / name;
    kelvo::test::WriteFileBytes(file, "");
    fs::resize_file(file, size);  // sparse: no disk is used for the big one
    kp::ComPtr<IKdaItem> item;
    item.Attach(KdaCreateShellItem(context_, kp::Utf8ToWide(file.string()).c_str(), 0));
    ASSERT_TRUE(item) << name;
    const std::string bytes = Tool("/usr/bin/stat", {"-c", "%s", file.string()});
    const std::string grouped =
        Tool("/usr/bin/python3", {"-c", "import sys; print(f'{int(sys.argv[1]):,}'.replace(',', ' '))", bytes});
    const std::wstring text = kbadlgs::ItemFileSizeText(item.Get());
    const std::wstring exact = L" (" + kp::Utf8ToWide(grouped) + L" " + Unit() + L")";
    // Stops before the subtraction below, which would wrap round for a text shorter than the
    // expected ending.
    ASSERT_GE(text.size(), exact.size()) << kp::WideToUtf8(text);
    EXPECT_EQ(text.substr(text.size() - exact.size()), exact) << name;
    // The tools vouch only for the exact count at the end; the part before it is checked by
    // formatting the count from stat directly.
    EXPECT_EQ(text, kbadlgs::FileSizeText(static_cast<int64_t>(std::stoull(bytes))));
  }
  // A null item gives an empty text, not a count of zero.
  EXPECT_EQ(kbadlgs::ItemFileSizeText(nullptr), L"");
  fs::remove_all(dir);
}

}  // namespace
