// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/pdf/pdf_object_reader.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <tuple>

#include "klu/acquire/pdf/tests/pdf_test_files.h"
#include "tests/support/test_support.h"

namespace {

using kelvo::test::MakeTempDir;
using kelvo::test::RunProgram;
using kelvo::test::WriteFileBytes;

// A reader over the bytes, scanned.
class ScannedBytes {
 public:
  // Writes the bytes to a fresh temporary directory, opens them and scans at once, so a test can
  // go straight to the rows. The scan's result is kept in `scanned` instead of being checked here,
  // because OddHeadersAndValues needs a scan that finds nothing.
  explicit ScannedBytes(const std::string& bytes) {
    path_ = MakeTempDir() / "file.pdf";
    WriteFileBytes(path_, bytes);
    EXPECT_TRUE(reader.OpenPDFObjectReader(path_.string(), nullptr));
    scanned = reader.ScanPDFObjects();
  }
  // Dereferences the pointer unchecked: ask only for rows that have a dictionary, since a row may
  // hold a null one.
  const PDFDictionary& Dictionary(size_t row) const { return *reader.Row(row).dictionary; }
  std::filesystem::path path_;
  CPDFObjectReader reader;
  bool scanned = false;
};

// The independent side of the comparison: qpdf reads the file's cross-reference table, while the
// reader scans the bytes for object headers.
std::set<std::tuple<uint64_t, uint64_t, int64_t>> QpdfObjectTable(const std::filesystem::path& pdf) {
  const auto run = RunProgram("/usr/bin/qpdf", {"--show-xref", pdf.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::set<std::tuple<uint64_t, uint64_t, int64_t>> table;
  // "4/0: uncompressed; offset = 210" becomes (4, 0, 210). Lines of another form, such as those
  // for objects inside object streams, do not match and are left out.
  const std::regex line(R"((\d+)/(\d+): uncompressed; offset = (\d+))");
  for (std::sregex_iterator it(run.out.begin(), run.out.end(), line), end; it != end; ++it) {
    table.emplace(std::stoull((*it)[1]), std::stoull((*it)[2]), std::stoll((*it)[3]));
  }
  return table;
}

TEST(PdfObjectReader, FindsTheObjectsThatQpdfListsInItsCrossReferenceTable) {
  const auto dir = MakeTempDir();
  ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "64x48", "gradient:red-blue", (dir / "a.jpg").string()}).exit_code,
            0);
  ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "30x20", "plasma:", (dir / "b.png").string()}).exit_code, 0);
  ASSERT_EQ(RunProgram("/usr/bin/img2pdf",
                       {(dir / "a.jpg").string(), (dir / "b.png").string(), "-o", (dir / "made.pdf").string()})
                .exit_code,
            0);
  // Two by two grey pixels of 8 bits need 4 bytes, hence "abcd".
  WriteFileBytes(dir / "hand.pdf",
                 pdf_test::MakePdf({{"/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray", "abcd"}}));
  for (const char* name : {"made.pdf", "hand.pdf"}) {
    CPDFObjectReader reader;
    ASSERT_TRUE(reader.OpenPDFObjectReader((dir / name).string(), nullptr));
    ASSERT_TRUE(reader.ScanPDFObjects());
    // A set, since the reader's row order need not be that of qpdf's listing.
    std::set<std::tuple<uint64_t, uint64_t, int64_t>> rows;
    for (size_t i = 0; i < reader.RowCount(); ++i) {
      rows.emplace(reader.Row(i).number, reader.Row(i).generation, reader.Row(i).headerOffset);
    }
    const auto expected = QpdfObjectTable(dir / name);
    // Guards the comparison below: a change in qpdf's wording would leave the expected table
    // empty.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(rows, expected) << name;
  }
}

TEST(PdfObjectReader, ReadsHeadersDictionariesAndStreamsWithoutWhiteSpace) {
  // The three streams begin after LF, CR LF and a lone CR, and the first dictionary has a nested
  // array and an escaped parenthesis.
  const std::string file =
      "%PDF-1.4\n7 0 obj<</Length 3/Filter/FlateDecode/W[1 2[3]]/N (a\\)b)>>stream\nabc\nendstream "
      "endobj 8 0 obj<</A 1>>stream\r\nxyz\nendstream\nendobj\n9 0 obj <</B/C>> stream\rqq endstream"
      " endobj";
  ScannedBytes scanned(file);
  ASSERT_EQ(scanned.reader.RowCount(), 3u);
  const PDFObjectEntry& first = scanned.reader.Row(0);
  EXPECT_EQ(first.number, 7u);
  // The header offset is that of the object number's first digit, here 9, just after "%PDF-1.4"
  // and its line feed.
  EXPECT_EQ(first.headerOffset, static_cast<int64_t>(file.find("7 0 obj")));
  EXPECT_EQ(first.streamOffset, static_cast<int64_t>(file.find("abc")));
  EXPECT_EQ(scanned.Dictionary(0).Get("/Length"), "3");
  EXPECT_EQ(scanned.Dictionary(0).Get("/Filter"), "/FlateDecode");
  // Values are kept as raw text: the inner bracket does not end the array, and below, the escaped
  // parenthesis does not end the string and keeps its backslash.
  EXPECT_EQ(scanned.Dictionary(0).Get("/W"), "[1 2[3]]");
  EXPECT_EQ(scanned.Dictionary(0).Get("/N"), "(a\\)b)");
  // Both bytes of CR LF belong to the keyword's line end, so the data starts at "x". The lone CR
  // of the next stream is skipped likewise.
  EXPECT_EQ(scanned.reader.Row(1).streamOffset, static_cast<int64_t>(file.find("xyz")));
  EXPECT_EQ(scanned.reader.Row(2).streamOffset, static_cast<int64_t>(file.find("qq")));
  EXPECT_EQ(scanned.Dictionary(2).Get("/B"), "/C");
}

TEST(PdfObjectReader, OddHeadersAndValues) {
  ScannedBytes scanned(
      "12345678901 0 obj <</X 1>> endobj\n"   // eleven digits: no header
      "3 0 obj <</ID <0A0B> /Y 2>> endobj\n"  // a hexadecimal string: no dictionary
      "4 0 obj % comment\n<</Z 3>> endobj\n"
      "5 0 obj <</Z 4>> stream\nnever ended\n");  // no endstream: the scan ends without a row
  // Only objects 3 and 4 make rows, as rows 0 and 1.
  ASSERT_EQ(scanned.reader.RowCount(), 2u);
  EXPECT_EQ(scanned.reader.Row(0).number, 3u);
  // An object without a usable dictionary still gets its row, so callers must test the pointer
  // first.
  EXPECT_EQ(scanned.reader.Row(0).dictionary, nullptr);
  EXPECT_EQ(scanned.Dictionary(1).Get("/Z"), "3");
  ScannedBytes empty("no objects here at all");
  EXPECT_FALSE(empty.scanned);
}

TEST(PdfObjectReader, ResolvesReferencesToTheFirstDefinition) {
  ScannedBytes scanned(
      "1 0 obj <</Width 2 0 R /ColorSpace [/ICCBased 3 0 R]>> endobj\n"
      "2 0 obj 640 endobj\n"
      "3 0 obj <</N 3 /Alternate /DeviceRGB /Length 4>> stream\nabcd\nendstream endobj\n"
      "2 0 obj 800 endobj\n"
      "4 0 obj [/Indexed /DeviceRGB 1 (\\(\\)ab)] endobj\n");
  // Both definitions of object 2 keep a row: the numbers run 1, 2, 3, 2, 4.
  ASSERT_EQ(scanned.reader.RowCount(), 5u);
  // The result is a row index, not an object number: row 1 holds 640, the later row 3 holds 800.
  EXPECT_EQ(scanned.reader.FindPDFObject("2 0 R"), std::optional<size_t>(1));
  EXPECT_EQ(scanned.reader.ResolvePDFValue(scanned.Dictionary(0).Get("/Width")), "640");
  // Text that is no reference comes back unchanged, while a reference to an absent object gives no
  // value.
  EXPECT_EQ(scanned.reader.ResolvePDFValue("/DeviceGray"), "/DeviceGray");
  EXPECT_EQ(scanned.reader.ResolvePDFValue("9 0 R"), std::nullopt);
  // A stream object is replaced by its dictionary alone; the data "abcd" stays out.
  EXPECT_EQ(scanned.reader.ExpandPDFReferences(scanned.Dictionary(0).Get("/ColorSpace")),
            "[/ICCBased <</N 3 /Alternate /DeviceRGB /Length 4>>]");
  EXPECT_EQ(scanned.reader.ResolvePDFValue("4 0 R"), "[/Indexed /DeviceRGB 1 (\\(\\)ab)]");
  // One reference that cannot be resolved fails the whole expansion instead of staying in the
  // text.
  EXPECT_EQ(scanned.reader.ExpandPDFReferences("[/Indexed 9 0 R 1 <00>]"), std::nullopt);
}

// A cycle, and a text of more small references than the bound of replacements, end the
// expansion; so does a fan-out of 420 replacements that would grow to 2 MB.
// A cycle, and a text of more small references than the bound of replacements, end the
// expansion; so does a fan-out of 420 replacements that would grow to 2 MB.
TEST(PdfObjectReader, ExpansionOfCyclesAndFanOutsIsBounded) {
  // Object 3 names object 4 twenty times, and that names object 5 twenty times: 400 copies of
  // 5,002 bytes, about 2 MB.
  std::string fanOut = "3 0 obj [";
  for (int i = 0; i < 20; ++i) fanOut += "4 0 R ";
  fanOut += "] endobj\n4 0 obj [";
  for (int i = 0; i < 20; ++i) fanOut += "5 0 R ";
  fanOut += "] endobj\n5 0 obj (" + std::string(5000, 'x') + ") endobj\n";
  // Object 1 contains itself; objects 2 and 6 contain each other, a cycle that shows only at the
  // second step.
  ScannedBytes scanned(
      "1 0 obj [/Indexed 1 0 R 255 <00>] endobj\n"
      "2 0 obj [/Indexed 6 0 R] endobj\n6 0 obj [2 0 R] endobj\n9 0 obj (a) endobj\n" +
      fanOut);
  std::string many;
  for (int i = 0; i < CPDFObjectReader::kMaxExpansionReplacements; ++i) many += "9 0 R ";
  // The bound is inclusive: exactly kMaxExpansionReplacements references pass, and one more fails.
  EXPECT_TRUE(scanned.reader.ExpandPDFReferences(many));
  EXPECT_EQ(scanned.reader.ExpandPDFReferences(many + "9 0 R"), std::nullopt);
  EXPECT_EQ(scanned.reader.ExpandPDFReferences("1 0 R"), std::nullopt);
  EXPECT_EQ(scanned.reader.ExpandPDFReferences("2 0 R"), std::nullopt);
  EXPECT_EQ(scanned.reader.ExpandPDFReferences("3 0 R"), std::nullopt);
  const auto one = scanned.reader.ExpandPDFReferences("[4 0 R]");
  ASSERT_TRUE(one);
  EXPECT_LE(one->size(), CPDFObjectReader::kMaxExpandedSize);
  // A single level of the fan-out still fits: 20 strings of 5,002 bytes with their parentheses
  // make 100,040 bytes, so the failure above comes from the second level.
  EXPECT_GT(one->size(), 20u * 5000u);
}

TEST(PdfObjectReader, ReferenceTextHelpers) {
  size_t rIndex = 0;
  EXPECT_TRUE(IsPDFReference("12 0 R", &rIndex));
  // The index points at the "R" itself: "12 0 " takes positions 0 to 4.
  EXPECT_EQ(rIndex, 5u);
  EXPECT_FALSE(IsPDFReference("12 R"));
  EXPECT_FALSE(IsPDFReference("12 0 obj"));
  // The number in the array is the highest index, so the count is one more: 255 gives 256.
  EXPECT_EQ(GetIndexedColorCount("[/Indexed /DeviceRGB 255 <00>]"), 256);
  // The base colour space is a reference here, and its 7 and 0 must not be taken for the highest
  // index, which is 15.
  EXPECT_EQ(GetIndexedColorCount("[/Indexed 7 0 R 15 9 0 R]"), 16);
  const auto last = FindLastPDFReference("[/Indexed 7 0 R 15 19 0 R]");
  ASSERT_TRUE(last);
  // The 15 before it is the highest index and not part of the reference: "19 0 R" starts at 19 and
  // is 6 characters long.
  EXPECT_EQ(last->start, 19u);
  EXPECT_EQ(last->length, 6u);
}

TEST(PdfObjectReader, EncryptionIsSeenInTheTrailerOfEitherWindow) {
  const auto dir = MakeTempDir();
  const std::string plain =
      pdf_test::MakePdf({{"/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "a"}});
  WriteFileBytes(dir / "plain.pdf", plain);
  ASSERT_EQ(RunProgram("/usr/bin/qpdf", {"--encrypt", "user", "owner", "256", "--", (dir / "plain.pdf").string(),
                                         (dir / "locked.pdf").string()})
                .exit_code,
            0);
  // More than two windows: the trailer stands only in the last megabyte.
  std::string large = plain;
  // The filler is one comment line of 3,145,728 letters. The cross-reference offsets are not
  // adjusted to it, so this file serves only the trailer check.
  large.insert(large.find("4 0 obj"), "% " + std::string(3 << 20, 'p') + "\n");
  const size_t trailer = large.rfind("trailer");
  // The first ">>" after the keyword closes the trailer, because MakePdf writes no nested
  // dictionary there.
  large.insert(large.find(">>", trailer), " /Encrypt 99 0 R");
  WriteFileBytes(dir / "large.pdf", large);
  // "/Encrypt" only before the trailer keyword does not count.
  std::string before = plain;
  before.insert(before.find("4 0 obj"), "% /Encrypt\n");
  WriteFileBytes(dir / "before.pdf", before);
  const std::pair<const char*, bool> cases[] = {
      {"plain.pdf", false}, {"locked.pdf", true}, {"large.pdf", true}, {"before.pdf", false}};
  for (const auto& [name, encrypted] : cases) {
    CPDFObjectReader reader;
    // Opening succeeds for the encrypted file too; only IsPDFEncrypted tells the two kinds apart.
    ASSERT_TRUE(reader.OpenPDFObjectReader((dir / name).string(), nullptr));
    EXPECT_EQ(reader.IsPDFEncrypted(), encrypted) << name;
  }
}

}  // namespace
