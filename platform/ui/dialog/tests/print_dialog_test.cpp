// SPDX-License-Identifier: GPL-3.0-or-later
// The print dialog on the headless host over a fake printer list.
#include "platform/ui/print_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/dc.h"
#include "platform/print/print_job.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog/tests/dialog_test_support.h"
#include "platform/ui/dialog/tests/print_template_script.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"
#include "platform/win/module.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

using namespace dialog_test;

// Comment, type and output address are derived from or set beside the name so that the tests can
// tell whose details they see: "Photo" gives "Photo by the window".
kp::print::Destination Printer(const char* name, bool is_default, bool color) {
  kp::print::Destination printer;
  printer.name = name;
  printer.is_default = is_default;
  printer.info = std::string(name) + " by the window";
  printer.make_and_model = "Generic PDF";
  printer.device_uri = std::string("file:///tmp/") + name + ".pdf";
  // The first two numbers are width and height in hundredths of a millimetre: 210 mm is 21000. The
  // tests pick papers by index, so the order of the three matters.
  printer.media = {{"iso_a4_210x297mm", 21000, 29700, 300, 500, 300, 500},
                   {"na_letter_8.5x11in", 21590, 27940, 635, 1270, 635, 1270},
                   {"om_small-photo_100x150mm", 10000, 15000, 0, 0, 0, 0}};
  printer.x_dpi = 300;
  printer.y_dpi = 300;
  printer.color = color;
  return printer;
}

// Gives each test the owner window of its base and two fake printers, set up after the base and
// taken away before it.
class PrintDialogs : public OwnerTest {
 protected:
  void SetUp() override {
    OwnerTest::SetUp();
    // The order fixes the combo indexes: Office is 0, Photo is 1. The default is second and the
    // one in colour, so picking entry 0 visibly changes both printer and colour.
    kp::print::UseFakeDestinations({Printer("Office", false, false), Printer("Photo", true, true)});
  }
  void TearDown() override {
    // The printer list outlives the fixture, so it is put back for whatever test runs next.
    kp::print::UseCupsDestinations();
    OwnerTest::TearDown();
  }
  // Both block handles start null. After a successful call the test owns the blocks in the record
  // and frees them with GlobalFree.
  PRINTDLGW Request(DWORD flags) const {
    PRINTDLGW request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner_;
    request.Flags = flags;
    request.nMinPage = 1;
    request.nMaxPage = 9;
    request.nFromPage = 1;
    request.nToPage = 9;
    request.nCopies = 1;
    return request;
  }
};

// Returns a copy, so the fields can be read after the block is unlocked; a block that cannot be
// locked gives an all-zero DEVMODEW.
DEVMODEW DevModeOf(HGLOBAL block) {
  DEVMODEW devmode{};
  if (const auto* locked = static_cast<const DEVMODEW*>(GlobalLock(block))) {
    devmode = *locked;
    GlobalUnlock(block);
  }
  return devmode;
}

std::wstring DevName(HGLOBAL block, WORD DEVNAMES::*offset, WORD* is_default = nullptr) {
  const auto* text = static_cast<const wchar_t*>(GlobalLock(block));
  const auto* names = reinterpret_cast<const DEVNAMES*>(text);
  // DEVNAMES offsets count characters from the start of the block, not bytes, hence the wchar_t
  // pointer. ->* binds tighter than +, so the offset is read first and then added. The string is
  // copied before the unlock.
  std::wstring value = text + names->*offset;
  if (is_default) *is_default = names->wDefault;
  GlobalUnlock(block);
  return value;
}

std::wstring ComboText(HWND dialog, int id) {
  wchar_t text[128] = {};
  const LRESULT index = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
  SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

// CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE that a user's choice would cause
// is sent by hand.
void SelectCombo(HWND dialog, int id, LRESULT index) {
  SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The message is sent, not posted, so the click has been handled by the time this returns and the
// next step sees its effect.
void Click(HWND dialog, int id) { SendDlgItemMessageW(dialog, id, BM_CLICK, 0, 0); }

// The dialog opens on the default printer and describes it; another printer, copies, collation,
// print to file and a page range come back, with the DC of the chosen settings.
TEST_F(PrintDialogs, TheChosenPrinterAndSettingsComeBack) {
  struct Shown {
    std::wstring printer, comment, type, copies;
    // Starts true, the opposite of what is expected, so that a callback that does not run is
    // noticed.
    bool collate = true;
  } shown;
  OnIdle() = [&](HWND dialog) {
    // Read before the first edit, while the controls still show what the dialog opened with.
    shown = {ComboText(dialog, kPrintPrinterComboId), TextOf(GetDlgItem(dialog, kPrintCommentId)),
             TextOf(GetDlgItem(dialog, kPrintTypeId)), TextOf(GetDlgItem(dialog, kPrintCopiesId)),
             IsDlgButtonChecked(dialog, kPrintCollateId) == BST_CHECKED};
    SelectCombo(dialog, kPrintPrinterComboId, 0);
    SetDlgItemTextW(dialog, kPrintCopiesId, L"3");
    Click(dialog, kPrintCollateId);
    Click(dialog, kPrintToFileId);
    Click(dialog, kPrintPageNumsId);
    SetDlgItemTextW(dialog, kPrintFromPageId, L"2");
    // Beyond nMaxPage on purpose: 40 has to come back as 9.
    SetDlgItemTextW(dialog, kPrintToPageId, L"40");
    Click(dialog, IDOK);
  };
  PRINTDLGW request = Request(PD_USEDEVMODECOPIESANDCOLLATE | PD_RETURNDC);
  ASSERT_TRUE(PrintDlgW(&request));
  EXPECT_EQ(shown.printer, L"Photo");
  EXPECT_EQ(shown.comment, L"Photo by the window");
  EXPECT_EQ(shown.type, L"Generic PDF");
  EXPECT_EQ(shown.copies, L"1");
  EXPECT_FALSE(shown.collate);

  const DEVMODEW devmode = DevModeOf(request.hDevMode);
  EXPECT_STREQ(devmode.dmDeviceName, L"Office");
  EXPECT_EQ(devmode.dmCopies, 3);  // in the DEVMODEW, as asked
  EXPECT_EQ(devmode.dmCollate, DMCOLLATE_TRUE);
  // Office was made without colour, although the dialog opened on a colour printer.
  EXPECT_EQ(devmode.dmColor, DMCOLOR_MONOCHROME);
  // The count of 3 is in the DEVMODEW, so the record keeps 1; in the same way PD_COLLATE stays
  // clear below although collation was chosen.
  EXPECT_EQ(request.nCopies, 1);
  // Starts at 1 so that the 0 checked below must have come from the block.
  WORD is_default = 1;
  EXPECT_EQ(DevName(request.hDevNames, &DEVNAMES::wDeviceOffset, &is_default), L"Office");
  EXPECT_EQ(DevName(request.hDevNames, &DEVNAMES::wDriverOffset), L"winspool");
  EXPECT_EQ(DevName(request.hDevNames, &DEVNAMES::wOutputOffset), L"file:///tmp/Office.pdf");
  EXPECT_EQ(is_default, 0);
  EXPECT_TRUE(request.Flags & PD_PRINTTOFILE);
  EXPECT_TRUE(request.Flags & PD_PAGENUMS);
  EXPECT_FALSE(request.Flags & PD_COLLATE);
  EXPECT_EQ(request.nFromPage, 2);
  EXPECT_EQ(request.nToPage, 9);  // held to the last page
  // An assertion, because the calls that follow need a DC.
  ASSERT_NE(request.hDC, nullptr);
  DEVMODEW of_dc{};
  // The DC has to carry the chosen printer too, not just the blocks beside it.
  ASSERT_TRUE(kp::print::PrinterDevMode(request.hDC, &of_dc));
  EXPECT_STREQ(of_dc.dmDeviceName, L"Office");
  EXPECT_EQ(GetDeviceCaps(request.hDC, LOGPIXELSX), 300);
  // The DC made for PD_RETURNDC belongs to the caller, as do the two blocks.
  DeleteDC(request.hDC);
  GlobalFree(request.hDevMode);
  GlobalFree(request.hDevNames);
}

// Without PD_USEDEVMODECOPIESANDCOLLATE the copies and collation come back in the record; the
// dialog reopened on the blocks starts on their printer and settings; Cancel changes nothing.
TEST_F(PrintDialogs, ReopensOnTheBlocksAndCancelKeepsThem) {
  OnIdle() = [&](HWND dialog) {
    SelectCombo(dialog, kPrintPrinterComboId, 0);
    SetDlgItemTextW(dialog, kPrintCopiesId, L"2");
    Click(dialog, kPrintCollateId);
    Click(dialog, IDOK);
  };
  PRINTDLGW request = Request(PD_NOPAGENUMS);
  ASSERT_TRUE(PrintDlgW(&request));
  EXPECT_EQ(request.nCopies, 2);
  EXPECT_TRUE(request.Flags & PD_COLLATE);
  // The 2 copies are in nCopies here and the DEVMODEW stays at 1, the reverse of the test above.
  EXPECT_EQ(DevModeOf(request.hDevMode).dmCopies, 1);

  std::wstring reopened;
  bool pages_enabled = true;
  OnIdle() = [&](HWND dialog) {
    reopened = ComboText(dialog, kPrintPrinterComboId);
    pages_enabled = IsWindowEnabled(GetDlgItem(dialog, kPrintPageNumsId)) != FALSE;
    // Moves away from Office before cancelling, so finding Office afterwards proves that the
    // choice was dropped.
    SelectCombo(dialog, kPrintPrinterComboId, 1);
    Click(dialog, IDCANCEL);
  };
  // The handles themselves are compared later: Cancel must leave the very same blocks, not equal
  // new ones.
  const HGLOBAL mode = request.hDevMode;
  const HGLOBAL names = request.hDevNames;
  // The record goes in again as the first call left it, so its blocks are now the input.
  EXPECT_FALSE(PrintDlgW(&request));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(reopened, L"Office");
  EXPECT_FALSE(pages_enabled);
  EXPECT_EQ(request.hDevMode, mode);
  EXPECT_EQ(request.hDevNames, names);
  EXPECT_STREQ(DevModeOf(request.hDevMode).dmDeviceName, L"Office");
  GlobalFree(request.hDevMode);
  GlobalFree(request.hDevNames);
}

// The setup dialog lists the printer's papers and turns the paper; the properties dialog does
// the same from the print dialog, reached here through the hook, which sees its idle messages.
TEST_F(PrintDialogs, SetupAndPropertiesChangePaperAndTurn) {
  std::wstring papers;
  OnIdle() = [&](HWND dialog) {
    // Joins all entries into one string, so a single comparison checks their number, names and
    // order.
    for (LRESULT i = 0; i < SendDlgItemMessageW(dialog, kPrintPaperComboId, CB_GETCOUNT, 0, 0); ++i) {
      wchar_t text[64] = {};
      SendDlgItemMessageW(dialog, kPrintPaperComboId, CB_GETLBTEXT, static_cast<WPARAM>(i),
                          reinterpret_cast<LPARAM>(text));
      papers += std::wstring(text) + L";";
    }
    SelectCombo(dialog, kPrintPaperComboId, 2);
    Click(dialog, kPrintLandscapeId);
    Click(dialog, IDOK);
  };
  PRINTDLGW setup = Request(PD_PRINTSETUP);
  ASSERT_TRUE(PrintDlgW(&setup));
  // The names come from the media keywords without the leading part: "na_letter_8.5x11in" reads
  // "Letter 8.5x11in".
  EXPECT_EQ(papers, L"A4 210x297mm;Letter 8.5x11in;Small photo 100x150mm;");
  DEVMODEW devmode = DevModeOf(setup.hDevMode);
  // The small photo paper is expected as DMPAPER_USER plus 2, and 2 is also the entry picked.
  EXPECT_EQ(devmode.dmPaperSize, DMPAPER_USER + 2);
  EXPECT_EQ(devmode.dmOrientation, DMORIENT_LANDSCAPE);
  // dmPaperWidth counts tenths of a millimetre, so 10000 hundredths become 1000. The width stays
  // that of the upright sheet; landscape shows in dmOrientation alone.
  EXPECT_EQ(devmode.dmPaperWidth, 1000);
  GlobalFree(setup.hDevMode);
  GlobalFree(setup.hDevNames);

  // Static because the hook is a plain function pointer: its lambda cannot capture, but it can use
  // statics.
  static bool properties_open = false;
  static bool colour_enabled = false;
  // Initializers of statics run once per process, so the flag is reset for a repeated run of the
  // test.
  properties_open = false;
  OnIdle() = [&](HWND dialog) {
    if (!properties_open) {
      // Set before the click, because the properties dialog runs its own loop inside that click
      // and an idle call from there must not click again.
      properties_open = true;
      Click(dialog, kPrintPropertiesId);  // returns once the properties dialog closed
      Click(dialog, IDOK);
    }
  };
  PRINTDLGW print = Request(PD_ENABLEPRINTHOOK | PD_USEDEVMODECOPIESANDCOLLATE);
  print.lpfnPrintHook = [](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> UINT_PTR {
    // WM_ENTERIDLE goes to the owner of the idle dialog and names that dialog in lParam. A handle
    // other than the print dialog's own is therefore the properties dialog.
    if (message == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX && reinterpret_cast<HWND>(lParam) != dialog) {
      const HWND properties = reinterpret_cast<HWND>(lParam);
      // The colour choice has to be enabled because Photo, the default, prints in colour.
      colour_enabled = IsWindowEnabled(GetDlgItem(properties, kPrintColorComboId)) != FALSE;
      SelectCombo(properties, kPrintPaperComboId, 1);
      Click(properties, kPrintLandscapeId);
      SelectCombo(properties, kPrintColorComboId, 0);
      Click(properties, IDOK);
    }
    return 0;
  };
  ASSERT_TRUE(PrintDlgW(&print));
  EXPECT_TRUE(colour_enabled);
  devmode = DevModeOf(print.hDevMode);
  EXPECT_STREQ(devmode.dmDeviceName, L"Photo");
  EXPECT_EQ(devmode.dmPaperSize, DMPAPER_LETTER);
  EXPECT_EQ(devmode.dmOrientation, DMORIENT_LANDSCAPE);
  // Entry 0 of the colour combo is monochrome, so the choice made in properties has replaced the
  // printer's colour.
  EXPECT_EQ(devmode.dmColor, DMCOLOR_MONOCHROME);
  GlobalFree(print.hDevMode);
  GlobalFree(print.hDevNames);
}

// An application template keeps the standard controls working beside its own, and its hook
// sees WM_INITDIALOG with the request once the standard controls are filled, with live
// settings in hDevMode that it may change.
TEST_F(PrintDialogs, AnApplicationTemplateKeepsTheStandardControls) {
  const std::filesystem::path dir = kelvo::test::MakeTempDir();
  const kelvo::test::RunResult compiled = kelvo::test::CompileResources(dir, print_test::kPrintTemplateScript, "print");
  // Shows the resource compiler's messages on failure; without its output there is nothing to
  // load.
  ASSERT_EQ(compiled.exit_code, 0) << compiled.err;
  // The compiled resource file itself is loaded as the module, and its handle goes into hInstance
  // for the dialog to find the template.
  HMODULE module = LoadLibraryW(kp::Utf8ToWide((dir / "print.res").string()).c_str());
  ASSERT_NE(module, nullptr);

  // Statics again, for the hook below that cannot capture.
  static PRINTDLGW* seen = nullptr;
  static std::wstring printer_at_init;
  static bool own_control = false;
  static std::wstring live_device;
  // The edit goes to a standard control inside the application's template and must still reach
  // dmCopies.
  OnIdle() = [&](HWND dialog) {
    SetDlgItemTextW(dialog, kPrintCopiesId, L"4");
    Click(dialog, IDOK);
  };
  PRINTDLGW request = Request(PD_ENABLEPRINTTEMPLATE | PD_ENABLEPRINTHOOK | PD_USEDEVMODECOPIESANDCOLLATE);
  request.hInstance = module;
  request.lpPrintTemplateName = MAKEINTRESOURCEW(3082);
  request.lCustData = 77;
  request.lpfnPrintHook = [](HWND dialog, UINT message, WPARAM, LPARAM lParam) -> UINT_PTR {
    if (message == WM_INITDIALOG) {
      // For this hook, lParam of WM_INITDIALOG is the caller's own record and not a copy, which is
      // checked below by address.
      seen = reinterpret_cast<PRINTDLGW*>(lParam);
      printer_at_init = ComboText(dialog, kPrintPrinterComboId);
      // An id that is looked for to show that the application's own control was created with the
      // standard ones.
      own_control = GetDlgItem(dialog, 20692) != nullptr;
      // The live settings of the printer shown, which the application turns here.
      auto* live = static_cast<DEVMODEW*>(GlobalLock(seen->hDevMode));
      live_device = live->dmDeviceName;
      // dmFields tells which members of a DEVMODEW count, so the orientation is marked along with
      // being set.
      live->dmFields |= DM_ORIENTATION;
      live->dmOrientation = DMORIENT_LANDSCAPE;
      GlobalUnlock(seen->hDevMode);
      return TRUE;
    }
    return 0;
  };
  ASSERT_TRUE(PrintDlgW(&request));
  EXPECT_EQ(seen, &request);
  EXPECT_EQ(seen->lCustData, 77);
  EXPECT_EQ(printer_at_init, L"Photo");
  EXPECT_TRUE(own_control);
  EXPECT_EQ(live_device, L"Photo");
  EXPECT_EQ(DevModeOf(request.hDevMode).dmCopies, 4);
  EXPECT_EQ(DevModeOf(request.hDevMode).dmOrientation, DMORIENT_LANDSCAPE);  // the application's turn is kept
  GlobalFree(request.hDevMode);
  GlobalFree(request.hDevNames);
  // Released last, since the dialog's template comes from this module.
  FreeLibrary(module);
}

// Without printers there is no dialog; PD_RETURNDEFAULT answers the default printer at once.
TEST_F(PrintDialogs, NoPrintersAndTheDefaultAtOnce) {
  bool opened = false;
  // No dialog is expected; should one open, this records it and closes it, so the test fails
  // instead of waiting.
  OnIdle() = [&](HWND dialog) {
    opened = true;
    Click(dialog, IDCANCEL);
  };
  PRINTDLGW request = Request(PD_RETURNDEFAULT);
  ASSERT_TRUE(PrintDlgW(&request));
  EXPECT_FALSE(opened);
  EXPECT_STREQ(DevModeOf(request.hDevMode).dmDeviceName, L"Photo");
  // The record now holds the blocks of the first call, and PD_RETURNDEFAULT requires both handles
  // to be null.
  EXPECT_FALSE(PrintDlgW(&request));  // blocks given: refused
  EXPECT_EQ(CommDlgExtendedError(), PDERR_RETDEFFAILURE);
  GlobalFree(request.hDevMode);
  GlobalFree(request.hDevNames);

  kp::print::UseFakeDestinations({});
  PRINTDLGW none = Request(0);
  EXPECT_FALSE(PrintDlgW(&none));
  EXPECT_EQ(CommDlgExtendedError(), PDERR_NODEVICES);
  EXPECT_FALSE(opened);
  // Having a printer but no default one is a different error from having no printer at all.
  kp::print::UseFakeDestinations({Printer("Office", false, false)});
  PRINTDLGW no_default = Request(PD_RETURNDEFAULT);
  EXPECT_FALSE(PrintDlgW(&no_default));
  EXPECT_EQ(CommDlgExtendedError(), PDERR_NODEFAULTPRN);
}

}  // namespace
