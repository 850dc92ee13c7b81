// SPDX-License-Identifier: GPL-3.0-or-later
// The photo print dialog's own controls on the headless host, opened from its template over
// settings stored as the last used ones or as a preset: the display unit, the height at
// opening, reopening with one copy, and presets applied through the preset store.
#include "klu/publish/print/editor_print.h"

#include <gtest/gtest.h>

#include <string>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/tests/owned_dialog_test.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

constexpr wchar_t kLastUsed[] = L"Dialogs\\Print\\LastUsed";
// These are the ids of the spin controls, not of the edits in them; SpinField goes the one level
// further down.
constexpr int kWidth = 20702, kHeight = 20679, kLeft = 20681, kTop = 20698;

// The dialog is created modeless from its template, so a test can drive it step by step without a
// modal loop. `stored_` starts as the defaults; a test changes it and saves it before Open, since
// the dialog reads the settings while opening.
class EditorPrintTest : public OwnedDialogTest {
 protected:
  EditorPrintTest() : OwnedDialogTest("Software\\KelvoEditorPrintTest", L"EditorPrintOwner", {900, 700}) {}
  void SetUp() override {
    OwnedDialogTest::SetUp();
    KbaInit();
    ResetPhotoPrintSettings(stored_);
  }
  void TearDown() override {
    // The photo outlives the dialogs opened over it and has to go before KbaDone ends the library.
    if (photo_) KIMDeleteImage(photo_);
    KbaDone();
    OwnedDialogTest::TearDown();
  }
  // Opens the dialog from its template over a photo of that size (no pixels drawn).
  std::unique_ptr<CEditorPrint> Open(int width = 300, int height = 200) {
    // A photo that already exists is used again and the size arguments are then ignored. A test
    // can so set its own photo first, and a second Open shows the same one.
    if (!photo_) photo_ = KIMCreateImage(width, height, 24);
    auto dialog = std::make_unique<CEditorPrint>(&ownerWnd_, photo_, nullptr);
    EXPECT_TRUE(dialog->Create(CEditorPrint::kTemplateId, &ownerWnd_));
    dialog->ShowWindow(SW_SHOW);
    return dialog;
  }
  // Cancel frees the preset entries; a dialog without the print dialog under it stays open.
  static void Close(std::unique_ptr<CEditorPrint>& dialog) {
    Command(*dialog, IDCANCEL, BN_CLICKED);
    dialog->DestroyWindow();
  }
  static HWND SpinField(const CEditorPrint& dialog, int id) {
    return ::GetDlgItem(::GetDlgItem(dialog.m_hWnd, id), static_cast<int>(kValueEditId));
  }
  static std::wstring Text(HWND window) {
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    return text;
  }
  // Returns null when the field has no permanent window object or one of another class, so callers
  // check the result before using it.
  static CExtSliderFloatSpin* Spin(const CEditorPrint& dialog, int id) {
    auto* edit = dynamic_cast<CExtSliderSpin*>(CWnd::FromHandlePermanent(SpinField(dialog, id)));
    return edit ? edit->GetSpin() : nullptr;
  }
  // Sends what a control would send its parent, the id and code in one word and the control's
  // handle in the other.
  static void Command(const CEditorPrint& dialog, int id, int code) {
    ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(id, code),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog.m_hWnd, id)));
  }
  static void Select(const CEditorPrint& dialog, int id, int index) {
    ::SendDlgItemMessageW(dialog.m_hWnd, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // CB_SETCURSEL does not notify the parent, so without this message the dialog would not notice
    // the new selection.
    Command(dialog, id, CBN_SELCHANGE);
  }

  PhotoPrintSettings stored_;
  HIMAGE photo_ = 0;
};

TEST_F(EditorPrintTest, SwitchingToInchesChangesOnlyTheDisplayWithItsStepsAndRanges) {
  stored_.sizeType = kPrintSizeCustom;
  stored_.posType = kPrintPosExplicit;
  // 101600 micrometres are exactly 4 inches and 25400 exactly 1, so both units show round values
  // with no rounding to allow for.
  stored_.imageWidth = 101600;
  stored_.imageLeft = 25400;
  SavePhotoPrintSettings(kLastUsed, stored_);
  auto dialog = Open(3000, 2000);
  EXPECT_EQ(L"101.60 mm", Text(SpinField(*dialog, kWidth)));
  // 101.60 * 2000 / 3000 is 67.73.
  EXPECT_EQ(L"67.73 mm", Text(SpinField(*dialog, kHeight))) << "the height follows the photo's proportions";
  EXPECT_EQ(L"25.40 mm", Text(SpinField(*dialog, kLeft)));

  Select(*dialog, 20700, 1);
  EXPECT_EQ(L"4.000 in", Text(SpinField(*dialog, kWidth)));
  EXPECT_EQ(L"1.000 in", Text(SpinField(*dialog, kLeft)));
  // Switching the unit must not write a converted value back, or repeated switching would let the
  // size drift.
  EXPECT_EQ(101600, dialog->GetSettings().imageWidth) << "the stored width is unchanged";
  EXPECT_EQ(1, dialog->GetSettings().units);
  struct Range {
    int id;
    float minimum, maximum;
  };
  // Sizes start at 0, while the positions go below it, since a photo may begin left of or above
  // the sheet.
  for (const Range& r : {Range{kWidth, 0, 200}, Range{kHeight, 0, 200}, Range{kLeft, -200, 200}, Range{kTop, -200, 200}}) {
    CExtSliderFloatSpin* spin = Spin(*dialog, r.id);
    ASSERT_NE(nullptr, spin) << r.id;
    EXPECT_FLOAT_EQ(0.1f, spin->step) << r.id;
    EXPECT_FLOAT_EQ(r.minimum, spin->minimum) << r.id;
    EXPECT_FLOAT_EQ(r.maximum, spin->maximum) << r.id;
  }
  // Going back has to restore the steps and ranges as well as the texts, so both are checked on
  // the way back.
  Select(*dialog, 20700, 0);
  EXPECT_EQ(L"101.60 mm", Text(SpinField(*dialog, kWidth)));
  EXPECT_FLOAT_EQ(1.0f, Spin(*dialog, kTop)->step);
  EXPECT_FLOAT_EQ(-5000.0f, Spin(*dialog, kTop)->minimum) << "the top spin's range changes too";
  Close(dialog);
}

TEST_F(EditorPrintTest, ATallPhotoAt400MillimetresGetsItsHeightWithoutOverflow) {
  stored_.sizeType = kPrintSizeCustom;
  // 400000 * 20000 is 8000000000, beyond the 2147483647 a 32-bit int can hold, though the height
  // itself, 8000000000 / 2000 = 4000000, fits.
  stored_.imageWidth = 400000;
  SavePhotoPrintSettings(kLastUsed, stored_);
  // One bit a pixel keeps this image near 5 MB, where 24 bits would take about 120 MB. It is set
  // before Open, which then leaves it in place.
  photo_ = KIMCreateImage(2000, 20000, 1);
  ASSERT_NE(0u, photo_);
  auto dialog = Open();
  EXPECT_EQ(4000000, dialog->GetSettings().imageHeight);
  EXPECT_EQ(L"4000.00 mm", Text(SpinField(*dialog, kHeight)));
  Close(dialog);
}

TEST_F(EditorPrintTest, ReopeningRestoresEverySettingButStartsWithOneCopy) {
  // The stored values differ from one another and from the expected single copy, so a setting that
  // was not restored shows up.
  stored_.copies = 7;
  stored_.sizeType = kPrintSizeActual;
  stored_.posAlign = 8;
  stored_.caption = TRUE;
  stored_.captionAlign = 2;
  stored_.autoRotate = FALSE;
  SavePhotoPrintSettings(kLastUsed, stored_);
  auto dialog = Open();
  EXPECT_EQ(L"1", Text(::GetDlgItem(dialog->m_hWnd, kPrintCopiesId)));
  EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(dialog->m_hWnd, 20694)) << "actual size";
  // The combo's index is the stored alignment itself, without a mapping between them.
  EXPECT_EQ(8, ::SendDlgItemMessageW(dialog->m_hWnd, 20683, CB_GETCURSEL, 0, 0));
  EXPECT_EQ(2, ::SendDlgItemMessageW(dialog->m_hWnd, 20669, CB_GETCURSEL, 0, 0));
  EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(dialog->m_hWnd, 20668));
  EXPECT_EQ(BST_UNCHECKED, ::IsDlgButtonChecked(dialog->m_hWnd, 20667));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, 20672))) << "the caption's controls with the caption on";
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, 20678))) << "the fit combo only for Fit";

  ::SetDlgItemTextW(dialog->m_hWnd, kPrintCopiesId, L"3");
  // OK saves the settings but leaves this modeless dialog open, so its window is destroyed by hand
  // below.
  Command(*dialog, IDOK, BN_CLICKED);
  EXPECT_EQ(3, KbaLoadRegIntW(kLastUsed, L"nCopies", 0, 0, 0, 0)) << "the copies are saved with the settings";
  dialog->DestroyWindow();
  // The store now holds 3 copies, yet the dialog must open with 1, while the alignment saved
  // beside them comes back.
  auto again = Open();
  EXPECT_EQ(L"1", Text(::GetDlgItem(again->m_hWnd, kPrintCopiesId)));
  EXPECT_EQ(8, again->GetSettings().posAlign);
  Close(again);
}

TEST_F(EditorPrintTest, APresetIsAppliedFromThePresetStoreAndAnyChangeLeavesIt) {
  // The manager key holds the number of presets and one numbered subkey for each. The subkey gives
  // the name shown and the key under which the preset's settings lie, here Preset0.
  KbaSaveRegIntW(L"Dialogs\\Print\\Manager", L"count", 1, 0);
  KbaSaveRegIntW(L"Dialogs\\Print\\Manager", L"unique", 1, 0);
  KbaSaveRegStringW(L"Dialogs\\Print\\Manager\\0", L"name", L"Postcard", 0);
  KbaSaveRegStringW(L"Dialogs\\Print\\Manager\\0", L"keyName", L"Preset0", 0);
  PhotoPrintSettings postcard = stored_;
  postcard.sizeType = kPrintSizeCustom;
  postcard.imageWidth = 148000;
  postcard.caption = TRUE;
  SavePhotoPrintSettings(L"Dialogs\\Print\\Preset0", postcard);
  auto dialog = Open(3000, 2000);
  const HWND presets = ::GetDlgItem(dialog->m_hWnd, 20687);
  // The two fixed entries come first, so the preset has index 2.
  ASSERT_EQ(3, ::SendMessageW(presets, CB_GETCOUNT, 0, 0)) << "last used, defaults and the preset";
  // Nothing was saved as last used, so the dialog opens with Fit. The preset's custom size then
  // proves that the selection was applied.
  EXPECT_EQ(kPrintSizeFit, dialog->GetSettings().sizeType);

  Select(*dialog, 20687, 2);
  EXPECT_EQ(kPrintSizeCustom, dialog->GetSettings().sizeType);
  EXPECT_EQ(L"148.00 mm", Text(SpinField(*dialog, kWidth)));
  EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(dialog->m_hWnd, 20695));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, 20689))) << "a preset of the user can be deleted";

  ::CheckDlgButton(dialog->m_hWnd, 20668, BST_UNCHECKED);
  // CheckDlgButton changes only the mark; the click message makes the dialog read it.
  Command(*dialog, 20668, BN_CLICKED);
  EXPECT_EQ(FALSE, dialog->GetSettings().caption);
  // CB_ERR from CB_GETCURSEL means that no entry is selected. Delete goes off with it, as there is
  // no preset left to act on.
  EXPECT_EQ(CB_ERR, ::SendMessageW(presets, CB_GETCURSEL, 0, 0)) << "the settings no longer match the preset";
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, 20689)));

  Command(*dialog, 20688, BN_CLICKED);
  EXPECT_EQ(kPrintSizeFit, dialog->GetSettings().sizeType) << "back to the defaults";
  EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(dialog->m_hWnd, 20696));
  Close(dialog);
}

TEST_F(EditorPrintTest, TheGripResizesTheDialogWhoseSizeIsKeptUnlessTheStoredOneWasCut) {
  // Drags the grip in the client area's bottom-right corner by the distance.
  const auto drag = [](const CEditorPrint& dialog, int dx, int dy) {
    RECT client{};
    ::GetClientRect(dialog.m_hWnd, &client);
    // Client coordinates end one pixel before right and bottom, so three pixels in from both lies
    // on the grip in the corner.
    POINT grip{client.right - 3, client.bottom - 3};
    ::ClientToScreen(dialog.m_hWnd, &grip);
    // The mouse goes through the headless host in screen coordinates, hence the conversion above.
    null_host::MouseDown(grip);
    null_host::MoveMouse(POINT{grip.x + dx, grip.y + dy});
    null_host::MouseUp(POINT{grip.x + dx, grip.y + dy});
  };
  const auto size = [](const CEditorPrint& dialog) {
    RECT r{};
    ::GetWindowRect(dialog.m_hWnd, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
  };
  auto dialog = Open();
  const SIZE opening = size(*dialog);
  drag(*dialog, 60, 40);
  EXPECT_EQ(opening.cx + 60, size(*dialog).cx);
  EXPECT_EQ(opening.cy + 40, size(*dialog).cy);
  // From 60 by 40 above the opening size this would end far below it; the dialog stops at the
  // opening size instead.
  drag(*dialog, -300, -300);
  EXPECT_EQ(opening.cx, size(*dialog).cx) << "never below the size at opening";
  EXPECT_EQ(opening.cy, size(*dialog).cy);
  // Enlarged again before closing, so that the saved size differs from the opening one and the
  // checks below can tell them apart.
  drag(*dialog, 60, 40);
  Close(dialog);
  EXPECT_EQ(opening.cx + 60, KbaLoadRegIntW(L"Dialogs\\Print", L"cx", 0, 0, 0, 0));
  EXPECT_EQ(opening.cy + 40, KbaLoadRegIntW(L"Dialogs\\Print", L"cy", 0, 0, 0, 0));

  auto again = Open();
  EXPECT_EQ(opening.cx + 60, size(*again).cx) << "reopened at the stored size";
  Close(again);

  // Far wider than the work area, so the dialog has to open smaller than stored.
  KbaSaveRegIntW(L"Dialogs\\Print", L"cx", 30000, 0);
  auto cut = Open();
  EXPECT_LT(size(*cut).cx, 30000) << "cut to the monitor's work area";
  Close(cut);
  // Closing must leave the stored width alone; otherwise one opening on a small monitor would
  // replace the size chosen on a larger one.
  EXPECT_EQ(30000, KbaLoadRegIntW(L"Dialogs\\Print", L"cx", 0, 0, 0, 0)) << "a cut size is not saved back";
}

}  // namespace
