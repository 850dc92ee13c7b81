// SPDX-License-Identifier: GPL-3.0-or-later
// The stored FTP connections as the connection list reads them from the settings store: found
// by their IDs, without their passwords, and no more of them than the positions stored.
#include "klu/net/ftp_connections.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/language_module.h"

namespace {

class FtpConnectionsTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoFtpConnectionsTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
  }
  void TearDown() override {
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaDone();
  }

  const KluLanguageModule texts_;
};

TEST_F(FtpConnectionsTest, StoredConnectionsAreFoundByTheirIdWithoutTheirPasswords) {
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
  EXPECT_EQ(missing.Name, LoadText(30649)) << "a record not found stays as it was";
  EXPECT_EQ(missing.Port, 21);
  EXPECT_EQ(missing.ProxyPort, 2121);
  EXPECT_EQ(missing.URLType, 2);
}

TEST_F(FtpConnectionsTest, AStoredCountBeyondTheStoredConnectionsEndsTheListAtTheLastOne) {
  const wchar_t key[] = L"Dialogs\\FtpConnMan";
  for (const int count : {3, INT_MAX}) {
    KbaDeleteRegKeyRecursiveW(key, 0);
    KbaSaveRegIntW(key, L"CountOfConnections", count, 0);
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
    SFtpConnection missing;
    EXPECT_FALSE(connections.FindById(missing)) << count << ": a position not stored is no connection";
  }
}

}  // namespace
