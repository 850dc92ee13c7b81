// SPDX-License-Identifier: GPL-3.0-or-later
// The information report's headings fill 80 columns and its values start at column 32.
#include "kbadlgs/properties/report_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win/text.h"

namespace {

// Checks the report's fixed columns: dashes fill a heading up to 80 characters before the line
// break, and spaces fill a label up to 32 before its value.
TEST(ReportLines, HeadingsFillTheLineAndValuesStartAtColumn32) {
  const std::wstring heading = ReportHeadingLine(L"File");
  // "---- File " takes 10 characters, which leaves 70 dashes.
  EXPECT_EQ(heading, L"---- File " + std::wstring(70, L'-') + L"\r\n");
  const std::wstring wide(90, L'x');
  EXPECT_EQ(ReportHeadingLine(wide), L"---- " + wide + L" \r\n") << "a long heading is not cut";
  struct Row {
    const wchar_t* label;
    const wchar_t* expected;
  };
  // A single & is dropped and && becomes one &, and the padding is counted after that: "File
  // name:" has 10 characters and gets 22 spaces. A label of 32 or more gets none, so the value
  // follows it directly.
  for (const Row& row : {
           Row{L"File &name:", L"File name:                      a.jpg\r\n"},
           Row{L"&Size && more", L"Size && more                    a.jpg\r\n"},
           Row{L"", L"                                a.jpg\r\n"},
           Row{L"A label that is exactly 32 chars", L"A label that is exactly 32 charsa.jpg\r\n"},
           Row{L"A label &that is exactly 32 chars", L"A label that is exactly 32 charsa.jpg\r\n"},
           Row{L"A label longer than thirty-two characters", L"A label longer than thirty-two charactersa.jpg\r\n"},
           Row{L"D\u00e4mmerung", L"D\u00e4mmerung                       a.jpg\r\n"},
       }) {
    EXPECT_EQ(ReportValueLine(row.label, L"a.jpg"), row.expected) << kp::WideToUtf8(row.label);
  }
}

}  // namespace
