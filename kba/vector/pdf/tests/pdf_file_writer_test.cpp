// SPDX-License-Identifier: GPL-3.0-or-later
// The PDF writer's file: its header, information dictionary, page tree, cross-reference table and
// lengths, read back by qpdf and pdfinfo; numbers under a decimal-comma locale; and a failed or
// cancelled export that leaves the earlier file as it was.
#include <sys/resource.h>

#include <clocale>
#include <csignal>

#include "kba/vector/pdf/tests/pdf_test_support.h"

namespace {

using pdf_test::Bytes;
using pdf_test::MakeWriter;

// Writes small documents through the PDF writer and checks the result twice over: as raw bytes
// where exact layout matters, and through outside tools where the meaning does. Each test works in
// fresh temporary folders and takes a writer through BeginPage, drawing, EndPage and Finish, whose
// result tells whether the file was written. Two tests also change state of the whole process, the
// numeric locale and the file size limit, and put it back before they compare results.
const RECT kPage{0, 0, 425, 300};

TEST(PdfFile, EmptyAndOnePageDocumentsHaveTheirPageTreesAndReadBack) {
  const auto folder = kelvo::test::MakeTempDir("pdf");
  {
    const auto empty = folder / "empty.pdf";
    ASSERT_EQ(MakeWriter(empty)->Finish(), EXPORT_OK);
    const std::string bytes = Bytes(empty);
    // 18 characters: nine for the version line, then a percent sign, six bytes above 127 that mark
    // the file as binary to transfer tools, and two line ends.
    EXPECT_EQ(bytes.substr(0, 18), "%PDF-1.3\n%\xFA\x9E\xED\x9A\xED\xF8\n\n");
    EXPECT_NE(bytes.find("\t/Count 0\n\t/Kids\n\t[\n\t]\n"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.substr(bytes.size() - 6), "\n%%EOF");
    EXPECT_EQ(pdf_test::QpdfProblems(empty), "");
  }
  const auto one = folder / "one page.pdf";
  auto writer = MakeWriter(one);
  ASSERT_EQ(writer->BeginPage(kPage, kPage), EXPORT_OK);
  // The low byte of a colour is red, so 0x0000FF has to come out as "1.0000 0.0000 0.0000 rg".
  writer->SetFillColor(0x0000FF);
  writer->Rectangle(10, 20, 110, 70);
  ASSERT_EQ(writer->EndPage(), EXPORT_OK);
  ASSERT_EQ(writer->Finish(), EXPORT_OK);
  const std::string bytes = Bytes(one);
  // The placeholder of a short length keeps its spaces behind the number.
  const std::string length = PdfInt(static_cast<int64_t>(pdf_test::PageContent(one).size()));
  // The number and its padding fill nine characters. The content expected at the end of this test
  // is 114 bytes long, so "114" is followed by six spaces.
  EXPECT_NE(bytes.find("<<\n\t/Length " + length + std::string(9 - length.size(), ' ') + "\n>>\nstream\n"),
            std::string::npos);
  EXPECT_NE(bytes.find("\t/Kids [5 0 R]\n"), std::string::npos) << bytes;
  // Six entries cover objects 0 to 5, the page being object 5. Entry 0 is the head of the free
  // list, and the two-character line end brings each entry to the 20 bytes the format demands.
  EXPECT_NE(bytes.find("xref\n0 6\n0000000000 65535 f\r\n"), std::string::npos);
  EXPECT_EQ(pdf_test::QpdfProblems(one), "");
  const auto info = pdf_test::Tool("pdfinfo", {one.string()});
  EXPECT_NE(info.out.find("Title:           one page\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos);
  EXPECT_NE(info.out.find("Page size:       425 x 300 pts"), std::string::npos);
  EXPECT_NE(info.out.find("Creator:         Kelvo PDF Library 2.141"), std::string::npos);
  EXPECT_NE(info.out.find("CreationDate:"), std::string::npos);
  // The first line turns the page upside down, since PDF counts y from the bottom: y 20 of the
  // drawing lands at 300 - 20 = 280.
  EXPECT_EQ(pdf_test::PageContent(one),
            "1.00 0 0 -1.00 0 300.00 cm\n1.0000 0.0000 0.0000 rg\n10.00 20.00 m\n110.00 20.00 l\n110.00 70.00 l\n"
            "10.00 70.00 l\nh\nf*\n");
}

TEST(PdfFile, TheInformationCarriesUnicodeTextsAndLeavesOutEmptyOnes) {
  const auto path = kelvo::test::MakeTempDir("pdf") / "x.pdf";
  // The last character lies beyond U+FFFF, so in UTF-16 it takes a surrogate pair; a writer that
  // cut each character to 16 bits would fail here.
  const std::wstring title = L"Fjällräven 写真 \U0001F600";
  std::unique_ptr<CExportPDF, pdf_test::WriterDeleter> writer(CExportPDFExporter(
      kp::Utf8ToWide(path.string()).c_str(), 0, 0, nullptr, 0, nullptr, title.c_str(), L"", L"k1 k2", L"Ann", L""));
  writer->BeginPage(kPage, kPage);
  writer->EndPage();
  ASSERT_EQ(writer->Finish(), EXPORT_OK);
  const auto info = pdf_test::Tool("pdfinfo", {path.string()});
  EXPECT_NE(info.out.find("Title:           " + kp::WideToUtf8(title) + "\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Keywords:        k1 k2\n"), std::string::npos);
  EXPECT_NE(info.out.find("Author:          Ann\n"), std::string::npos);
  const std::string bytes = Bytes(path);
  EXPECT_EQ(bytes.find("/Subject"), std::string::npos);
  EXPECT_EQ(bytes.find("/Producer"), std::string::npos);
}

TEST(PdfFile, NumbersKeepTheirDecimalPointUnderACommaLocale) {
  const std::filesystem::path locales = kelvo::test::MakeTempDir("locales");
  // The locale is built on the spot, so the test does not depend on which ones the machine has
  // installed. LOCPATH must be set before setlocale looks for it.
  const auto built = kelvo::test::RunProgram("/usr/bin/localedef",
                                             {"-i", "de_DE", "-f", "UTF-8", (locales / "de_DE.UTF-8").string()});
  ASSERT_EQ(built.exit_code, 0) << built.err;
  setenv("LOCPATH", locales.c_str(), 1);
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
  const auto path = kelvo::test::MakeTempDir("pdf") / "comma.pdf";
  auto writer = MakeWriter(path);
  // A drawing of 5950 x 8420 on a page of 595 x 842 gives the scale 0.10 in the expected
  // transform.
  writer->BeginPage({0, 0, 595, 842}, {0, 0, 5950, 8420});
  const tagFPOINT points[3] = {{1.25f, 2.5f}, {100.75f, 2.5f}, {50.5f, 80.125f}};
  writer->SetFillColor(0x336699);
  writer->Polygon(points, 3);
  writer->EndPage();
  // Finish runs while the comma locale is still in force, so the numbers it writes are tested too.
  // Its result is only checked after the locale is restored, because a failing ASSERT leaves the
  // test at once and would pass the comma on to later tests.
  const EXPORT_ERROR finished = writer->Finish();
  std::setlocale(LC_NUMERIC, "C");
  unsetenv("LOCPATH");
  ASSERT_EQ(finished, EXPORT_OK);
  // 0x336699 splits into red 0x99, green 0x66 and blue 0x33, or 153, 102 and 51 of 255: 0.6, 0.4
  // and 0.2. The y of 80.125 is an exact tie in binary and comes out with the even digit, 80.12.
  EXPECT_EQ(pdf_test::PageContent(path),
            "0.10 0 0 -0.10 0 842.00 cm\n0.6000 0.4000 0.2000 rg\n1.25 2.50 m\n100.75 2.50 l\n50.50 80.12 l\nh\nf*\n");
}

TEST(PdfFile, ContentIsDeflatedFastAndRawDataAtTheChosenLevel) {
  const auto path = kelvo::test::MakeTempDir("pdf") / "deflated.pdf";
  CompressionTypes types;
  types.content = 1;
  types.true_colour = 1;
  // Only the image is expected to follow this level; the page content stays at the fastest one.
  types.level = 9;
  const HIMAGE photo = KIMCreateImage(64, 64, 24);
  {
    auto writer = MakeWriter(path, &types);
    writer->BeginPage(kPage, kPage);
    writer->PlaceImage(photo, {0, 0, 64, 64}, 0);
    writer->EndPage();
    ASSERT_EQ(writer->Finish(), EXPORT_OK);
  }
  KIMDeleteImage(photo);
  EXPECT_EQ(pdf_test::QpdfProblems(path), "");
  const std::string bytes = Bytes(path);
  // zlib's header names the level: 78 01 the fastest, 78 DA the best
  const std::string stream = ">>\nstream\n";
  // The page content is the first stream in the file and the image the second, so the next search
  // starts one character further on.
  const size_t content = bytes.find(stream);
  const size_t image = bytes.find(stream, content + 1);
  ASSERT_NE(image, std::string::npos);
  EXPECT_EQ(bytes.substr(content + stream.size(), 2), "\x78\x01");
  EXPECT_EQ(bytes.substr(image + stream.size(), 2), "\x78\xDA");
}

TEST(PdfFile, AFailedOrCancelledExportKeepsTheEarlierFile) {
  const auto folder = kelvo::test::MakeTempDir("pdf");
  const auto path = folder / "kept.pdf";
  kelvo::test::WriteFileBytes(path, "the earlier file");
  {
    auto writer = MakeWriter(path);
    writer->BeginPage(kPage, kPage);
    writer->EndPage();
    writer->Cancelled = true;
    // Cancelling is not an error: Finish answers EXPORT_OK although the target has not been
    // replaced.
    EXPECT_EQ(writer->Finish(), EXPORT_OK);
  }
  EXPECT_EQ(Bytes(path), "the earlier file");
  // A disk that fills up: writes past 20000 bytes fail as on a full disk.
  const HIMAGE photo = KIMCreateImage(200, 200, 24);
  rlimit old_limit{};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  // By default the signal for passing the size limit ends the process. Ignored, it lets the write
  // fail with an error the writer can report.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old_limit;
  // Only the soft limit is lowered; the hard one stays, so the old value can be set again without
  // privileges. The image's 200 x 200 pixels of 3 bytes make 120000 bytes, well past 20000.
  small.rlim_cur = 20000;
  setrlimit(RLIMIT_FSIZE, &small);
  EXPORT_ERROR finished;
  {
    const CompressionTypes plain = pdf_test::Plain();
    auto writer = MakeWriter(path, &plain);
    writer->BeginPage(kPage, kPage);
    writer->PlaceImage(photo, {0, 0, 200, 200}, 0);
    writer->EndPage();
    finished = writer->Finish();
  }
  // The writer is already destroyed here, so its destructor ran under the limit too. The limit
  // holds for every file of the process and is lifted before anything else is written.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  KIMDeleteImage(photo);
  EXPECT_EQ(finished, EXPORT_ERR_WRITE);
  EXPECT_EQ(Bytes(path), "the earlier file");
  // Nothing of the attempts is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  // A file that cannot be made at all reports it.
  EXPECT_EQ(MakeWriter(folder / "missing" / "x.pdf")->Finish(), EXPORT_ERR_WRITE);
}

}  // namespace
