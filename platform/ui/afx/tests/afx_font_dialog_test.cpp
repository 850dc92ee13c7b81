// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/afx/afxfontdlg.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/text.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_null.h"
#include "platform/ui/listbox.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

// The dialog opened on a font and colour: OK answers the style and colour chosen in it,
// Cancel the ones it was opened on.
TEST(FontDialogClass, AnswersTheChosenFontAndColourOnlyOnOk) {
  null_host::Scope host;
  LOGFONTW start{};
  // A negative lfHeight asks for character height rather than cell height. Nothing in the dialog
  // changes the size, so -20 must come back for both buttons.
  start.lfHeight = -20;
  start.lfWeight = FW_NORMAL;
  const struct Case {
    int button;
    INT_PTR result;
    LONG weight;
    COLORREF color;
  } cases[] = {{IDOK, IDOK, FW_BOLD, RGB(0, 0, 255)}, {IDCANCEL, IDCANCEL, FW_NORMAL, RGB(1, 2, 3)}};
  for (const Case& c : cases) {
    CFontDialog dialog(&start, CF_SCREENFONTS | CF_EFFECTS);
    // Set before DoModal, this is the starting colour that Cancel has to give back.
    dialog.m_cf.rgbColors = RGB(1, 2, 3);
    // DoModal does not return until the dialog closes, so the choices and the click have to be
    // registered beforehand. Style index 2 and colour index 12 are expected to answer FW_BOLD and
    // RGB(0, 0, 255) on OK.
    null_host::WhenIdle([&] {
      const HWND shown = ::GetActiveWindow();
      ::SendDlgItemMessageW(shown, kFontStyleId, LB_SETCURSEL, 2, 0);
      ::SendDlgItemMessageW(shown, kFontColorId, CB_SETCURSEL, 12, 0);
      ::SendDlgItemMessageW(shown, c.button, BM_CLICK, 0, 0);
    });
    EXPECT_EQ(dialog.DoModal(), c.result);
    LOGFONTW chosen{};
    dialog.GetCurrentFont(&chosen);
    EXPECT_EQ(chosen.lfWeight, c.weight) << c.button;
    EXPECT_EQ(chosen.lfHeight, -20) << c.button;
    EXPECT_EQ(dialog.GetColor(), c.color) << c.button;
  }
}

}  // namespace
