// SPDX-License-Identifier: GPL-3.0-or-later
// XML files read into a document: UTF-16LE after its mark, UTF-8 otherwise, and the files
// that give nothing.
#include "kbadlgs/library/markup_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

// The name mixes accented letters with a character that needs a surrogate pair in UTF-16 and four
// bytes in UTF-8, so a wrong decoding changes it.
const std::wstring kText = L"<?xml version=\"1.0\"?>\r\n<keywords version=\"2.0\"><hierarchy>"
                           L"<keyword name=\"\u00c9t\u00e9 \U0001F600\"/></hierarchy></keywords>\r\n";

std::wstring FirstKeyword(CMarkup& document) {
  // Each step searches from the position the one before it set, so the order matters and the first
  // miss ends the chain.
  if (!document.FindElem(L"keywords") || !document.IntoElem() || !document.FindElem(L"hierarchy") ||
      !document.FindChildElem(L"keyword")) {
    return L"(not found)";
  }
  return document.GetChildAttrib(L"name");
}

std::wstring WidePath(const std::filesystem::path& path) { return kp::Utf8ToWide(path.string()); }

TEST(MarkupFile, Utf16WithItsMarkAndUtf8WithoutOneLoadTheSameDocument) {
  const auto dir = kelvo::test::MakeTempDir("markup");
  kelvo::test::WriteFileBytes(dir / "utf16.xml", "\xFF\xFE" + kp::WideToUtf16LEBytes(kText, false));
  kelvo::test::WriteFileBytes(dir / "utf8.xml", kp::WideToUtf8(kText));
  // A UTF-8 mark must not stop the parse or change the name.
  kelvo::test::WriteFileBytes(dir / "utf8-mark.xml", "\xEF\xBB\xBF" + kp::WideToUtf8(kText));
  for (const char* name : {"utf16.xml", "utf8.xml", "utf8-mark.xml"}) {
    // A new document for each file keeps one file's result from passing for the next one's.
    CMarkup document;
    ASSERT_TRUE(LoadMarkupFile(document, WidePath(dir / name).c_str())) << name;
    EXPECT_EQ(FirstKeyword(document), L"\u00c9t\u00e9 \U0001F600") << name;
  }
}

TEST(MarkupFile, FilesWithoutADocumentGiveNothing) {
  const auto dir = kelvo::test::MakeTempDir("markup");
  kelvo::test::WriteFileBytes(dir / "empty.xml", "");
  kelvo::test::WriteFileBytes(dir / "mark-only.xml", "\xFF\xFE");
  // This file does hold text: the unclosed root element makes the parse fail, not the read.
  kelvo::test::WriteFileBytes(dir / "broken.xml", "<keywords>");
  CMarkup document;
  for (const char* name : {"empty.xml", "mark-only.xml", "broken.xml", "missing.xml"}) {
    EXPECT_FALSE(LoadMarkupFile(document, WidePath(dir / name).c_str())) << name;
  }
  // The folder itself exists but cannot be read as a file.
  EXPECT_FALSE(LoadMarkupFile(document, WidePath(dir).c_str()));
  EXPECT_FALSE(LoadMarkupFile(document, L""));
  EXPECT_FALSE(LoadMarkupFile(document, nullptr));
}

}  // namespace
