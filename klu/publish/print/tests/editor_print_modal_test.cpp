// SPDX-License-Identifier: GPL-3.0-or-later
// The photo print dialog run as the print dialog with its template over a printer of a fake
// list, on the headless host: the paper turned for the photo (a square one counts as upright),
// Fit's size shown in the disabled spins and taken over by Custom, a position button placing
// the photo explicitly, and what OK hands back.
#include <gtest/gtest.h>

#include <filesystem>
#include <cwchar>
#include <functional>
#include <string>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/publish/print/editor_print.h"
#include "klu/publish/print/tests/fake_photo_printer.h"
#include "klu/tests/owned_dialog_test.h"
#include "platform/print/printers.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace {

namespace null_host = kp::ui::null_host;

// The key the dialog reads at opening and writes on OK. Tests store settings here to choose the
// state it opens in.
constexpr wchar_t kLastUsed[] = L"Dialogs\\Print\\LastUsed";

// Each test gets a temporary folder and a fake printer whose output would go to a file in it.
// TearDown puts the real destination list back, so that the fake one does not reach later tests.
class EditorPrintModalTest : public OwnedDialogTest {
 protected:
  EditorPrintModalTest() : OwnedDialogTest("Software\\KelvoEditorPrintModalTest", L"PrintModalOwner", {900, 700}) {}
  void SetUp() override {
    OwnedDialogTest::SetUp();
    KbaInit();
    folder_ = kelvo::test::MakeTempDir("print_modal");
    kp::print::UseFakeDestinations({FakePhotoPrinter((folder_ / "photo.pdf").string())});
  }
  void TearDown() override {
    kp::print::UseCupsDestinations();
    KbaDone();
    OwnedDialogTest::TearDown();
  }
  // Runs the dialog over a photo of that size; `inside` runs once it is open, then OK is pressed.
  INT_PTR Run(CEditorPrint& dialog, const std::function<void()>& inside) {
    // The template has to be named and its flag set before DoModal, which creates the window from
    // them.
    dialog.m_pd.hInstance = AfxGetResourceHandle();
    dialog.m_pd.lpPrintTemplateName = MAKEINTRESOURCEW(CEditorPrint::kTemplateId);
    dialog.m_pd.Flags |= PD_ENABLEPRINTTEMPLATE;
    // DoModal does not return until the dialog closes, so the work is queued beforehand and runs
    // inside the modal loop. The OK sent after it is what ends that loop; without it the test
    // would hang.
    null_host::WhenIdle([&dialog, inside] {
      inside();
      ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    return dialog.DoModal();
  }

  std::filesystem::path folder_;
};

TEST_F(EditorPrintModalTest, ThePaperTurnsForThePhotoAndASquareOneCountsAsUpright) {
  // `forced` is the value expected from GetForcedOrientation, 0 where the dialog turned nothing.
  // The square case guards the comparison of the sides: equal sides must not turn the paper.
  struct Case {
    const char* what;
    int width, height;
    BOOL autoRotate;
    int forced;
    bool landscapeSheet;
  };
  const Case cases[] = {
      {"a landscape photo turns the portrait paper", 300, 200, TRUE, DMORIENT_LANDSCAPE, true},
      {"a portrait photo keeps it", 200, 300, TRUE, 0, false},
      {"a square photo counts as upright", 200, 200, TRUE, 0, false},
      {"without the paper turn nothing turns", 300, 200, FALSE, 0, false},
  };
  for (const Case& c : cases) {
    PhotoPrintSettings stored;
    // Starts each case from the defaults, so that only the paper turn differs and nothing saved by
    // the OK of the case before carries over.
    ResetPhotoPrintSettings(stored);
    stored.autoRotate = c.autoRotate;
    SavePhotoPrintSettings(kLastUsed, stored);
    const HIMAGE photo = KIMCreateImage(c.width, c.height, 24);
    CEditorPrint dialog(&ownerWnd_, photo, nullptr);
    RECT paper{};
    SHORT orientation = 0;
    // The sheet and the orientation are read while the dialog is open, and the expectations follow
    // once it has closed.
    ASSERT_EQ(IDOK, Run(dialog, [&] {
                paper = dialog.GetPreview().GetPaperRect();
                orientation = dialog.GetDevMode() ? dialog.GetDevMode()->dmOrientation : 0;
              }))
        << c.what;
    // The preview's sheet and the DEVMODE are checked separately, because a turn that reached only
    // one of them would show a page other than the one printed.
    EXPECT_EQ(c.landscapeSheet, paper.right > paper.bottom) << c.what << ": the preview's sheet";
    EXPECT_EQ(c.landscapeSheet ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT, orientation) << c.what << ": the DEVMODE";
    EXPECT_EQ(c.forced, dialog.GetForcedOrientation()) << c.what;
    const RECT image = dialog.GetImageRect();
    EXPECT_GT(image.right - image.left, 0) << c.what << ": the rectangles come back after OK";
    KIMDeleteImage(photo);
  }
}

TEST_F(EditorPrintModalTest, FitShowsItsSizeInTheDisabledSpinsAndCustomStartsFromIt) {
  const HIMAGE photo = KIMCreateImage(300, 200, 24);
  CEditorPrint dialog(&ownerWnd_, photo, nullptr);
  RECT fitted{};
  bool widthEnabled = true;
  int customWidth = 0;
  ASSERT_EQ(IDOK, Run(dialog, [&] {
              fitted = dialog.GetPreview().GetImageRect();
              // The spin's number lives in a child of the control, so the field takes two lookups:
              // the control in the dialog, then the edit in the control.
              const HWND widthField = ::GetDlgItem(::GetDlgItem(dialog.m_hWnd, 20702), static_cast<int>(kValueEditId));
              // CheckRadioButton only moves the mark. The dialog learns of the choice from the
              // BN_CLICKED that follows, as it would from a real click.
              widthEnabled = ::IsWindowEnabled(widthField) != FALSE;
              ::CheckRadioButton(dialog.m_hWnd, 20694, 20696, 20695);
              ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(20695, BN_CLICKED),
                             reinterpret_cast<LPARAM>(::GetDlgItem(dialog.m_hWnd, 20695)));
              customWidth = dialog.GetSettings().imageWidth;
            }));
  EXPECT_FALSE(widthEnabled) << "the width spin is off in Fit";
  // An upright A4 sheet is 210 mm wide, so a width above 250 mm is possible only on the turned
  // one.
  EXPECT_GT(fitted.right - fitted.left, 250000) << "fitted across the turned sheet";
  // The spins show hundredths of a millimetre, and 10 micrometres is one step of that last digit.
  EXPECT_NEAR(fitted.right - fitted.left, customWidth, 10) << "Custom starts from the fitted size";
  EXPECT_EQ(kPrintSizeCustom, dialog.GetSettings().sizeType);
  // The fallback of -1 differs from the expected value, so a value that was never saved fails the
  // check.
  EXPECT_EQ(kPrintSizeCustom, KbaLoadRegIntW(kLastUsed, L"sizeType", -1, 0, 0, 0)) << "saved as last used";
  KIMDeleteImage(photo);
}

TEST_F(EditorPrintModalTest, APositionButtonPlacesThePhotoExplicitlyWhereItMovedIt) {
  PhotoPrintSettings stored;
  ResetPhotoPrintSettings(stored);
  // A custom size keeps the photo from filling the sheet, which leaves room for the button to move
  // it.
  stored.sizeType = kPrintSizeCustom;
  stored.posAlign = 0;
  SavePhotoPrintSettings(kLastUsed, stored);
  const HIMAGE photo = KIMCreateImage(200, 300, 24);
  CEditorPrint dialog(&ownerWnd_, photo, nullptr);
  RECT before{}, after{};
  std::wstring left;
  ASSERT_EQ(IDOK, Run(dialog, [&] {
              before = dialog.GetPreview().GetImageRect();
              ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(20660, BN_CLICKED),
                             reinterpret_cast<LPARAM>(::GetDlgItem(dialog.m_hWnd, 20660)));
              after = dialog.GetPreview().GetImageRect();
              wchar_t text[64] = {};
              ::GetWindowTextW(::GetDlgItem(::GetDlgItem(dialog.m_hWnd, 20681), static_cast<int>(kValueEditId)), text, 64);
              left = text;
            }));
  EXPECT_EQ(before.right - before.left, after.right - after.left) << "the size is kept";
  const int paper = dialog.GetPreview().GetPaperRect().right;
  // The added 1 rounds an odd remainder up: a photo 100000 wide on a sheet of 209973 leaves
  // 109973, and its left edge goes to 54987.
  EXPECT_EQ((paper - (after.right - after.left) + 1) / 2, after.left) << "centred on the sheet";
  // The position type has to become explicit along with the new corner; otherwise the next
  // placement would align the photo again and lose the move.
  EXPECT_EQ(kPrintPosExplicit, dialog.GetSettings().posType);
  EXPECT_EQ(after.left, dialog.GetSettings().imageLeft);
  wchar_t expected[64] = {};
  // Micrometres become millimetres with two decimals, so 54987 reads "54.99 mm".
  swprintf(expected, 64, L"%3.2f mm", after.left / 1000.0);
  EXPECT_EQ(expected, left) << "the left spin shows the moved corner";
  EXPECT_EQ(after.left, dialog.GetImageRect().left) << "OK hands the moved photo on";
  KIMDeleteImage(photo);
}

TEST_F(EditorPrintModalTest, ChoosingAnotherPrinterPlacesThePhotoOnItsPaper) {
  kp::print::Destination postcards = FakePhotoPrinter((folder_ / "postcard.pdf").string());
  postcards.name = "Postcards";
  // The first printer stays the default, so the dialog opens on A4 and the switch to this one is a
  // real change.
  postcards.is_default = false;
  // The sizes are in hundredths of a millimetre: 10000 by 15000 is the 100 x 150 mm of the name.
  postcards.media = {{"om_small-photo_100x150mm", 10000, 15000, 0, 0, 0, 0}};
  postcards.default_media = "om_small-photo_100x150mm";
  kp::print::UseFakeDestinations({FakePhotoPrinter((folder_ / "photo.pdf").string()), postcards});
  const HIMAGE photo = KIMCreateImage(200, 300, 24);
  CEditorPrint dialog(&ownerWnd_, photo, nullptr);
  RECT first{}, second{};
  ASSERT_EQ(IDOK, Run(dialog, [&] {
              first = dialog.GetPreview().GetPaperRect();
              const HWND printers = ::GetDlgItem(dialog.m_hWnd, kPrintPrinterComboId);
              // A start index of -1 searches the list from its first entry. CB_SETCURSEL sends no
              // notification, so the test sends CBN_SELCHANGE itself.
              const LRESULT index = ::SendMessageW(printers, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                   reinterpret_cast<LPARAM>(L"Postcards"));
              ::SendMessageW(printers, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
              ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(kPrintPrinterComboId, CBN_SELCHANGE),
                             reinterpret_cast<LPARAM>(printers));
              second = dialog.GetPreview().GetPaperRect();
            }));
  // Not exactly 210000, because the paper is measured in whole device pixels: 2480 pixels at 300
  // dpi, for example, are 209973 micrometres.
  EXPECT_NEAR(209973, first.right, 30) << "A4 at first";
  EXPECT_NEAR(100000, second.right, 100) << "the postcard printer's paper";
  EXPECT_NEAR(150000, second.bottom, 100);
  EXPECT_LE(dialog.GetImageRect().right, 100000 + 100) << "the photo fitted to the postcard";
  EXPECT_EQ(L"Postcards", dialog.GetDeviceName()) << "OK hands on the printer chosen";
  KIMDeleteImage(photo);
}

}  // namespace
