// SPDX-License-Identifier: GPL-3.0-or-later
// The selection-by-pattern dialog on the headless host: the preset action whatever was stored,
// the stored labels, rating and rating mode shown, a picked star turning "any rating" into
// "exactly", the mode buttons, Reset keeping the action and mode, and what OK hands back and
// stores.
#include "klu/dialogs/wildcard/wildcard_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/tests/language_module.h"
#include "platform/ui/button.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

// Seeds the registry values under kKey, opens CWildcardDialog modally and acts as its user from an
// idle callback. The callback reads the controls, changes some of them and presses OK; the tests
// then compare the dialog's getters and the stored values. Rating, Labels and CheckedMode reach
// the control objects behind the window handles, so they work only while the dialog is open.
constexpr wchar_t kKey[] = L"Dialogs\\Select";

class WildcardDialog : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    // The root is chosen before the delete, so the clearing applies to the test's own key and one
    // test's choices do not show up in the next.
    KbaSetRegRoot("Software\\KelvoWildcardDialogTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
  }
  void TearDown() override { KbaDone(); }

  // The default -99 lies inside the allowed range but is none of the values the tests expect, so a
  // missing value shows up as a mismatch.
  static int Stored(const wchar_t* name) { return KbaLoadRegIntW(kKey, name, -99, -100, 1 << 20, 0); }
  static INT_PTR Run(CWildcardDialog& dialog, const std::function<void(HWND)>& act) {
    // Capturing by reference is enough, since act outlives the modal loop that runs the callback.
    null_host::WhenIdle([&act] { act(::GetActiveWindow()); });
    return dialog.DoModal();
  }
  static CExtRatingCtrl* Rating(HWND dialog) {
    // FromHandlePermanent returns only an object already attached to the window, and the cast
    // gives null if it is of another class.
    return dynamic_cast<CExtRatingCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(dialog, CWildcardDialog::kRatingId)));
  }
  static CExtColorLabelCtrl* Labels(HWND dialog) {
    const HWND labels = ::GetDlgItem(dialog, CWildcardDialog::kLabelsId);
    return dynamic_cast<CExtColorLabelCtrl*>(CWnd::FromHandlePermanent(labels));
  }
  static int CheckedMode(HWND dialog) {
    int checked = -1;
    for (int mode = 0; mode < 4; ++mode) {
      auto* button = dynamic_cast<CThemeToolBarButton*>(
          CWnd::FromHandlePermanent(::GetDlgItem(dialog, CWildcardDialog::kModeIds[mode])));
      // Gives -1 when no mode is checked and 9 when several are, so a comparison with a mode from
      // 0 to 3 also proves that exactly one button is down.
      if (button && button->GetCheck()) checked = checked == -1 ? mode : 9;
    }
    return checked;
  }
  static void ClickCentre(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    null_host::AdvanceClock(1000);
    null_host::MoveMouse(centre);  // the button takes a click only while the pointer is on it
    null_host::Click(centre);
  }

  // Declared before texts_, so the host is set up first and taken down last; both exist before
  // SetUp runs.
  null_host::Scope host_;
  const KluLanguageModule texts_;
};

TEST_F(WildcardDialog, StoredChoicesShowAndTheChosenOnesAreHandedBack) {
  // Stores action 0 while the dialog is opened with action 1, so the two sources can be told
  // apart.
  KbaSaveRegIntW(kKey, L"SelectType", 0, 0);
  // Label n sits at bit 9 - n: label 1 is bit 8 and label 3 is bit 6, together 320.
  KbaSaveRegIntW(kKey, L"Labels", (1 << 8) | (1 << 6), 0);  // labels 1 and 3
  KbaSaveRegIntW(kKey, L"RatingMode", 3, 0);
  KbaSaveRegIntW(kKey, L"Rating", 4, 0);
  CWildcardDialog dialog(1, nullptr);
  bool addChecked = false, first = false, third = false;
  int mode = -1, rating = -1;
  EXPECT_EQ(Run(dialog,
                [&](HWND open) {
                  addChecked = ::IsDlgButtonChecked(open, 45202) == BST_CHECKED &&
                               ::IsDlgButtonChecked(open, CWildcardDialog::kActionGroup) != BST_CHECKED;
                  first = Labels(open)->IsChecked(1);
                  // Label 2 lies between the two stored ones and must stay clear, which would
                  // reveal a shifted or reversed bit order.
                  third = Labels(open)->IsChecked(3) && !Labels(open)->IsChecked(2);
                  mode = CheckedMode(open);
                  rating = Rating(open)->GetRating();
                  ::SetDlgItemTextW(open, CWildcardDialog::kPatternId, L"");
                  Press(open, IDOK);
                }),
            IDOK);
  EXPECT_TRUE(addChecked) << "the command's action, not the stored one";
  EXPECT_TRUE(first && third);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(rating, 4);
  EXPECT_EQ(dialog.GetAction(), 1);
  EXPECT_EQ(std::wstring(dialog.GetPattern()), L"*") << "an empty pattern matches every name";
  EXPECT_EQ(dialog.GetRatingMode(), 3);
  EXPECT_EQ(dialog.GetRating(), 4);
  // OK has replaced the stored 0 with the action the dialog was opened with.
  EXPECT_EQ(Stored(L"SelectType"), 1);
  EXPECT_EQ(Stored(L"Labels"), (1 << 8) | (1 << 6));
  EXPECT_EQ(Stored(L"RatingMode"), 3);
  EXPECT_EQ(Stored(L"Rating"), 4);
}

TEST_F(WildcardDialog, AStarPickedUnderAnyRatingAsksForExactlyThatRating) {
  // Nothing is stored here, so the dialog starts with its defaults; the first mode read is
  // expected to be 0.
  CWildcardDialog dialog(0, nullptr);
  int before = -1, afterStar = -1, afterButton = -1;
  EXPECT_EQ(Run(dialog,
                [&](HWND open) {
                  before = CheckedMode(open);
                  CExtRatingCtrl* stars = Rating(open);
                  // CellRect works in the control's client coordinates, while the simulated click
                  // needs a screen position, hence the conversion below.
                  const RECT cell = stars->CellRect(3);
                  POINT point{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
                  ::ClientToScreen(stars->m_hWnd, &point);
                  null_host::Click(point);
                  afterStar = CheckedMode(open);
                  // A mode button clicked after the star replaces the mode the star had set, but
                  // the rating of 3 is expected to stay.
                  ClickCentre(::GetDlgItem(open, CWildcardDialog::kModeIds[2]));
                  afterButton = CheckedMode(open);
                  ::SetDlgItemTextW(open, CWildcardDialog::kPatternId, L"*.NEF");
                  Press(open, IDOK);
                }),
            IDOK);
  EXPECT_EQ(before, 0);
  EXPECT_EQ(afterStar, 1);
  EXPECT_EQ(afterButton, 2) << "at most the rating";
  EXPECT_EQ(dialog.GetRating(), 3);
  EXPECT_EQ(dialog.GetRatingMode(), 2);
  EXPECT_EQ(std::wstring(dialog.GetPattern()), L"*.NEF");
  EXPECT_EQ(dialog.GetLabels(), nullptr) << "no label checked: no list";
}

TEST_F(WildcardDialog, ResetKeepsTheActionAndTheRatingMode) {
  // Bit 7 is label 2. Labels, rating and mode all start away from their defaults, so what Reset
  // clears and what it keeps can both be seen.
  KbaSaveRegIntW(kKey, L"Labels", 1 << 7, 0);
  KbaSaveRegIntW(kKey, L"RatingMode", 2, 0);
  KbaSaveRegIntW(kKey, L"Rating", 5, 0);
  CWildcardDialog dialog(2, nullptr);
  EXPECT_EQ(Run(dialog,
                [&](HWND open) {
                  ::SetDlgItemTextW(open, CWildcardDialog::kPatternId, L"IMG_*");
                  ::SendDlgItemMessageW(open, CWildcardDialog::kResetId, BM_CLICK, 0, 0);
                  // OK follows Reset, so the getters and the registry show the state after the
                  // reset.
                  Press(open, IDOK);
                }),
            IDOK);
  EXPECT_EQ(dialog.GetAction(), 2);
  EXPECT_EQ(dialog.GetRatingMode(), 2);
  EXPECT_EQ(dialog.GetRating(), 0);
  // Reset puts "*.*" in the field, unlike an emptied field, which is handed back as "*".
  EXPECT_EQ(std::wstring(dialog.GetPattern()), L"*.*");
  EXPECT_EQ(Stored(L"Labels"), 0);
}

}  // namespace
