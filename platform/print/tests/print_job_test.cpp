// SPDX-License-Identifier: GPL-3.0-or-later
// Printer DCs and their jobs, printed for real through a private print server and read back
// with Poppler's tools, qpdf and the server's own records.
#include "platform/print/print_job.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"
#include "tests/support/pdf_pages.h"
#include "tests/support/print_server.h"
#include "tests/support/test_support.h"

namespace {

using kelvo::test::MakeTempDir;
using kelvo::test::PrintServer;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;

constexpr const char* kPpd = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

// A paper's size and unprintable margins in points, as the queue's PPD states them.
struct PpdPaper {
  double width = 0, height = 0, left = 0, bottom = 0, right = 0, top = 0;
};

PpdPaper ReadPpdPaper(const std::string& key) {
  std::ifstream in(kPpd);
  std::string line;
  PpdPaper paper;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  while (std::getline(in, line)) {
    if (line.rfind("*PaperDimension " + key + "/", 0) == 0) {
      std::sscanf(line.substr(line.find('"')).c_str(), "\"%lf %lf\"", &paper.width, &paper.height);
    } else if (line.rfind("*ImageableArea " + key + "/", 0) == 0) {
      std::sscanf(line.substr(line.find('"')).c_str(), "\"%lf %lf %lf %lf\"", &x0, &y0, &x1, &y1);
    }
  }
  paper.left = x0;
  paper.bottom = y0;
  paper.right = paper.width - x1;
  paper.top = paper.height - y1;
  return paper;
}

int PointsToPixels(double points, int dpi) { return static_cast<int>(points * dpi / 72.0 + 0.5); }

// What pdfinfo tells of a PDF.
struct PdfFacts {
  int pages = 0;
  double width = 0, height = 0;
  int rotation = 0;
  std::string title;
};

PdfFacts PdfInfo(const std::filesystem::path& pdf) {
  const kelvo::test::RunResult run = RunProgram("/usr/bin/pdfinfo", {pdf.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  PdfFacts facts;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon);
    const std::string value = line.substr(line.find_first_not_of(' ', colon + 1));
    if (key == "Pages") facts.pages = std::stoi(value);
    if (key == "Page rot") facts.rotation = std::stoi(value);
    if (key == "Title") facts.title = value;
    if (key == "Page size") std::sscanf(value.c_str(), "%lf x %lf", &facts.width, &facts.height);
  }
  return facts;
}

// A grey raster of a page of the PDF as pdftoppm draws it (the page's rotation applied).
using Grey = kelvo::test::GreyPage;

Grey Rasterise(const std::filesystem::path& pdf, int dpi, int page = 1) {
  Grey grey = kelvo::test::RasterisePage(pdf, dpi, page);
  EXPECT_GT(grey.width, 0) << "pdftoppm drew no page " << page;
  return grey;
}

// The bounding box of the dark pixels.
RECT DarkBox(const Grey& grey) {
  RECT box{grey.width, grey.height, 0, 0};
  for (int y = 0; y < grey.height; ++y) {
    for (int x = 0; x < grey.width; ++x) {
      if (grey.At(x, y) < 128) {
        box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
               std::max<LONG>(box.bottom, y + 1)};
      }
    }
  }
  return box;
}

void ExpectNear(const RECT& got, const RECT& want, int slack) {
  EXPECT_NEAR(got.left, want.left, slack);
  EXPECT_NEAR(got.top, want.top, slack);
  EXPECT_NEAR(got.right, want.right, slack);
  EXPECT_NEAR(got.bottom, want.bottom, slack);
}

DEVMODEW Settings(SHORT paper, SHORT orientation, SHORT copies, bool collate) {
  DEVMODEW devmode{};
  devmode.dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_COPIES | DM_COLLATE;
  devmode.dmPaperSize = paper;
  devmode.dmOrientation = orientation;
  devmode.dmCopies = copies;
  devmode.dmCollate = collate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
  return devmode;
}

// One page with a black block of one inch by half an inch at the printable area's corner.
int PrintBlockPage(HDC dc, LPCWSTR title, LPCWSTR output = nullptr) {
  const DOCINFOW info{sizeof(DOCINFOW), title, output, nullptr, 0};
  const int job = StartDocW(dc, &info);
  if (job <= 0) return job;
  EXPECT_GT(StartPage(dc), 0);
  const RECT block{0, 0, GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY) / 2};
  FillRect(dc, &block, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_GT(EndDoc(dc), 0);
  return job;
}

struct PaperCase {
  SHORT paper;
  const char* ppd_key;
  const char* media;
  SHORT orientation;
};

// Each paper and turn: the DC's geometry follows the queue's PPD, and the printed PDF has the
// copies, the sheet and the block where the printable area begins, turned with the paper.
TEST(PrintJobs, PagesArriveOnTheChosenPaperAndTurn) {
  PrintServer server(MakeTempDir("cups"));
  ASSERT_TRUE(server.Running());
  const PaperCase cases[] = {{DMPAPER_A4, "A4", "iso_a4_210x297mm", DMORIENT_PORTRAIT},
                             {DMPAPER_A4, "A4", "iso_a4_210x297mm", DMORIENT_LANDSCAPE},
                             {DMPAPER_LETTER, "Letter", "na_letter_8.5x11in", DMORIENT_PORTRAIT}};
  for (const PaperCase& c : cases) {
    SCOPED_TRACE(std::string(c.ppd_key) + (c.orientation == DMORIENT_LANDSCAPE ? " landscape" : " portrait"));
    const DEVMODEW devmode = Settings(c.paper, c.orientation, 2, true);
    HDC dc = CreateDCW(L"WINSPOOL", L"kelvo-pdf", nullptr, &devmode);
    ASSERT_NE(dc, nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    const PpdPaper ppd = ReadPpdPaper(c.ppd_key);
    const bool landscape = c.orientation == DMORIENT_LANDSCAPE;
    // Landscape content lies a quarter turn counter-clockwise on the sheet.
    const double left = landscape ? ppd.bottom : ppd.left;
    const double top = landscape ? ppd.left : ppd.top;
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), PointsToPixels(landscape ? ppd.height : ppd.width, dpi));
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), PointsToPixels(landscape ? ppd.width : ppd.height, dpi));
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), PointsToPixels(left, dpi));
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), PointsToPixels(top, dpi));
    const double across = landscape ? ppd.height - ppd.bottom - ppd.top : ppd.width - ppd.left - ppd.right;
    const double down = landscape ? ppd.width - ppd.left - ppd.right : ppd.height - ppd.bottom - ppd.top;
    EXPECT_NEAR(GetDeviceCaps(dc, HORZRES), PointsToPixels(across, dpi), 1);
    EXPECT_NEAR(GetDeviceCaps(dc, VERTRES), PointsToPixels(down, dpi), 1);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);

    const std::wstring title = L"Block on " + kp::Utf8ToWide(c.ppd_key);
    const int job = PrintBlockPage(dc, title.c_str());
    ASSERT_GT(job, 0);
    ASSERT_TRUE(DeleteDC(dc));
    ASSERT_TRUE(server.WaitUntilIdle());

    const PdfFacts facts = PdfInfo(server.OutputPath());
    EXPECT_EQ(facts.pages, 2);  // the copies, made by the server's filters
    const bool turned = facts.rotation % 180 != 0;
    EXPECT_NEAR(turned ? facts.height : facts.width, ppd.width, 1.0);
    EXPECT_NEAR(turned ? facts.width : facts.height, ppd.height, 1.0);
    EXPECT_EQ(turned, landscape);

    // The sheet as printed, portrait: the block's place at 150 dpi.
    const Grey page = Rasterise(server.OutputPath(), 150);
    ASSERT_EQ(page.width, PointsToPixels(ppd.width, 150));
    const int x = PointsToPixels(left, 150), y = PointsToPixels(top, 150);
    const RECT want = landscape ? RECT{y, page.height - x - 150, y + 75, page.height - x} : RECT{x, y, x + 150, y + 75};
    ExpectNear(DarkBox(page), want, 1);
    // The server lists the job as completed, and its page log has the job's copies, title and
    // paper: "<queue> <user> <job> [<time>] total <copies> - <host> <title> <media> <sides>".
    const std::string id = std::to_string(job);
    EXPECT_NE(server.Client("lpstat", {"-W", "completed", "-o"}).find("kelvo-pdf-" + id + " "), std::string::npos);
    const std::string log = server.PageLog();
    const std::string line = "kelvo-pdf " + std::string(getpwuid(getuid())->pw_name) + " " + id + " ";
    const size_t at = log.find(line);
    ASSERT_NE(at, std::string::npos) << log;
    const std::string entry = log.substr(at, log.find('\n', at) - at);
    EXPECT_NE(entry.find("] total 2 - "), std::string::npos) << entry;
    EXPECT_NE(entry.find(" " + kp::WideToUtf8(title) + " " + c.media + " "), std::string::npos) << entry;
  }
}

// A title that a shell would read as commands reaches the server as the job's name, as it stands.
TEST(PrintJobs, TheTitleTravelsAsAnAttribute) {
  const std::filesystem::path folder = MakeTempDir("cups");
  PrintServer server(folder);
  ASSERT_TRUE(server.Running());
  const std::wstring title = L"Holiday 'best' $(touch " + kp::Utf8ToWide((folder / "ran").string()) + L"); `id`";
  HDC dc = CreateDCW(nullptr, L"kelvo-pdf", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(PrintBlockPage(dc, title.c_str()), 0);
  DeleteDC(dc);
  ASSERT_TRUE(server.WaitUntilIdle());
  EXPECT_NE(server.PageLog().find(kp::WideToUtf8(title)), std::string::npos) << server.PageLog();
  EXPECT_FALSE(std::filesystem::exists(folder / "ran"));
}

// The narrow form names the job and the output file in UTF-8 as the wide form does.
TEST(PrintJobs, TheNarrowStartNamesTheJobAndTheFileAsTheWideOne) {
  const std::filesystem::path folder = MakeTempDir("print-narrow");
  const std::string file = (folder / "Fête.pdf").string();
  PrintServer server(MakeTempDir("cups"));
  ASSERT_TRUE(server.Running());
  HDC dc = CreateDCW(nullptr, L"kelvo-pdf", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  const DOCINFOA info{sizeof(DOCINFOA), "Fête d'été", file.c_str(), nullptr, 0};
  ASSERT_GT(StartDocA(dc, &info), 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  EXPECT_EQ(PdfInfo(file).title, "Fête d'été");
  EXPECT_EQ(PdfInfo(file).pages, 1);
  EXPECT_EQ(StartDocA(nullptr, &info), SP_ERROR);
}

// A cancelled job prints nothing: by AbortDoc, or by deleting the DC in the middle of a page.
TEST(PrintJobs, ACancelledJobPrintsNothing) {
  PrintServer server(MakeTempDir("cups"));
  ASSERT_TRUE(server.Running());
  for (const bool by_abort : {true, false}) {
    SCOPED_TRACE(by_abort ? "AbortDoc" : "DeleteDC");
    HDC dc = CreateDCW(nullptr, L"kelvo-pdf", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const DOCINFOW info{sizeof(DOCINFOW), L"Never printed", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    if (by_abort) {
      EXPECT_GT(AbortDoc(dc), 0);
      EXPECT_EQ(EndDoc(dc), SP_ERROR);  // nothing left to end
    }
    DeleteDC(dc);
  }
  ASSERT_TRUE(server.WaitUntilIdle());
  EXPECT_FALSE(std::filesystem::exists(server.OutputPath()));
  EXPECT_EQ(server.PageLog(), "");
}

// A queue that refuses jobs: StartDocW reports it and nothing is printed.
TEST(PrintJobs, ARefusedJobIsReported) {
  PrintServer server(MakeTempDir("cups"));
  ASSERT_TRUE(server.Running());
  server.Client("cupsreject", {"kelvo-pdf"});
  HDC dc = CreateDCW(nullptr, L"kelvo-pdf", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  const DOCINFOW info{sizeof(DOCINFOW), L"Refused", nullptr, nullptr, 0};
  SetLastError(0);
  EXPECT_EQ(StartDocW(dc, &info), SP_ERROR);
  EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  DeleteDC(dc);
  EXPECT_FALSE(std::filesystem::exists(server.OutputPath()));
}

// Printing to a file: the old file stays whole until EndDoc replaces it, an aborted job leaves
// it as it was, no temporary file is left, a link stays a link, and qpdf finds the new file sound.
TEST(PrintJobs, PrintToFileReplacesTheFileAtTheEnd) {
  PrintServer server(MakeTempDir("cups"));
  ASSERT_TRUE(server.Running());
  const std::filesystem::path folder = MakeTempDir("out");
  // The output named is a link: the file it leads to is replaced, keeping its permissions.
  const std::filesystem::path target = folder / "photo.pdf";
  const std::filesystem::path output_link = MakeTempDir("link") / "latest.pdf";
  kelvo::test::WriteFileBytes(target, "old content");
  std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
  std::filesystem::create_symlink(target, output_link);
  const DEVMODEW devmode = Settings(DMPAPER_A4, DMORIENT_LANDSCAPE, 1, false);
  HDC dc = CreateDCW(nullptr, L"kelvo-pdf", nullptr, &devmode);
  ASSERT_NE(dc, nullptr);
  const std::wstring output = output_link.wstring();
  const DOCINFOW info{sizeof(DOCINFOW), L"To a file", output.c_str(), nullptr, 0};

  ASSERT_GT(StartDocW(dc, &info), 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  EXPECT_EQ(ReadFileBytes(target), "old content");
  ASSERT_GT(AbortDoc(dc), 0);
  EXPECT_EQ(ReadFileBytes(target), "old content");

  ASSERT_GT(PrintBlockPage(dc, L"To a file", output.c_str()), 0);
  DeleteDC(dc);
  const kelvo::test::RunResult check = RunProgram("/usr/bin/qpdf", {"--check", target.string()});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  const PdfFacts facts = PdfInfo(target);
  EXPECT_EQ(facts.pages, 1);
  EXPECT_EQ(facts.title, "To a file");
  const PpdPaper ppd = ReadPpdPaper("A4");
  EXPECT_NEAR(facts.width, ppd.height, 1.0);  // the page as drawn: landscape
  EXPECT_NEAR(facts.height, ppd.width, 1.0);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 1u);
  EXPECT_TRUE(std::filesystem::is_symlink(output_link));
  EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write |
                                                               std::filesystem::perms::group_read);
  const Grey page = Rasterise(target, 150);
  const int x = PointsToPixels(ppd.bottom, 150), y = PointsToPixels(ppd.left, 150);
  ExpectNear(DarkBox(page), RECT{x, y, x + 150, y + 75}, 1);
  EXPECT_EQ(server.PageLog(), "");  // nothing went to the printer
}

// A file in a folder that does not exist cannot be printed to.
TEST(PrintJobs, PrintToAMissingFolderFails) {
  PrintServer server(MakeTempDir("cups"));
  ASSERT_TRUE(server.Running());
  HDC dc = CreateDCW(nullptr, L"kelvo-pdf", nullptr, nullptr);
  const std::filesystem::path target = MakeTempDir("out") / "missing" / "photo.pdf";
  const std::wstring output = target.wstring();
  const DOCINFOW info{sizeof(DOCINFOW), L"Nowhere", output.c_str(), nullptr, 0};
  SetLastError(0);
  EXPECT_EQ(StartDocW(dc, &info), SP_ERROR);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  DeleteDC(dc);
}

// Two pages in two copies: collated they arrive 1, 2, 1, 2, uncollated 1, 1, 2, 2. Page n has
// its block n inches down.
TEST(PrintJobs, CopiesArriveCollatedOrNot) {
  PrintServer server(MakeTempDir("cups"));
  ASSERT_TRUE(server.Running());
  for (const bool collate : {true, false}) {
    SCOPED_TRACE(collate ? "collated" : "uncollated");
    const DEVMODEW devmode = Settings(DMPAPER_A4, DMORIENT_PORTRAIT, 2, collate);
    HDC dc = CreateDCW(nullptr, L"kelvo-pdf", nullptr, &devmode);
    ASSERT_NE(dc, nullptr);
    const DOCINFOW info{sizeof(DOCINFOW), L"Two pages", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &info), 0);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    for (int page = 1; page <= 2; ++page) {
      ASSERT_GT(StartPage(dc), 0);
      const RECT block{0, page * dpi, dpi, page * dpi + dpi / 2};
      FillRect(dc, &block, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    ASSERT_TRUE(server.WaitUntilIdle());
    ASSERT_EQ(PdfInfo(server.OutputPath()).pages, 4);
    std::string order;
    for (int page = 1; page <= 4; ++page) {
      // 30 px an inch: page 1's block begins one inch and the margin down, page 2's an inch lower.
      order += DarkBox(Rasterise(server.OutputPath(), 30, page)).top < 60 ? "1" : "2";
    }
    EXPECT_EQ(order, collate ? "1212" : "1122");
  }
}

}  // namespace
