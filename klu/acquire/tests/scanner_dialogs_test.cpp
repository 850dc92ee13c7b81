// SPDX-License-Identifier: GPL-3.0-or-later
// The scanner dialogs on the headless host with the bridge not running: the source list's
// choice of the last source, PDF name templates, the counter a template gets on OK, the
// enabling by target and template, the folder checks of each target and what OK stores.
#include "klu/acquire/scanner_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/acquire/tests/dialog_test_fixture.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/language_module.h"
#include "klu/utils/twain_helper.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace {

namespace null_host = kp::ui::null_host;
using D = CScanDialog;

// A counter and an ending are recognised in either case, so "Book{c}.PDF" stays as it is. Where
// the counter is missing the ending is written anew: "Book.PDF" becomes "Book{C}.pdf". Empty text
// still gives a usable template, "{C}.pdf".
TEST(ScanPdfTemplate, ACounterComesBeforeTheEnding) {
  const struct {
    const wchar_t* given;
    const wchar_t* made;
  } cases[] = {{L"Book", L"Book{C}.pdf"},       {L"Book.pdf", L"Book{C}.pdf"}, {L"Book{C}.pdf", L"Book{C}.pdf"},
               {L"Book{c}.PDF", L"Book{c}.PDF"}, {L"Book.PDF", L"Book{C}.pdf"}, {L"Book{C}", L"Book{C}.pdf"},
               {L"", L"{C}.pdf"}};
  for (const auto& c : cases) EXPECT_EQ(D::MakePdfTemplate(c.given), c.made) << c.given;
}

// The bridge is never started in these tests. The dialogs therefore offer no sources and report -1
// as the source index, and what is tested is their own logic.
class ScannerDialogs : public AcquireDialogTest {
 protected:
  ScannerDialogs() : AcquireDialogTest("Software\\KelvoScannerDialogsTest") {}
  static void Choose(HWND window, int radio) { Click(window, radio); }
  // Setting the text from code does not send the notification that typing does, so it is sent by
  // hand. Without it the dialog would not adjust the counter controls to the new template.
  static void TypeTemplate(HWND window, int id, const wchar_t* text) {
    ::SetDlgItemTextW(window, id, text);
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, CBN_EDITCHANGE), 0);
  }
  static bool Enabled(HWND window, int id) { return ::IsWindowEnabled(::GetDlgItem(window, id)); }

  CTwainHelper bridge_;
};

TEST_F(ScannerDialogs, TheLastSourceIsChosenWhenOfferedElseTheFirst) {
  const std::vector<std::wstring> names = {L"Flatbed", L"Feeder", L"Film"};
  // The name has to match exactly: "feeder" does not find "Feeder" and falls back to the first
  // entry. The combo box's own search ignores case and would choose 1 here.
  const struct {
    const wchar_t* last;
    int chosen;
  } cases[] = {{L"Feeder", 1}, {L"Film", 2}, {L"Gone", 0}, {L"feeder", 0}, {L"", 0}};
  for (const auto& c : cases) {
    const HWND combo = ::CreateWindowExW(0, L"ComboBox", L"", CBS_DROPDOWNLIST, 0, 0, 100, 100, nullptr, nullptr,
                                         nullptr, nullptr);
    FillScannerSources(combo, names, c.last);
    EXPECT_EQ(::SendMessageW(combo, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), c.chosen) << c.last;
    ::DestroyWindow(combo);
  }
  const HWND empty = ::CreateWindowExW(0, L"ComboBox", L"", CBS_DROPDOWNLIST, 0, 0, 100, 100, nullptr, nullptr,
                                       nullptr, nullptr);
  // With no names there is nothing to fall back to, and the list simply stays empty.
  FillScannerSources(empty, ScannerSourceNames(bridge_), L"Flatbed");
  EXPECT_EQ(::SendMessageW(empty, CB_GETCOUNT, 0, 0), 0) << "a bridge that does not run offers nothing";
  ::DestroyWindow(empty);
}

TEST_F(ScannerDialogs, OkGivesATemplateWithoutCounterOrMinutesAndSecondsACounter) {
  // An image name with minutes and seconds changes from scan to scan and is left alone, while
  // "Scan" would repeat and gets {C}. The PDF name gets its counter and ending independently of
  // the image name.
  const struct {
    const wchar_t *image, *pdf, *imageMade, *pdfMade;
  } cases[] = {{L"Scan_{Y}{M}{D}_{h}{m}{s}", L"Book", L"Scan_{Y}{M}{D}_{h}{m}{s}", L"Book{C}.pdf"},
               {L"Scan", L"Book.pdf", L"Scan{C}", L"Book{C}.pdf"},
               {L"Scan{C}", L"Book{C}.pdf", L"Scan{C}", L"Book{C}.pdf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    D dialog(bridge_, L"", nullptr);
    ASSERT_EQ(Run(dialog,
                  [&](HWND w) {
                    TypeTemplate(w, D::kTemplateId, c.image);
                    TypeTemplate(w, D::kPdfTemplateId, c.pdf);
                    Click(w, IDOK);
                  }),
              IDOK)
        << "target 0 needs no folder";
    // Read after the dialog has closed, so OK must have kept the finished templates in the object.
    EXPECT_EQ(dialog.Template(), c.imageMade);
    EXPECT_EQ(dialog.PdfTemplate(), c.pdfMade);
  }
}

TEST_F(ScannerDialogs, EachTargetEnablesItsOwnControlsAndCountersFollowTheTemplate) {
  D dialog(bridge_, L"/photos", nullptr);
  std::vector<std::vector<bool>> seen;
  Run(dialog, [&](HWND w) {
    // Notes four states in a fixed order: folder and counter start of the files, then folder and
    // counter start of the PDF. The rows expected at the end follow the same order.
    const auto look = [&] {
      seen.push_back({Enabled(w, D::kFolderId), Enabled(w, D::kStartId), Enabled(w, D::kPdfFolderId),
                      Enabled(w, D::kPdfStartId)});
    };
    // Taken before any choice: the target set at the start needs neither folder.
    look();
    Choose(w, D::kFilesId);
    TypeTemplate(w, D::kTemplateId, L"Scan{C}");
    look();
    // Taking {C} out of the template disables the counter start but leaves the folder enabled,
    // because the target is still files.
    TypeTemplate(w, D::kTemplateId, L"Scan");
    look();
    Choose(w, D::kPdfId);
    TypeTemplate(w, D::kPdfTemplateId, L"Book{C}.pdf");
    look();
    Click(w, IDCANCEL);
  });
  EXPECT_EQ(seen, (std::vector<std::vector<bool>>{{false, false, false, false},
                                                  {true, true, false, false},
                                                  {true, false, false, false},
                                                  {false, false, true, true}}));
}

TEST_F(ScannerDialogs, AFolderThatCannotTakeFilesKeepsTheDialogOpen) {
  // Neither "new" nor "deeper" exists at first, so the first accepted OK has to create both
  // levels. The later cases find the folder already there.
  const std::filesystem::path good = kelvo::test::MakeTempDir("scan_target") / "new" / "deeper";
  // An empty folder and one that cannot be created give the same text. /proc does exist but takes
  // no new files, which gives the other text.
  const struct {
    int radio, folderId;
    std::wstring folder;
    UINT text;
  } cases[] = {{D::kFilesId, D::kFolderId, L"", 30989},
               {D::kPdfId, D::kPdfFolderId, L"/proc/no-such-folder", 30989},
               {D::kPdfId, D::kPdfFolderId, L"/proc", 30991}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    D dialog(bridge_, L"", nullptr);
    std::wstring refusal;
    bool stayed = false;
    const INT_PTR result = Run(dialog, [&](HWND w) {
      Choose(w, c.radio);
      ::SetDlgItemTextW(w, c.folderId, c.folder.c_str());
      // The handlers are set in the order they are needed and before OK is pressed: this one
      // closes the refusal, the next one looks at the dialog behind it.
      null_host::WhenIdle([&] {
        const HWND box = ActiveMessageBox();
        if (!box) return;
        refusal = BoxText(box);
        Click(box, IDOK);
      });
      // The window is captured by value, because the outer function and its parameter may be gone
      // when this runs. The other captures belong to the test body, which outlives the dialog.
      null_host::WhenIdle([&, w] {
        stayed = ::IsWindowVisible(w) && ::GetFocus() == ::GetDlgItem(w, c.folderId);
        ::SetDlgItemTextW(w, c.folderId, good.wstring().c_str());
        Click(w, IDOK);
      });
      Press(w, IDOK);
    });
    EXPECT_EQ(refusal, LoadText(c.text));
    EXPECT_TRUE(stayed) << "the folder's edit has the focus";
    EXPECT_EQ(result, IDOK) << "a folder that can be made is taken";
    EXPECT_TRUE(std::filesystem::is_directory(good));
    // The trial file used to find out whether the folder can be written to must not be left
    // behind.
    EXPECT_FALSE(std::filesystem::exists(good / "KDA_test.tmp"));
  }
}

TEST_F(ScannerDialogs, OkStoresTheTargetCountersAndNativeMode) {
  D dialog(bridge_, L"", nullptr);
  Run(dialog, [&](HWND w) {
    Choose(w, D::kNoFileId);
    // A click toggles the box. The settings start without a stored native mode, so one click turns
    // it on and 1 is stored.
    Click(w, D::kNativeModeId);
    Click(w, IDOK);
  });
  EXPECT_EQ(KbaLoadRegIntW(D::kSettingsKey, L"Target", -1, 0, 0, 0), 0);
  EXPECT_EQ(KbaLoadRegIntW(L"Preferences", L"UseTWAINinNativeMode", -1, 0, 0, 0), 1);
  // The test does not touch the digits or the PDF counter, so 5 and 1 are the dialog's defaults.
  // They are stored on OK even though the chosen target uses no files.
  EXPECT_EQ(KbaLoadRegIntW(D::kSettingsKey, L"CounterDigits", -1, 0, 0, 0), 5);
  EXPECT_EQ(KbaLoadRegIntW(D::kSettingsKey, L"PDFCounterStart", -1, 0, 0, 0), 1);
  EXPECT_EQ(dialog.SourceIndex(), -1) << "no source without a bridge";
  CDlgScanner scanner(bridge_, nullptr);
  bool checked = false;
  Run(scanner, [&](HWND w) {
    // The state is read before the click, which turns the mode off again. Both dialogs share the
    // one setting, so the 1 stored above shows here and the 0 below replaces it.
    checked = ::IsDlgButtonChecked(w, CDlgScanner::kNativeModeId) == BST_CHECKED;
    Click(w, CDlgScanner::kNativeModeId);
    Click(w, IDOK);
  });
  EXPECT_TRUE(checked) << "the source choice shows the stored native mode";
  EXPECT_EQ(KbaLoadRegIntW(L"Preferences", L"UseTWAINinNativeMode", -1, 0, 0, 0), 0) << "and stores its own";
  EXPECT_EQ(scanner.SourceIndex(), -1);
}

}  // namespace
