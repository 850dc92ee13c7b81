// SPDX-License-Identifier: GPL-3.0-or-later
// The vector print dialog run as the print dialog with its template over printers of a fake
// list, on the headless host, on a real page document: what opening shows whatever was stored,
// what OK stores from the pages that were shown, the Poster page following the printer chosen
// on the General page, the document's mark bits kept, and the sheet chooser's clicks.
#include "klu/publish/print/vector_print_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kba/registry.h"
#include "klu/publish/print/tests/fake_photo_printer.h"
#include "klu/publish/print/tests/vector_document_fixture.h"
#include "platform/print/print_job.h"
#include "platform/print/printers.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace {

namespace null_host = kp::ui::null_host;

// A second printer with paper of 100 x 150 mm without margins. It starts as a copy of the photo
// printer and must give up the default flag, so that the list has one default and the dialog opens
// on the photo printer.
kp::print::Destination Postcards(const std::string& output) {
  kp::print::Destination printer = FakePhotoPrinter(output);
  printer.name = "Postcards";
  printer.is_default = false;
  printer.media = {{"om_small-photo_100x150mm", 10000, 15000, 0, 0, 0, 0}};
  printer.default_media = "om_small-photo_100x150mm";
  return printer;
}

// Puts two fake printers behind the dialog and drives its pages by messages. Run opens the dialog,
// the callback works in the modal loop through ShowPage, Click and Choose, and the test checks
// settings and registry after DoModal has returned.
class VectorPrintDialogTest : public VectorDocumentTest {
 protected:
  void SetUp() override {
    VectorDocumentTest::SetUp();
    folder_ = kelvo::test::MakeTempDir("vector_print");
    // Replaces the printer list before any test creates a dialog or a printer DC, which look the
    // printers up by name.
    kp::print::UseFakeDestinations(
        {FakePhotoPrinter((folder_ / "photo.pdf").string()), Postcards((folder_ / "postcard.pdf").string())});
  }
  void TearDown() override {
    // The fake list outlives a test unless it is put back, and later tests in the same process
    // would see it.
    kp::print::UseCupsDestinations();
    VectorDocumentTest::TearDown();
  }
  // Runs the dialog as its caller does; `inside` runs once it is open, then Print is pressed.
  INT_PTR Run(CKCPrintDialog& dialog, const std::function<void()>& inside) {
    // The common dialog takes its template from this module, and only uses it when the flag below
    // is set as well.
    dialog.m_pd.hInstance = AfxGetResourceHandle();
    dialog.m_pd.lpPrintTemplateName = MAKEINTRESOURCEW(CKCPrintDialog::kTemplateId);
    dialog.m_pd.Flags |= PD_ENABLEPRINTTEMPLATE;
    dialog.m_pd.nMinPage = 1;
    dialog.m_pd.nMaxPage = 65535;
    // Registered before DoModal, which blocks until the dialog closes; the callback then runs
    // inside its loop. `inside` is copied, while `dialog` is only referenced and must outlive the
    // call.
    null_host::WhenIdle([&dialog, inside] {
      inside();
      ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    return dialog.DoModal();
  }
  // The page of the sheet at that index, shown.
  static HWND ShowPage(CKCPrintDialog& dialog, int index) {
    // Activates the page first and asks for its window afterwards, since a property page's window
    // is made when the page is first shown. Showing a page also has an effect of its own: OK
    // stores from the pages that were shown.
    dialog.GetSheet().SetActivePage(index);
    return dialog.GetSheet().GetActivePage()->m_hWnd;
  }
  // For check boxes and radio buttons. A BN_CLICKED sent to the page does not change the button,
  // so the state is flipped first and the page then reads the new one. A second call flips it
  // back. Push buttons get the bare WM_COMMAND instead.
  static void Click(HWND page, int id) {
    const HWND button = ::GetDlgItem(page, id);
    const LRESULT state = ::SendMessageW(button, BM_GETCHECK, 0, 0);
    ::SendMessageW(button, BM_SETCHECK, state == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  }
  // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE that a user's choice would cause
  // is sent by hand.
  static void Choose(HWND page, int id, int index) {
    const HWND combo = ::GetDlgItem(page, id);
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  }
  // Holds up to 63 characters, enough for the short numbers read here; longer text is cut.
  static std::wstring Text(HWND page, int id) {
    wchar_t text[64] = {};
    ::GetDlgItemTextW(page, id, text, 64);
    return text;
  }
  // A missing control also counts as disabled, so an expected false alone does not show that the
  // control exists.
  static bool Enabled(HWND page, int id) { return ::IsWindowEnabled(::GetDlgItem(page, id)) != FALSE; }
  int Stored(const wchar_t* name) { return KbaLoadRegIntW(kVectorPrintKey, name, -1, -1000, 1000, 0); }
  // The sheets across and down of the page on the printer of the fake list.
  SIZE SheetsOn(const wchar_t* printer) {
    // Measures through a DC of its own, independently of the dialog, to give the number the Poster
    // page has to show.
    const HDC dc = CreateDCW(L"WINSPOOL", printer, nullptr, nullptr);
    const SIZE sheets = MeasurePosterSheets(document_, dc);
    if (dc) DeleteDC(dc);
    return sheets;
  }

  std::filesystem::path folder_;
};

TEST_F(VectorPrintDialogTest, OpeningStartsAfreshAndOKStoresWhatTheShownPagesHold) {
  // The new document has one page. Two more make the page count of 3 that the dialog is given
  // below, with page 2 as the current one.
  ASSERT_EQ(document_->AddPageAfter(1), S_OK);
  ASSERT_EQ(document_->AddPageAfter(2), S_OK);
  // Values unlike the defaults are stored first, so the test can tell which of them opening takes
  // over: the range choice and the scale, but not the copies.
  KbaSaveRegIntW(kVectorPrintKey, kVectorPrintCopies, 7, 0);
  KbaSaveRegIntW(kVectorPrintKey, kVectorPrintSelection, 2, 0);
  KbaSaveRegIntW(kVectorPrintKey, kVectorPrintScale, 250, 0);
  KbaSaveRegIntW(kVectorPrintKey, kVectorPrintSeparations, 1, 0);
  CKCPrintDialog dialog(3, 2, document_);
  std::wstring from, to, copies, scale;
  bool toFile = false;
  // The flags start at the opposite of what is expected, so a callback that did not run would fail
  // the test.
  bool selectionChosen = false, scaleWithFit = true, dpiForVector = true, dpiForRaster = false;
  ASSERT_EQ(IDOK, Run(dialog, [&] {
              const HWND general = ShowPage(dialog, 0);
              from = Text(general, 21782);
              to = Text(general, 21787);
              copies = Text(general, 21778);
              // Read before the buttons are changed. CheckDlgButton does not clear the other radio
              // buttons of a group, so the switch from selection to page range takes two calls.
              selectionChosen = ::IsDlgButtonChecked(general, 61101) == BST_CHECKED;
              ::CheckDlgButton(general, 61101, BST_UNCHECKED);
              ::CheckDlgButton(general, 61100, BST_CHECKED);
              // Clicked, read and clicked again, so the dialog ends without printing to a file.
              Click(general, 21788);
              toFile = ::IsDlgButtonChecked(dialog.m_hWnd, kPrintToFileId) == BST_CHECKED;
              Click(general, 21788);
              const HWND options = ShowPage(dialog, 1);
              scale = Text(options, 21796);
              Click(options, 21799);
              scaleWithFit = Enabled(options, 21796);
              // Entry 1 leaves the resolution box off and entry 4 turns it on. The last choice is
              // the one stored, as the entry's index plus one: 4 becomes method 5.
              Choose(options, 21791, 1);
              dpiForVector = Enabled(options, 21792);
              Choose(options, 21791, 4);
              dpiForRaster = Enabled(options, 21792);
            }));
  EXPECT_EQ(from, L"2") << "the current page";
  EXPECT_EQ(to, L"2");
  EXPECT_EQ(copies, L"1") << "one copy, whatever was stored";
  EXPECT_TRUE(selectionChosen) << "the stored range choice";
  EXPECT_TRUE(toFile) << "the page's print-to-file box sets the print dialog's own";
  EXPECT_EQ(scale, L"250 %");
  EXPECT_FALSE(scaleWithFit) << "fit to page turns the scale off";
  EXPECT_FALSE(dpiForVector) << "the raster resolution belongs to the raster method";
  EXPECT_TRUE(dpiForRaster);

  const VectorPrintSettings& settings = dialog.GetVectorPrintSettings();
  EXPECT_TRUE(settings.pageRange);
  // Exactly one of the three range choices may be set.
  EXPECT_FALSE(settings.allPages || settings.selectionOnly);
  EXPECT_EQ(settings.fromPage, 2);
  EXPECT_EQ(settings.toPage, 2);
  EXPECT_EQ(settings.copies, 1);
  EXPECT_TRUE(settings.fitToPage);
  EXPECT_EQ(settings.scale, 100) << "fit prints at 100 %, whatever the spin showed";
  EXPECT_TRUE(settings.center) << "and centred";
  EXPECT_EQ(settings.printMethod, 5);
  EXPECT_FALSE(settings.poster) << "the Poster page was never shown";
  EXPECT_TRUE(settings.separations) << "the Marks page was never shown: the stored choice stays";
  EXPECT_EQ(settings.document, document_);
  EXPECT_EQ(Stored(kVectorPrintSelection), 1);
  EXPECT_EQ(Stored(kVectorPrintCopies), 1);
  // The registry gets the 100 that fit forces, so the 250 stored before is gone.
  EXPECT_EQ(Stored(kVectorPrintScale), 100);
  EXPECT_EQ(Stored(kVectorPrintFit), 1);
  EXPECT_EQ(Stored(kVectorPrintCenter), 1);
}

TEST_F(VectorPrintDialogTest, ThePosterPageFollowsThePrinterChosenOnTheGeneralPage) {
  // A page of 400 x 400 mm is larger than either paper, so both printers need several sheets.
  SetPageSize(400000, 400000);
  const SIZE onPhoto = SheetsOn(L"Photo"), onPostcards = SheetsOn(L"Postcards");
  // Without different counts on the two printers the later comparison would prove nothing.
  ASSERT_GT(onPhoto.cx * onPhoto.cy, 1);
  ASSERT_GT(onPostcards.cx * onPostcards.cy, onPhoto.cx * onPhoto.cy) << "smaller paper, more sheets";
  CKCPrintDialog dialog(1, 1, document_);
  std::wstring first, second;
  // offAtFirst holds whether the button is enabled, so false is the expected value.
  bool offAtFirst = true, onAfterSwitch = false, crossesShown = false;
  ASSERT_EQ(IDOK, Run(dialog, [&] {
              HWND poster = ShowPage(dialog, 2);
              first = Text(poster, 21802);
              offAtFirst = Enabled(poster, 21808);
              const HWND general = ShowPage(dialog, 0);
              const HWND printers = ::GetDlgItem(general, 21783);
              // Looks the printer up by its exact name, with -1 to search from the start, so the
              // test does not depend on the order of the list.
              Choose(general, 21783,
                     static_cast<int>(::SendMessageW(printers, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                     reinterpret_cast<LPARAM>(L"Postcards"))));
              // The page is shown again before its count is read, since that is when it takes up
              // the new printer.
              poster = ShowPage(dialog, 2);
              second = Text(poster, 21802);
              Click(poster, 21800);
              onAfterSwitch = Enabled(poster, 21808);
              Click(poster, 21804);
              // IsWindowVisible also needs visible parents, so this is read while the Poster page
              // is the active one.
              crossesShown = ::IsWindowVisible(::GetDlgItem(poster, 21806)) && !::IsWindowVisible(::GetDlgItem(poster, 21805));
            }));
  EXPECT_EQ(first, std::to_wstring(onPhoto.cx * onPhoto.cy));
  EXPECT_EQ(second, std::to_wstring(onPostcards.cx * onPostcards.cy)) << "the Poster page follows the printer";
  EXPECT_FALSE(offAtFirst) << "the poster's controls follow its switch";
  EXPECT_TRUE(onAfterSwitch);
  EXPECT_TRUE(crossesShown) << "only the illustration of the chosen corner marks shows";
  EXPECT_EQ(dialog.GetDeviceName(), L"Postcards") << "the common dialog's printer changed";
  const VectorPrintSettings& settings = dialog.GetVectorPrintSettings();
  EXPECT_TRUE(settings.poster);
  EXPECT_TRUE(settings.allSheets) << "every sheet is chosen at activation";
  // With every sheet chosen no list is made, so there is nothing to free in this test.
  EXPECT_EQ(settings.sheetColumns, nullptr);
  EXPECT_EQ(settings.corners, 1);
  EXPECT_EQ(Stored(kVectorPrintCorners), 1);
}

TEST_F(VectorPrintDialogTest, TheChooserEditsACopyAndTheGridIsChosenAfreshAtEachActivation) {
  SetPageSize(400000, 400000);
  CKCPrintDialog dialog(1, 1, document_);
  // Each chooser run leaves out the first sheet, then ends with the command given.
  const auto chooser = [](int command) {
    // Must be called before the command that opens the chooser, because sending that command
    // returns only after the chooser has closed. `command` is captured by value, as the callback
    // runs after this lambda has returned.
    null_host::WhenIdle([command] {
      // Inside the chooser's own loop the chooser is the active window, not the print dialog.
      const HWND window = ::GetActiveWindow();
      // A sixth of the width left of the centre is at least half a sheet when the grid fits the
      // control, which is past the middle column of three. A sixth of the height up stays in the
      // upper of two rows.
      const HWND grid = ::GetDlgItem(window, 21821);
      RECT client{};
      ::GetClientRect(grid, &client);
      // The 3 x 2 grid of the page lies centred; its first sheet holds the point a sixth of the way in.
      const LPARAM at = MAKELPARAM(client.right / 2 - client.right / 6, client.bottom / 2 - client.bottom / 6);
      ::SendMessageW(grid, WM_LBUTTONDOWN, MK_LBUTTON, at);
      ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
    });
  };
  std::wstring afterCancel, afterOk, afterReturn;
  ASSERT_EQ(IDOK, Run(dialog, [&] {
              HWND poster = ShowPage(dialog, 2);
              Click(poster, 21800);
              // Sets up the callback for the chooser opened by the next message. The same pair is
              // repeated for each of the three runs.
              chooser(IDCANCEL);
              ::SendMessageW(poster, WM_COMMAND, MAKEWPARAM(21808, BN_CLICKED), 0);
              afterCancel = Text(poster, 21807);
              chooser(IDOK);
              ::SendMessageW(poster, WM_COMMAND, MAKEWPARAM(21808, BN_CLICKED), 0);
              afterOk = Text(poster, 21807);
              ShowPage(dialog, 0);
              // Leaving and returning activates the page again, which resets the grid to all 6
              // sheets. The last chooser run then takes one out again, so the settings end with 5.
              poster = ShowPage(dialog, 2);
              afterReturn = Text(poster, 21807);
              chooser(IDOK);
              ::SendMessageW(poster, WM_COMMAND, MAKEWPARAM(21808, BN_CLICKED), 0);
            }));
  EXPECT_EQ(afterCancel, L"6") << "Cancel leaves the page's grid as it was";
  EXPECT_EQ(afterOk, L"5") << "OK takes the chooser's grid";
  EXPECT_EQ(afterReturn, L"6") << "coming back to the page chooses every sheet again";
  const VectorPrintSettings& settings = dialog.GetVectorPrintSettings();
  EXPECT_FALSE(settings.allSheets);
  ASSERT_EQ(settings.sheetCount, 5);
  // Columns and rows count from 1 and are listed row by row. With sheet 1, 1 left out the list
  // begins at column 2 of row 1.
  EXPECT_EQ(settings.sheetColumns[0], 2) << "the first sheet left out";
  EXPECT_EQ(settings.sheetRows[0], 1);
  // `settings` is a const reference, so a copy is handed over for freeing. This comes last, after
  // the lists have been read.
  VectorPrintSettings owned = settings;
  FreePosterSheetLists(owned);
}

TEST_F(VectorPrintDialogTest, TheMarksPageShowsAndStoresTheDocumentsMarks) {
  IOrvVirtualLayers* layers = nullptr;
  ASSERT_EQ(document_->GetVirtualLayers(&layers), S_OK);
  // Set 1 writes the value and 0 reads it into the same variable, so the result is the written or
  // the read value.
  const auto property = [&](int set, uint32_t id, int64_t value) {
    EXPECT_EQ(layers->Properties(set, kLayerDisplayElements, &id, &value, 1), S_OK);
    return value;
  };
  // Bits 0 and 2 are on and bit 1 is off, so the boxes must show a mixture and cannot pass by
  // being all alike.
  property(1, kLayerElementMask, 0x05);
  property(1, kLayerPrintable, 1);
  CKCPrintDialog dialog(1, 1, document_);
  bool marksOn = false, shown = false, platesOff = false, platesOn = false;
  ASSERT_EQ(IDOK, Run(dialog, [&] {
              // Reads the boxes before touching them, so `shown` reflects the document and not the
              // clicks that follow.
              const HWND marks = ShowPage(dialog, 3);
              marksOn = ::IsDlgButtonChecked(marks, 21816) == BST_CHECKED;
              shown = ::IsDlgButtonChecked(marks, 21817) == BST_CHECKED &&
                      ::IsDlgButtonChecked(marks, 21811) == BST_UNCHECKED &&
                      ::IsDlgButtonChecked(marks, 21813) == BST_CHECKED;
              ::CheckDlgButton(marks, 21818, BST_UNCHECKED);
              ::SendMessageW(marks, WM_COMMAND, MAKEWPARAM(21818, BN_CLICKED), 0);
              platesOff = !Enabled(marks, 21809);
              Click(marks, 21818);
              // The separations box has to be on again before the plate is clicked, since the
              // plates are disabled without it.
              platesOn = Enabled(marks, 21809);
              Click(marks, 21809);
              // Box 21811 stands for bit 1. Turning it on makes 0x05 into 0x07, and the two bits
              // that were already set must stay.
              Click(marks, 21811);
            }));
  EXPECT_TRUE(marksOn) << "the document's printer's marks switch";
  EXPECT_TRUE(platesOff && platesOn) << "the plates follow the separations box";
  EXPECT_TRUE(shown) << "the boxes show the document's marks";
  EXPECT_EQ(property(0, kLayerElementMask, 0), 0x07) << "the chosen marks reach the page engine";
  const VectorPrintSettings& settings = dialog.GetVectorPrintSettings();
  EXPECT_TRUE(settings.separations);
  EXPECT_TRUE(settings.sepC);
  // Only the first plate was clicked; the others must not follow it.
  EXPECT_FALSE(settings.sepM);
  EXPECT_EQ(Stored(kVectorPrintSeparations), 1);
  EXPECT_EQ(Stored(kVectorPrintPlates[0]), 1);
  layers->Release();
}

TEST_F(VectorPrintDialogTest, TheChooserTogglesTheSheetUnderAClickAndIgnoresClicksOutside) {
  SetPageSize(400000, 400000);
  const HDC printer = CreateDCW(L"WINSPOOL", L"Photo", nullptr, nullptr);
  ASSERT_NE(printer, nullptr);
  const SIZE sheets = MeasurePosterSheets(document_, printer);
  // The clicks below work out column and row with a fixed width of 3, so another grid has to stop
  // the test here.
  ASSERT_EQ(sheets.cx, 3);
  ASSERT_EQ(sheets.cy, 2);
  PosterSheetGrid grid;
  grid.Reset(sheets.cx, sheets.cy);
  // Runs the chooser without the print dialog, on a grid of the test's own. The DC and the grid
  // are passed in and must stay alive until DoModal has returned.
  CBillboardDialog chooser(&ownerWnd_, printer, &grid, document_);
  std::wstring none, all, two, outside;
  null_host::WhenIdle([&] {
    const HWND control = chooser.GetPreview().m_hWnd;
    // Origin and cell size are read in the callback, when the chooser's window exists and the grid
    // has been laid out.
    const POINT origin = chooser.GetPreview().GetOrigin();
    const SIZE cell = chooser.GetPreview().GetCellSize();
    // The press alone toggles a sheet, as the chooser's use from the Poster page shows; the
    // release completes the click.
    const auto click = [&](LONG x, LONG y) {
      ::SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
      ::SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    };
    ::SendMessageW(chooser.m_hWnd, WM_COMMAND, MAKEWPARAM(21823, BN_CLICKED), 0);
    none = Text(chooser.m_hWnd, 21820);
    ::SendMessageW(chooser.m_hWnd, WM_COMMAND, MAKEWPARAM(21822, BN_CLICKED), 0);
    all = Text(chooser.m_hWnd, 21820);
    // Indexes count row by row: 1 and 2 are the rest of the first row, 4 and 5 of the second.
    // Clicking the middle of each takes four of the 6 sheets out and leaves the first column.
    for (int index : {1, 2, 4, 5})
      click(origin.x + (index % 3) * cell.cx + cell.cx / 2, origin.y + (index / 3) * cell.cy + cell.cy / 2);
    two = Text(chooser.m_hWnd, 21820);
    // Two pixels past the last column, then two pixels below the last row. A missing range check
    // could hit a sheet of another row here.
    click(origin.x + 3 * cell.cx + 2, origin.y + cell.cy / 2);
    click(origin.x + cell.cx / 2, origin.y + 2 * cell.cy + 2);
    outside = Text(chooser.m_hWnd, 21820);
    ::SendMessageW(chooser.m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  ASSERT_EQ(chooser.DoModal(), IDOK);
  // Deleted only now, because the chooser held the DC while it was open.
  DeleteDC(printer);
  EXPECT_EQ(none, L"0");
  EXPECT_EQ(all, L"6");
  EXPECT_EQ(two, L"2");
  EXPECT_EQ(outside, L"2") << "clicks outside the grid are ignored";
  VectorPrintSettings settings;
  // Turns the grid into the lists used for printing. Indexes 0 and 3 remain, which are column 1 in
  // rows 1 and 2.
  StorePosterSheets(grid, settings);
  EXPECT_EQ(settings.sheetCount, 2);
  ASSERT_NE(settings.sheetColumns, nullptr);
  EXPECT_EQ(settings.sheetColumns[0], 1);
  EXPECT_EQ(settings.sheetRows[0], 1);
  EXPECT_EQ(settings.sheetColumns[1], 1);
  EXPECT_EQ(settings.sheetRows[1], 2);
  // StorePosterSheets made the lists for this local, so the test frees them itself.
  FreePosterSheetLists(settings);
}

}  // namespace
