// SPDX-License-Identifier: GPL-3.0-or-later
// The format selection dialog on the headless host with the application's texts: what it opens
// with, what OK hands back, a fixed format whose options still change, and Cancel.
#include "klu/dialogs/format_select/format_select_dialog.h"

#include <gtest/gtest.h>

#include <functional>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/filters/format_options_dialog.h"
#include "klu/tests/language_module.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;
using Page = CFormatFilterPage;

// Each test fills the public fields of a dialog, lets Run show it modally, works its controls by
// messages from the callback, and checks the fields after it has closed. Values seen only while
// the windows exist are copied into locals of the test.
class FormatSelectDialog : public testing::Test {
 protected:
  // The registry root is moved to a key of the tests' own, so they do not share settings with the
  // application. The standard control classes must be registered before a dialog template can
  // create its controls.
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoFormatSelectTest");
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
  }
  void TearDown() override { KbaDone(); }

  // Runs the dialog; `act` gets its page once it is shown.
  static INT_PTR Run(CFormatSelectDlg& dialog, const std::function<void(HWND dialog, HWND page)>& act) {
    // Queued before DoModal, which returns only once the dialog has ended; the callback therefore
    // has to press OK or Cancel itself. The page's handle is read inside the lambda because the
    // page has no window yet when this line runs.
    null_host::WhenIdle([&] { act(::GetActiveWindow(), dialog.page.m_hWnd); });
    return dialog.DoModal();
  }
  // Gives the data value of the selected entry, not its position, so the tests do not depend on
  // the order of the list; -1 means that nothing is selected.
  static int Selected(HWND page, int id) {
    const HWND combo = ::GetDlgItem(page, id);
    const LRESULT at = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    return at == CB_ERR ? -1 : static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, at, 0));
  }
  // Finds the entry by its data value and selects it. CB_SETCURSEL sends no notification, so
  // CBN_SELCHANGE is sent by hand; without it the page would not learn of the choice.
  static void Choose(HWND page, int id, int data) {
    const HWND combo = ::GetDlgItem(page, id);
    const LRESULT count = ::SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      if (static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, i, 0)) != data) continue;
      ::SendMessageW(combo, CB_SETCURSEL, i, 0);
      ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
      return;
    }
    // Reached only when no entry carries the value. The failure is recorded and the callback goes
    // on, so the dialog still gets closed.
    ADD_FAILURE() << "list " << id << " has no " << data;
  }
  // The option panel inside the page: the child dialog holding the control.
  static HWND Panel(HWND page, int control) {
    // GetDlgItem looks only at direct children, so each child window of the page is asked in turn
    // whether it holds the control. Null means that no such panel is there.
    for (HWND child = ::GetWindow(page, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
      if (::GetDlgItem(child, control) != nullptr) return child;
    }
    return nullptr;
  }
  // Sends the dialog the command a click on the button would produce.
  static void Press(HWND dialog, int id) {
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
  }

  // Members are constructed in this order and destroyed in reverse, so the host is there before
  // the texts are loaded and outlasts them.
  null_host::Scope host_;
  KluLanguageModule texts_;
};

}  // namespace

// Levels 1 to 9 are kept and anything else becomes 6: 0 and 12 turn into 6, while 7 and the lower
// bound 1 stay.
TEST_F(FormatSelectDialog, APngRecordOpensWithAValidCompressionLevel) {
  const struct {
    double given, expected;
  } cases[] = {{0, 6}, {7, 7}, {12, 6}, {1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    CFormatSelectDlg dialog;
    dialog.formatInfo = {100, 1, c.given, 4, 0, 0, 0};
    // Noted while the dialog is open, since the panel's window is gone by the time Run returns.
    bool panelShown = false;
    EXPECT_EQ(Run(dialog,
                  [&](HWND d, HWND page) {
                    panelShown = Panel(page, CFormatOptionsDlg::kPngLevel) != nullptr;
                    Press(d, IDOK);
                  }),
              IDOK);
    EXPECT_TRUE(panelShown) << "PNG shows its option panel";
    EXPECT_EQ(dialog.formatId, 100);
    EXPECT_DOUBLE_EQ(dialog.formatInfo.quality, c.expected);
  }
}

TEST_F(FormatSelectDialog, OkHandsBackTheChosenFormatModeAndLists) {
  CFormatSelectDlg dialog;
  // Differs from the default 0, so getting 1 back shows that the value went into the page and out
  // again although no control for it was touched.
  dialog.profileIndex = 1;
  int shownFormat = 0;
  EXPECT_EQ(Run(dialog,
                [&](HWND d, HWND page) {
                  shownFormat = Selected(page, Page::kFormatList);
                  // Choose fails the test when a list lacks the value, so these steps also prove
                  // that format 30 offers this mode, dithering and palette.
                  Choose(page, Page::kFormatList, 30);
                  Choose(page, Page::kModeList, 8);
                  Choose(page, Page::kDitheringList, 3);
                  Choose(page, Page::kPaletteList, 1);
                  Press(d, IDOK);
                }),
            IDOK);
  EXPECT_EQ(shownFormat, 100) << "the dialog starts on PNG";
  EXPECT_EQ(dialog.formatId, 30);
  EXPECT_EQ(dialog.formatInfo.format_id, 30u);
  EXPECT_EQ(dialog.colorMode, 8);
  EXPECT_EQ(dialog.dithering, 3);
  EXPECT_EQ(dialog.palette, 1);
  EXPECT_EQ(dialog.profileIndex, 1);
}

TEST_F(FormatSelectDialog, AFixedFormatStillTakesItsOptions) {
  CFormatSelectDlg dialog;
  dialog.formatId = 90;
  dialog.formatInfo = {90, 16, 75, 4, 0, 0, 0};
  // Has to come before the dialog runs, because OnInitDialog hands the flag to the page.
  dialog.SetDefaultFormat(0);
  bool listEnabled = true;
  EXPECT_EQ(Run(dialog,
                [&](HWND d, HWND page) {
                  listEnabled = ::IsWindowEnabled(::GetDlgItem(page, Page::kFormatList)) != FALSE;
                  const HWND panel = Panel(page, CFormatOptionsDlg::kJpegProgressive);
                  ASSERT_NE(panel, nullptr);
                  // BM_SETCHECK only sets the mark and notifies nobody, so the click is sent to
                  // the panel separately.
                  const HWND box = ::GetDlgItem(panel, CFormatOptionsDlg::kJpegProgressive);
                  ::SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
                  ::SendMessageW(panel, WM_COMMAND, MAKEWPARAM(CFormatOptionsDlg::kJpegProgressive, BN_CLICKED),
                                 reinterpret_cast<LPARAM>(box));
                  Press(d, IDOK);
                }),
            IDOK);
  EXPECT_FALSE(listEnabled) << "the format cannot be changed";
  EXPECT_EQ(dialog.formatId, 90);
  EXPECT_DOUBLE_EQ(dialog.formatInfo.quality, 75);
  EXPECT_EQ(dialog.formatInfo.flags & 0x800u, 0x800u) << "progressive";
  EXPECT_EQ(dialog.formatInfo.flags & 0x400u, 0x400u) << "and so optimised";
}

TEST_F(FormatSelectDialog, CancelLeavesTheCallersValues) {
  CFormatSelectDlg dialog;
  dialog.formatId = 90;
  dialog.colorMode = 35;
  dialog.formatInfo = {90, 16, 60, 1, 0, 0, 0};
  EXPECT_EQ(Run(dialog,
                [&](HWND d, HWND page) {
                  // These choices live in the page's controls until OnOK copies them to the public
                  // fields, and Cancel never gets there.
                  Choose(page, Page::kFormatList, 30);
                  Choose(page, Page::kModeList, 1);
                  Press(d, IDCANCEL);
                }),
            IDCANCEL);
  EXPECT_EQ(dialog.formatId, 90);
  EXPECT_EQ(dialog.colorMode, 35);
  EXPECT_EQ(dialog.dithering, 2);
  EXPECT_EQ(dialog.palette, 0);
  EXPECT_EQ(dialog.formatInfo.format_id, 90u);
  // Worth checking because the page was given a pointer to this record when the dialog opened.
  EXPECT_DOUBLE_EQ(dialog.formatInfo.quality, 60);
}
