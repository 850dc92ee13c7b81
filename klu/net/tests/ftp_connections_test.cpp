// SPDX-License-Identifier: GPL-3.0-or-later
// The stored FTP connections as the connection list reads them from the settings store: found
// by their IDs, without their passwords, and no more of them than the positions stored; and the
// list shown in a list box, whose deletions and copies store the whole list again.
#include "klu/net/ftp_connections.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/language_module.h"
#include "platform/ui/host_null.h"
#include "klu/net/ftp_connection_dialog.h"
#include "klu/net/ftp_passwords.h"
#include "klu/net/tests/left_open_modals.h"
#include "platform/ui/button.h"
#include "platform/ui/listbox.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

namespace {

// Writes connections straight into the settings store, lets CFtpConnMan read them, and checks what
// it returns and what it writes back. The count stands in the key Dialogs\FtpConnMan, and each
// connection has a subkey named by its position, from 0. The tests that need windows create the
// headless host themselves, as the fixture has none.
class FtpConnectionsTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoFtpConnectionsTest");
    // The key is emptied before the test as well as after it, so values left by a run that broke
    // off are not read as connections.
    KbaDeleteRegKeyW(nullptr, nullptr);
  }
  void TearDown() override {
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaDone();
  }

  const KluLanguageModule texts_;
};

// The lookup takes the ID from the record passed in and fills the rest of that record. A password
// planted in the connection's key must not come back with it.
TEST_F(FtpConnectionsTest, StoredConnectionsAreFoundByTheirIdWithoutTheirPasswords) {
  // The last part of the key is the position in the list, not the ID: position 0 holds the
  // connection with ID 5.
  const wchar_t key[] = L"Dialogs\\FtpConnMan\\0";
  KbaSaveRegIntW(L"Dialogs\\FtpConnMan", L"CountOfConnections", 1, 0);
  KbaSaveRegIntW(key, L"ID", 5, 0);
  KbaSaveRegStringW(key, L"Name", L"Club server", 0);
  KbaSaveRegStringW(key, L"Pass", L"secret", 0);
  CFtpConnMan connections;
  connections.Load();
  SFtpConnection found;
  found.ID = 5;
  ASSERT_TRUE(connections.FindById(found));
  EXPECT_EQ(found.Name, L"Club server");
  EXPECT_EQ(found.Pass, L"");
  SFtpConnection missing;
  missing.ID = 6;
  EXPECT_FALSE(connections.FindById(missing));
  // The values checked here are those a new record starts with, which shows that a failed lookup
  // wrote nothing into it.
  EXPECT_EQ(missing.Name, LoadText(30649)) << "a record not found stays as it was";
  EXPECT_EQ(missing.Port, 21);
  EXPECT_EQ(missing.ProxyPort, 2121);
  EXPECT_EQ(missing.URLType, 2);
}

// The stored count is an upper limit, not a promise. With INT_MAX a loader that went by the count
// alone would walk through more than two billion positions, so the test also shows that loading
// stops at the first position that is not stored.
TEST_F(FtpConnectionsTest, AStoredCountBeyondTheStoredConnectionsEndsTheListAtTheLastOne) {
  const wchar_t key[] = L"Dialogs\\FtpConnMan";
  for (const int count : {3, INT_MAX}) {
    // Removes the connections of the round before, so that each count starts from the same two.
    KbaDeleteRegKeyRecursiveW(key, 0);
    KbaSaveRegIntW(key, L"CountOfConnections", count, 0);
    // Position 0 gets ID 10 and position 1 gets ID 11. Position 2, which both counts include, is
    // left out.
    for (const int position : {0, 1}) {
      const std::wstring sub = std::wstring(key) + L"\\" + std::to_wstring(position);
      KbaSaveRegIntW(sub.c_str(), L"ID", 10 + position, 0);
    }
    CFtpConnMan connections;
    connections.Load();
    for (const int id : {10, 11}) {
      SFtpConnection stored;
      stored.ID = id;
      EXPECT_TRUE(connections.FindById(stored)) << count << " " << id;
    }
    // The record keeps the ID of a new one. A list that had taken in an entry with default values
    // for the absent position could answer to it.
    SFtpConnection missing;
    EXPECT_FALSE(connections.FindById(missing)) << count << ": a position not stored is no connection";
  }
}

// Follows the IDs through both operations: 1, 2, 3 becomes 1, 3 after the deletion and 1, 3, 4
// after the copy. Positions close up, but an ID stays with its connection.
TEST_F(FtpConnectionsTest, DeletingAndCopyingStoreTheWholeListWithStableIds) {
  const kp::ui::null_host::Scope host;
  ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
  const wchar_t key[] = L"Dialogs\\FtpConnMan";
  KbaSaveRegIntW(key, L"CountOfConnections", 3, 0);
  // The last ID handed out is stored apart from the count. After the deletion two connections are
  // left, yet the next ID is 4; an ID taken from the count would be 3 and collide with the one
  // that remains.
  KbaSaveRegIntW(key, L"LastConnectionID", 3, 0);
  for (const int position : {0, 1, 2}) {
    const std::wstring sub = std::wstring(key) + L"\\" + std::to_wstring(position);
    KbaSaveRegIntW(sub.c_str(), L"ID", position + 1, 0);
    KbaSaveRegStringW(sub.c_str(), L"Name", (L"Server " + std::to_wstring(position + 1)).c_str(), 0);
    KbaSaveRegStringW(sub.c_str(), L"Host", L"ftp.example.org", 0);
  }
  const HWND list = CreateWindowExW(0, L"LISTBOX", L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  // Plays the Edit button. The other button argument of Attach stays null, so the list has to work
  // without it.
  const HWND edit = CreateWindowExW(0, L"BUTTON", L"", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  CFtpConnMan connections;
  connections.Attach(list, edit, nullptr, 2);
  EXPECT_EQ(connections.GetSelectedId(), 2) << "the connection of the ID is selected";
  EXPECT_TRUE(IsWindowEnabled(edit));
  // No action is queued for this call, so the deletion has to finish without opening a dialog.
  connections.DeleteConnection();
  EXPECT_EQ(KbaLoadRegIntW(key, L"CountOfConnections", 0, 0, 0, 0), 2);
  EXPECT_EQ(KbaLoadRegIntW(L"Dialogs\\FtpConnMan\\1", L"ID", 0, 0, 0, 0), 3) << "the former third keeps its ID";
  // Read with -1 as the fallback. The list moved up by one, so the old subkey 2 must be removed,
  // or the former third would be stored twice.
  EXPECT_EQ(KbaLoadRegIntW(L"Dialogs\\FtpConnMan\\2", L"ID", -1, 0, 0, 0), -1) << "the last subkey is gone";
  EXPECT_EQ(connections.GetSelectedId(), 3) << "the selection moves to the former third";
  // Queued before the copy is started, because CopyConnection does not return until its editor has
  // closed. The stored connections have no user name, and OK stays disabled until one is typed.
  kp::ui::null_host::WhenIdle([] {
    SetDlgItemTextW(GetActiveWindow(), CFtpConnManDlg::kUserId, L"anna");
    SendDlgItemMessageW(GetActiveWindow(), IDOK, BM_CLICK, 0, 0);
  });
  {
    const LeftOpenModals guard;
    connections.CopyConnection();
  }
  EXPECT_EQ(connections.GetSelectedId(), 4) << "a copy gets the next ID, never one handed out before";
  SFtpConnection copy;
  copy.ID = 4;
  ASSERT_TRUE(connections.FindById(copy));
  EXPECT_EQ(copy.Name, L"Server 3");
  // Two connections left by the deletion and the copy make three.
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 3);
  // Emptying the list box by a message sends no notification of a changed selection, so
  // UpdateButtons is called by hand.
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  connections.UpdateButtons();
  EXPECT_FALSE(IsWindowEnabled(edit)) << "without a selection Edit is disabled";
  EXPECT_EQ(connections.GetSelectedId(), -1);
  DestroyWindow(edit);
  DestroyWindow(list);
}

// Add and Edit go through the editor; the passwords typed there reach the password store, and
// storing the list again never overwrites the passwords of connections that were not edited.
TEST_F(FtpConnectionsTest, AddedAndEditedConnectionsKeepTheirPasswordsAndTheOthersKeepTheirs) {
  const kp::ui::null_host::Scope host;
  ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
  KbaSaveRegIntW(L"Dialogs\\FtpConnMan", L"CountOfConnections", 1, 0);
  // With 8 as the last ID handed out, the added connection has to get 9.
  KbaSaveRegIntW(L"Dialogs\\FtpConnMan", L"LastConnectionID", 8, 0);
  KbaSaveRegIntW(L"Dialogs\\FtpConnMan\\0", L"ID", 8, 0);
  KbaSaveRegStringW(L"Dialogs\\FtpConnMan\\0", L"Name", L"Old server", 0);
  // The password is filed under the connection's ID in the password store, not written as a value
  // beside the name.
  StoreFtpPassword(8, FtpPassword::kAccount, L"old-secret");
  const HWND list = CreateWindowExW(0, L"LISTBOX", L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  CFtpConnMan connections;
  // Attached without buttons and with -1, the value that stands for no selection, so the selection
  // found later comes from adding.
  connections.Attach(list, nullptr, nullptr, -1);
  kp::ui::null_host::WhenIdle([] {
    const HWND dialog = GetActiveWindow();
    SetDlgItemTextW(dialog, CFtpConnManDlg::kNameId, L"New server");
    SetDlgItemTextW(dialog, CFtpConnManDlg::kHostId, L"example.org");
    SetDlgItemTextW(dialog, CFtpConnManDlg::kUserId, L"anna");
    SetDlgItemTextW(dialog, CFtpConnManDlg::kPassId, L"new-secret");
    SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
  });
  {
    const LeftOpenModals guard;
    connections.AddConnection();
  }
  EXPECT_EQ(connections.GetSelectedId(), 9) << "the added connection gets the next ID and is selected";
  std::wstring shownPassword;
  // The local is captured by reference. That holds because the callback runs inside
  // EditConnection, while this test function is still active.
  kp::ui::null_host::WhenIdle([&shownPassword] {
    const HWND dialog = GetActiveWindow();
    // The password is only read, and just the user name is changed. OK must then store the
    // password again as it was shown.
    shownPassword = ItemText(dialog, CFtpConnManDlg::kPassId);
    SetDlgItemTextW(dialog, CFtpConnManDlg::kUserId, L"bert");
    SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
  });
  {
    const LeftOpenModals guard;
    // Edits the selected connection, which is the one with ID 9 that AddConnection left selected.
    connections.EditConnection();
  }
  EXPECT_EQ(shownPassword, L"new-secret") << "the editor shows the stored password";
  SFtpConnection added, old;
  added.ID = 9;
  old.ID = 8;
  // A second object reads everything anew, so the checks below see what was stored and not what
  // the first object still holds in memory.
  CFtpConnMan reloaded;
  reloaded.Load();
  // Unlike FindById, GetConnection fills in the password as well.
  ASSERT_TRUE(reloaded.GetConnection(added));
  ASSERT_TRUE(reloaded.GetConnection(old));
  EXPECT_EQ(added.User, L"bert");
  EXPECT_EQ(added.Pass, L"new-secret");
  EXPECT_EQ(old.Pass, L"old-secret") << "a connection not edited keeps its password";
  ForgetFtpPasswords(8);
  ForgetFtpPasswords(9);
  DestroyWindow(list);
}

}  // namespace
