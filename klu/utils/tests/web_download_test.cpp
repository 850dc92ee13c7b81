// SPDX-License-Identifier: GPL-3.0-or-later
// Web downloads against servers this test starts on loopback: bodies with and without a length,
// error pages, empty, slow, cut and over-long bodies; the identity sent; credentials refused
// without TLS and sent over it; certificates checked against a test authority made here with
// the openssl tool and served by openssl s_server; a transfer stopped while its body stalls.
#include "klu/utils/web_download.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "klu/utils/tests/loopback_server.h"
#include "tests/support/test_support.h"

namespace {

using klu::test::LoopbackServer;

std::string Pattern(size_t n) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7 + 3) % 251);
  return bytes;
}

// The body of one download through the free function, or nullopt-like "failed" flag.
struct Download {
  BOOL ok = FALSE;
  std::string body;
};

Download Fetch(int port, const wchar_t* object, BOOL secure = FALSE, const wchar_t* user = nullptr,
               const wchar_t* password = nullptr, const wchar_t* host = L"127.0.0.1",
               const klu::web::HttpGetLimits& limits = {}) {
  BYTE* data = reinterpret_cast<BYTE*>(1);
  int size = -1;
  Download download;
  download.ok = klu::web::HttpGetToMemoryAt(host, static_cast<unsigned>(port), object, user, password, secure, &data,
                                            &size, limits);
  if (download.ok) {
    download.body.assign(reinterpret_cast<char*>(data), static_cast<size_t>(size));
    delete[] data;
  } else {
    EXPECT_EQ(nullptr, data);
    EXPECT_EQ(0, size);
  }
  return download;
}

// SSL_CERT_FILE for the life of the object.
class TrustedAuthority {
 public:
  explicit TrustedAuthority(const std::filesystem::path& file) { setenv("SSL_CERT_FILE", file.c_str(), 1); }
  ~TrustedAuthority() { unsetenv("SSL_CERT_FILE"); }
};

class WebDownload : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(klu::test::StartTestWebServer(server_, kelvo::test::TempRoot())); }
  int Hits() { return std::atoi(Fetch(server_.port(), L"/hits").body.c_str()); }
  LoopbackServer server_;
};

TEST_F(WebDownload, OnlyAWholeNonEmptyBodyOfASuccessfulAnswerIsData) {
  struct Case {
    const wchar_t* object;
    size_t size;  // 0: the download fails
  } const cases[] = {
      {L"/len/10", 10},
      {L"/nolen/1048576", 1048576},  // one mebibyte without a length
      {L"/len/1572865", 1572865},
      {L"/slow", 3000},
      {L"/status/404", 0},  // an error page is not data
      {L"/status/500", 0},
      {L"/empty", 0},
      {L"/cut", 0},    // fewer bytes than announced
      {L"/huge", 0},   // announced over the cap
      {L"/nolen/67108865", 0},  // over the cap without a length
  };
  for (const Case& c : cases) {
    const Download download = Fetch(server_.port(), c.object);
    EXPECT_EQ(c.size != 0, download.ok != FALSE) << c.object;
    if (c.size != 0) EXPECT_EQ(Pattern(c.size), download.body) << c.object;
  }
  const Download cap = Fetch(server_.port(), L"/nolen/67108864");
  EXPECT_TRUE(cap.ok) << "exactly the cap";
  EXPECT_EQ(size_t{64} << 20, cap.body.size());
}

TEST_F(WebDownload, ACallsOwnLimitsRefuseALongerBodyAndEndATransferThatTakesLonger) {
  const klu::web::HttpGetLimits small{.max_body_bytes = 1000};
  struct Case {
    const wchar_t* object;
    bool ok;
  } const cases[] = {{L"/len/1000", true}, {L"/nolen/1000", true}, {L"/len/1001", false}, {L"/nolen/1001", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.ok, Fetch(server_.port(), c.object, FALSE, nullptr, nullptr, L"127.0.0.1", small).ok != FALSE)
        << c.object;
  }
  const klu::web::HttpGetLimits brief{.timeout_seconds = 2};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Fetch(server_.port(), L"/stall", FALSE, nullptr, nullptr, L"127.0.0.1", brief).ok);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << "the body stalls for a minute";
  EXPECT_TRUE(Fetch(server_.port(), L"/slow", FALSE, nullptr, nullptr, L"127.0.0.1", brief).ok)
      << "a slow body within the time arrives";
}

TEST_F(WebDownload, TheRequestNamesOurOwnAgentAndAsksForTextInHttp10) {
  const Download echo = Fetch(server_.port(), L"/echo");
  ASSERT_TRUE(echo.ok);
  EXPECT_EQ("agent=KLU Download\naccept=text/*\nauth=\nversion=HTTP/1.0\n", echo.body);
  EXPECT_TRUE(LoadWinInet());
  BYTE* data = nullptr;
  int size = 0;
  EXPECT_FALSE(HttpGetToMemory(nullptr, L"127.0.0.1", L"/echo", nullptr, nullptr, FALSE, &data, &size))
      << "port 80 has no server here";
}

TEST_F(WebDownload, CredentialsWithoutTlsAndHostsThatChangeTheAddressSendNothing) {
  const int before = Hits();
  EXPECT_FALSE(Fetch(server_.port(), L"/echo", FALSE, L"user", L"secret").ok);
  EXPECT_FALSE(Fetch(server_.port(), L"/echo", FALSE, L"", L"secret").ok);
  for (const wchar_t* host : {L"", L"example.org@127.0.0.1", L"127.0.0.1/x", L"127.0.0.1 "}) {
    EXPECT_FALSE(Fetch(server_.port(), L"/echo", FALSE, nullptr, nullptr, host).ok) << "host " << host;
  }
  EXPECT_EQ(before, Hits()) << "no request reached the server";
  const klu::web::HttpGetResult other = klu::web::HttpGet({.url = "file:///etc/passwd", .agent = "x"});
  EXPECT_FALSE(other.Succeeded());
  EXPECT_TRUE(other.body.empty());
}

TEST_F(WebDownload, AStopFlagEndsAStalledTransferWithoutABody) {
  std::atomic<bool> stop{false};
  klu::web::HttpGetOptions options{.url = "http://127.0.0.1:" + std::to_string(server_.port()) + "/stall",
                                   .agent = "test", .stop = &stop};
  std::thread raise([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
  });
  const auto start = std::chrono::steady_clock::now();
  const klu::web::HttpGetResult result = klu::web::HttpGet(options);
  raise.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "the body stalls for a minute";
  EXPECT_TRUE(result.stopped);
  EXPECT_FALSE(result.Succeeded());
  EXPECT_TRUE(result.body.empty());
  EXPECT_EQ(200, result.status) << "the answer had begun";
}

class SecureDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kelvo::test::MakeTempDir("tls");
    certificates_ = klu::test::MakeTestCertificates(dir_);
    ASSERT_FALSE(certificates_.authority.empty()) << "openssl could not make the test authority";
  }
  std::filesystem::path dir_;
  klu::test::TestCertificates certificates_;
};

TEST_F(SecureDownload, ACertificateIsTrustedOnlyThroughItsAuthority) {
  kelvo::test::WriteFileBytes(dir_ / "page.txt", Pattern(5000));
  LoopbackServer server;
  ASSERT_TRUE(server.Start({"/usr/bin/openssl", "s_server", "-accept", "127.0.0.1:0", "-cert",
                            certificates_.certificate.string(), "-key", certificates_.key.string(), "-WWW"},
                           "ACCEPT ", dir_));
  EXPECT_FALSE(Fetch(server.port(), L"/page.txt", TRUE).ok) << "the test authority is not in the system's store";
  {
    TrustedAuthority trust(certificates_.authority);
    const Download page = Fetch(server.port(), L"/page.txt", TRUE);
    EXPECT_TRUE(page.ok);
    EXPECT_EQ(Pattern(5000), page.body);
    EXPECT_FALSE(Fetch(server.port(), L"/page.txt", TRUE, nullptr, nullptr, L"localhost").ok)
        << "a name the certificate does not hold";
  }
}

TEST_F(SecureDownload, CredentialsTravelOverTls) {
  LoopbackServer server;
  ASSERT_TRUE(klu::test::StartTestWebServer(server, dir_, &certificates_));
  TrustedAuthority trust(certificates_.authority);
  const Download echo = Fetch(server.port(), L"/echo", TRUE, L"user", L"secret");
  ASSERT_TRUE(echo.ok);
  EXPECT_NE(std::string::npos, echo.body.find("auth=Basic dXNlcjpzZWNyZXQ=\n")) << echo.body;
}

}  // namespace
