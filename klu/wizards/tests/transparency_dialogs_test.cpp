// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's transparency questions on the headless host: white and 50 percent at first use,
// a confirmed answer shown the next time, a cancelled one forgotten.
#include "klu/wizards/transparency_dialogs.h"

#include <gtest/gtest.h>


#include "kba/registry.h"
#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/wizards/tests/answered_dialog.h"

namespace {


// Both tests run a table of answers in order against the stored value. In each row a new dialog is
// answered by AnswerDialog, whose callback first notes what the control shows and then sets
// another value, and the dialog ends with OK or Cancel. The expected display is carried from row
// to row in `shown`, so the rows depend on their order. A last read of the registry checks the
// stored value itself.
class TransparencyDialogs : public ShellDialogTest {
 protected:
  TransparencyDialogs() : ShellDialogTest("Software\\KelvoTransparencyDialogsTest") {}

};

TEST_F(TransparencyDialogs, TheBackgroundColourIsKeptOnlyWhenConfirmed) {
  const struct {
    // `nextShown` is what the following row's dialog has to show: the cancelled first row leaves
    // white, and the confirmed second row makes it RGB(10, 20, 30).
    COLORREF chosen;
    UINT end;
    COLORREF nextShown;
  } uses[] = {{RGB(10, 20, 30), IDCANCEL, 0xFFFFFF}, {RGB(10, 20, 30), IDOK, RGB(10, 20, 30)},
              {RGB(200, 0, 0), IDCANCEL, RGB(10, 20, 30)}};
  COLORREF shown = 0xFFFFFF;
  for (const auto& use : uses) {
    // The dialog is new in each pass, so a remembered colour can reach it only through the
    // registry, not through a member left from the last row.
    CImageTransparencyRemoveDlg dialog(nullptr);
    // Black is expected in no row, so the comparison fails if the callback did not run.
    COLORREF seen = 0;
    const INT_PTR result = AnswerDialog(
        dialog,
        [&] {
          seen = dialog.ColourButton().GetColor();
          dialog.ColourButton().SetColor(use.chosen);
        },
        use.end);
    EXPECT_EQ(seen, shown);
    EXPECT_EQ(result, static_cast<INT_PTR>(use.end));
    if (use.end == IDOK) EXPECT_EQ(static_cast<COLORREF>(dialog.m_nBackgroundColor), use.chosen);
    shown = use.nextShown;
  }
  // The default here is -1, which is no colour, so a missing value cannot pass for a stored one.
  // The red of the last row was cancelled and must not be here.
  EXPECT_EQ(KbaLoadRegIntW(L"Dialogs\\TransparencyRemove", L"bgcolor", -1, -1, 0xFFFFFF, 0), RGB(10, 20, 30));
}

TEST_F(TransparencyDialogs, TheTransparencyIsKeptOnlyWhenConfirmed) {
  // Zero is a real answer, not a missing one: after {0, IDOK, 0} the next dialog has to show 0 and
  // not the default 50.
  const struct {
    float chosen;
    UINT end;
    int nextShown;
  } uses[] = {{80, IDCANCEL, 50}, {80, IDOK, 80}, {0, IDOK, 0}, {30, IDCANCEL, 0}};
  int shown = 50;
  for (const auto& use : uses) {
    CImageTransparencySetDlg dialog(nullptr);
    // -1 lies below the slider's range of 0 to 100, so it cannot be mistaken for a value read from
    // it.
    float seen = -1;
    const INT_PTR result = AnswerDialog(
        dialog,
        [&] {
          seen = dialog.Slider().GetValue();
          dialog.Slider().SetValue(use.chosen);
        },
        use.end);
    EXPECT_EQ(seen, static_cast<float>(shown));
    EXPECT_EQ(result, static_cast<INT_PTR>(use.end));
    if (use.end == IDOK) EXPECT_EQ(dialog.m_nTransparency, static_cast<int>(use.chosen));
    shown = use.nextShown;
  }
  EXPECT_EQ(KbaLoadRegIntW(L"Dialogs\\TransparencySet", L"transparency", -1, -1, 100, 0), 0);
}

}  // namespace
