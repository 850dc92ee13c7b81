// SPDX-License-Identifier: GPL-3.0-or-later
// The editor of a stored FTP connection on the headless host: the web address derived by the
// URL type, a URL typed into the server field split into the fields, the proxy fields enabled
// as the proxy type uses them with OK waiting for what is required, and a folder that begins
// with a slash asked about before the editor closes with the trimmed values.
#include "klu/net/ftp_connection_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/net/tests/left_open_modals.h"
#include "klu/tests/language_module.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;
using Dlg = CFtpConnManDlg;

// Runs the modal editor with a script of actions: a test fills a record, Run queues the actions
// and blocks until the editor has closed, and the actions copy what they see into locals that the
// test checks afterwards. The last action therefore has to close the editor, by OK or Cancel, or
// Run does not return. The record holds the outcome only after that.
class FtpConnectionDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    // The root is set before the delete, so that the delete here and the one in TearDown fall on
    // this test's own key.
    KbaSetRegRoot("Software\\KelvoFtpConnectionDialogTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    // A fatal failure here makes gtest skip the test body, so no test opens an editor whose
    // controls could not be created. TearDown still runs.
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
  }
  void TearDown() override {
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaDone();
  }

  // Runs the editor on the record; each action runs in turn once the user-interface thread
  // waits (on the editor, or on a question it asks) and gets the active window.
  static INT_PTR Run(SFtpConnection& record, const std::vector<std::function<void(HWND)>>& actions) {
    // Each action is copied into its own idle callback, and the active window is looked up when
    // the callback runs, not when it is queued. That is how one list of actions can serve the
    // editor and the message boxes it opens, provided the actions stand in the order in which
    // those windows wait.
    for (const auto& act : actions) null_host::WhenIdle([act] { act(::GetActiveWindow()); });
    const LeftOpenModals guard;
    return Dlg::Edit(record);
  }
  // CB_SETCURSEL changes the row without sending a notification, so CBN_SELCHANGE is sent by hand,
  // as a user's choice would send it. Without it the dialog would not learn of the new row and the
  // dependent fields would keep their state.
  static void Select(HWND dialog, int combo, int row) {
    ::SendDlgItemMessageW(dialog, combo, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, combo)));
  }
  static bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }
  // The click is sent, not posted, so the dialog's handler runs before Click returns. If the
  // handler opens a message box, the calling action stays inside Click until that box is closed.
  static void Click(HWND window, int id) { ::SendDlgItemMessageW(window, id, BM_CLICK, 0, 0); }

  // Members are built before SetUp runs, so the headless host exists when the control classes are
  // registered. They go in reverse order after TearDown, texts_ first and then the host.
  null_host::Scope host_;
  const KluLanguageModule texts_;
};

TEST(FtpConnectionUrl, EachUrlTypeDerivesTheWebAddressFromServerUserAndFolder) {
  struct Case {
    int type;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {0, L""},
      {1, L"http://example.org/pics"},
      {2, L"http://www.example.org/pics"},
      {3, L"http://anna.example.org/pics"},
      {4, L"http://example.org/anna/pics"},
      {5, L"http://www.example.org/anna/pics"},
      {6, L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Dlg::DeriveUrl(c.type, L"ftp.example.org", L"anna", L"\\pics"), c.expected) << "type " << c.type;
  }
  EXPECT_EQ(Dlg::DeriveUrl(2, L"files.example.org", L"anna", L"/pics"), L"http://www.files.example.org//pics")
      << "only \"ftp.\" and a backslash are dropped";
}

// Starts with type 2, which derives the address, and switches to type 0 in the open editor. For
// type 0 DeriveUrl returns an empty text, so the editor must not write that result into the field,
// or the typed address would be lost at the next change of another field.
TEST_F(FtpConnectionDialogTest, TheDerivedAddressFollowsTheFieldsAndATypedOneIsKept) {
  SFtpConnection record;
  record.URLType = 2;
  std::wstring derived, typedAddress;
  // Both flags start as the opposite of what is expected, so the checks fail if the action never
  // gets to set them.
  bool derivedEnabled = true, typedEnabled = false;
  const INT_PTR result = Run(record, {[&](HWND dialog) {
                               ::SetDlgItemTextW(dialog, Dlg::kHostId, L"ftp.example.org");
                               ::SetDlgItemTextW(dialog, Dlg::kRootId, L"pics");
                               // Read directly after the texts are set, with no change of focus
                               // between: the address has to follow the change of a field itself.
                               derived = ItemText(dialog, Dlg::kUrlId);
                               derivedEnabled = Enabled(dialog, Dlg::kUrlId);
                               // The rows of this box stand for the type numbers: row 0 ends up as
                               // URLType 0 in the record.
                               Select(dialog, Dlg::kUrlTypeId, 0);
                               ::SetDlgItemTextW(dialog, Dlg::kUrlId, L"http://photos.example.org/");
                               typedEnabled = Enabled(dialog, Dlg::kUrlId);
                               ::SetDlgItemTextW(dialog, Dlg::kUserId, L"anna");
                               // The user name changed just before is a part of the addresses of
                               // types 3 to 5, so this change is one that could trigger a new
                               // derivation.
                               typedAddress = ItemText(dialog, Dlg::kUrlId);
                               Click(dialog, IDOK);
                             }});
  EXPECT_EQ(derived, L"http://www.example.org/pics");
  EXPECT_FALSE(derivedEnabled) << "a derived address cannot be typed over";
  EXPECT_TRUE(typedEnabled);
  EXPECT_EQ(typedAddress, L"http://photos.example.org/") << "with type 0 the typed address stays";
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(record.URLType, 0);
  EXPECT_EQ(record.URL, L"http://photos.example.org/");
}

// The split hangs on the loss of focus, not on the change of the text, so the test moves the focus
// into the server field, sets the text and moves on to the name field. It does so twice, first
// with a full URL and then with a bare server name, to show that the second pass does not blank
// what the first one filled.
TEST_F(FtpConnectionDialogTest, AUrlTypedAsServerIsSplitWhenTheFieldLosesTheFocus) {
  SFtpConnection record;
  std::wstring user, pass, port, root, host, bareHost, bareRoot;
  Run(record, {[&](HWND dialog) {
    const HWND hostField = ::GetDlgItem(dialog, Dlg::kHostId);
    ::SetFocus(hostField);
    ::SetDlgItemTextW(dialog, Dlg::kHostId, L"ftp://anna:pw@ftp.example.org:2121/pub/x");
    ::SetFocus(::GetDlgItem(dialog, Dlg::kNameId));
    user = ItemText(dialog, Dlg::kUserId);
    pass = ItemText(dialog, Dlg::kPassId);
    port = ItemText(dialog, Dlg::kPortId);
    root = ItemText(dialog, Dlg::kRootId);
    host = ItemText(dialog, Dlg::kHostId);
    ::SetFocus(hostField);
    ::SetDlgItemTextW(dialog, Dlg::kHostId, L"files.example.org");
    ::SetFocus(::GetDlgItem(dialog, Dlg::kNameId));
    bareHost = ItemText(dialog, Dlg::kHostId);
    bareRoot = ItemText(dialog, Dlg::kRootId);
    // Cancel is enough here, as the fields were read while the editor was open and the record is
    // not looked at.
    Click(dialog, IDCANCEL);
  }});
  EXPECT_EQ(user, L"anna");
  EXPECT_EQ(pass, L"pw");
  EXPECT_EQ(port, L"2121");
  // The slash that ends the server part is not taken into the folder. A folder that began with one
  // would bring up the question at OK.
  EXPECT_EQ(root, L"pub/x");
  EXPECT_EQ(host, L"ftp.example.org");
  EXPECT_EQ(bareHost, L"files.example.org") << "a bare server name stays as it is";
  EXPECT_EQ(bareRoot, L"pub/x") << "and leaves the folder alone";
}

// Takes a snapshot of the enabled controls after each choice of proxy type. Server and user are
// set in the record beforehand, so OK starts enabled and the later changes of its state come from
// the steps of the test.
TEST_F(FtpConnectionDialogTest, ProxyFieldsFollowTheProxyTypeAndOkWaitsForTheRequiredFields) {
  SFtpConnection record;
  record.Host = L"example.org";
  record.User = L"anna";
  // address and account each sum up three controls: true only when all three are enabled, false as
  // soon as one is not.
  struct Seen {
    bool address, account, ok;
  };
  Seen none{}, socks4{}, socks4Filled{}, socks5{};
  bool okWithoutUser = true;
  Run(record, {[&](HWND dialog) {
    const auto look = [&] {
      return Seen{Enabled(dialog, Dlg::kProxyHostId) && Enabled(dialog, Dlg::kProxyPortId) && Enabled(dialog, 21259),
                  Enabled(dialog, Dlg::kProxyUserId) && Enabled(dialog, Dlg::kProxyPassId) && Enabled(dialog, 21263),
                  Enabled(dialog, IDOK)};
    };
    none = look();
    Select(dialog, Dlg::kProxyTypeId, 2);  // SOCKS 4: a proxy address, no proxy login
    ::SetDlgItemTextW(dialog, Dlg::kProxyPortId, L"");
    // A new record brings 2121 as its proxy port, so the field had to be emptied first to show OK
    // waiting for it.
    socks4 = look();
    ::SetDlgItemTextW(dialog, Dlg::kProxyHostId, L"proxy.example.org");
    ::SetDlgItemTextW(dialog, Dlg::kProxyPortId, L"1080");
    socks4Filled = look();
    Select(dialog, Dlg::kProxyTypeId, 4);  // SOCKS 5: address and login
    socks5 = look();
    ::SetDlgItemTextW(dialog, Dlg::kUserId, L"");
    // The proxy address is still filled from the step before, so it is the emptied user name that
    // disables OK. The proxy login is not what is missing, since the next test closes the editor
    // with the same proxy type and no login.
    okWithoutUser = Enabled(dialog, IDOK);
    Click(dialog, IDCANCEL);
  }});
  EXPECT_FALSE(none.address);
  EXPECT_FALSE(none.account);
  EXPECT_TRUE(none.ok);
  EXPECT_TRUE(socks4.address);
  EXPECT_FALSE(socks4.account);
  EXPECT_FALSE(socks4.ok) << "an enabled proxy port must be filled";
  EXPECT_TRUE(socks4Filled.ok);
  EXPECT_TRUE(socks5.address);
  EXPECT_TRUE(socks5.account);
  EXPECT_FALSE(okWithoutUser);
}

// Four actions meet four waits: editor, question, editor again, question again. The first click on
// OK opens the question, No leads back to the editor, and the second OK asks once more before Yes
// lets it close. An action added or removed would shift all later ones to the wrong window.
TEST_F(FtpConnectionDialogTest, AFolderFromTheTopIsAskedAboutAndTheRecordGetsTrimmedValues) {
  SFtpConnection record;
  bool openAfterNo = false;
  std::wstring question;
  const INT_PTR result =
      Run(record, {[&](HWND dialog) {
                     ::SetDlgItemTextW(dialog, Dlg::kNameId, L"  Club server ");
                     ::SetDlgItemTextW(dialog, Dlg::kHostId, L"ftp://files.example.org");
                     ::SetDlgItemTextW(dialog, Dlg::kUserId, L"anna ");
                     ::SetDlgItemTextW(dialog, Dlg::kPassId, L" pw ");
                     ::SetDlgItemTextW(dialog, Dlg::kPortId, L"99999");
                     ::SetDlgItemTextW(dialog, Dlg::kRootId, L"/www");
                     // The proxy port is left alone on purpose of the last check: the default 2121
                     // has to reach the record unchanged.
                     Select(dialog, Dlg::kProxyTypeId, 4);
                     ::SetDlgItemTextW(dialog, Dlg::kProxyHostId, L"proxy.example.org");
                     Click(dialog, IDOK);
                   },
                   [&](HWND box) {
                     // The text has to be read before the button is pressed, because the box is
                     // gone afterwards.
                     question = BoxText(box);
                     Press(box, IDNO);
                   },
                   [&](HWND dialog) {
                     // The folder field is looked up too, since a visible window alone could also
                     // be another message box.
                     openAfterNo = ::IsWindowVisible(dialog) && ::GetDlgItem(dialog, Dlg::kRootId) != nullptr;
                     Click(dialog, IDOK);
                   },
                   [&](HWND box) { Press(box, IDYES); }});
  EXPECT_NE(question.find(L"slash"), std::wstring::npos) << "the question about the folder was asked";
  EXPECT_TRUE(openAfterNo) << "No keeps the editor open";
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(record.Name, L"Club server");
  EXPECT_EQ(record.Host, L"files.example.org") << "the scheme is cut from the server";
  EXPECT_EQ(record.User, L"anna");
  EXPECT_EQ(record.Pass, L"pw");
  // 99999 is beyond the largest port number, so it is limited to 65535 and not cut to its low 16
  // bits, which would give 34463.
  EXPECT_EQ(record.Port, 65535);
  // Yes accepts the folder as typed, with its leading slash.
  EXPECT_EQ(record.Root, L"/www");
  EXPECT_EQ(record.URLType, 2);
  EXPECT_EQ(record.ProxyType, 4);
  EXPECT_EQ(record.ProxyHost, L"proxy.example.org");
  EXPECT_EQ(record.ProxyPort, 2121);
}

}  // namespace
