// SPDX-License-Identifier: GPL-3.0-or-later
// Printers as the print server lists them, and as a fake list gives them.
#include "platform/print/printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/text.h"
#include "platform/print/print_job.h"
#include "platform/ui/dialog.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"
#include "tests/support/print_server.h"
#include "tests/support/test_support.h"

namespace {

using kelvo::test::MakeTempDir;
using kelvo::test::PrintServer;

// Asks twice: the first call only learns the size in bytes, the second fills a buffer of that
// size. The structures returned point to strings inside the same buffer, so a caller must keep the
// vector alive as long as it reads them. With nothing to list, needed stays 0 and the empty buffer
// is still a success.
std::vector<BYTE> Enumerate(DWORD flags, DWORD level, DWORD* count) {
  DWORD needed = 0;
  *count = 0;
  // The result is ignored on purpose: without a buffer the call fails as soon as there is a
  // printer to list, and only needed matters here.
  EnumPrintersW(flags, nullptr, level, nullptr, 0, &needed, count);
  std::vector<BYTE> buffer(needed);
  EXPECT_TRUE(EnumPrintersW(flags, nullptr, level, buffer.data(), needed, &needed, count));
  return buffer;
}

constexpr DWORD kAll = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;

// The value of a PPD keyword of the queue's PPD ("*DefaultPageSize: Letter").
std::string PpdDefault(const std::string& keyword) {
  std::ifstream in("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd");
  std::string line;
  while (std::getline(in, line)) {
    // A match at position 0 is a prefix test. The 3 added to the keyword's length skips the
    // asterisk, the colon and the space: DefaultPageSize has 15 characters, so the value begins at
    // index 18 and is "Letter".
    if (line.rfind("*" + keyword + ": ", 0) == 0) return line.substr(keyword.size() + 3);
  }
  return "";
}

// Every level names the server's queues as lpstat does; the default one is marked and is
// GetDefaultPrinterW's answer; level 2 carries the printer's settings.
TEST(CupsPrinters, QueuesAreListedAtEveryLevel) {
  PrintServer server(MakeTempDir("cups"), {"kelvo-pdf", "second"});
  ASSERT_TRUE(server.Running());
  // The order in which lpstat names the queues is the reference: the loop below compares entry i
  // of each level with queues[i].
  std::istringstream listed(server.Client("lpstat", {"-e"}));
  std::vector<std::wstring> queues;
  for (std::string name; listed >> name;) queues.push_back(kp::Utf8ToWide(name));
  ASSERT_EQ(queues.size(), 2u);

  DWORD count = 0;
  const std::vector<BYTE> level1 = Enumerate(kAll, 1, &count);
  ASSERT_EQ(count, 2u);
  const std::vector<BYTE> level2 = Enumerate(kAll, 2, &count);
  ASSERT_EQ(count, 2u);
  const std::vector<BYTE> level4 = Enumerate(kAll, 4, &count);
  ASSERT_EQ(count, 2u);
  // The fixed-size structures stand one after another at the start of each buffer, so the pointers
  // can be indexed up to count. The three counts were asserted to be 2, as many as the names in
  // queues.
  const auto* one = reinterpret_cast<const PRINTER_INFO_1W*>(level1.data());
  const auto* two = reinterpret_cast<const PRINTER_INFO_2W*>(level2.data());
  const auto* four = reinterpret_cast<const PRINTER_INFO_4W*>(level4.data());
  for (DWORD i = 0; i < count; ++i) {
    SCOPED_TRACE(queues[i]);
    EXPECT_EQ(one[i].pName, queues[i]);
    EXPECT_EQ(std::wstring(one[i].pDescription).rfind(queues[i] + L",", 0), 0u);
    EXPECT_EQ(two[i].pPrinterName, queues[i]);
    EXPECT_EQ(four[i].pPrinterName, queues[i]);
    const bool is_default = queues[i] == L"kelvo-pdf";
    EXPECT_EQ((two[i].Attributes & PRINTER_ATTRIBUTE_DEFAULT) != 0, is_default);
    EXPECT_EQ((four[i].Attributes & PRINTER_ATTRIBUTE_DEFAULT) != 0, is_default);
    EXPECT_EQ(std::wstring(two[i].pPortName), L"file://" + server.OutputPath(kp::WideToUtf8(queues[i])).wstring());
    const DEVMODEW& devmode = *two[i].pDevMode;
    EXPECT_EQ(devmode.dmDeviceName, queues[i]);
    EXPECT_EQ(devmode.dmSize, sizeof(DEVMODEW));
    EXPECT_EQ(devmode.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(devmode.dmCopies, 1);
    // Letter is written out in the two checks after this one, so a PPD with another default stops
    // the test here, where the cause is plain.
    ASSERT_EQ(PpdDefault("DefaultPageSize"), "Letter");
    EXPECT_EQ(devmode.dmPaperSize, DMPAPER_LETTER);
    EXPECT_EQ(std::wstring(devmode.dmFormName), L"na_letter_8.5x11in");
    // The PPD writes a resolution as text, so the number is put into that form first: 600 becomes
    // "600dpi".
    EXPECT_EQ(std::to_string(devmode.dmPrintQuality) + "dpi", PpdDefault("DefaultResolution"));
  }

  // The default one alone, by name, as lpstat -d tells it.
  const std::vector<BYTE> only = Enumerate(PRINTER_ENUM_DEFAULT, 4, &count);
  ASSERT_EQ(count, 1u);
  EXPECT_STREQ(reinterpret_cast<const PRINTER_INFO_4W*>(only.data())->pPrinterName, L"kelvo-pdf");
  EXPECT_NE(server.Client("lpstat", {"-d"}).find("kelvo-pdf"), std::string::npos);
  wchar_t name[64];
  // Three characters cannot hold the name. The failed call must put the length it needs here: 9
  // characters of "kelvo-pdf" and the terminating null make 10.
  DWORD length = 3;
  EXPECT_FALSE(GetDefaultPrinterW(name, &length));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(length, 10u);
  length = 64;
  ASSERT_TRUE(GetDefaultPrinterW(name, &length));
  EXPECT_STREQ(name, L"kelvo-pdf");

  // A buffer too small, and a level that does not exist.
  DWORD needed = 0;
  // Room for one bare structure, while two queues need two structures and their strings. The size
  // reported must equal the one that Enumerate was given for the same level.
  std::vector<BYTE> small(sizeof(PRINTER_INFO_2W));
  EXPECT_FALSE(EnumPrintersW(kAll, nullptr, 2, small.data(), static_cast<DWORD>(small.size()), &needed, &count));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(needed, level2.size());
  // There is no buffer here either, yet the error must be the one for the level and not the one
  // for a small buffer.
  EXPECT_FALSE(EnumPrintersW(kAll, nullptr, 3, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
}

// The papers come from the queue's media database with the margins its PPD gives.
TEST(CupsPrinters, PapersComeWithTheirMargins) {
  PrintServer server(MakeTempDir("cups"));
  ASSERT_TRUE(server.Running());
  kp::print::Destination printer;
  ASSERT_TRUE(kp::print::FindDestination("kelvo-pdf", &printer));
  // Points to hundredths of a millimetre, rounded to the nearest: 18 points give 635 and 36 give
  // 1270. The A4 width of 595 points gives 20990, not the 21000 that the medium's name suggests,
  // so the sizes expected are the PPD's own, within 0.01 mm.
  const auto hundredths = [](double points) { return static_cast<int>(points * 2540.0 / 72.0 + 0.5); };
  struct Expected {
    const char* media;
    double width, height, left, bottom, right, top;  // points, from the PPD
  };
  // The borderless sheet is a medium of its own: the same size as plain A4 under another name,
  // with no margins.
  for (const Expected& e : {Expected{"iso_a4_210x297mm", 595, 842, 18, 36, 18, 36},
                            Expected{"na_letter_8.5x11in", 612, 792, 18, 36, 18, 36},
                            Expected{"iso_a4_210x297mm_borderless", 595, 842, 0, 0, 0, 0}}) {
    SCOPED_TRACE(e.media);
    const auto found = std::find_if(printer.media.begin(), printer.media.end(),
                                    [&](const kp::print::Media& m) { return m.name == e.media; });
    // Must stop the test when the medium is missing, since the lines below dereference the
    // iterator.
    ASSERT_NE(found, printer.media.end());
    EXPECT_NEAR(found->width, hundredths(e.width), 1);
    EXPECT_NEAR(found->length, hundredths(e.height), 1);
    EXPECT_NEAR(found->left, hundredths(e.left), 1);
    EXPECT_NEAR(found->bottom, hundredths(e.bottom), 1);
    EXPECT_NEAR(found->right, hundredths(e.right), 1);
    EXPECT_NEAR(found->top, hundredths(e.top), 1);
  }
}

// A server without queues: no printer, no default, no printer DC.
TEST(CupsPrinters, AServerWithoutQueuesHasNoPrinters) {
  PrintServer server(MakeTempDir("cups"), {});
  ASSERT_TRUE(server.Running());
  // Both start at 7 so that the zeros below can only come from the call.
  DWORD needed = 7, count = 7;
  EXPECT_TRUE(EnumPrintersW(kAll, nullptr, 1, nullptr, 0, &needed, &count));
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(count, 0u);
  wchar_t name[64];
  DWORD length = 64;
  EXPECT_FALSE(GetDefaultPrinterW(name, &length));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(CreateDCW(nullptr, L"kelvo-pdf", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
}

// ---- A fake list ----

kp::print::Destination PhotoPrinter() {
  // Lengths are in hundredths of a millimetre, so 21000 is 210 mm. The two resolutions differ so
  // that a mix-up of the axes shows in the tests.
  kp::print::Destination printer;
  printer.name = "Photo";
  printer.is_default = true;
  printer.media = {{"iso_a4_210x297mm", 21000, 29700, 300, 500, 300, 500},
                   {"om_small-photo_100x150mm", 10000, 15000, 0, 0, 0, 0},
                   {"na_letter_8.5x11in", 21590, 27940, 635, 1270, 635, 1270}};
  printer.default_media = "iso_a4_210x297mm";
  printer.x_dpi = 600;
  printer.y_dpi = 300;
  return printer;
}

// The list of printers is shared by the whole process: each test of this fixture starts with the
// one fake printer, and TearDown goes back to CUPS even when an assertion has ended the test
// early.
class FakePrinters : public ::testing::Test {
 protected:
  void SetUp() override { kp::print::UseFakeDestinations({PhotoPrinter()}); }
  void TearDown() override { kp::print::UseCupsDestinations(); }
};

// DocumentPropertiesW merges what a caller sets into the printer's defaults and refuses what
// the printer cannot do.
TEST_F(FakePrinters, DocumentPropertiesMergeIntoTheDefaults) {
  HANDLE printer = nullptr;
  wchar_t name[] = L"Photo";
  ASSERT_TRUE(OpenPrinterW(name, &printer, nullptr));
  // With a mode of 0 the call only answers how many bytes the settings take. The answer is exactly
  // one DEVMODEW, so the output buffer used below is large enough.
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer, name, nullptr, nullptr, 0), static_cast<LONG>(sizeof(DEVMODEW)));
  // The members up to collate describe the request, answer is the expected return value, and the
  // want members are read only when that is IDOK.
  struct Case {
    const char* what;
    DWORD fields;
    SHORT orientation, paper, copies, collate;
    LONG answer;
    SHORT want_paper, want_orientation, want_copies, want_length;
  };
  // The lengths wanted are in tenths of a millimetre, a tenth of the medium's own figure: 29700
  // becomes 2970 and 27940 becomes 2794. DMPAPER_USER + 1 selects the photo paper, the medium at
  // index 1 in the fake list.
  const Case cases[] = {
      {"nothing set", 0, 0, 0, 0, 0, IDOK, DMPAPER_A4, DMORIENT_PORTRAIT, 1, 2970},
      {"landscape photo paper", DM_ORIENTATION | DM_PAPERSIZE, DMORIENT_LANDSCAPE, DMPAPER_USER + 1, 0, 0, IDOK,
       DMPAPER_USER + 1, DMORIENT_LANDSCAPE, 1, 1500},
      {"letter, three copies", DM_PAPERSIZE | DM_COPIES, 0, DMPAPER_LETTER, 3, 0, IDOK, DMPAPER_LETTER,
       DMORIENT_PORTRAIT, 3, 2794},
      {"copies clamped to one", DM_COPIES, 0, 0, -4, 0, IDOK, DMPAPER_A4, DMORIENT_PORTRAIT, 1, 2970},
      {"a paper the printer lacks", DM_PAPERSIZE, 0, DMPAPER_A3, 0, 0, -1, 0, 0, 0, 0},
      {"an orientation that does not exist", DM_ORIENTATION, 7, 0, 0, 0, -1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DEVMODEW input{};
    // Only members flagged here count. The letter case leaves the orientation at 0, which is no
    // valid value, and still gets portrait because DM_ORIENTATION is not set.
    input.dmFields = c.fields;
    input.dmOrientation = c.orientation;
    input.dmPaperSize = c.paper;
    input.dmCopies = c.copies;
    DEVMODEW output{};
    // A mark that no successful case expects, so a refused request can be seen to leave the output
    // alone.
    output.dmPaperSize = -1;
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, name, &output, &input, DM_IN_BUFFER | DM_OUT_BUFFER), c.answer);
    if (c.answer != IDOK) {
      EXPECT_EQ(output.dmPaperSize, -1);  // untouched
      continue;
    }
    EXPECT_STREQ(output.dmDeviceName, L"Photo");
    EXPECT_EQ(output.dmPaperSize, c.want_paper);
    EXPECT_EQ(output.dmOrientation, c.want_orientation);
    EXPECT_EQ(output.dmCopies, c.want_copies);
    EXPECT_EQ(output.dmPaperLength, c.want_length);
    // The horizontal resolution travels in dmPrintQuality and the vertical one in dmYResolution.
    EXPECT_EQ(output.dmPrintQuality, 600);
    EXPECT_EQ(output.dmYResolution, 300);
  }
  EXPECT_TRUE(ClosePrinter(printer));
  // The handle was closed by the line before, so a second close must fail.
  EXPECT_FALSE(ClosePrinter(printer));
  wchar_t unknown[] = L"Nobody";
  EXPECT_FALSE(OpenPrinterW(unknown, &printer, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
  // The variable still held the closed handle, so the failed open must have set it to null.
  EXPECT_EQ(printer, nullptr);
}

// A printer of 600 x 300 dpi: each axis has its own resolution, and the sheet is the same
// size either way.
TEST_F(FakePrinters, EachAxisHasItsOwnResolution) {
  DEVMODEW devmode{};
  devmode.dmFields = DM_PAPERSIZE;
  devmode.dmPaperSize = DMPAPER_USER + 1;
  HDC dc = CreateDCW(nullptr, L"Photo", nullptr, &devmode);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 300);
  // The pixel counts are rounded to the nearest: 100 / 25.4 * 600 is 2362.2 and 150 / 25.4 * 300
  // is 1771.7, which gives 1772.
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 2362);   // 100 mm at 600 dpi
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 1772);  // 150 mm at 300 dpi
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 2362);         // borderless
  EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 100);
  EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), 150);
  // An inch of hundredths of a millimetre is each axis's own count of pixels.
  EXPECT_EQ(SetMapMode(dc, MM_HIMETRIC), MM_TEXT);
  // In MM_HIMETRIC the y axis points up, so a point one inch down the page has a negative y and
  // comes out positive in device pixels.
  POINT inch{2540, -2540};
  ASSERT_TRUE(LPtoDP(dc, &inch, 1));
  EXPECT_EQ(inch.x, 600);
  EXPECT_EQ(inch.y, 300);
  DeleteDC(dc);
}

}  // namespace

namespace {

// The pixels of a 24-bit PPM that pdftoppm made.
struct Rgb {
  // Rows run from the top without padding, three bytes a pixel in the order red, green, blue.
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

Rgb ReadPpm(const std::filesystem::path& path) {
  std::istringstream in(kelvo::test::ReadFileBytes(path));
  std::string magic;
  int maxval = 0;
  Rgb image;
  in >> magic >> image.width >> image.height >> maxval;
  // Exactly one whitespace byte separates the header from the pixels. Skipping more would swallow
  // a first pixel byte that happens to have the value of a space or a newline.
  in.get();
  image.pixels.resize(static_cast<size_t>(image.width) * image.height * 3);
  in.read(reinterpret_cast<char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
  return image;
}

// A page drawn in hundredths of a millimetre (a photo stretched into its rectangle and a
// caption under it) on a fake 150 dpi printer: the PDF it writes, drawn by pdftoppm at 150 dpi,
// matches the page surface pixel for pixel, and the job is recorded with its settings.
TEST(FakePrinterJobs, APageDrawnInHimetricPrintsAsDrawn) {
  const std::filesystem::path output = MakeTempDir("fake") / "photo.pdf";
  kp::print::Destination printer;
  printer.name = "Photo";
  printer.is_default = true;
  printer.media = {{"iso_a6_105x148mm", 10500, 14800, 500, 800, 500, 300}};
  printer.x_dpi = 150;
  printer.y_dpi = 150;
  // The job below names no output file, so the PDF is written to the path given here.
  printer.output_path = output.string();
  // There is no fixture around this test, so it installs the fake list itself and returns to CUPS
  // in its last line.
  kp::print::UseFakeDestinations({printer});

  DEVMODEW devmode{};
  devmode.dmFields = DM_COPIES | DM_ORIENTATION;
  devmode.dmCopies = 2;
  devmode.dmOrientation = DMORIENT_PORTRAIT;
  HDC dc = CreateDCW(nullptr, L"Photo", nullptr, &devmode);
  ASSERT_NE(dc, nullptr);
  const DOCINFOW info{sizeof(DOCINFOW), L"Holiday", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &info), 0);
  ASSERT_GT(StartPage(dc), 0);

  // A 64 x 48 photo of smooth colours.
  BITMAPINFO photo{};
  // The negative height means that the first row in memory is the top one. A row takes 64 * 3 =
  // 192 bytes, a multiple of four, so it needs no padding.
  photo.bmiHeader = {sizeof(BITMAPINFOHEADER), 64, -48, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<BYTE> pixels(64 * 48 * 3);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      BYTE* p = &pixels[(y * 64 + x) * 3];
      // The bytes are blue, green, red. Blue reaches at most 63 * 4 = 252, so no pixel of the
      // photo is pure white, and the checks below can tell photo from paper by that alone.
      p[0] = static_cast<BYTE>(x * 4), p[1] = static_cast<BYTE>(y * 5), p[2] = static_cast<BYTE>(255 - x * 2);
    }
  }
  SetMapMode(dc, MM_HIMETRIC);
  // This mode repeats source pixels without blending them, which keeps the photo's edges sharp
  // enough to check to the pixel.
  SetStretchBltMode(dc, COLORONCOLOR);
  // 80 x 60 mm, 10 mm from the printable area's corner; y values negated.
  EXPECT_EQ(StretchDIBits(dc, 1000, -1000, 8000, -6000, 0, 0, 64, 48, pixels.data(), &photo, DIB_RGB_COLORS, SRCCOPY),
            48);
  LOGFONTW font{};
  font.lfHeight = -500;  // 5 mm
  wcscpy(font.lfFaceName, L"DejaVu Sans");
  HFONT caption = CreateFontIndirectW(&font);
  HGDIOBJ old_font = SelectObject(dc, caption);
  SetBkMode(dc, TRANSPARENT);
  // The photo ends at y = -7000, so the band starts 1 mm below it and has the same left and right
  // edges, which centres the caption under the photo.
  RECT band{1000, -7100, 9000, -7800};
  EXPECT_GT(DrawTextW(dc, L"Holiday", -1, &band, DT_CENTER | DT_NOCLIP), 0);
  // The caption font must be out of the DC before it is deleted.
  SelectObject(dc, old_font);
  DeleteObject(caption);

  // The page surface as drawn, read in device pixels.
  SetMapMode(dc, MM_TEXT);
  const int width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
  HDC copy = CreateCompatibleDC(nullptr);
  BITMAPINFO rows{};
  // Top-down rows of 32 bits a pixel need no padding, so pixel (x, y) is drawn[y * width + x].
  rows.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP surface = CreateDIBSection(nullptr, &rows, DIB_RGB_COLORS, &bits, nullptr, 0);
  SelectObject(copy, surface);
  ASSERT_TRUE(BitBlt(copy, 0, 0, width, height, dc, 0, 0, SRCCOPY));
  // The photo's rectangle in device pixels: 10 mm = 59 px at 150 dpi, 80 mm = 472 px.
  const auto* drawn = static_cast<const uint32_t*>(bits);
  // Row 58 is the last above the photo and row 59 its first. 60 mm make 354 rows and 80 mm make
  // 472 columns, so the last photo pixel is at row 59 + 353, column 59 + 471. The final check
  // looks two further each way, one pixel clear of the edge. The mask drops the unused top byte.
  EXPECT_EQ(drawn[58 * width + 100] & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_NE(drawn[59 * width + 100] & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_NE(drawn[(59 + 353) * width + 59 + 471] & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(drawn[(59 + 355) * width + 59 + 473] & 0xFFFFFF, 0xFFFFFFu);

  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  // The offsets are needed for the comparison below and must be read while the DC exists.
  const int offset_x = GetDeviceCaps(dc, PHYSICALOFFSETX), offset_y = GetDeviceCaps(dc, PHYSICALOFFSETY);
  DeleteDC(dc);

  const std::vector<kp::print::FakeJob> jobs = kp::print::TakeFakeJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].printer, "Photo");
  EXPECT_EQ(jobs[0].title, "Holiday");
  EXPECT_EQ(jobs[0].copies, 2);
  EXPECT_EQ(jobs[0].orientation, "portrait");
  // The settings flagged no paper, so the printer's only medium was chosen.
  EXPECT_EQ(jobs[0].media, "iso_a6_105x148mm");

  // pdftoppm adds the extension to this stem, and -singlefile keeps a page number out of the name.
  const std::filesystem::path stem = output.parent_path() / "page";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/pdftoppm", {"-r", "150", "-singlefile", output.string(), stem.string()})
                .exit_code,
            0);
  const Rgb page = ReadPpm(stem.string() + ".ppm");
  ASSERT_NEAR(page.width, 620, 1);  // 105 mm at 150 dpi, a part pixel counted whole
  double squared = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t ours = drawn[y * width + x];
      // The raster shows the whole sheet while the surface covers only the printable area, so each
      // surface pixel is looked up shifted by the unprintable margins.
      const uint8_t* theirs = &page.pixels[(static_cast<size_t>(y + offset_y) * page.width + x + offset_x) * 3];
      for (int c = 0; c < 3; ++c) {
        // A surface pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Shifts
        // of 16, 8 and 0 therefore follow the raster's byte order.
        const double d = static_cast<double>((ours >> (16 - 8 * c)) & 0xFF) - theirs[c];
        squared += d * d;
      }
    }
  }
  // The squared error is averaged over three channels a pixel, and the tiny term avoids a division
  // by zero when both images are equal. The limit of 30 dB is a mean squared error of about 65, or
  // some 8 levels out of 255.
  const double psnr = 10 * std::log10(255.0 * 255.0 / (squared / (3.0 * width * height) + 1e-12));
  EXPECT_GT(psnr, 30.0);  // Poppler smooths the photo and the glyph edges a little
  // The DC goes first because the surface is still selected into it. The pixels that drawn points
  // to belong to the surface, so both must outlive the comparison.
  DeleteDC(copy);
  DeleteObject(surface);
  kp::print::UseCupsDestinations();
}

}  // namespace
