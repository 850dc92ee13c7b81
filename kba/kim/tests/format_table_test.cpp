// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kba/kim/tests/format_test_support.h"
#include "kba/kim_formats.h"

using FormatLists = kim_test::StartedFormats;

// Checks the lists of formats offered for opening and saving, the static table behind them, and
// small helpers for extensions, names and row sizes. The fixture builds the format descriptions
// after the library has started, and the enumeration calls then fill a record for a zero-based
// index. They answer 1 when the record was filled and 0 for a bad index or null record, so a
// caller can count up until 0 comes back.
TEST_F(FormatLists, OffersEveryRowButRwzForOpening) {
  // One less than the 65 rows of the static table, so valid indexes run from 0 to 63.
  ASSERT_EQ(KIMCountImportFormats(), 64);
  KimFormatEnumRecord record = {};
  ASSERT_EQ(KIMEnumerateImportFormatsW(0, &record), 1);
  EXPECT_STREQ(record.extension, L".pcx");
  EXPECT_EQ(record.format_id, kKimFormatPCX);
  ASSERT_EQ(KIMEnumerateImportFormatsW(59, &record), 1);
  EXPECT_STREQ(record.extension, L".rwl");
  ASSERT_EQ(KIMEnumerateImportFormatsW(63, &record), 1);
  EXPECT_STREQ(record.extension, L".srw");
  EXPECT_EQ(record.format_id, kKimFormatRAW);
}

TEST_F(FormatLists, OffersElevenFormatsForSavingInOrder) {
  ASSERT_EQ(KIMCountExportFormats(), 11);
  std::vector<UINT> ids;
  KimFormatEnumRecord record = {};
  // The loop relies on the 0 answered for index 11; the comparison below then checks both the
  // number of formats and their order.
  for (int i = 0; KIMEnumerateExportFormatsW(i, &record); ++i) ids.push_back(record.format_id);
  EXPECT_EQ(ids, (std::vector<UINT>{10, 20, 30, 40, 50, 80, 90, 100, 110, 210, 290}));
}

TEST_F(FormatLists, BadIndexOrRecordLeavesRecordUntouched) {
  KimFormatEnumRecord record = {};
  // A marker value that shows whether a failed call wrote to the record.
  record.format_id = 12345;
  for (int index : {-1, 64, 1000}) EXPECT_EQ(KIMEnumerateImportFormatsW(index, &record), 0) << index;
  EXPECT_EQ(KIMEnumerateExportFormatsW(11, &record), 0);
  EXPECT_EQ(record.format_id, 12345u);
  EXPECT_EQ(KIMEnumerateImportFormatsW(0, nullptr), 0);
  KimFormatEnumRecordA narrow = {};
  EXPECT_EQ(KIMEnumerateExportFormats(-1, &narrow), 0);
  EXPECT_EQ(KIMEnumerateExportFormats(0, nullptr), 0);
  EXPECT_EQ(narrow.format_id, 0u);
}

TEST_F(FormatLists, NarrowEnumerationTakesIndexAsSixteenBits) {
  KimFormatEnumRecordA record = {};
  // Cut to 16 bits, 0x10003 is 3, so this reads the fourth row.
  ASSERT_EQ(KIMEnumerateImportFormats(0x10000 + 3, &record), 1);
  EXPECT_STREQ(record.extension, ".bmp");
  EXPECT_EQ(record.format_id, kKimFormatBMP);
  ASSERT_EQ(KIMEnumerateExportFormats(10, &record), 1);
  EXPECT_STREQ(record.extension, ".jxr");
  EXPECT_EQ(KIMEnumerateImportFormats(0xFFFF, &record), 0);  // -1 as 16 bits
}

TEST_F(FormatLists, DescriptionsFollowTheStaticTable) {
  const auto rows = KimFormatRows();
  ASSERT_EQ(rows.size(), 65u);
  for (size_t row = 0; row < rows.size(); ++row) {
    // The description index is a row of the static table, including the row not offered for
    // opening, so it is not interchangeable with an import list index.
    const KimFormatEnumRecord& record = KimFormatDescription(static_cast<int>(row));
    EXPECT_STREQ(record.extension, rows[row].extension) << row;
    EXPECT_EQ(record.format_id, rows[row].format_id) << row;
    EXPECT_LT(std::wcslen(record.name), std::size(record.name)) << row;
  }
}

TEST_F(FormatLists, ExtensionOfWritableFormats) {
  struct Case {
    UINT format_id;
    const wchar_t* extension;
    int result;
  };
  for (const Case& c : {Case{290, L".jxr", 1}, Case{20, L".gif", 1}, Case{90, L".jpg", 1}, Case{30, L".tif", 1},
                        Case{210, L".hdp", 1}, Case{130, L"", 0}, Case{60, L"", 0}, Case{0, L"", 0}}) {
    // The buffer starts without a terminator, so the call has to write one. On failure that means
    // an empty string, not an untouched buffer.
    std::wstring buffer(256, L'x');
    EXPECT_EQ(GetFormatExtension(c.format_id, buffer.data()), c.result) << c.format_id;
    EXPECT_STREQ(buffer.c_str(), c.extension) << c.format_id;
  }
  EXPECT_EQ(GetFormatExtension(90, nullptr), 0);
}

TEST_F(FormatLists, ShellNameOnlyForKnownIds) {
  char buffer[32];
  // Ids in the gaps between known ones, such as 5 and 15, fail just like 0 and those past the end,
  // and the name is emptied.
  for (UINT id : {0u, 5u, 15u, 300u, 1000u}) {
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(KIMGetFormatNameForShell(id, buffer, sizeof(buffer)), 0) << id;
    EXPECT_EQ(buffer[0], '\0') << id;
  }
  std::memset(buffer, 'x', sizeof(buffer));
  EXPECT_EQ(KIMGetFormatNameForShell(90, buffer, sizeof(buffer)), 1);
  // The buffer was filled with 'x', so a zero in the last byte must come from the call.
  EXPECT_EQ(buffer[sizeof(buffer) - 1], '\0');
  EXPECT_EQ(KIMGetFormatNameForShell(90, nullptr, 10), 0);
  EXPECT_EQ(KIMGetFormatNameForShell(90, buffer, 0), 0);
}

TEST(FormatHelpers, ScanBytesOfDibRows) {
  struct Case {
    int width;
    int bits;
    int bytes;
  };
  // Rows are rounded up to whole 4-byte units: 33 pixels of 1 bit need 64 bits, or 8 bytes, and 3
  // pixels of 24 bits need 72 bits, rounded to 96, or 12 bytes. Only the low 16 bits of the depth
  // count, so 0x10008 acts as 8.
  for (const Case& c : {Case{1, 1, 4}, Case{32, 1, 4}, Case{33, 1, 8}, Case{3, 24, 12}, Case{5, 8, 8},
                        Case{7, 4, 4}, Case{2, 32, 8}, Case{0, 24, 0}, Case{3, 0x10000 + 8, 4}}) {
    EXPECT_EQ(KIMCalcScanBytes(c.width, c.bits), c.bytes) << c.width << " x " << c.bits;
  }
}

TEST(FormatHelpers, VideoForWindowsIsNeverUsed) { EXPECT_EQ(KIMUseVFW(), 0); }
