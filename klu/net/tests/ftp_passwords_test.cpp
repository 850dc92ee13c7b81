// SPDX-License-Identifier: GPL-3.0-or-later
// The FTP connections' passwords. With a Secret Service on a private session bus that the test
// starts, each connection's two passwords are stored, loaded and forgotten apart, and the
// service's items (read over the bus with gdbus) are labelled by connection. Without a
// reachable service (no bus, or a bus with no service on it), the caller's ask is called once
// per password and session, and again after a cancel. In no case does a password reach the
// settings store (read back with sqlite3) or any other file below the test's home.
//
// The typed passwords and the bus connection last as long as the process: every test runs in
// a process of its own.
#include "klu/net/ftp_passwords.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/net/ftp_connections.h"
#include "klu/net/tests/secret_service_bus.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::RunProgram;
using kelvo::test::RunResult;


// Writes connection records as the connection manager keeps them, so that the settings store
// exists and holds the connections whose passwords the test handles.
void StoreConnectionRecords(const std::vector<int>& ids) {
  KbaSaveRegIntW(CFtpConnMan::kKey, L"CountOfConnections", static_cast<int>(ids.size()), 0);
  for (size_t position = 0; position < ids.size(); ++position) {
    const std::wstring key = std::wstring(CFtpConnMan::kKey) + L"\\" + std::to_wstring(position);
    KbaSaveRegIntW(key.c_str(), L"ID", ids[position], 0);
    KbaSaveRegStringW(key.c_str(), L"Name", (L"Connection " + std::to_wstring(ids[position])).c_str(), 0);
  }
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (const unsigned char byte : bytes) {
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
}

// Every value of the settings store read back with sqlite3 holds none of the passwords, and
// neither does any file below the test's temporary root, as UTF-8 or UTF-16LE text.
void ExpectNoPasswordWritten(const std::vector<std::wstring>& passwords) {
  const fs::path store = fs::path(std::getenv("XDG_CONFIG_HOME")) / "kelvo" / "registry.db";
  const RunResult values = RunProgram("/usr/bin/sqlite3", {store.string(), "SELECT name, hex(data) FROM key_values;"});
  ASSERT_EQ(values.exit_code, 0) << values.err;
  ASSERT_NE(values.out.find("Name|" + Hex(kp::WideToUtf16LEBytes(L"Connection", false))), std::string::npos)
      << "the connection records are read back:\n" << values.out;
  for (const std::wstring& password : passwords) {
    if (password.empty()) continue;
    const std::string utf8 = kp::WideToUtf8(password), utf16 = kp::WideToUtf16LEBytes(password, false);
    EXPECT_EQ(values.out.find(Hex(utf16)), std::string::npos) << utf8 << " is in the settings store";
    for (const auto& entry : fs::recursive_directory_iterator(kelvo::test::TempRoot())) {
      if (!entry.is_regular_file()) continue;
      const std::string bytes = kelvo::test::ReadFileBytes(entry.path());
      EXPECT_EQ(bytes.find(utf8), std::string::npos) << utf8 << " is in " << entry.path();
      EXPECT_EQ(bytes.find(utf16), std::string::npos) << utf8 << " is in " << entry.path();
    }
  }
}

// An ask that answers with the next typed text (nullopt: the user cancels) and counts its calls.
struct RecordingAsk {
  std::optional<std::wstring> typed;
  int calls = 0;
  FtpPasswordAsk Ask() {
    return [this](int, FtpPassword, std::wstring& text) {
      ++calls;
      if (!typed) return FALSE;
      text = *typed;
      return TRUE;
    };
  }
};

class FtpPasswordsTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoFtpPasswordsTest");
  }
  std::string StartBus() { return bus_.StartBus(); }
  std::string StartSecretService(const std::string& bus) { return bus_.StartSecretService(bus); }

 private:
  SecretServiceBus bus_;
};

// The labels of the service's items whose attributes are those given, read over the bus.
std::vector<std::string> ItemLabels(const std::string& connection, const char* which) {
  const RunResult found = RunProgram(
      kGdbus, {"call", "--session", "--dest", kSecretServiceName, "--object-path", "/org/freedesktop/secrets",
               "--method", "org.freedesktop.Secret.Service.SearchItems",
               "{'connection': '" + connection + "', 'password': '" + which + "'}"});
  EXPECT_EQ(found.exit_code, 0) << found.err;
  std::vector<std::string> labels;
  const std::string unlocked = found.out.substr(0, found.out.find("],"));
  const std::regex path("'(/[^']+)'");
  for (std::sregex_iterator item(unlocked.begin(), unlocked.end(), path), end; item != end; ++item) {
    const RunResult label = RunProgram(
        kGdbus, {"call", "--session", "--dest", kSecretServiceName, "--object-path", (*item)[1].str(), "--method",
                 "org.freedesktop.DBus.Properties.Get", "org.freedesktop.Secret.Item", "Label"});
    EXPECT_EQ(label.exit_code, 0) << label.err;
    std::smatch text;
    labels.push_back(std::regex_search(label.out, text, std::regex("<'([^']*)'>")) ? text[1].str() : label.out);
  }
  return labels;
}

TEST_F(FtpPasswordsTest, TheSecretServiceKeepsEachConnectionsPasswordsApartUntilTheyAreForgotten) {
#if !KELVO_HAVE_LIBSECRET
  GTEST_SKIP() << "built without libsecret (tools/install-deps adds libsecret-1-dev)";
#endif
  for (const char* program : {kDbusDaemon, kSecretService, kGdbus}) {
    if (!fs::exists(program)) GTEST_SKIP() << program << " is not installed: no Secret Service can be started";
  }
  const std::string bus = StartBus();
  ASSERT_FALSE(bus.empty()) << "the private session bus did not start";
  if (const std::string failure = StartSecretService(bus); !failure.empty()) GTEST_SKIP() << failure;
  StoreConnectionRecords({3, 8});

  const struct {
    int id;
    FtpPassword which;
    std::wstring text;
  } stores[] = {
      {3, FtpPassword::kAccount, L"harbour pass \u00fc\u20ac"},
      {3, FtpPassword::kProxy, L"proxy-three"},
      {8, FtpPassword::kAccount, L"eight-old"},
      {8, FtpPassword::kAccount, L"eight-new"},  // replaces the one before
  };
  for (const auto& s : stores) EXPECT_TRUE(StoreFtpPassword(s.id, s.which, s.text)) << kp::WideToUtf8(s.text);

  for (const auto& [id, which, label] : {std::tuple{"3", "account", "Kelvo FTP connection 3"},
                                         {"3", "proxy", "Kelvo FTP connection 3 (proxy)"},
                                         {"8", "account", "Kelvo FTP connection 8"}}) {
    EXPECT_EQ(ItemLabels(id, which), std::vector<std::string>{label}) << id << " " << which;
  }

  const struct {
    int id;
    FtpPassword which;
    FtpPasswordResult before;
    std::wstring text;
    FtpPasswordResult afterForgettingThree;
  } loads[] = {
      {3, FtpPassword::kAccount, FtpPasswordResult::kFound, L"harbour pass \u00fc\u20ac", FtpPasswordResult::kNotFound},
      {3, FtpPassword::kProxy, FtpPasswordResult::kFound, L"proxy-three", FtpPasswordResult::kNotFound},
      {8, FtpPassword::kAccount, FtpPasswordResult::kFound, L"eight-new", FtpPasswordResult::kFound},
      {8, FtpPassword::kProxy, FtpPasswordResult::kNotFound, L"", FtpPasswordResult::kNotFound},
  };
  RecordingAsk never{L"typed"};
  for (const bool forgotten : {false, true}) {
    if (forgotten) {
      EXPECT_TRUE(ForgetFtpPasswords(3));
    }
    for (const auto& l : loads) {
      const FtpPasswordResult expected = forgotten ? l.afterForgettingThree : l.before;
      std::wstring text = L"stale";
      EXPECT_EQ(LoadFtpPassword(l.id, l.which, text, never.Ask()), expected) << l.id << " forgotten " << forgotten;
      EXPECT_EQ(text, expected == FtpPasswordResult::kFound ? l.text : L"") << l.id << " forgotten " << forgotten;
    }
  }
  EXPECT_EQ(never.calls, 0) << "a reachable service is never bypassed by asking";
  EXPECT_TRUE(ItemLabels("3", "account").empty());
  EXPECT_TRUE(ItemLabels("3", "proxy").empty());
  ExpectNoPasswordWritten({L"harbour pass \u00fc\u20ac", L"proxy-three", L"eight-old", L"eight-new"});
}

// Without a reachable service: a bus address that leads nowhere, or a private bus on which no
// service runs (and none can be started).
class FtpPasswordsUnreachableTest : public FtpPasswordsTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    FtpPasswordsTest::SetUp();
    if (!GetParam()) {
      ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (kelvo::test::TempRoot() / "nowhere").string()).c_str(), 1);
      return;
    }
    if (!fs::exists(kDbusDaemon)) GTEST_SKIP() << kDbusDaemon << " is not installed (tools/install-deps adds it)";
    ASSERT_FALSE(StartBus().empty()) << "the private session bus did not start";
  }
};

TEST_P(FtpPasswordsUnreachableTest, EachPasswordIsAskedForOncePerSessionAndNeverWritten) {
  StoreConnectionRecords({4, 9, 12});
  const struct {
    const char* label;
    int id;
    FtpPassword which;
    bool withAsk;
    std::optional<std::wstring> typed;  // what the user types when asked; nullopt: cancels
    bool asked;
    FtpPasswordResult result;
    std::wstring text;
  } loads[] = {
      {"the first load asks", 4, FtpPassword::kAccount, true, L"typed four \u00e9", true, FtpPasswordResult::kFound,
       L"typed four \u00e9"},
      {"the second load answers without asking", 4, FtpPassword::kAccount, true, L"other", false,
       FtpPasswordResult::kFound, L"typed four \u00e9"},
      {"the proxy's password is asked apart; cancelled", 4, FtpPassword::kProxy, true, std::nullopt, true,
       FtpPasswordResult::kNotFound, L""},
      {"after a cancel it is asked again", 4, FtpPassword::kProxy, true, L"proxy four", true,
       FtpPasswordResult::kFound, L"proxy four"},
      {"another connection is asked apart", 9, FtpPassword::kAccount, true, L"typed nine", true,
       FtpPasswordResult::kFound, L"typed nine"},
      {"a typed password answers without an ask too", 9, FtpPassword::kAccount, false, std::nullopt, false,
       FtpPasswordResult::kFound, L"typed nine"},
      {"nothing typed and no ask", 12, FtpPassword::kAccount, false, std::nullopt, false,
       FtpPasswordResult::kServiceUnreachable, L""},
  };
  for (const auto& l : loads) {
    RecordingAsk ask{l.typed};
    std::wstring text = L"stale";
    EXPECT_EQ(LoadFtpPassword(l.id, l.which, text, l.withAsk ? ask.Ask() : FtpPasswordAsk{}), l.result) << l.label;
    EXPECT_EQ(text, l.text) << l.label;
    EXPECT_EQ(ask.calls, l.asked ? 1 : 0) << l.label;
  }

  // A password stored now lasts for the session only; a forgotten one is asked for again.
  RecordingAsk ask{L"typed again"};
  std::wstring text;
  EXPECT_FALSE(StoreFtpPassword(9, FtpPassword::kAccount, L"changed nine"));
  EXPECT_EQ(LoadFtpPassword(9, FtpPassword::kAccount, text, ask.Ask()), FtpPasswordResult::kFound);
  EXPECT_EQ(text, L"changed nine");
  EXPECT_EQ(ask.calls, 0);
  EXPECT_FALSE(ForgetFtpPasswords(4));
  for (const FtpPassword which : {FtpPassword::kAccount, FtpPassword::kProxy}) {
    EXPECT_EQ(LoadFtpPassword(4, which, text, ask.Ask()), FtpPasswordResult::kFound);
    EXPECT_EQ(text, L"typed again");
  }
  EXPECT_EQ(ask.calls, 2);
  ExpectNoPasswordWritten({L"typed four \u00e9", L"proxy four", L"typed nine", L"changed nine", L"typed again"});
}

INSTANTIATE_TEST_SUITE_P(Environments, FtpPasswordsUnreachableTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "BusWithoutService" : "NoBus";
                         });

}  // namespace
