// SPDX-License-Identifier: GPL-3.0-or-later
// Catalogues of both dialects imported into real photos made by ImageMagick, the values read
// back by exiftool: which photo takes which record, what the choices write, and the older
// dialect's catalogues in the photos' own folders.
#include "klu/dialogs/catalog_import/catalog_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_info_files.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Checks ImportCatalog on real files: photos are made by one program, catalogues are parsed from
// bytes in memory, and the tags are read back by another program, independently of the code that
// wrote them. The first test covers whole-path records under several choices, the second relative
// paths and the catalogues beside the photos. The fixture's Photo, Catalogue and Tags are the
// three stages both tests go through, all below root_.
std::string Utf16Le(std::string_view text) {
  // The byte order mark of little-endian UTF-16.
  std::string bytes = "\xFF\xFE";
  // The braces make a string of two bytes, the character and a zero. That is right for ASCII text,
  // which is all the caller passes.
  for (char c : text) bytes += std::string{c, '\0'};
  return bytes;
}

class CatalogImport : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = kelvo::test::MakeTempDir("catalog-import") / "photos";
    // Creates the photos' folder and the one below it in a single call.
    fs::create_directories(root_ / "sub");
  }
  std::wstring Photo(const std::string& name) {
    const fs::path path = root_ / name;
    const auto run = kelvo::test::RunProgram("/usr/bin/env", {"convert", "-size", "8x8", "xc:gray", path.string()});
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return kp::Utf8ToWide(path.string());
  }
  // The photo's tags as exiftool prints them, one "Group:Tag: value" a line.
  static std::string Tags(const std::wstring& photo) {
    // The separator joins the entries of a list tag, so two keywords print as "sea|sky". Just the
    // named tags are asked for, and a photo with none of them prints nothing.
    const auto run = kelvo::test::RunProgram(
        "/usr/bin/exiftool", {"-s", "-G1", "-XMP-dc:Title", "-XMP-dc:Creator", "-XMP-dc:Description", "-XMP-dc:Subject",
                              "-XMP-exif:DateTimeOriginal", "-sep", "|", "-XMP-xmp:Rating", kp::WideToUtf8(photo)});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return run.out;
  }
  AcdSeeCatalog Catalogue(const std::string& bytes) {
    AcdSeeCatalog catalogue;
    EXPECT_TRUE(catalogue.Parse(bytes));
    return catalogue;
  }

  fs::path root_;
};

// The photos' folder in the catalogue's form, with backslashes.
std::string CatalogueFolder(const fs::path& folder) {
  // The final slash lets a record's folder and name be joined without another separator.
  std::string text = folder.string() + "/";
  for (char& c : text) c = c == '/' ? '\\' : c;
  return text;
}

TEST_F(CatalogImport, NewerCataloguesWriteTheChosenValuesIntoPhotosOfTheirWholePath) {
  const std::string folder = CatalogueFolder(root_);
  // The records probe the matching: the folders begin with a bracketed prefix that is no part of
  // the photo's path, "A.JPG" has to fit a.jpg, and "c" must not fit c.jpg. The rating 9 of the
  // first record appears in no expected result, while the 3 of the second does.
  const std::string assets =
      "<ACDDB Version=\"1.4.0\"><Asset><Folder>&lt;Local\\0123ABCD&gt;" + folder + "</Folder><Name>A.JPG</Name>"
      "<Caption>Fish &amp; Chips</Caption><Author>Ann</Author><Notes>Note</Notes>"
      "<DBDate>20090614 18:05:33.250</DBDate><Rating>9</Rating><AssetKeywordList><AssetKeyword>sea</AssetKeyword>"
      "<AssetKeyword>sky</AssetKeyword></AssetKeywordList></Asset>"
      "<Asset><Folder>&lt;Remote\\&gt;" + folder + "</Folder><Name>b.jpg</Name><Author>Bo</Author>"
      "<DBDate>20090614 18:05</DBDate><Rating>3</Rating></Asset>"
      "<Asset><Folder>&lt;Remote\\&gt;" + folder + "</Folder><Name>c</Name><Author>C</Author></Asset></ACDDB>";
  const AcdSeeCatalog catalogue = Catalogue(Utf16Le(assets));
  const struct Case {
    const char* what;
    // Rows fill it by position: author, date, description, keywords, notes, join. The second row
    // thus turns on author and keywords and turns joining off; an empty pair of braces takes the
    // defaults, which are all true.
    CatalogImportChoice choice;
    std::string a, b;  // the tags of a.jpg and b.jpg afterwards
    // Photos written: the last row gives 1 because only the record of b.jpg still has something to
    // give, its rating.
    int written;
  } cases[] = {
      {"everything",
       {},
       "[XMP-dc]        Title                           : Fish & Chips\n"
       "[XMP-dc]        Creator                         : Ann\n"
       "[XMP-dc]        Description                     : Note\n"
       "[XMP-dc]        Subject                         : old|sea|sky\n"
       "[XMP-exif]      DateTimeOriginal                : 2009:06:14 18:05:33.250\n",
       "[XMP-dc]        Creator                         : Bo\n"
       "[XMP-dc]        Subject                         : old\n"
       "[XMP-exif]      DateTimeOriginal                : 2009:06:14 18:05:00\n"
       "[XMP-xmp]       Rating                          : 3\n",
       2},
      {"the author alone, keywords replaced",
       {true, false, false, true, false, false},
       "[XMP-dc]        Creator                         : Ann\n"
       "[XMP-dc]        Subject                         : sea|sky\n",
       "[XMP-dc]        Creator                         : Bo\n"
       "[XMP-dc]        Subject                         : old\n"
       "[XMP-xmp]       Rating                          : 3\n",
       2},
      {"nothing but a rating", {false, false, false, false, false, false}, "[XMP-dc]        Subject                         : old\n",
       "[XMP-dc]        Subject                         : old\n"
       "[XMP-xmp]       Rating                          : 3\n",
       1},
  };
  for (const Case& c : cases) {
    // The photos are made anew for each row, so that no values of the row before remain in them.
    fs::remove_all(root_);
    fs::create_directories(root_);
    std::vector<std::wstring> photos = {Photo("a.jpg"), Photo("b.jpg"), Photo("c.jpg")};
    for (const std::wstring& photo : photos) {
      // Gives each photo the keyword "old", which tells joining from replacing. The literal's own
      // final zero follows the written one and ends the list.
      ASSERT_NE(KimSetImageTextDataW(photo.c_str(), nullptr, nullptr, nullptr, nullptr, L"old\0", nullptr, 0,
                                     kKimTextKeywords),
                0);
    }
    // The browser's folder is empty because whole-path records do not use it.
    const CatalogImportResult result = ImportCatalog(catalogue, L"", photos, c.choice);
    EXPECT_EQ(result.written, c.written) << c.what;
    EXPECT_EQ(result.catalogues, 1) << c.what;
    EXPECT_EQ(Tags(photos[0]), c.a) << c.what;
    // The record of b.jpg has no keywords, so "old" stays even in the row that replaces them.
    EXPECT_EQ(Tags(photos[1]), c.b) << c.what;
    EXPECT_EQ(Tags(photos[2]), "[XMP-dc]        Subject                         : old\n") << c.what << ": c is no c.jpg";
  }
}

TEST_F(CatalogImport, OlderCataloguesMatchPathsBelowTheFolderAndNamesInEachFolder) {
  // Two photos named b.jpg in different folders show whether a name finds a record outside its own
  // folder.
  const std::wstring subA = Photo("sub/a.jpg"), rootB = Photo("b.jpg"), subB = Photo("sub/b.jpg");
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
  // The catalogue beside b.jpg, found by name and without regard to case. Its keyword text has an
  // empty entry between two semicolons and blanks around "sun"; its date puts the day before the
  // month.
  kelvo::test::WriteFileBytes(root_ / "ACDDatabase.xml",
                              declaration + "<ACDDatabase><ACDFile><RelativeFilename>B.jpg</RelativeFilename>"
                                            "<Description>Root B</Description><Keywords>sea, sky;;  sun </Keywords>"
                                            "<Date>14:6:2009 18:05</Date></ACDFile></ACDDatabase>");
  // Backslashes in these names make it a catalogue of relative paths. The record "sub\a" comes
  // first and merely begins the path of sub/a.jpg, so its notes must not arrive there.
  const AcdSeeCatalog chosen =
      Catalogue(declaration + "<ACDDatabase>"
                              "<ACDFile><RelativeFilename>sub\\a</RelativeFilename><Notes>prefix</Notes></ACDFile>"
                              "<ACDFile><RelativeFilename>SUB\\a.jpg</RelativeFilename>"
                              "<Author>Caf\xC3\xA9 &amp; bar</Author></ACDFile></ACDDatabase>");
  // sub/a.jpg matches the chosen catalogue. The other two are left for their folders' own: b.jpg
  // finds its record in the root, then the folder "sub" has no catalogue and the root's records
  // must be gone before sub/b.jpg is looked up.
  const CatalogImportResult result =
      ImportCatalog(chosen, kp::Utf8ToWide(root_.string()), {rootB, subB, subA}, CatalogImportChoice{});
  // b.jpg and sub/a.jpg; sub/b.jpg finds no record and counts neither as written nor as unwritten.
  EXPECT_EQ(result.written, 2);
  EXPECT_EQ(result.catalogues, 2) << "the chosen one and that of the photos' folder";
  EXPECT_EQ(Tags(subA), "[XMP-dc]        Creator                         : Caf\xC3\xA9 & bar\n");
  // The date in the catalogue has no seconds and is written with 00.
  EXPECT_EQ(Tags(rootB), "[XMP-dc]        Title                           : Root B\n"
                         "[XMP-dc]        Subject                         : sea|sky|sun\n"
                         "[XMP-exif]      DateTimeOriginal                : 2009:06:14 18:05:00\n");
  // The short listing trims the blank that ends the last keyword: JSON keeps it.
  const auto json = kelvo::test::RunProgram("/usr/bin/exiftool", {"-j", "-sep", "|", "-XMP-dc:Subject", kp::WideToUtf8(rootB)});
  // Blanks before a keyword are dropped, but the one after "sun" stays.
  EXPECT_NE(json.out.find("\"Subject\": \"sea|sky|sun \""), std::string::npos) << json.out;
  EXPECT_EQ(Tags(subB), "") << "a folder without a catalogue takes no other folder's records";

  // Names without a folder, and no catalogue beside the photos.
  const AcdSeeCatalog names = Catalogue(declaration + "<ACDDatabase><ACDFile><RelativeFilename>a.jpg</RelativeFilename>"
                                                      "<Author>X</Author></ACDFile></ACDDatabase>");
  // The record's name equals the photo's, yet a catalogue of bare names is not consulted itself;
  // just the one in the photo's folder would be, and "sub" has none.
  const CatalogImportResult none = ImportCatalog(names, kp::Utf8ToWide(root_.string()), {subA}, {});
  // The 0 is what makes the dialog tell the user that no catalogue was found, where a summary
  // would otherwise appear.
  EXPECT_EQ(none.catalogues, 0);
  EXPECT_EQ(none.written, 0);
}

}  // namespace
