// SPDX-License-Identifier: GPL-3.0-or-later
// ACDSee catalogues of both dialects written as real files and read back: the records and
// their decoded texts, the matching of photos to records, and the keyword and date fields.
#include "klu/wizards/acdsee_catalog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The text as UTF-16 little-endian bytes with a byte order mark (the tests' texts are ASCII).
std::string Utf16Le(std::string_view text) {
  // The bytes FF FE are the little-endian mark.
  std::string bytes = "\xFF\xFE";
  // The braces build a string of two characters, so "A" becomes 41 00. With parentheses the
  // character would be taken as a repeat count.
  for (char c : text) bytes += std::string{c, '\0'};
  return bytes;
}

// Each record carries its own trap. The first has escaped texts and a lower-case keyword tag that
// must be ignored; the second has a rating out of range; the third has a rating that is no number
// and a folder without the bracketed Local or Remote prefix.
const std::string kAssets =
    "<ACDDB Version=\"1.4.0\"><Asset><Folder>&lt;Local\\0123ABCD&gt;\\Photos\\2009\\</Folder>"
    "<Name>a.jpg</Name><Caption>Fish &amp; Chips</Caption><AUTHOR>Ann</AUTHOR><Notes>n</Notes>"
    "<DBDate>20090614 18:05:33.250</DBDate><Rating>3</Rating>"
    "<AssetKeywordList><AssetKeyword>sea</AssetKeyword><assetkeyword>no</assetkeyword>"
    "<AssetKeyword>sky &lt;blue&gt;</AssetKeyword></AssetKeywordList><FileType>JPG</FileType></Asset>"
    "<Asset><Folder>&lt;Remote\\&gt;\\srv\\b\\</Folder><Name>b.jpg</Name><Rating>9</Rating></Asset>"
    "<Asset><Folder>C:\\odd\\</Folder><Name>c.jpg</Name><Rating>x</Rating></Asset></ACDDB>";

// Here the case of the tags must not matter: the declaration is written in capitals and the second
// record wholly in lower case, yet both records are expected. That second record has only a name,
// so the other fields may be absent.
const std::string kFiles =
    "<?XML version=\"1.0\" encoding=\"UTF-8\"?><ACDDatabase><ACDFile>"
    "<RelativeFilename>sub\\a.jpg</RelativeFilename><Description>Caf\xC3\xA9 &amp; bar</Description>"
    "<Author>Bo</Author><Keywords>sea, sky;;  sun </Keywords><Date>14:6:2009 18:05</Date></ACDFile>"
    "<acdfile><relativefilename>b.jpg</relativefilename></acdfile></ACDDatabase>";

TEST(AcdSeeCatalog, BothDialectsAreDetectedAndReadWithTheirTextsDecoded) {
  const fs::path dir = kelvo::test::MakeTempDir("acdsee");
  kelvo::test::WriteFileBytes(dir / "new.xml", Utf16Le(kAssets));
  kelvo::test::WriteFileBytes(dir / "old.xml", kFiles);

  AcdSeeCatalog assets;
  ASSERT_TRUE(assets.Load((dir / "new.xml").string()));
  EXPECT_EQ(assets.LoadedFormat(), AcdSeeCatalog::kAssetRecords);
  ASSERT_EQ(assets.Assets().size(), 3u);
  const AcdSeeAssetRecord& first = assets.Assets()[0];
  EXPECT_EQ(first.caption, L"Fish & Chips");
  EXPECT_EQ(first.author, L"Ann");
  // The keyword "no" is missing because its tag is in lower case: unlike the older dialect, this
  // one is matched by exact case.
  EXPECT_EQ(first.keywords, (std::vector<std::wstring>{L"sea", L"sky <blue>"}));
  EXPECT_EQ(first.rating, 3);
  EXPECT_EQ(assets.Assets()[1].rating, 0) << "a rating past 5";
  EXPECT_EQ(assets.Assets()[2].rating, 0) << "a rating that is no number";

  AcdSeeCatalog files;
  ASSERT_TRUE(files.Load((dir / "old.xml").string()));
  EXPECT_EQ(files.LoadedFormat(), AcdSeeCatalog::kFileRecords);
  ASSERT_EQ(files.Files().size(), 2u);
  // Texts of the older dialect stay UTF-8 in narrow strings, while those of the newer one are
  // wide.
  EXPECT_EQ(files.Files()[0].description, "Caf\xC3\xA9 & bar");
  EXPECT_EQ(files.Files()[1].relative_filename, "b.jpg");

  // A file that cannot be opened keeps what was loaded.
  EXPECT_FALSE(files.Load((dir / "missing.xml").string()));
  EXPECT_EQ(files.Files().size(), 2u);
}

// DetectFormat and Parse are checked separately since they can disagree: a catalogue without its
// declaration is detected as kOtherText and still gives records, while a declared file with
// another root is detected as kFileRecords and gives none.
TEST(AcdSeeCatalog, TextsOfNeitherDialectGiveNoRecords) {
  const struct Case {
    const char* what;
    std::string bytes;
    AcdSeeCatalog::Format format;
    bool records;
  } cases[] = {
      {"an older catalogue without its declaration", "<ACDDatabase><ACDFile><RelativeFilename>a</RelativeFilename></ACDFile></ACDDatabase>",
       AcdSeeCatalog::kOtherText, true},
      {"another root element", "<?xml version=\"1.0\" encoding=\"utf-8\"?><Other><ACDFile/></Other>",
       AcdSeeCatalog::kFileRecords, false},
      {"a newer catalogue of version 1.3", Utf16Le("<ACDDB Version=\"1.3.0\"><Asset/></ACDDB>"),
       AcdSeeCatalog::kOtherText, false},
      {"a newer catalogue in UTF-8", "<ACDDB Version=\"1.4.0\"><Asset/></ACDDB>", AcdSeeCatalog::kOtherText, false},
      {"text that is not well-formed", Utf16Le("<ACDDB Version=\"1.5.0\"><Asset></ACDDB>"),
       AcdSeeCatalog::kAssetRecords, false},
      {"an entity declared", "<!DOCTYPE a [<!ENTITY x \"y\">]><ACDDatabase><ACDFile/></ACDDatabase>",
       AcdSeeCatalog::kOtherText, false},
  };
  for (const Case& c : cases) {
    // A new catalogue for each case keeps the records of one from reaching the next.
    AcdSeeCatalog catalog;
    EXPECT_EQ(AcdSeeCatalog::DetectFormat(c.bytes), c.format) << c.what;
    EXPECT_EQ(catalog.Parse(c.bytes), c.records) << c.what;
  }
}

TEST(AcdSeeCatalog, PhotosMatchOnlyTheirWholePath) {
  AcdSeeCatalog assets;
  ASSERT_TRUE(assets.Parse(Utf16Le(kAssets)));
  // The key is the folder without its bracketed prefix, followed by the name, compared without
  // regard to case: "<Local\0123ABCD>\Photos\2009\" and "a.jpg" are found by "\Photos\2009\A.JPG".
  // The record in "C:\odd\" has no such prefix and is not found with its drive or without it.
  const struct Case {
    const wchar_t* key;
    const wchar_t* name;  // null: no record
  } asset_cases[] = {
      {L"\\Photos\\2009\\A.JPG", L"a.jpg"},
      {L"\\srv\\b\\b.jpg", L"b.jpg"},
      {L"", nullptr},
      {L"\\Photos\\2009\\a.jp", nullptr},
      {L"\\Photos\\2009\\a.jpg.bak", nullptr},
      {L"C:\\odd\\c.jpg", nullptr},
      {L"\\odd\\c.jpg", nullptr},
  };
  for (const auto& c : asset_cases) {
    const AcdSeeAssetRecord* found = assets.FindAsset(c.key);
    // The word "none" stands for a null result on both sides, so one comparison covers hits and
    // misses.
    EXPECT_EQ(found ? found->name : L"none", c.name ? c.name : L"none") << kp::WideToUtf8(c.key);
  }

  AcdSeeCatalog files;
  ASSERT_TRUE(files.Parse(kFiles));
  // Comparing addresses shows that the result points into the catalogue's own list and is no copy,
  // so it must not be used after that list is gone.
  EXPECT_EQ(files.FindFile("SUB\\A.JPG"), &files.Files()[0]);
  EXPECT_EQ(files.FindFile("b.jpg"), &files.Files()[1]);
  EXPECT_EQ(files.FindFile(""), nullptr);
  EXPECT_EQ(files.FindFile("b.jpg.bak"), nullptr);
  EXPECT_EQ(files.FindFile("b.jp"), nullptr);
}

TEST(AcdSeeCatalog, KeywordsAndDatesAreSplitAndRead) {
  // Commas and semicolons both separate, and empty parts are dropped. Spaces are removed only in
  // front of a keyword, so "  sun " becomes "sun " with its last space kept.
  EXPECT_EQ(AcdSeeCatalog::SplitKeywords("sea, sky;;  sun "), (std::vector<std::string>{"sea", "sky", "sun "}));
  // Line breaks separate too, and the trailing comma adds no empty keyword.
  EXPECT_EQ(AcdSeeCatalog::SplitKeywords("a\r\nb\n,"), (std::vector<std::string>{"a", "b"}));

  const struct Case {
    const wchar_t* text;
    std::optional<AcdSeeDate> date;
  } asset_dates[] = {
      {L"20090614 18:05:33.250", AcdSeeDate{2009, 6, 14, 18, 5, 33, 250}},
      {L"20090614 18:05", AcdSeeDate{2009, 6, 14, 18, 5, 0, 0}},
      {L"20090614 18", std::nullopt},
      {L"", std::nullopt},
  };
  // Hours and minutes are required, while missing seconds and milliseconds read as 0: "20090614
  // 18:05" is accepted and "20090614 18" is not.
  for (const Case& c : asset_dates) EXPECT_EQ(AcdSeeCatalog::ParseAssetDate(c.text), c.date) << c.text;
  // The older dialect puts the day first, so 14:6:2009 is 14 June; a date without a time is
  // refused.
  EXPECT_EQ(AcdSeeCatalog::ParseFileDate("14:6:2009 18:05"), (AcdSeeDate{2009, 6, 14, 18, 5, 0, 0}));
  EXPECT_EQ(AcdSeeCatalog::ParseFileDate("14:6:2009"), std::nullopt);
}

}  // namespace
