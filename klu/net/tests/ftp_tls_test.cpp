// SPDX-License-Identifier: GPL-3.0-or-later
// The FTP client's explicit TLS against a real FTP server on loopback that requires it for the
// login and every data connection: files moved over protected data connections, directly and
// through a SOCKS proxy, and compared byte for byte (Python's FTP client over TLS as the second
// client), and a certificate that is not trusted or names another host ending the login before
// any user name or password is sent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kba/runtime.h"
#include "klu/net/ftp_client.h"
#include "klu/net/tests/ftp_test_server.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/language_module.h"
#include "klu/utils/tests/test_proxies.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;
using klu::test::ReportRecorder;

// Fills `length` bytes with a repeatable sequence of values from 0 to 240. i * 31 alone would
// repeat every 241 bytes, so a lost or doubled block of that multiple could go unseen; i / 4099
// shifts the sequence by one every 4099 bytes. Byte 4099 is (127069 + 1) % 241 = 63, where 62
// would stand without the shift.
std::string Pattern(size_t length) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 31 + i / 4099) % 241);
  return bytes;
}

// Members are destroyed in reverse order, so client_ goes before reports_, whose address it holds
// as callback data, and before server_. root_ and log_ are set before SetUp hands them to the
// server.
class FtpTlsTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    certificates_ = klu::test::MakeTestCertificates(kelvo::test::MakeTempDir("certs"));
    // A fatal failure here or at the server's start keeps the test body from running; TearDown
    // still runs.
    ASSERT_FALSE(certificates_.authority.empty());
    ASSERT_TRUE(klu::test::StartFtpServer(
        server_, root_,
        {"--tls", certificates_.certificate.string(), certificates_.key.string(), "--log", log_.string()}));
    client_.SetCallback(&ReportRecorder::Record, &reports_);
  }
  void TearDown() override {
    // The variable belongs to the process. Left set, it would make the authority trusted in a
    // later test of the same process, and the untrusted case would no longer be one.
    unsetenv("SSL_CERT_FILE");
    KbaDone();
  }

  void TrustTestAuthority() { setenv("SSL_CERT_FILE", certificates_.authority.c_str(), 1); }

  // Connects directly: the leading 0 goes with blank proxy fields, where the SOCKS test passes 3
  // and the proxy's address and login.
  bool Connect(const std::string& host) {
    return client_.Connect(0, 0, "", 0, "", "", host, server_.port(), klu::test::kFtpUser, klu::test::kFtpPassword,
                           "");
  }

  std::string ServerLog() const { return ReadFileBytes(log_); }

  const KluLanguageModule texts_;
  const fs::path root_ = kelvo::test::MakeTempDir("tlsroot");
  const fs::path log_ = kelvo::test::MakeTempDir("tlslog") / "commands.log";
  klu::test::TestCertificates certificates_;
  klu::test::LoopbackServer server_;
  ReportRecorder reports_;
  CFTPClient2 client_;
};

TEST_F(FtpTlsTest, LogsInAndMovesFilesOverProtectedConnections) {
  TrustTestAuthority();
  ASSERT_TRUE(Connect("127.0.0.1")) << reports_.Joined();
  EXPECT_NE(reports_.Joined().find("TLS: the control connection is encrypted"), std::string::npos);
  const std::string bytes = Pattern(200003);
  ASSERT_TRUE(client_.OpenFileTransfer("photo.jpg", "STOR"));
  int count = 0;
  ASSERT_TRUE(client_.WriteFileData(bytes.data(), static_cast<int>(bytes.size()), count));
  // The upload is closed before the file is compared, since the end of the data connection is what
  // marks the end of a stored file.
  ASSERT_TRUE(client_.CloseFileTransfer()) << reports_.Joined();
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing 200003 binary bytes; the size is
  // shown instead.
  EXPECT_TRUE(ReadFileBytes(root_ / "photo.jpg") == bytes) << ReadFileBytes(root_ / "photo.jpg").size() << "\n" << reports_.Joined();
  ASSERT_TRUE(client_.OpenFileTransfer("photo.jpg", "RETR"));
  // Ten bytes more than the file holds, so the read has to stop at the end of the data and not at
  // a full buffer. count then trims the spare zeros, which would otherwise break the comparison.
  std::string back(bytes.size() + 10, '\0');
  ASSERT_TRUE(client_.ReadFileData(back.data(), static_cast<int>(back.size()), count)) << reports_.Joined();
  back.resize(static_cast<size_t>(count));
  ASSERT_TRUE(client_.CloseFileTransfer());
  EXPECT_TRUE(back == bytes) << back.size();
  const fs::path local = kelvo::test::MakeTempDir("tlslocal") / "whole.jpg";
  WriteFileBytes(local, Pattern(70001));
  EXPECT_TRUE(client_.TransferFile("whole.jpg", local.string(), true, false)) << reports_.Joined();
  EXPECT_TRUE(ReadFileBytes(root_ / "whole.jpg") == Pattern(70001));

  const std::string log = ServerLog();
  // If AUTH TLS is missing, find gives npos, the largest value, and the comparison fails as well.
  EXPECT_LT(log.find("AUTH TLS"), log.find("USER ")) << log;
  EXPECT_NE(log.find("PROT P"), std::string::npos) << log;
  // Python's FTP client over TLS, as the second client.
  const fs::path fetched = kelvo::test::MakeTempDir("tlsfetch") / "fetched";
  // Gets the authority as an argument, independent of SSL_CERT_FILE. login negotiates TLS by
  // itself, but data connections stay plain until prot_p, so that call must precede the download.
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/python3",
      {"-c",
       "import ftplib, ssl, sys\n"
       "ftp = ftplib.FTP_TLS(context=ssl.create_default_context(cafile=sys.argv[1]))\n"
       "ftp.connect('127.0.0.1', int(sys.argv[2]))\n"
       "ftp.login(sys.argv[3], sys.argv[4])\n"
       "ftp.prot_p()\n"
       "with open(sys.argv[5], 'wb') as out: ftp.retrbinary('RETR photo.jpg', out.write)\n",
       certificates_.authority.string(), std::to_string(server_.port()), klu::test::kFtpUser,
       klu::test::kFtpPassword, fetched.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(ReadFileBytes(fetched) == bytes);
}

TEST_F(FtpTlsTest, EncryptsThroughASocksProxyToo) {
  TrustTestAuthority();
  klu::test::LoopbackServer proxy;
  ASSERT_TRUE(klu::test::StartMicrosocks(proxy, "relay", "relay-pw"));
  // Proxy and server share one address and differ by port; each has its own login.
  ASSERT_TRUE(client_.Connect(3, 0, "127.0.0.1", proxy.port(), "relay", "relay-pw", "127.0.0.1", server_.port(),
                              klu::test::kFtpUser, klu::test::kFtpPassword, ""))
      << reports_.Joined();
  const fs::path local = kelvo::test::MakeTempDir("tlsproxied") / "photo.jpg";
  WriteFileBytes(local, Pattern(50000));
  EXPECT_TRUE(client_.TransferFile("photo.jpg", local.string(), true, false)) << reports_.Joined();
  EXPECT_TRUE(ReadFileBytes(root_ / "photo.jpg") == Pattern(50000));
}

TEST_F(FtpTlsTest, ACertificateThatIsNotTrustedEndsTheLoginBeforeAnyName) {
  // TrustTestAuthority is left out on purpose, so the test's own authority is unknown to the
  // client.
  ASSERT_FALSE(Connect("127.0.0.1"));
  EXPECT_FALSE(client_.IsConnected());
  EXPECT_NE(reports_.Joined().find(kp::WideToUtf8(LoadText(30647))), std::string::npos) << reports_.Joined();
  EXPECT_EQ(ServerLog().find("USER"), std::string::npos) << ServerLog();
}

TEST_F(FtpTlsTest, ACertificateForAnotherHostEndsTheLogin) {
  // With the authority trusted, the host name is the only ground left for refusal.
  TrustTestAuthority();
  // The certificate names the address 127.0.0.1 only.
  ASSERT_FALSE(Connect("localhost"));
  EXPECT_EQ(ServerLog().find("USER"), std::string::npos) << ServerLog();
}

}  // namespace
