// SPDX-License-Identifier: GPL-3.0-or-later
// The URL grammar (beside Python's urllib.parse for well-formed URLs), link resolution, and the
// web fetch worker against HTTP and HTTPS servers on loopback: large files byte for byte,
// redirections followed and bounded, size limits, refused schemes and hosts, a stop during the
// body, a login sent only to where it was typed and only over TLS, and the thread list that
// stops what does not end.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "klu/net/web_file_fetch.h"
#include "klu/utils/tests/loopback_server.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;

// Checks URL parsing, link resolution and domain matching as plain function calls, then drives the
// fetch worker and the thread list against a Python server on loopback. The fixture starts a
// server for each test, keeps the fetched file in a temporary directory, and wraps the cycle of
// starting a fetch and waiting for both the final status and the end of the thread. A test that
// reuses a worker calls Reset between fetches. Outcomes are read from the worker's status, error
// text and counters and from the bytes of the local file.
TEST(ParseUrl, SplitsUrlsIntoTheirParts) {
  struct Case {
    const wchar_t* url;
    bool parses;
    // The cases expect 0 without a scheme, 1 for ftp, 3 for http and 4107 for https.
    int32_t service;
    const wchar_t* scheme;
    const wchar_t* user;
    const wchar_t* password;
    const wchar_t* host;
    // 0 stands for a URL that names no port; the scheme's default is reported separately in
    // defaultPort.
    uint16_t port;
    const wchar_t* path;
    const wchar_t* query;
  };
  const Case cases[] = {
      {L"http://ann:pw@www.example.com:8080/a/b.htm?x=1&y=2", true, 3, L"http://", L"ann", L"pw", L"www.example.com",
       8080, L"/a/b.htm", L"x=1&y=2"},
      {L"https://example.com", true, 4107, L"https://", L"", L"", L"example.com", 0, L"/", L""},
      {L"example.com/a.jpg", true, 0, L"", L"", L"", L"", 0, L"example.com/a.jpg", L""},
      {L"http://ann@example.com/p/q", true, 3, L"http://", L"ann", L"", L"example.com", 0, L"/p/q", L""},
      {L"http://ann@example.com:81/p", true, 3, L"http://", L"", L"", L"ann@example.com", 81, L"/p", L""},
      {L"http://example.com:0/p", true, 3, L"http://", L"", L"", L"example.com:0", 0, L"/p", L""},
      {L"http://example.com:ab/p", true, 3, L"http://", L"", L"", L"example.com:ab", 0, L"/p", L""},
      {L"ftp://files.example.com/pub", true, 1, L"ftp://", L"", L"", L"files.example.com", 0, L"/pub", L""},
      {L"HTTP://Example.com/A", true, 3, L"HTTP://", L"", L"", L"Example.com", 0, L"/A", L""},
      {L"mailto:ann@example.com", false, 0, L"", L"", L"", L"", 0, L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    SUrlParts parts;
    ASSERT_EQ(ParseUrl(c.url, parts), c.parses);
    // A refused URL has no expected parts, so nothing more is compared.
    if (!c.parses) continue;
    EXPECT_EQ(parts.service, c.service);
    EXPECT_EQ(parts.scheme, c.scheme);
    EXPECT_EQ(parts.user, c.user);
    EXPECT_EQ(parts.password, c.password);
    EXPECT_EQ(parts.host, c.host);
    EXPECT_EQ(parts.port, c.port);
    EXPECT_EQ(parts.path, c.path);
    EXPECT_EQ(parts.query, c.query);
  }
  // An http URL without a port of its own still yields the default of its scheme.
  SUrlParts http;
  ParseUrl(L"http://a/", http);
  EXPECT_EQ(http.defaultPort, 80);
}

TEST(ParseUrl, AgreesWithPythonOnWellFormedUrls) {
  // The hosts are in lower case because Python's hostname lowers the case, while ParseUrl keeps
  // it, as the "Example.com" case above shows.
  const char* urls[] = {"http://u:p@h.example:8080/a/b?q=1", "https://h.example/x.jpg", "http://h.example",
                        "ftp://u:p@ftp.example:2121/pub/f.zip", "https://h.example/a/b/?s=a/b"};
  for (const char* url : urls) {
    SCOPED_TRACE(url);
    const auto python = kelvo::test::RunProgram(
        "/usr/bin/python3",
        {"-c",
         "import sys,urllib.parse as u;p=u.urlsplit(sys.argv[1]);"
         "print('|'.join([p.username or '',p.password or '',p.hostname or '',str(p.port or 0),p.path or '/',p.query]))",
         url});
    ASSERT_EQ(python.exit_code, 0) << python.err;
    SUrlParts parts;
    ASSERT_TRUE(ParseUrl(kp::Utf8ToWide(url), parts));
    // Python's print ends with a line feed, so one is added here for the exact comparison.
    const std::wstring ours = parts.user + L"|" + parts.password + L"|" + parts.host + L"|" +
                              std::to_wstring(parts.port) + L"|" + parts.path + L"|" + parts.query + L"\n";
    EXPECT_EQ(kp::WideToUtf8(ours), python.out);
  }
}

TEST(MakeAbsoluteUrl, ResolvesLinksAgainstTheirPage) {
  // The page has a port and a file name on purpose: the port must survive, and a relative link
  // replaces what follows the last slash, so "img/a.gif" lands in /d/ and not below p.htm.
  const std::wstring page = L"http://h:81/d/p.htm";
  struct Case {
    const wchar_t* link;
    const wchar_t* resolved;
  };
  // A link with its own scheme takes nothing from the page. A ".." is kept as written, so two
  // spellings of one address remain different strings, also for the crawl's set of known URLs.
  const Case cases[] = {
      {L"img/a.gif", L"http://h:81/d/img/a.gif"},
      {L"/a.gif", L"http://h:81/a.gif"},
      {L"https://o.example:444/x.jpg?s=1", L"https://o.example:444/x.jpg?s=1"},
      {L"../up/b.png", L"http://h:81/d/../up/b.png"},
  };
  for (const Case& c : cases) {
    SUrlParts link;
    ASSERT_TRUE(ParseUrl(c.link, link));
    EXPECT_EQ(MakeAbsoluteUrl(page, link), c.resolved) << c.link;
  }
  // A URL rebuilt from its own parts, as the download dialog does with a typed one.
  SUrlParts typed;
  // With an empty page the parts supply everything, the login included. The dialog therefore
  // clears user and password before it rebuilds a URL for its history.
  ParseUrl(L"http://ann:pw@example.com/a.jpg", typed);
  EXPECT_EQ(MakeAbsoluteUrl(L"", typed), L"http://ann:pw@example.com/a.jpg");
}

// The dot in front of the suffix tells "img.example.org" from "badexample.org", and case does not
// matter. An empty domain matches no host, so a caller for whom empty means any host has to test
// for that first, as CWebCrawl::AddLink does.
TEST(HostInDomain, MatchesTheHostOrADotSuffix) {
  EXPECT_TRUE(HostInDomain(L"example.org", L"example.org"));
  EXPECT_TRUE(HostInDomain(L"img.Example.org", L"example.org"));
  EXPECT_FALSE(HostInDomain(L"badexample.org", L"example.org")) << "a substring is not a domain";
  EXPECT_FALSE(HostInDomain(L"example.org.evil.test", L"example.org"));
  EXPECT_FALSE(HostInDomain(L"example.org", L""));
}

class WebFetchTest : public testing::Test {
 protected:
  // A server that does not start fails the test here, before its body runs.
  void SetUp() override { ASSERT_TRUE(Serve(server_)); }

  // The certificate and the key go to the script as two further arguments, in this order; a server
  // started with them is addressed with secure set in At.
  bool Serve(klu::test::LoopbackServer& server, const klu::test::TestCertificates* tls = nullptr) {
    std::vector<std::string> argv = {"/usr/bin/python3",
                                     (kelvo::test::SourceDir() / "klu/net/tests/web_fetch_server.py").string()};
    if (tls != nullptr) {
      argv.push_back(tls->certificate.string());
      argv.push_back(tls->key.string());
    }
    return server.Start(argv, "PORT ");
  }

  // The port is known once the server runs, so this may be called only after Serve has succeeded.
  static std::wstring At(const klu::test::LoopbackServer& server, const std::string& path, bool secure = false) {
    return kp::Utf8ToWide((secure ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(server.port()) + path);
  }

  // Fetches the URL into the local file and waits for the end: the final status.
  int32_t Fetch(CGetWebFileThread& worker, const std::wstring& url, uint32_t minimum = 0, uint32_t maximum = 0,
                const std::wstring& filter = L"", const std::wstring& user = L"", const std::wstring& password = L"") {
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one. "*BYPASS*" is the text WebdownProxyText gives for a direct
    // connection, so a proxy set on the machine does not get between the test and loopback.
    EXPECT_EQ(worker.StartFetch(url, 0, L"text/*, IMAGE/gif", kp::Utf8ToWide(file_.string()), minimum, maximum,
                                filter, L"*BYPASS*", user, password, L"KluTest"),
              1);
    return WaitForEnd(worker);
  }

  // The final status, once the worker's thread has ended too: the status is set before the
  // thread leaves, and a worker whose thread still runs takes no next fetch.
  static int32_t WaitForEnd(CGetWebFileThread& worker) {
    // The deadline turns a hang into a status that is not final, which the caller's comparison
    // then reports, instead of blocking the whole run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    const auto ended = [&] {
      const int32_t status = worker.Status();
      return (status == CGetWebFileThread::kFinished || status == CGetWebFileThread::kFailed) && !worker.IsRunning();
    };
    while (!ended() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return worker.Status();
  }

  klu::test::LoopbackServer server_;
  // dir_ has to be declared before file_, since members are initialised in order of declaration
  // and file_ is built from dir_.
  const fs::path dir_ = kelvo::test::MakeTempDir("fetch");
  const fs::path file_ = dir_ / "KRF1.tmp";
};

// Byte i is ((i % 251) * 7 + 3) % 251, which gives 3, 10, 17 and so on and repeats after 251
// bytes. As 251 is prime, the values within one period all differ. A lost or doubled block of 4096
// bytes shifts the rest by 4096 % 251 = 80 places and so shows in the comparison. The server must
// send the same sequence.
std::string Pattern(size_t n) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(((i % 251) * 7 + 3) % 251);
  return bytes;
}

TEST_F(WebFetchTest, ALargeFileArrivesWholeWithItsTypeAndLength) {
  CGetWebFileThread worker(2);
  EXPECT_EQ(worker.TakeStatus(), CGetWebFileThread::kIdle);
  ASSERT_EQ(Fetch(worker, At(server_, "/len/3000000")), CGetWebFileThread::kFinished) << worker.m_strError;
  EXPECT_EQ(ReadFileBytes(file_), Pattern(3000000));
  EXPECT_EQ(worker.m_strContentType, L"application/octet-stream");
  EXPECT_EQ(worker.m_nContentLength, 3000000u);
  EXPECT_EQ(worker.m_nBytesRead, 3000000u);
  // Polling with Status during the wait must leave this mark set: the dialog's progress list skips
  // rows without it and would otherwise miss the end.
  EXPECT_TRUE(worker.IsStatusChanged());
  // The owner takes the result and the worker is ready for the next.
  worker.Reset();
  EXPECT_EQ(worker.Status(), CGetWebFileThread::kIdle);
}

TEST_F(WebFetchTest, RedirectionsAreFollowedUpToTen) {
  CGetWebFileThread worker(0);
  ASSERT_EQ(Fetch(worker, At(server_, "/redirect/3")), CGetWebFileThread::kFinished) << worker.m_strError;
  // The dialog resolves a page's links against this URL, so after a redirection it has to be the
  // final address and not the one asked for.
  EXPECT_EQ(worker.Url(), At(server_, "/len/100")) << "the URL names what was fetched";
  EXPECT_EQ(ReadFileBytes(file_), Pattern(100));
  worker.Reset();
  // Eleven is the first count above the limit of ten.
  EXPECT_EQ(Fetch(worker, At(server_, "/redirect/11")), CGetWebFileThread::kFailed);
  EXPECT_EQ(worker.m_strError, L"Too many redirections.");
  worker.Reset();
  EXPECT_EQ(Fetch(worker, At(server_, "/relative")), CGetWebFileThread::kFailed);
  EXPECT_EQ(worker.m_strError, L"Unsupported protocol.") << "a Location without a scheme is not resolved";
}

TEST_F(WebFetchTest, TheSizeLimitsHoldForFilesButNotForPages) {
  CGetWebFileThread worker(0);
  // 5000 bytes lie below the minimum of 10240. A limit of 0, as for the maximum here, does not
  // apply.
  EXPECT_EQ(Fetch(worker, At(server_, "/len/5000"), 10240), CGetWebFileThread::kFailed);
  EXPECT_EQ(worker.m_strError, L"Bad size.");
  worker.Reset();
  EXPECT_EQ(Fetch(worker, At(server_, "/len/5000"), 0, 4000), CGetWebFileThread::kFailed);
  worker.Reset();
  // At 5000 bytes the page breaks both limits, the minimum of 10240 and the maximum of 100, and
  // still has to arrive, because the crawl needs its links whatever its size.
  ASSERT_EQ(Fetch(worker, At(server_, "/page/5000"), 10240, 100), CGetWebFileThread::kFinished) << worker.m_strError;
  EXPECT_EQ(fs::file_size(file_), 5000u);
  EXPECT_EQ(worker.m_strContentType, L"text/html");
}

TEST_F(WebFetchTest, RefusedUrlsFailWithTheirReason) {
  struct Case {
    std::wstring url;
    std::wstring filter;
    const wchar_t* error;
  };
  const Case cases[] = {
      {L"mailto:ann@example.com", L"", L"Cannot parse url."},
      {L"ftp://127.0.0.1/pub", L"", L"Unsupported protocol."},
      {L"127.0.0.1/len/5", L"", L"Unsupported protocol."},
      {At(server_, "/len/5"), L"example.org", L"Bad URL."},
      {At(server_, "/missing"), L"", L"Query error (404 Not Found)"},
  };
  for (const Case& c : cases) {
    // A new worker for each case keeps the error text of one case out of the next.
    CGetWebFileThread worker(1);
    EXPECT_EQ(Fetch(worker, c.url, 0, 0, c.filter), CGetWebFileThread::kFailed) << c.url;
    EXPECT_EQ(worker.m_strError, c.error) << c.url;
  }
}

TEST_F(WebFetchTest, AStopDuringTheBodyDeletesTheLocalFile) {
  CGetWebFileThread worker(3);
  ASSERT_EQ(worker.StartFetch(At(server_, "/stall"), 0, L"image/*", kp::Utf8ToWide(file_.string()), 0, 0, L"",
                              L"*BYPASS*", L"", L"", L"KluTest"),
            1);
  // The stop has to come while the body is being received; sent earlier, it would end the fetch at
  // another stage and leave the deletion of a partly written file untested.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (worker.Status() != CGetWebFileThread::kReceiving && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(worker.Status(), CGetWebFileThread::kReceiving);
  // The refusal is the return value 0, and the running fetch goes on undisturbed.
  EXPECT_EQ(worker.StartFetch(At(server_, "/len/5"), 0, L"", L"", 0, 0, L"", L"", L"", L"", L""), 0)
      << "a running worker takes no second fetch";
  worker.RequestStop();
  // A stop ends as kFailed like any error; the error text alone tells the two apart.
  EXPECT_EQ(WaitForEnd(worker), CGetWebFileThread::kFailed);
  while (worker.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(worker.m_strError, L"User canceled.");
  EXPECT_FALSE(fs::exists(file_));
}

TEST_F(WebFetchTest, ALoginGoesOnlyOverTlsToWhereItWasTyped) {
  const klu::test::TestCertificates tls = klu::test::MakeTestCertificates(dir_);
  // The variable names the file of trusted authorities. It is set before the first HTTPS fetch so
  // that the certificates made for this test are accepted.
  setenv("SSL_CERT_FILE", tls.authority.c_str(), 1);
  klu::test::LoopbackServer secure;
  klu::test::LoopbackServer other;
  ASSERT_TRUE(Serve(secure, &tls));
  ASSERT_TRUE(Serve(other, &tls));
  CGetWebFileThread worker(0);
  // "ann:pw" in Base64.
  ASSERT_EQ(Fetch(worker, At(secure, "/echo", true), 0, 0, L"", L"ann", L"pw"), CGetWebFileThread::kFinished)
      << worker.m_strError;
  EXPECT_EQ(ReadFileBytes(file_), "auth=Basic YW5uOnB3");
  worker.Reset();
  // Over plain HTTP the fetch still succeeds; the login is left out rather than the request
  // refused.
  ASSERT_EQ(Fetch(worker, At(server_, "/echo"), 0, 0, L"", L"ann", L"pw"), CGetWebFileThread::kFinished);
  EXPECT_EQ(ReadFileBytes(file_), "auth=") << "never in clear";
  worker.Reset();
  const std::string elsewhere = kp::WideToUtf8(At(other, "/echo", true));
  // The path after "/to/" is the whole target URL. Scheme and host are the same as before and the
  // port alone differs, which is enough to make it another place.
  ASSERT_EQ(Fetch(worker, At(secure, "/to/" + elsewhere, true), 0, 0, L"", L"ann", L"pw"),
            CGetWebFileThread::kFinished)
      << worker.m_strError;
  EXPECT_EQ(ReadFileBytes(file_), "auth=") << "a redirection to another port takes no login";
  worker.Reset();
  // A step down from HTTPS fails the whole fetch, with or without a login, unlike the change of
  // port above.
  EXPECT_EQ(Fetch(worker, At(secure, "/to/" + kp::WideToUtf8(At(server_, "/echo")), true), 0, 0, L"", L"ann", L"pw"),
            CGetWebFileThread::kFailed);
  EXPECT_EQ(worker.m_strError, L"Redirection from HTTPS to HTTP refused.");
  // The environment belongs to the whole process, so tests that run later would see the variable
  // too.
  unsetenv("SSL_CERT_FILE");
}

TEST_F(WebFetchTest, TheThreadListStopsWhatDoesNotEndAndDeletesEverything) {
  CThreadList empty;
  const auto start = std::chrono::steady_clock::now();
  empty.WaitForAll();
  // The bound is a single wait step: the list has to notice that it is empty before it first
  // sleeps.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(CThreadList::kWaitStepMs))
      << "an empty list returns at once";

  CThreadList list(300);
  // Created with new because the list takes ownership in Add; the test neither deletes the worker
  // nor touches it after WaitForAll.
  auto* worker = new CGetWebFileThread(0);
  ASSERT_EQ(worker->StartFetch(At(server_, "/stall"), 0, L"", kp::Utf8ToWide(file_.string()), 0, 0, L"", L"*BYPASS*",
                               L"", L"", L"KluTest"),
            1);
  while (worker->Status() != CGetWebFileThread::kReceiving) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Added once the body is being received, so the list meets a fetch that would not end by itself
  // and has to stop it.
  list.Add(worker);
  list.WaitForAll();
  EXPECT_FALSE(fs::exists(file_)) << "the stopped fetch leaves no file";
}

}  // namespace
