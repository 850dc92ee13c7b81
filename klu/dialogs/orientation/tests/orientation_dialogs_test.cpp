// SPDX-License-Identifier: GPL-3.0-or-later
// The turn dialogs on the headless host: the stored choices shown when they open, the choices
// made stored on OK and left alone on Cancel, and the orientation list's entries and flags.
#include "klu/dialogs/orientation/orientation_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/tests/language_module.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

// Opens both dialogs modally on the headless host and checks, case by case, what their controls
// show on opening, what the getters return afterwards and what the registry holds. SetUp starts
// each test from an emptied test root and registers the control classes. Run queues a callback
// that inspects and answers the open dialog, so each test body reads as one conversation with it.
// Each test ends with a cancelled run that depends on the value left behind by the last row of its
// table.
class OrientationDialogs : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoOrientationDialogsTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
  }
  void TearDown() override { KbaDone(); }

  // Expected labels come from the loaded resources, so the test follows the language module
  // instead of spelling them out. An id without a string yields an empty text, because the buffer
  // starts zeroed.
  std::wstring Text(UINT id) const {
    wchar_t text[512] = {};
    LoadStringW(AfxGetResourceHandle(), id, text, 512);
    return text;
  }

  // Runs the dialog; once it is open `act` looks at it and answers it.
  template <class Dialog>
  INT_PTR Run(Dialog& dialog, std::function<void(HWND)> act) {
    // Queued before DoModal, which does not return until the dialog closes. The callback therefore
    // has to press a button that ends the dialog. Locals it captures by reference stay alive,
    // since the caller is still waiting in DoModal.
    null_host::WhenIdle([act] { act(::GetActiveWindow()); });
    return dialog.DoModal();
  }

  // Declared before the language module, so the host is constructed first and destroyed last.
  null_host::Scope host_;
  const KluLanguageModule texts_;
};

bool Checked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

TEST_F(OrientationDialogs, ProportionsShowAndStoreBothChoices) {
  struct Case {
    int storedRight, storedLandscape;  // -1: nothing stored
    bool showsClockwise, showsPortrait;
    int clickRight, clickLandscape;  // the buttons clicked before OK, 0 for none
    int savedRight, savedLandscape;
  };
  // In the second row the dialog opens on 1 and 1; clicking the first button of the direction
  // group stores 0, while the untouched second group stores its 1 again.
  const Case cases[] = {
      {-1, -1, false, false, CRotateByProportionsDlg::kClockwiseId, CRotateByProportionsDlg::kPortraitId, 1, 1},
      {1, 1, true, true, CRotateByProportionsDlg::kRotateRightGroup, 0, 0, 1},
      {7, -3, true, false, 0, 0, 1, 0},  // stored values out of range are clamped
  };
  for (const Case& test : cases) {
    // Without this, the values saved on OK by the previous row would show up in a row that expects
    // nothing stored.
    KbaDeleteRegKeyW(nullptr, nullptr);
    if (test.storedRight != -1) KbaSaveRegInt("Dialogs\\GenerateFileList", "RotateRight", test.storedRight, 0);
    if (test.storedLandscape != -1) KbaSaveRegInt("Dialogs\\GenerateFileList", "DoLandscape", test.storedLandscape, 0);
    CRotateByProportionsDlg dialog(nullptr);
    bool showsClockwise = false, showsPortrait = false;
    EXPECT_EQ(Run(dialog,
                  [&](HWND open) {
                    // Looks at both buttons of the group, so a dialog that checked the two
                    // together would fail.
                    showsClockwise = Checked(open, CRotateByProportionsDlg::kClockwiseId) &&
                                     !Checked(open, CRotateByProportionsDlg::kRotateRightGroup);
                    showsPortrait = Checked(open, CRotateByProportionsDlg::kPortraitId);
                    // The clicks come after the opening state has been read; 0 skips a click.
                    for (int button : {test.clickRight, test.clickLandscape}) {
                      if (button) ::SendDlgItemMessageW(open, button, BM_CLICK, 0, 0);
                    }
                    Press(open, IDOK);
                  }),
              IDOK);
    EXPECT_EQ(showsClockwise, test.showsClockwise) << test.storedRight;
    EXPECT_EQ(showsPortrait, test.showsPortrait) << test.storedLandscape;
    EXPECT_EQ(dialog.RotateRight(), test.savedRight == 1);
    EXPECT_EQ(dialog.DoLandscape(), test.savedLandscape == 1);
    // The fallback of -1 is a result no row expects, so a value that was never written fails the
    // comparison.
    EXPECT_EQ(KbaLoadRegInt("Dialogs\\GenerateFileList", "RotateRight", -1, -10, 10, 0), test.savedRight);
    EXPECT_EQ(KbaLoadRegInt("Dialogs\\GenerateFileList", "DoLandscape", -1, -10, 10, 0), test.savedLandscape);
  }

  // The registry is not emptied here: it still holds the 1 and 0 of the last row. The click
  // selects 0, and the 1 must survive Cancel.
  CRotateByProportionsDlg cancelled(nullptr);
  EXPECT_EQ(Run(cancelled,
                [](HWND open) {
                  ::SendDlgItemMessageW(open, CRotateByProportionsDlg::kRotateRightGroup, BM_CLICK, 0, 0);
                  Press(open, IDCANCEL);
                }),
            IDCANCEL);
  EXPECT_EQ(KbaLoadRegInt("Dialogs\\GenerateFileList", "RotateRight", -1, -10, 10, 0), 1) << "Cancel stores nothing";
}

TEST_F(OrientationDialogs, TheOrientationListOffersFourFlagsAndStoresTheChosenOne) {
  struct Case {
    int stored;  // 0: nothing stored
    int shownIndex;
    int chooseIndex;  // -1: leave the selection
    int saved;
  };
  // With nothing stored the list opens on index 0, and choosing index 1 saves flag 8. The last row
  // stores 5, which is not among the four flags: no entry is selected, and OK keeps the 5.
  const Case cases[] = {{0, 0, 1, 8}, {6, 2, -1, 6}, {3, 3, 0, 1}, {5, -1, -1, 5}};
  for (const Case& test : cases) {
    KbaDeleteRegKeyW(nullptr, nullptr);
    if (test.stored) KbaSaveRegInt("Dialogs\\SetOrientation", "Orientation", test.stored, 0);
    CSetOrientationDlg dialog(nullptr);
    std::vector<std::wstring> texts;
    std::vector<int> flags;
    // Differs from the -1 that CB_GETCURSEL gives for no selection, which the last row expects, so
    // a callback that never ran cannot pass for it.
    int shown = -2;
    EXPECT_EQ(Run(dialog,
                  [&](HWND open) {
                    const HWND list = ::GetDlgItem(open, CSetOrientationDlg::kListId);
                    const int count = static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0));
                    for (int index = 0; index < count; ++index) {
                      wchar_t text[256] = {};
                      ::SendMessageW(list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
                      texts.push_back(text);
                      flags.push_back(static_cast<int>(::SendMessageW(list, CB_GETITEMDATA, index, 0)));
                    }
                    shown = static_cast<int>(::SendMessageW(list, CB_GETCURSEL, 0, 0));
                    // CB_SETCURSEL sends no selection notification to the dialog, so the choice
                    // has to be picked up when OK is pressed.
                    if (test.chooseIndex >= 0) ::SendMessageW(list, CB_SETCURSEL, test.chooseIndex, 0);
                    Press(open, IDOK);
                  }),
              IDOK);
    EXPECT_EQ(texts, (std::vector<std::wstring>{Text(31479), Text(31475), Text(31478), Text(31474)}));
    EXPECT_EQ(flags, (std::vector<int>{1, 8, 6, 3}));
    EXPECT_EQ(shown, test.shownIndex) << test.stored;
    EXPECT_EQ(dialog.GetOrientation(), test.saved);
    EXPECT_EQ(KbaLoadRegInt("Dialogs\\SetOrientation", "Orientation", 0, -10, 10, 0), test.saved);
  }

  // Starts from the 5 left by the last row; index 2 would store 6 if Cancel saved it.
  CSetOrientationDlg cancelled(nullptr);
  EXPECT_EQ(Run(cancelled,
                [](HWND open) {
                  ::SendDlgItemMessageW(open, CSetOrientationDlg::kListId, CB_SETCURSEL, 2, 0);
                  Press(open, IDCANCEL);
                }),
            IDCANCEL);
  EXPECT_EQ(KbaLoadRegInt("Dialogs\\SetOrientation", "Orientation", 0, -10, 10, 0), 5) << "Cancel stores nothing";
}

}  // namespace
