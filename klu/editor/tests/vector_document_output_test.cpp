// SPDX-License-Identifier: GPL-3.0-or-later
// Page documents taken out of the program on the headless host: the print records from the
// dialog's choices and the PDF options as tables; a real document printed through the vector
// print dialog to a private print server (pdfinfo), into a file, and a landscape page on
// portrait paper asking first; the PDF export checked with qpdf, pdffonts and pdftotext, a
// restricted font warned about, and a failing export that leaves the earlier file and opens
// nothing; the pages rasterised against the engine's own render (identify); the package save;
// what the forwarders tell of a print, save or export done, cancelled or failed; the font
// embedding bits and the code page conversions.
#include "klu/editor/vector_document_output.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/orv_view.h"
#include "kba/registry.h"
#include "klu/acquire/rasterize/rasterize_multi_dialog.h"
#include "klu/publish/print/application_printer.h"
#include "klu/publish/print/tests/fake_photo_printer.h"
#include "klu/publish/print/tests/vector_document_fixture.h"
#include "klu/publish/print/vector_print_dialog.h"
#include "klu/utils/tests/recording_opener.h"
#include "platform/gdi/dc.h"
#include "platform/print/print_job.h"
#include "platform/print/printers.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/print_dialog.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/pdf_pages.h"
#include "tests/support/print_server.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using kelvo::test::PdfInfoValue;
using kelvo::test::RunProgram;

// ---- The records ----

TEST(PageDocumentRecords, TheDeviceRecordFollowsThePrinterAndTheChoices) {
  struct Case {
    const char* what;
    bool passThrough, curves;
    int method;
    tagDEVICETYPE expected;
  };
  // The kind is 6 without pass-through and 3 with it, and text as curves adds 512, giving 518 and
  // 515. In the last row 0x16 holds the bits 16, 4 and 2; taking out 2 and 8 and setting 4 and 1
  // leaves 0x15.
  const Case cases[] = {
      {"a printer without PostScript", false, false, 5, {6, 1, 5, 0}},
      {"PostScript pass-through", true, false, 5, {3, 1, 5, 0}},
      {"text as curves", false, true, 3, {518, 1, 3, 0}},
      {"text as curves in PostScript", true, true, 1, {515, 1, 1, 0}},
      {"quality 6 loses 2 and 8 and gains 5", false, false, 0x16, {6, 1, 0x15, 0}},
  };
  for (const Case& c : cases) {
    VectorPrintSettings settings;
    settings.textAsCurves = c.curves;
    settings.printMethod = c.method;
    const tagDEVICETYPE got = PageDocumentDeviceRecord(settings, c.passThrough);
    EXPECT_EQ(got.kind, c.expected.kind) << c.what;
    EXPECT_EQ(got.color_model, c.expected.color_model) << c.what;
    EXPECT_EQ(got.quality, c.expected.quality) << c.what;
    EXPECT_EQ(got.raster, c.expected.raster) << c.what;
  }
}

TEST(PageDocumentRecords, TheParameterRecordFollowsThePrintSettings) {
  // Declared outside the cases because the record is expected to point at these very arrays; they
  // have to outlive both the settings and the record.
  int columns[2] = {1, 2}, rows[2] = {1, 1};
  struct Case {
    const char* what;
    std::function<void(VectorPrintSettings&)> set;
    int engineCopies;
    uint32_t flags;
    float zoom;
    uint32_t copies, raster, images, tiles;
  };
  const Case cases[] = {
      {"as the dialog opens", [](VectorPrintSettings&) {}, 0, 0, 100, 0, 300, 300, 0},
      {"the selection, scaled, copies by the engine",
       [](VectorPrintSettings& s) {
         // Page choice 2 shows up as flag 0x20, while the page numbers set before the case ran
         // still go into the record unchanged.
         SetVectorPageChoice(s, 2);
         s.scale = 250;
       },
       3, 0x20, 250, 3, 300, 300, 0},
      {"fit and centre",
       [](VectorPrintSettings& s) {
         // Fitting to the page overrides the scale: 40 is set here, yet the record's zoom is
         // expected to be 100.
         s.fitToPage = s.center = TRUE;
         s.scale = 40;
       },
       0, 0x40 | 0x80, 100, 0, 300, 300, 0},
      {"cyan and black plates", [](VectorPrintSettings& s) { s.separations = s.sepC = s.sepK = TRUE; }, 0,
       0x1 | 0x2 | 0x10, 100, 0, 300, 300, 0},
      {"magenta and yellow plates", [](VectorPrintSettings& s) { s.separations = s.sepM = s.sepY = TRUE; }, 0,
       0x1 | 0x4 | 0x8, 100, 0, 300, 300, 0},
      {"every poster sheet with crosses",
       [](VectorPrintSettings& s) {
         // With all sheets chosen the tile count stays 0 and both tile pointers are null; a count
         // and arrays appear only when sheets are picked one by one, as in the next case.
         s.poster = s.allSheets = TRUE;
         s.corners = 1;
       },
       0, 0x1000 | 0x8000, 100, 0, 300, 300, 0},
      {"two chosen sheets",
       [&](VectorPrintSettings& s) {
         s.poster = TRUE;
         s.sheetCount = 2;
         s.sheetColumns = columns;
         s.sheetRows = rows;
       },
       0, 0x1000 | 0x6000, 100, 0, 300, 300, 2},
      {"resolutions 200 and none",
       [](VectorPrintSettings& s) {
         // The two fields are positions in lists, not resolutions: position 0 of the first list
         // gives 200, and position 4 of the second gives 0, which means no reduction.
         s.dpiType = 0;
         s.imageReduceDpi = 4;
       },
       0, 0, 100, 0, 200, 0, 0},
      {"resolutions 400 and 600",
       [](VectorPrintSettings& s) {
         s.dpiType = 2;
         s.imageReduceDpi = 3;
       },
       0, 0, 100, 0, 400, 600, 0},
  };
  for (const Case& c : cases) {
    VectorPrintSettings settings;
    // Two different page numbers, so that a record with first and last swapped would be noticed.
    settings.fromPage = 2;
    settings.toPage = 3;
    c.set(settings);
    const tagORVPRINTPARAMS params = PageDocumentPrintParams(settings, c.engineCopies);
    EXPECT_EQ(params.reserved, 60u) << c.what;
    EXPECT_EQ(params.flags, c.flags) << c.what;
    EXPECT_EQ(params.zoom, c.zoom) << c.what;
    EXPECT_EQ(params.copies, c.copies) << c.what;
    EXPECT_EQ(params.first_page, 2u) << c.what;
    EXPECT_EQ(params.last_page, 3u) << c.what;
    EXPECT_EQ(params.raster_resolution, c.raster) << c.what;
    EXPECT_EQ(params.image_resolution, c.images) << c.what;
    EXPECT_EQ(params.tile_count, c.tiles) << c.what;
    // Compares addresses, not contents: the record must refer to the settings' own arrays, and
    // hold null where no sheets were chosen.
    EXPECT_EQ(params.tile_columns, c.tiles ? columns : nullptr) << c.what;
    EXPECT_EQ(params.tile_rows, c.tiles ? rows : nullptr) << c.what;
  }
}

TEST(PageDocumentRecords, ThePdfOptionsGoInOrderWithDefaultsForChoicesOutOfRange) {
  const PdfExportTexts texts{L"Ann", L"Holiday", L"Coast", L"sea, sand", L"Kelvo"};
  // Text options travel as pointers in integer values, so the comparison demands the very buffers
  // of texts, not equal copies. They have to live as long as the options are used.
  const auto text = [](const std::wstring& value) { return reinterpret_cast<intptr_t>(value.c_str()); };
  // The values are matched to these identifiers by position. After the first four come author,
  // title, subject and keywords, so 312 takes the author and 300 the title; the application's name
  // goes last, under 315.
  const std::vector<uint32_t> ids = {200, 201, 202, 204, 312, 300, 301, 302, 303, 304,
                                     305, 306, 307, 308, 309, 310, 311, 313, 314, 315};
  // The values of a dialog's choices, the texts between them.
  const auto expected = [&](std::vector<intptr_t> head, std::vector<intptr_t> tail) {
    head.insert(head.end(), {text(texts.author), text(texts.title), text(texts.subject), text(texts.keywords)});
    head.insert(head.end(), tail.begin(), tail.end());
    head.push_back(text(texts.application));
    return head;
  };
  // What a choice outside its list falls back to differs from what the dialog starts with: 96
  // instead of 150 for the transparency, 7 instead of 6 for the zip level and 2 instead of 3 for
  // the resampling method.
  const std::vector<intptr_t> defaults = expected({1, 0, 0, 96}, {1, 1, 4, 7, 90, 1, 2, 1, 1, 150, 2});
  struct Case {
    const char* what;
    std::function<void(CPDFConfigDlg::Values&)> set;
    std::vector<intptr_t> values;
  };
  const Case cases[] = {
      {"the dialog's defaults", [](CPDFConfigDlg::Values&) {},
       expected({1, 0, 0, 150}, {1, 1, 4, 6, 90, 1, 2, 1, 1, 150, 3})},
      {"the last choice of each",
       [](CPDFConfigDlg::Values& v) {
         v.textExportMethod = 1;
         v.transparencyDpi = 3;
         v.smoothBitmaps = FALSE;
         v.zipLevel = 2;
         v.jpegQuality = 40;
         v.compressPageData = FALSE;
         v.trueColourCompression = 2;
         v.otherCompression = 1;
         v.compressFonts = FALSE;
         v.resampleDpi = 4;
         v.resampleMethod = 0;
       },
       expected({1, 1, 0, 600}, {0, 1, 4, 9, 40, 0, 0, 0, 0, 600, 0})},
      {"choices beyond their lists",
       [](CPDFConfigDlg::Values& v) {
         // Each of these is one past the last valid position, for instance 3 for a zip level whose
         // last choice is 2. The switches and the JPEG quality are left alone and keep their
         // starting values.
         v.textExportMethod = 2;
         v.transparencyDpi = 4;
         v.zipLevel = 3;
         v.trueColourCompression = 3;
         v.otherCompression = 2;
         v.resampleDpi = 5;
         v.resampleMethod = 4;
       },
       defaults},
      {"choices below their lists",
       [](CPDFConfigDlg::Values& v) {
         v.transparencyDpi = v.zipLevel = v.trueColourCompression = v.otherCompression = -1;
         v.resampleDpi = v.resampleMethod = -1;
       },
       defaults},
  };
  for (const Case& c : cases) {
    CPDFConfigDlg::Values values;
    c.set(values);
    // The 4 is the document's page count; it comes back as the last page under 305, behind the
    // first page 1 under 304.
    const PdfExportOptions options = MakePdfExportOptions(values, texts, 4);
    EXPECT_EQ(std::vector<uint32_t>(options.ids.begin(), options.ids.end()), ids) << c.what;
    EXPECT_EQ(std::vector<intptr_t>(options.values.begin(), options.values.end()), c.values) << c.what;
  }
}

// ---- Texts ----

TEST(PageDocumentTexts, ConversionsEmptyTheBufferAndTakeTheCodePage) {
  wchar_t wide[8];
  // The filling makes the last cell telling: the four letters of the first text and their
  // terminator use cells 0 to 4, so a zero in cell 7 can only come from emptying the whole buffer.
  std::fill(std::begin(wide), std::end(wide), L'x');
  ASSERT_EQ(ConvertToWide(wide, "caf\xE9", 8, 1252), wide);
  EXPECT_EQ(std::wstring(wide), L"caf\u00E9");
  EXPECT_EQ(wide[7], L'\0') << "emptied first";
  // The same three bytes would be Latin letters in code page 1252, so the Cyrillic result shows
  // that the code page argument is used.
  ASSERT_EQ(ConvertToWide(wide, "\xEF\xF0\xE8", 8, 1251), wide);
  EXPECT_EQ(std::wstring(wide), L"\u043F\u0440\u0438");
  ASSERT_EQ(ConvertToWide(wide, "caf\xC3\xA9", 8, CP_ACP), wide) << "the ANSI code page is UTF-8";
  EXPECT_EQ(std::wstring(wide), L"caf\u00E9");
  // Fifteen characters do not go into eight cells, and the answer is null instead of a shortened
  // text. What the buffer then holds is not checked.
  EXPECT_EQ(ConvertToWide(wide, "too long for it", 8, 1252), nullptr) << "the terminator does not fit";
  EXPECT_EQ(ConvertToWide(nullptr, "a", 8, 1252), nullptr);
  EXPECT_EQ(ConvertToWide(wide, nullptr, 8, 1252), nullptr);

  char narrow[8];
  std::fill(std::begin(narrow), std::end(narrow), 'x');
  ASSERT_EQ(ConvertToNarrow(narrow, L"\u043F\u0440\u0438", 8, 1251), narrow);
  EXPECT_EQ(std::string(narrow), "\xEF\xF0\xE8");
  EXPECT_EQ(narrow[7], '\0') << "emptied first";
  ASSERT_EQ(ConvertToNarrow(narrow, L"caf\u00E9", 8, 1252), narrow);
  EXPECT_EQ(std::string(narrow), "caf\xE9");
  // Four wide characters become five bytes in UTF-8, because the accented letter takes two; with
  // the terminator that is six of the eight cells.
  EXPECT_EQ(ConvertToNarrow(narrow, L"caf\u00E9", 8, CP_ACP), narrow);
  EXPECT_EQ(std::string(narrow), "caf\xC3\xA9");
  EXPECT_EQ(ConvertToNarrow(narrow, L"far too long", 8, 1252), nullptr);
  EXPECT_EQ(ConvertToNarrow(narrow, nullptr, 8, 1252), nullptr);
}

// ---- Documents ----

// A font file made from DejaVu Sans with another family name and the embedding bits given,
// added to the process's fonts.
void AddFontWithEmbedding(const fs::path& folder, const std::string& family, int fsType) {
  const fs::path file = folder / (family + ".ttf");
  // Names 1, 4 and 16 are the family, the full name and the typographic family, which make the
  // copy findable under the new name instead of DejaVu Sans. Name 6 is the PostScript name, which
  // may not contain spaces.
  const auto made = RunProgram(
      "/usr/bin/python3",
      {"-c",
       "import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf')\n"
       "f['OS/2'].fsType = int(sys.argv[3])\nfor r in f['name'].names:\n"
       "    if r.nameID in (1, 4, 16): r.string = sys.argv[2]\n"
       "    if r.nameID == 6: r.string = sys.argv[2].replace(' ', '')\nf.save(sys.argv[1])\n",
       file.string(), family, std::to_string(fsType)});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  // The font joins the process's current fontconfig set and stays there after the test, which is
  // why the tests use different family names.
  ASSERT_TRUE(FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(file.c_str())));
}

// Acts on the modal windows that open one after another: each step gets the active window and
// answers it; a step that does not find its window fails the test and cancels the window.
using Step = std::function<void(HWND)>;
// The steps are shared because the queued callbacks outlive this call; each callback takes one
// step off the front and queues the callback for the next.
void AnswerInTurn(std::shared_ptr<std::deque<Step>> steps) {
  if (steps->empty()) return;
  null_host::WhenIdle([steps] {
    Step step = std::move(steps->front());
    steps->pop_front();
    // The next step is queued before this one runs. A step's button press may open the next modal
    // window and not return until that one is closed, so its answer must already be waiting.
    AnswerInTurn(steps);
    step(GetActiveWindow());
  });
}
// Sends the notification a clicked button would send, straight to the window; it does not change
// the state of a check box or radio button.
void Press(HWND window, int id) { SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
// Runs the call with the steps answering its windows; a window that opens after the last step
// fails the test and is cancelled, so that nothing waits for an answer.
int WithAnswers(std::vector<Step> steps, const std::function<int()>& call) {
  // Shared with the guard step, which is normally still queued when this function returns. The
  // flag is then false, so the guard leaves a later, unrelated window alone.
  const auto live = std::make_shared<bool>(true);
  steps.push_back([live](HWND window) {
    if (!*live) return;
    ADD_FAILURE() << "a window that no step expected";
    Press(window, IDCANCEL);
  });
  AnswerInTurn(std::make_shared<std::deque<Step>>(steps.begin(), steps.end()));
  const int result = call();
  *live = false;
  return result;
}

// A step that presses the button in the window that holds the control, else cancels.
Step PressIn(int control, int button, const char* what) {
  return [control, button, what](HWND window) {
    // The control serves to recognise the dialog. Cancelling a wrong window lets the call under
    // test return, so the test fails instead of hanging.
    if (!GetDlgItem(window, control)) {
      ADD_FAILURE() << "not open: " << what;
      Press(window, IDCANCEL);
      return;
    }
    Press(window, button);
  };
}
// A step that types the path into the save dialog and saves.
Step SaveAs(const fs::path& path) {
  return [path](HWND window) {
    if (!GetDlgItem(window, kFileNameId)) {
      ADD_FAILURE() << "no save dialog for " << path;
      Press(window, IDCANCEL);
      return;
    }
    SetDlgItemTextW(window, kFileNameId, path.wstring().c_str());
    Press(window, IDOK);
  };
}
// A step that reads a message box's text and answers it.
Step AnswerBox(std::wstring* text, int button) {
  // The text is copied before the click, which closes the box. The string behind the pointer
  // belongs to the test and must outlive the call that opens the box.
  return [text, button](HWND box) {
    wchar_t line[512] = {};
    // 0xFFFF is the identifier a message box gives its static text, -1 as 16 bits.
    GetDlgItemTextW(box, 0xFFFF, line, 512);
    *text = line;
    if (!GetDlgItem(box, button)) ADD_FAILURE() << "no button " << button;
    SendDlgItemMessageW(box, button, BM_CLICK, 0, 0);
  };
}

class PageDocumentOutput : public VectorDocumentTest {
 protected:
  void SetUp() override {
    VectorDocumentTest::SetUp();
    // Turned off for every test here so that an export opens no file; the one test that checks the
    // opening switches it on again.
    KbaSaveRegBOOLW(L"Dialogs\\PDFConfig", L"ViewResultInReader", FALSE, 0);
  }
  // A page of the size (document units) and a second one.
  void TwoPages(LONG width, LONG height) {
    // One unit is a thousandth of a millimetre: 50800 by 25400 units are 50.8 by 25.4 mm, or 2 by
    // 1 inches.
    SetPageSize(width, height);
    ASSERT_EQ(document_->AddPageAfter(1), S_OK);
  }
  // Hands out a reference of its own, which the caller has to release. The check inside is an
  // EXPECT because ASSERT returns without a value and so cannot be used in a function that returns
  // one.
  IOrvTransportCore* Core() {
    void* found = nullptr;
    EXPECT_EQ(document_->QueryInterface(IID_IOrvTransportCore, &found), S_OK);
    return static_cast<IOrvTransportCore*>(found);
  }
  // A black rectangle on the page, in document units from the page's top left corner.
  void Box(int page, RECT box) {
    RECT rect{};
    // The page's rectangle need not start at zero, so its left and top are added to the box's
    // coordinates.
    ASSERT_EQ(document_->GetPageRect(&rect), S_OK);
    uint32_t fill = 0;
    ASSERT_EQ(styleCreateSolidFill(&fill, document_, RGB(0, 0, 0), kRecordFill, 0), S_OK);
    IOrvTransportCore* core = Core();
    void* channel = nullptr;
    // The order matters: open the channel, choose the page on it, draw, close the channel, and
    // only then release the core that owns the calls.
    EXPECT_EQ(core->OpenMappedDocumentChannel(&channel), S_OK);
    EXPECT_EQ(objTransportActivePos(core, channel, 0, page, 0), S_OK);
    EXPECT_EQ(objTransportRectangleSimple(core, channel, 0, kNoStyle, fill, kNoStyle, kNoStyle, rect.left + box.left,
                                          rect.top + box.top, rect.left + box.right, rect.top + box.bottom, 0, 0.0f),
              S_OK);
    core->CloseChannel(channel, 0);
    core->Release();
  }
  // A frame of text in the face on page 1, from (10, 10) mm.
  void TextFrame(const char* face, const wchar_t* text) {
    RECT rect{};
    ASSERT_EQ(document_->GetPageRect(&rect), S_OK);
    uint32_t fill = 0, font = 0, paragraph = 0, content = 0;
    // Each style refers to the one made before it by number: the fill goes into the font, the font
    // into the paragraph, the paragraph into the text. They can only be made in this order.
    ASSERT_EQ(styleCreateSolidFill(&fill, document_, RGB(0, 0, 0), kRecordFill, 0), S_OK);
    ASSERT_EQ(styleCreateFont(&font, document_, face, 0, 24.0f, 0, fill, kNoStyle, kNoStyle), S_OK);
    ASSERT_EQ(styleCreateParagraph(&paragraph, document_, 0, 1.0f, font, kNoStyle), S_OK);
    ASSERT_EQ(styleCreateText(&content, document_, text, paragraph), S_OK);
    const LONG left = rect.left + 10000, top = rect.top + 10000;
    // The corners run clockwise from the top left and span 120 by 20 mm.
    const POINT corners[4] = {{left, top}, {left + 120000, top}, {left + 120000, top + 20000}, {left, top + 20000}};
    IOrvTransportCore* core = Core();
    void* channel = nullptr;
    EXPECT_EQ(core->OpenMappedDocumentChannel(&channel), S_OK);
    EXPECT_EQ(objTransportActivePos(core, channel, 0, 1, 0), S_OK);
    EXPECT_EQ(objTransportTextFrame(core, channel, 0, kNoStyle, kNoStyle, content, &corners[0], &corners[1],
                                    &corners[2], &corners[3], 0),
              S_OK);
    core->CloseChannel(channel, 0);
    core->Release();
  }

  const fs::path folder_ = kelvo::test::MakeTempDir("page_output");
};

// ---- PDF export ----

TEST_F(PageDocumentOutput, ThePdfExportWritesEveryPageWithItsTextFontsAndInformation) {
  TwoPages(148000, 105000);
  TextFrame("DejaVu Sans", L"Harbour lights");
  Box(2, {20000, 20000, 60000, 60000});
  KbaSaveRegStringW(L"Dialogs\\PDFConfig", L"Title", L"Holiday", 0);
  KbaSaveRegStringW(L"Dialogs\\PDFConfig", L"Author", L"Ann", 0);
  KbaSaveRegBOOLW(L"Dialogs\\PDFConfig", L"ViewResultInReader", TRUE, 0);
  kelvo::test::RecordingOpener opener;
  const fs::path pdf = folder_ / "holiday.pdf";
  // The settings dialog comes first and the save dialog second; the steps must be listed in that
  // order, and a further window would fail the test.
  EXPECT_EQ(WithAnswers({PressIn(CPDFConfigDlg::kTitleId, IDOK, "PDF settings"), SaveAs(pdf)},
                        [&] { return ExportPageDocumentToPDF(window_, document_); }),
            1);
  ASSERT_TRUE(fs::exists(pdf));
  const auto check = RunProgram("/usr/bin/qpdf", {"--check", pdf.string()});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  EXPECT_EQ(PdfInfoValue(pdf, "Pages"), "2") << "options 304 and 305: every page";
  EXPECT_EQ(PdfInfoValue(pdf, "Title"), "Holiday");
  EXPECT_EQ(PdfInfoValue(pdf, "Author"), "Ann");
  const auto fonts = RunProgram("/usr/bin/pdffonts", {pdf.string()});
  // Searched for within the listing, since an embedded subset carries a prefix before the
  // PostScript name. The name has no space, unlike the family name given to the frame.
  EXPECT_NE(fonts.out.find("DejaVuSans"), std::string::npos) << fonts.out;
  // Finding the words on page 1 shows that they were written as text, not as outlines.
  const auto text = RunProgram("/usr/bin/pdftotext", {"-f", "1", "-l", "1", pdf.string(), "-"});
  EXPECT_NE(text.out.find("Harbour lights"), std::string::npos) << text.out;
  EXPECT_EQ(opener.Opened(), "1|" + pdf.string()) << "ViewResultInReader opens the file";
}

TEST_F(PageDocumentOutput, ARestrictedFontIsWarnedAboutAndTheFileStillWritten) {
  // Value 2 is the bit of a font whose licence forbids embedding.
  AddFontWithEmbedding(folder_, "Kelvo Locked", 2);
  TextFrame("Kelvo Locked", L"Io");
  const fs::path pdf = folder_ / "locked.pdf";
  std::wstring told;
  // The warning is expected before the settings dialog, and accepting it goes on with the export.
  EXPECT_EQ(WithAnswers({AnswerBox(&told, IDOK), PressIn(CPDFConfigDlg::kTitleId, IDOK, "PDF settings"), SaveAs(pdf)},
                        [&] { return ExportPageDocumentToPDF(window_, document_); }),
            1);
  EXPECT_NE(told.find(L"Kelvo Locked"), std::wstring::npos) << kp::WideToUtf8(told);
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(RunProgram("/usr/bin/qpdf", {"--check", pdf.string()}).exit_code, 0);
  // The made font's PostScript name is KelvoLocked, without the space, so the search uses the part
  // both spellings share.
  EXPECT_EQ(RunProgram("/usr/bin/pdffonts", {pdf.string()}).out.find("Kelvo"), std::string::npos)
      << "drawn as outlines";
}

TEST_F(PageDocumentOutput, AnExportThatWritesNothingFailsAndKeepsTheEarlierFile) {
  Box(1, {20000, 20000, 60000, 60000});
  // A raster path: its settings step is left, so the engine answers S_FALSE and writes nothing.
  const fs::path earlier = folder_ / "earlier.png";
  std::wstring overwrite;
  kelvo::test::WriteFileBytes(earlier, "the earlier file");
  // The overwrite question is answered with yes, so it is not a refusal that keeps the file. No
  // step follows it: a message box about the failure would count as an unexpected window, unlike
  // in the second half, where one is expected.
  EXPECT_EQ(WithAnswers(
                {PressIn(CPDFConfigDlg::kTitleId, IDOK, "PDF settings"), SaveAs(earlier), AnswerBox(&overwrite, IDYES)},
                [&] { return ExportPageDocumentToPDF(window_, document_); }),
            0)
      << "S_FALSE is no file written";
  EXPECT_EQ(kelvo::test::ReadFileBytes(earlier), "the earlier file") << "not emptied by a test of the target";

  // A folder that takes no new file, not even from the superuser.
  const fs::path nowhere = "/proc/kelvo-export.pdf";
  std::wstring told;
  EXPECT_EQ(
      WithAnswers({PressIn(CPDFConfigDlg::kTitleId, IDOK, "PDF settings"), SaveAs(nowhere), AnswerBox(&told, IDOK)},
                  [&] { return ExportPageDocumentToPDF(window_, document_); }),
      0);
  // Here the target cannot be created, and the user is told so with text 31170 before the call
  // answers 0.
  EXPECT_EQ(told, Text(31170));
  EXPECT_FALSE(fs::exists(nowhere));
}

TEST_F(PageDocumentOutput, FontEmbeddingComesFromTheFontsBits) {
  struct Case {
    const char* family;
    int fsType, expected;
  };
  // The results are 1 for a font that may be embedded, 0 for one that may not and 2 for preview
  // and print only. Installable (0) and editable (8) both come out as 1.
  const Case cases[] = {
      {"Kelvo Installable", 0, 1}, {"Kelvo Restricted", 2, 0}, {"Kelvo Preview", 4, 2}, {"Kelvo Editable", 8, 1}};
  for (const Case& c : cases) {
    AddFontWithEmbedding(folder_, c.family, c.fsType);
    LOGFONTA font{};
    font.lfHeight = -20;
    // At most 31 characters are copied into the zeroed record, so the name keeps its terminator.
    std::strncpy(font.lfFaceName, c.family, LF_FACESIZE - 1);
    EXPECT_EQ(GetFontEmbedding(&font), c.expected) << c.family;
  }
  TextFrame("Kelvo Installable", L"a");
  char* face = nullptr;
  EXPECT_EQ(CheckFontsEmbeddable(document_, &face), 1);
  EXPECT_EQ(face, nullptr);
  // The preview font goes in before the restricted one, yet the name that comes back must be the
  // restricted font's.
  TextFrame("Kelvo Preview", L"b");
  TextFrame("Kelvo Restricted", L"c");
  EXPECT_EQ(CheckFontsEmbeddable(document_, &face), 0);
  ASSERT_NE(face, nullptr);
  EXPECT_STREQ(face, "Kelvo Restricted");
  // The name is a new array that belongs to the caller; with nothing to report the pointer stays
  // null.
  delete[] face;
}

// ---- Saving ----

TEST_F(PageDocumentOutput, SaveAsWritesAPackageAndAPathNoWriterTakesFails) {
  Box(1, {20000, 20000, 60000, 60000});
  const fs::path package = folder_ / "layout.kvp";
  EXPECT_EQ(WithAnswers({SaveAs(package)}, [&] { return SavePageDocumentAs(window_, document_); }), 1);
  // The package is a zip archive, so unzip can list it.
  const auto listing = RunProgram("/usr/bin/unzip", {"-l", package.string()});
  EXPECT_NE(listing.out.find("content.kvd"), std::string::npos) << listing.out << listing.err;

  // The writer is chosen by the file's extension; for one that no writer knows the answer is 0 and
  // no file is left behind.
  const fs::path unknown = folder_ / "layout.unknown";
  EXPECT_EQ(WithAnswers({SaveAs(unknown)}, [&] { return SavePageDocumentAs(window_, document_); }), 0);
  EXPECT_FALSE(fs::exists(unknown));

  // Cancel answers 1 just like a finished save, so the number alone does not tell the two apart;
  // the forwarders' OutputResult does.
  EXPECT_EQ(WithAnswers({PressIn(kFileNameId, IDCANCEL, "save dialog")},
                        [&] { return SavePageDocumentAs(window_, document_); }),
            1)
      << "cancelled";
  EXPECT_EQ(SavePageDocumentAs(window_, nullptr), 0);
  EXPECT_EQ(SaveVectorDocumentAs(window_, nullptr), 0);
}

// ---- Rasterising ----

// A 24-bit page render as the rasteriser makes it, bottom row first.
std::string EngineRender(IOrvDocument* document, int page, int width, int height) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  // Starts from white paper, because the rendered page is compared byte for byte and the untouched
  // area counts too.
  std::memset(KIMGetBits(image), 0xFF, static_cast<size_t>(KIMGetScanBytes(image)) * height);
  RECT pageRect{};
  document->GetPageRect(&pageRect);
  // The right and bottom edges are inclusive here: 300 by 150 pixels give 0, 0, 299, 149.
  const RECT destination{0, 0, width - 1, height - 1};
  const tagDEVICETYPE device{514, 1, 6, 0x20004};
  EXPECT_EQ(document->RenderPageToBitmap(KIMGetBits(image), KIMGetBitmapInfoHeader(image), &destination, page,
                                         &pageRect, nullptr, nullptr, &device, 0, 0, nullptr, 0, nullptr),
            S_OK);
  std::string rgb;
  // Runs from the last stored row to the first, which puts the top row first as in ImageMagick's
  // raw output.
  for (int y = height - 1; y >= 0; --y) {
    // Rows are stepped by their stored length, which may include padding; the loop below copies
    // just three bytes per pixel and swaps blue, green, red into red, green, blue. 300 by 150
    // pixels give 135000 bytes.
    const BYTE* row = KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image);
    for (int x = 0; x < width; ++x)
      rgb += {static_cast<char>(row[3 * x + 2]), static_cast<char>(row[3 * x + 1]), static_cast<char>(row[3 * x])};
  }
  KIMDeleteImage(image);
  return rgb;
}

TEST_F(PageDocumentOutput, RasterisingWritesEachPageAsTheEngineRendersItAtTheResolution) {
  TwoPages(50800, 25400);  // 2 x 1 inches: 300 x 150 pixels at 150 dpi
  Box(1, {5000, 5000, 20000, 20000});
  Box(2, {25000, 2000, 48000, 22000});
  EXPECT_EQ(WithAnswers({[this](HWND dialog) {
                          // The folder and the name have to be typed before OK is pressed, since
                          // the dialog's choices are taken from its controls.
                          SetDlgItemTextW(dialog, CRasterizeMultiDlg::kFolderId, folder_.wstring().c_str());
                          SetDlgItemTextW(dialog, CRasterizeMultiDlg::kNameId, L"card");
                          PressIn(CRasterizeMultiDlg::kNameId, IDOK, "rasterize dialog")(dialog);
                        }},
                        [&] { return RasterizePageDocument(window_, document_); }),
            1);
  for (int page = 1; page <= 2; ++page) {
    // With several pages the name gets a three-digit page number, card001.png and card002.png; a
    // single page keeps the plain name, as the next test shows.
    const fs::path file = folder_ / ("card00" + std::to_string(page) + ".png");
    ASSERT_TRUE(fs::exists(file)) << file;
    const auto identify =
        RunProgram("/usr/bin/identify", {"-units", "PixelsPerInch", "-format", "%w %h %x", file.string()});
    std::istringstream read(identify.out);
    int width = 0, height = 0;
    double dpi = 0;
    read >> width >> height >> dpi;
    EXPECT_EQ(width, 300) << identify.out << identify.err;
    EXPECT_EQ(height, 150) << identify.out;
    // 150 dpi are 5905.5 pixels per metre; rounded to 5906 that reads back as 150.012, hence the
    // tolerance.
    EXPECT_NEAR(dpi, 150, 0.05) << "stored in pixels per metre";
    const auto pixels = RunProgram("/usr/bin/convert", {file.string(), "-depth", "8", "rgb:-"});
    // A black box leaves zero bytes. Without this check two blank white renders would also be
    // equal.
    EXPECT_NE(pixels.out.find('\0'), std::string::npos) << "the page's box is drawn";
    // Written as a plain comparison so that a difference does not print two binary strings of
    // 135000 bytes.
    EXPECT_TRUE(pixels.out == EngineRender(document_, page, 300, 150)) << "page " << page;
  }
  EXPECT_EQ(RasterizePageDocument(window_, nullptr), 0);
  EXPECT_EQ(ExportVectorPagesAsImages(window_, nullptr), 0);
}

TEST_F(PageDocumentOutput, AnotherBitDepthSavesAConvertedCopyAndCancelWritesNothing) {
  SetPageSize(50800, 25400);
  Box(1, {5000, 5000, 20000, 20000});
  // Stored before the dialog opens, which starts from its saved settings; the step below does not
  // touch the depth.
  KbaSaveRegIntW(CRasterizeMultiDlg::kSettingsKey, L"BitDepth", 8, 0);
  EXPECT_EQ(WithAnswers({[this](HWND dialog) {
                          SetDlgItemTextW(dialog, CRasterizeMultiDlg::kFolderId, folder_.wstring().c_str());
                          SetDlgItemTextW(dialog, CRasterizeMultiDlg::kNameId, L"grey");
                          PressIn(CRasterizeMultiDlg::kNameId, IDOK, "rasterize dialog")(dialog);
                        }},
                        [&] { return RasterizePageDocument(window_, document_); }),
            1);
  const fs::path file = folder_ / "grey.png";
  ASSERT_TRUE(fs::exists(file));
  // The PNG header's bit depth and colour type: 8 bits of a palette or of grey, not true colour.
  const std::string bytes = kelvo::test::ReadFileBytes(file);
  // The signature takes 8 bytes, the chunk's length and name 4 each, width and height 4 each: 24
  // in all, so the bit depth is byte 24 and the colour type byte 25.
  ASSERT_GT(bytes.size(), 26u);
  EXPECT_EQ(bytes[24], 8);
  EXPECT_TRUE(bytes[25] == 0 || bytes[25] == 3) << "colour type " << static_cast<int>(bytes[25]);

  // A cancelled rasterising answers 0, whereas a cancelled save or PDF export answers 1.
  EXPECT_EQ(WithAnswers({PressIn(CRasterizeMultiDlg::kNameId, IDCANCEL, "rasterize dialog")},
                        [&] { return RasterizePageDocument(window_, document_); }),
            0);
}

// The owner window, while it lives, cancels the rasterising progress window when it receives
// kCancelProgress: a message posted once the dialog is confirmed, which the rasteriser's
// message pumping between pages delivers.
class CancellingOwner {
 public:
  static constexpr UINT kCancelProgress = WM_APP + 7;
  explicit CancellingOwner(HWND owner) : owner_(owner) {
    // Puts Proc in front of the window's own procedure and keeps the old one, which still receives
    // every message but the cancel.
    previous_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
  }
  ~CancellingOwner() { SetWindowLongPtrW(owner_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_)); }
  // A copy's destructor would put the old procedure back while the first object still counts on
  // Proc.
  CancellingOwner(const CancellingOwner&) = delete;
  CancellingOwner& operator=(const CancellingOwner&) = delete;

 private:
  static LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kCancelProgress) {
      // The progress window is looked up by its title; when none is open, the message has no
      // effect.
      if (const HWND progress = FindWindowW(nullptr, L"Rasterizing Pages")) Press(progress, IDCANCEL);
      return 0;
    }
    return CallWindowProcW(previous_, window, message, wParam, lParam);
  }
  // Static because the window calls Proc without an object, so no more than one instance may be
  // alive at a time.
  static inline WNDPROC previous_ = nullptr;
  HWND owner_;
};

TEST_F(PageDocumentOutput, CancellingTheProgressStopsBeforeTheNextPage) {
  TwoPages(50800, 25400);
  Box(1, {5000, 5000, 20000, 20000});
  const CancellingOwner owner(window_);
  // The call still answers 1: stopping after the first page counts as work done, not as a failure.
  EXPECT_EQ(WithAnswers({[this](HWND dialog) {
                          SetDlgItemTextW(dialog, CRasterizeMultiDlg::kFolderId, folder_.wstring().c_str());
                          SetDlgItemTextW(dialog, CRasterizeMultiDlg::kNameId, L"cut");
                          PressIn(CRasterizeMultiDlg::kNameId, IDOK, "rasterize dialog")(dialog);
                          // Posted, not sent: the message waits in the queue until the rasteriser
                          // pumps messages, by which time its progress window is open.
                          PostMessageW(window_, CancellingOwner::kCancelProgress, 0, 0);
                        }},
                        [&] { return RasterizePageDocument(window_, document_); }),
            1);
  EXPECT_TRUE(fs::exists(folder_ / "cut001.png")) << "the page under way is finished";
  EXPECT_FALSE(fs::exists(folder_ / "cut002.png")) << "the next page is not rendered";
}

// ---- Printing ----

// Whether the first page of the PDF is higher than wide, as pdfinfo gives its size.
bool Portrait(const fs::path& pdf) {
  // The value reads like "595.28 x 841.89 pts (A4)", and by takes up the x between the numbers. An
  // empty value leaves the width at 0 and answers false, as does a square page.
  std::istringstream size(PdfInfoValue(pdf, "Page size"));
  double width = 0, height = 0;
  std::string by;
  size >> width >> by >> height;
  return width > 0 && width < height;
}

class PageDocumentPrint : public PageDocumentOutput {
 protected:
  void SetUp() override {
    PageDocumentOutput::SetUp();
    server_ = std::make_unique<kelvo::test::PrintServer>(kelvo::test::MakeTempDir("cups"));
    ASSERT_TRUE(server_->Running());
  }
  void TearDown() override {
    // The server goes before the base fixture is torn down, the reverse of the order in which they
    // were set up.
    server_.reset();
    PageDocumentOutput::TearDown();
  }
  // A step that prints from the vector print dialog, first ticking print to file when asked
  // and typing the copies when given.
  static Step PrintFromDialog(bool toFile, const wchar_t* copies = nullptr) {
    return [toFile, copies](HWND window) {
      // Looks up permanent window objects only, so a window that is not the vector print dialog
      // gives null and is cancelled.
      auto* dialog = dynamic_cast<CKCPrintDialog*>(CWnd::FromHandlePermanent(window));
      if (!dialog) {
        ADD_FAILURE() << "no vector print dialog";
        Press(window, IDCANCEL);
        return;
      }
      const HWND general = dialog->GetSheet().GetPage(0)->m_hWnd;
      if (toFile) {
        // CheckDlgButton sets the tick without telling the dialog, so the click notification is
        // sent as well for its handler to run.
        CheckDlgButton(general, 21788, BST_CHECKED);
        Press(general, 21788);
      }
      if (copies) SetDlgItemTextW(general, 21778, copies);
      // OK belongs to the dialog itself, while the tick and the copies belong to the sheet's first
      // page.
      Press(window, IDOK);
    };
  }

  std::unique_ptr<kelvo::test::PrintServer> server_;
  OutputResult told_ = OutputResult::kDone;
};

TEST_F(PageDocumentPrint, EveryPageReachesThePrintServerAsOneJob) {
  TwoPages(kOrvA4Width, kOrvA4Height);
  Box(1, {20000, 20000, 60000, 60000});
  Box(2, {80000, 120000, 120000, 160000});
  // With selection 0 stored, both pages are printed whatever an earlier print left behind.
  KbaSaveRegIntW(kVectorPrintKey, kVectorPrintSelection, 0, 0);
  EXPECT_EQ(WithAnswers(
                {PrintFromDialog(false)},
                [&] { return PrintVectorDocument(window_, L"A page document with a long name to be cut", document_); }),
            1);
  // Printing goes on after the call has returned, so the output and the log are read once the
  // server has finished.
  ASSERT_TRUE(server_->WaitUntilIdle());
  EXPECT_EQ(PdfInfoValue(server_->OutputPath(), "Pages"), "2") << server_->ErrorLog();
  EXPECT_TRUE(Portrait(server_->OutputPath())) << PdfInfoValue(server_->OutputPath(), "Page size");
  const std::string log = server_->PageLog();
  // The title has more than 31 characters; "A page document with a long nam" is exactly 31.
  // Finding this and not the next letter pins the cut from both sides.
  EXPECT_NE(log.find("A page document with a long nam"), std::string::npos) << log;
  EXPECT_EQ(log.find("A page document with a long name"), std::string::npos) << "cut to 31 characters: " << log;
  EXPECT_EQ(PrintPageDocument(window_, nullptr, nullptr, nullptr), 0);
}

TEST_F(PageDocumentPrint, TheDialogStartsOnTheViewsPageAndCancelPrintsNothing) {
  TwoPages(kOrvA4Width, kOrvA4Height);
  IOrvViewServer* server = nullptr;
  ASSERT_EQ(document_->QueryInterface(IID_IOrvViewServer, reinterpret_cast<void**>(&server)), S_OK);
  IOrvView* view = nullptr;
  ASSERT_EQ(server->CreateView(&view, window_, 3), S_OK);
  // The view holds what it needs by itself, so the server's reference can go at once; the view's
  // own is released after the print call.
  server->Release();
  ASSERT_EQ(view->SetCurrentPage(2), S_OK);
  int range = 0;
  // Reads the dialog's range before cancelling. Both numbers go into one value: page 2 to page 2
  // gives 2 * 10 + 2 = 22.
  const Step cancel = [&range](HWND window) {
    if (auto* dialog = dynamic_cast<CKCPrintDialog*>(CWnd::FromHandlePermanent(window)))
      range = dialog->GetVectorPrintSettings().fromPage * 10 + dialog->GetVectorPrintSettings().toPage;
    Press(window, IDCANCEL);
  };
  EXPECT_EQ(WithAnswers({cancel}, [&] { return PrintPageDocument(window_, L"Second", document_, view); }), 1);
  EXPECT_EQ(range, 22) << "from and to the view's page";
  view->Release();
  ASSERT_TRUE(server_->WaitUntilIdle());
  EXPECT_FALSE(fs::exists(server_->OutputPath())) << "Cancel prints nothing";
}

// The printer of a fake list tells the copies the job asked for and keeps the PDF it was sent.
TEST_F(PageDocumentPrint, ThePrinterMakesTheCopiesOfOnePrintedSet) {
  SetPageSize(kOrvA4Width, kOrvA4Height);
  Box(1, {20000, 20000, 60000, 60000});
  const fs::path sent = folder_ / "sent.pdf";
  kp::print::UseFakeDestinations({FakePhotoPrinter(sent.string())});
  EXPECT_EQ(WithAnswers({PrintFromDialog(false, L"3")},
                        [&] { return PrintPageDocument(window_, L"Three", document_, nullptr); }),
            1);
  const std::vector<kp::print::FakeJob> jobs = kp::print::TakeFakeJobs();
  // The fake list holds for the whole process, so it is taken back before the ASSERT below can
  // leave the test.
  kp::print::UseCupsDestinations();
  ASSERT_EQ(jobs.size(), 1u);
  // The copies are asked for in the job, while the PDF holds the single page once; three pages
  // there would mean that the engine had repeated them too.
  EXPECT_EQ(jobs[0].copies, 3);
  EXPECT_EQ(PdfInfoValue(sent, "Pages"), "1") << "the engine printed one set";
}

// What the forwarders answer and tell for a print done, cancelled or refused by the printer, a
// save and exports left at their dialogs, and a save done; a refusing printer is one of the fake
// list without an output file.
TEST_F(PageDocumentPrint, TheForwardersTellTheWorkDoneFromACancelAndAFailure) {
  SetPageSize(kOrvA4Width, kOrvA4Height);
  Box(1, {20000, 20000, 60000, 60000});
  const Step cancelPrint = [](HWND window) { Press(window, IDCANCEL); };
  const auto print = [this] { return PrintVectorDocument(window_, L"Told", document_, &told_); };
  const auto save = [this] { return SaveVectorDocumentAs(window_, document_, &told_); };
  const auto pdf = [this] { return ExportVectorDocumentToPDF(window_, document_, &told_); };
  const auto images = [this] { return ExportVectorPagesAsImages(window_, document_, &told_); };
  struct Case {
    const char* what;
    std::string printer;  // the fake printer's output file; none: jobs are refused
    std::vector<Step> steps;
    std::function<int()> call;
    int answer;
    OutputResult result;
  };
  // The answer alone is ambiguous: a cancelled print, save or PDF export gives 1 like a finished
  // one, and a cancelled rasterising gives 0 like a failure. The result in the last column
  // separates them.
  const Case cases[] = {
      {"printed", (folder_ / "told.pdf").string(), {PrintFromDialog(false)}, print, 1, OutputResult::kDone},
      {"print dialog cancelled", "", {cancelPrint}, print, 1, OutputResult::kCancelled},
      {"refused by the printer", "", {PrintFromDialog(false)}, print, 0, OutputResult::kFailed},
      {"saved", "", {SaveAs(folder_ / "told.kvp")}, save, 1, OutputResult::kDone},
      {"save dialog cancelled", "", {PressIn(kFileNameId, IDCANCEL, "save dialog")}, save, 1,
       OutputResult::kCancelled},
      {"PDF settings cancelled", "", {PressIn(CPDFConfigDlg::kTitleId, IDCANCEL, "PDF settings")}, pdf, 1,
       OutputResult::kCancelled},
      {"PDF save dialog cancelled", "",
       {PressIn(CPDFConfigDlg::kTitleId, IDOK, "PDF settings"), PressIn(kFileNameId, IDCANCEL, "save dialog")}, pdf, 1,
       OutputResult::kCancelled},
      {"rasterising dialog cancelled", "", {PressIn(CRasterizeMultiDlg::kNameId, IDCANCEL, "rasterize dialog")},
       images, 0, OutputResult::kCancelled},
  };
  for (const Case& c : cases) {
    // Set anew for every case: a path lets the printer accept the job, an empty one makes it
    // refuse.
    kp::print::UseFakeDestinations({FakePhotoPrinter(c.printer)});
    // A value outside the expected results, so a forwarder that reports nothing cannot pass on
    // what the case before left here.
    told_ = static_cast<OutputResult>(-1);
    EXPECT_EQ(WithAnswers(c.steps, c.call), c.answer) << c.what;
    EXPECT_EQ(told_, c.result) << c.what;
  }
  kp::print::UseCupsDestinations();
  // Called without answers, so with no document it has to fail before it opens a window.
  EXPECT_EQ(PrintVectorDocument(window_, L"None", nullptr, &told_), 0);
  EXPECT_EQ(told_, OutputResult::kFailed) << "no document";
}

TEST_F(PageDocumentPrint, PrintToFileWritesTheFileAndSendsNothing) {
  TwoPages(kOrvA4Width, kOrvA4Height);
  Box(1, {20000, 20000, 60000, 60000});
  KbaSaveRegIntW(kVectorPrintKey, kVectorPrintSelection, 0, 0);
  const fs::path file = folder_ / "printed.pdf";
  // The save dialog opens after the print dialog is confirmed with print to file ticked.
  EXPECT_EQ(WithAnswers({PrintFromDialog(true), SaveAs(file)},
                        [&] { return PrintPageDocument(window_, L"To a file", document_, nullptr); }),
            1);
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(PdfInfoValue(file, "Pages"), "2");
  ASSERT_TRUE(server_->WaitUntilIdle());
  EXPECT_FALSE(fs::exists(server_->OutputPath())) << "nothing printed";
}

TEST_F(PageDocumentPrint, ALandscapePageOnPortraitPaperAsksFirst) {
  // The A4 height is used as the width, which makes the page 297 mm wide and 210 mm high.
  SetPageSize(kOrvA4Height, kOrvA4Width);
  Box(1, {20000, 20000, 60000, 60000});
  std::wstring asked;
  // Declining the question counts as a cancel, so the call still answers 1.
  EXPECT_EQ(WithAnswers({PrintFromDialog(false), AnswerBox(&asked, IDCANCEL)},
                        [&] { return PrintPageDocument(window_, L"Wide", document_, nullptr); }),
            1);
  EXPECT_EQ(asked, Text(31148));
  ASSERT_TRUE(server_->WaitUntilIdle());
  EXPECT_FALSE(fs::exists(server_->OutputPath())) << "Cancel prints nothing";

  // Emptied so that the second check cannot pass on the text of the first question.
  asked.clear();
  EXPECT_EQ(WithAnswers({PrintFromDialog(false), AnswerBox(&asked, IDYES)},
                        [&] { return PrintPageDocument(window_, L"Wide", document_, nullptr); }),
            1);
  EXPECT_EQ(asked, Text(31148));
  ASSERT_TRUE(server_->WaitUntilIdle());
  EXPECT_FALSE(Portrait(server_->OutputPath())) << "turned: " << PdfInfoValue(server_->OutputPath(), "Page size");
}

// The paper turn chosen in the print set-up is where the next print starts: a landscape page
// then prints turned without the question. The set-up chosen again with portrait paper leaves
// the next test as it found the printer.
TEST_F(PageDocumentPrint, ThePrintSetUpsPaperTurnIsWhereTheNextPrintStarts) {
  SetPageSize(kOrvA4Height, kOrvA4Width);
  Box(1, {20000, 20000, 60000, 60000});
  const auto setUp = [this](int turn) {
    const Step choose = [turn](HWND window) {
      if (!GetDlgItem(window, turn)) {
        ADD_FAILURE() << "no set-up dialog";
        Press(window, IDCANCEL);
        return;
      }
      // CheckRadioButton only moves the mark within the two identifiers; the dialog learns of the
      // choice from the click sent after it.
      CheckRadioButton(window, kPrintPortraitId, kPrintLandscapeId, turn);
      Press(window, turn);
      Press(window, IDOK);
    };
    EXPECT_EQ(WithAnswers({choose}, [this] { return static_cast<int>(RunPrintSetup(CWnd::FromHandle(window_))); }),
              IDOK);
  };
  setUp(kPrintLandscapeId);
  // One step only: if the question about the paper came up, it would be an unexpected window and
  // fail the test.
  EXPECT_EQ(WithAnswers({PrintFromDialog(false)}, [&] { return PrintPageDocument(window_, L"Wide", document_, nullptr); }),
            1);
  ASSERT_TRUE(server_->WaitUntilIdle());
  EXPECT_FALSE(Portrait(server_->OutputPath())) << PdfInfoValue(server_->OutputPath(), "Page size");
  setUp(kPrintPortraitId);
}

}  // namespace
