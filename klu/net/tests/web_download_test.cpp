// SPDX-License-Identifier: GPL-3.0-or-later
// The web image download: the names of saved pictures stay below the target folder whatever
// the URL holds; the pattern library's searches find page and picture links, letter case
// aside; the crawl queues each URL once, follows page links only below its depth and gets
// through a page of a million links; and the dialog, on the headless host, crawls a loopback
// site and saves the same pictures as wget crawling it to the same depth.
#include "klu/net/web_download_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/net/tests/left_open_modals.h"
#include "klu/net/web_crawl.h"
#include "klu/net/web_download_names.h"
#include "klu/tests/language_module.h"
#include "klu/utils/tests/loopback_server.h"
#include "platform/ui/button.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using kelvo::test::RunProgram;

std::wstring W(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

TEST(WebDownloadNames, PicturesAreNamedByTheSchemeAndNeverLandOutsideTheTarget) {
  const fs::path target = kelvo::test::MakeTempDir("names");
  const fs::path outside = kelvo::test::MakeTempDir("outside");
  struct Case {
    const char* what;
    const wchar_t* url;
    int scheme;
    const char* expected;  // below the target folder
    const wchar_t* ending = nullptr;  // the expected name's own when not given
  } cases[] = {
      {"scheme 0: the object alone", L"http://s/a/b/c.jpg", 0, "c.jpg"},
      {"scheme 1: the path joined into the name", L"http://s/a/b/c.jpg", 1, "s/a_b_c.jpg"},
      {"scheme 2: the path as folders", L"http://s/a/b/c.jpg", 2, "s/a/b/c.jpg"},
      {"a parent reference drops the folder before it", L"http://s/x/y/../img/a.gif", 2, "s/x/img/a.gif"},
      {"parent references never climb above the server", L"http://s/../../../etc/p.jpg", 2, "s/etc/p.jpg"},
      {"backslashes split too", L"http://s/x\\..\\..\\..\\q.jpg", 2, "s/q.jpg"},
      {"a trailing parent reference is no folder", L"http://s/a/..", 2, "s/.jpg", L".jpg"},
      {"an extension of another case is not doubled", L"http://s/C.JPG", 0, "C.jpg"},
      {"a query stays out of the name", L"http://s/p/v.png?x=1", 0, "v.png"},
      {"characters that cannot be in a name become _", L"http://s/a/b%3Ac<d>.gif", 0, "b%3Ac_d_.gif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring ending = c.ending ? c.ending : fs::path(c.expected).extension().wstring();
    EXPECT_EQ(MakeTargetFileName(W(target), c.url, c.scheme, ending), W(target / c.expected));
  }
  // A name already taken gets the first free number.
  kelvo::test::WriteFileBytes(target / "c.jpg", "x");
  kelvo::test::WriteFileBytes(target / "c (1).jpg", "x");
  EXPECT_EQ(MakeTargetFileName(W(target), L"http://t/c.jpg", 0, L".jpg"), W(target / "c (2).jpg"));
  // A folder of the target that leads elsewhere through a link is refused.
  fs::create_directory_symlink(outside, target / "evil");
  EXPECT_EQ(MakeTargetFileName(W(target), L"http://evil/a.jpg", 2, L".jpg"), L"");
  EXPECT_TRUE(fs::is_empty(outside));
}

class PatternSearch : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(api_, nullptr) << "libpatmatch.so lies beside the tests"; }
  CPatternLibrary library_;
  const KdaPatternApi* api_ = library_.Api();
};

TEST_F(PatternSearch, PageAndPictureLinksAreFoundLetterCaseAside) {
  const std::string page =
      "<html><meta http-equiv=\"Refresh\" content=\"5; url=next.htm\">"
      "<a HREF=\"one.html\">1</a> <a href=two.php?id=3>2</a><IMG src='p/q.JPG'>"
      "<img SRC=\"r.gif\"> see https://h.example/s.png and\nFTP://f.example/t.zip \xff\xfe<a href=\"x\r.htm\">";
  const std::vector<std::string> pages = SearchPatternList(*api_, page, WebPagePatterns());
  for (const char* link : {"next.htm", "one.html", "two.php?id=3", "r.gif", "https://h.example/s.png",
                           "FTP://f.example/t.zip"}) {
    EXPECT_NE(std::find(pages.begin(), pages.end(), link), pages.end()) << link;
  }
  const struct {
    BOOL jpeg, gif, png;
    std::set<std::string> expected;
  } cases[] = {
      {TRUE, TRUE, TRUE, {"p/q.JPG", "r.gif", "https://h.example/s.png"}},
      {FALSE, TRUE, FALSE, {"r.gif"}},
      {TRUE, FALSE, FALSE, {"p/q.JPG"}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> found = SearchPatternList(*api_, page, WebImagePatterns(c.jpeg, c.gif, c.png));
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), c.expected);
  }
}

TEST_F(PatternSearch, TheCrawlQueuesEachUrlOnceAndPageLinksOnlyBelowItsDepth) {
  // Below the depth a picture's source is a page link too (fetched once, saved by its type).
  const std::string page = "<a href=\"b.htm\"></a><a href=\"/a.htm\"></a><img src=\"i.jpg\"><img src=\"i.jpg\">"
                           "<a href=\"http://other.example/c.htm\"></a><p>see j.png</p>";
  const struct {
    const char* what;
    int32_t depth, level;
    const wchar_t* domain;
    size_t pages, images;
    const wchar_t* first;
  } cases[] = {
      {"below the depth: pages and pictures", 1, 0, L"", 4, 1, L"http://www.site.example/d/j.png"},
      {"at the depth: only pictures", 1, 1, L"", 0, 2, L"http://www.site.example/d/i.jpg"},
      {"a domain keeps other hosts out", 2, 0, L"site.example", 3, 1, L"http://www.site.example/d/j.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CWebCrawl crawl(c.depth, c.domain);
    crawl.AddPage(L"http://www.site.example/d/a.htm", 0);
    crawl.MarkStarted();
    crawl.ExtractLinks(*api_, L"http://www.site.example/d/a.htm", c.level, page, WebPagePatterns(),
                       WebImagePatterns(TRUE, TRUE, TRUE));
    EXPECT_EQ(crawl.Pages().size(), c.pages);
    EXPECT_EQ(crawl.Images().size(), c.images);
    ASSERT_NE(crawl.Next(), nullptr);
    EXPECT_EQ(crawl.Next()->url, c.first) << "pictures come first";
    EXPECT_EQ(crawl.Next()->level, c.level + 1);
  }
  // Two pages that link each other: once each.
  CWebCrawl loop(10, L"");
  loop.AddPage(L"http://h/a.htm", 0);
  for (int round = 0; round < 5; ++round) {
    loop.ExtractLinks(*api_, L"http://h/a.htm", round, "<a href=\"b.htm\">", WebPagePatterns(), "");
    loop.ExtractLinks(*api_, L"http://h/b.htm", round, "<a href=\"a.htm\">", WebPagePatterns(), "");
  }
  EXPECT_EQ(loop.Pages().size(), 2u);
}

TEST_F(PatternSearch, APageOfAMillionLinksIsReadToItsEnd) {
  std::string page;
  for (int i = 0; i < 1000000; ++i) page += "<a href=\"p" + std::to_string(i % 1000) + ".htm\">\n";
  page += "<a href=\"last.htm\">";
  CWebCrawl crawl(1, L"");
  crawl.ExtractLinks(*api_, L"http://h/", 0, page, WebPagePatterns(), WebImagePatterns(TRUE, TRUE, TRUE));
  ASSERT_EQ(crawl.Pages().size(), 1001u) << "each distinct link once";
  EXPECT_EQ(crawl.Pages().back().url, L"http://h/last.htm") << "the search went on to the page's end";
  // At the depth, the same page queues nothing.
  CWebCrawl deep(1, L"");
  deep.ExtractLinks(*api_, L"http://h/", 1, page, WebPagePatterns(), WebImagePatterns(TRUE, TRUE, TRUE));
  EXPECT_TRUE(deep.QueuesEmpty());
}

// The dialog on the headless host against a loopback site.
class WebDownloadDialog : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoWebDownloadTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    site_ = kelvo::test::MakeTempDir("site");
    MakeSite();
    ASSERT_TRUE(server_.Start({"/usr/bin/python3", (kelvo::test::SourceDir() / "klu/net/tests/web_site_server.py").string(),
                               site_.string()},
                              "PORT "));
  }
  void TearDown() override {
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaDone();
  }
  // Pages to depth 3, pictures on each level, one linked twice, a link loop, a GIF, a missing
  // picture and a link to another host.
  void MakeSite() {
    fs::create_directories(site_ / "sub");
    kelvo::test::WriteFileBytes(site_ / "index.htm",
                                "<a href=\"p1.htm\">1</a><a href=\"sub/p2.htm\">2</a><img src=\"top.jpg\">"
                                "<img src=\"anim.gif\"><img src=\"gone.png\"><a href=\"http://192.0.2.1/x.jpg\">x</a>");
    kelvo::test::WriteFileBytes(site_ / "p1.htm", "<a href=\"index.htm\">back</a><img src=\"one.jpg\"><img src=\"top.jpg\">"
                                                   "<a href=\"p3.htm\">3</a>");
    kelvo::test::WriteFileBytes(site_ / "sub" / "p2.htm", "<img src=\"../two.png\"><img src=\"sub.jpg\">");
    kelvo::test::WriteFileBytes(site_ / "p3.htm", "<img src=\"three.jpg\"><a href=\"p4.htm\">4</a>");
    kelvo::test::WriteFileBytes(site_ / "p4.htm", "<img src=\"four.jpg\">");
    for (const char* picture : {"top.jpg", "anim.gif", "one.jpg", "two.png", "sub/sub.jpg", "three.jpg", "four.jpg"}) {
      kelvo::test::WriteFileBytes(site_ / picture, std::string("picture ") + picture);
    }
  }
  std::string Start() const {
    return start_.empty() ? "http://127.0.0.1:" + std::to_string(server_.port()) + "/index.htm" : start_;
  }

  // Opens the dialog, starts the crawl and waits (in real time, for the workers) until the
  // dialog has ended; the message at the end is answered.
  void Crawl(const fs::path& target, int depth) {
    KbaSaveRegIntW(CWebdownDlg::kSettingsKey, L"edtLevel", depth, 0);
    KbaSaveRegIntW(CWebdownDlg::kSettingsKey, L"iProxy", 1, 0);  // no proxy of the test machine
    CWebdownDlg* dialog = CWebdownDlg::Open(nullptr, W(target), &threads_);
    ASSERT_NE(dialog, nullptr);
    const HWND window = dialog->m_hWnd;
    ::SetDlgItemTextW(window, CWebdownDlg::kUrlId, kp::Utf8ToWide(Start()).c_str());
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(CWebdownDlg::kUrlId, CBN_KILLFOCUS), 0);
    EXPECT_EQ(::IsDlgButtonChecked(window, CWebdownDlg::kDomainCheckId), BST_CHECKED);
    EXPECT_EQ(::SendDlgItemMessageW(window, CWebdownDlg::kNamingId, CB_GETCOUNT, 0, 0), 3) << "the naming schemes";
    null_host::WhenIdle([this] { told_ = ::GetActiveWindow(); ::PostMessageW(told_, WM_COMMAND, IDOK, 0); });
    const LeftOpenModals guard;
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(CWebdownDlg::kStartId, BN_CLICKED), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (::IsWindow(window) && std::chrono::steady_clock::now() < deadline) {
      null_host::AdvanceClock(100);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(::IsWindow(window)) << "the crawl did not end";
    EXPECT_NE(told_, nullptr) << "the end was told";
  }

  // The files below the folder with their bytes, by name.
  static std::map<std::string, std::string> Files(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file()) files[entry.path().filename().string()] = kelvo::test::ReadFileBytes(entry.path());
    }
    return files;
  }

  null_host::Scope host_;
  const KluLanguageModule texts_;
  fs::path site_;
  klu::test::LoopbackServer server_;
  CThreadList threads_;
  HWND told_ = nullptr;
  std::string start_;  // when set, the start address instead of the site's
};

TEST_F(WebDownloadDialog, SavesThePicturesWgetFindsToTheSameDepth) {
  // A page at the crawl depth is still read for its pictures; wget fetches a page's pictures one
  // level below it, so its depth is one more.
  for (const int depth : {0, 1, 2}) {
    SCOPED_TRACE("depth " + std::to_string(depth));
    const fs::path ours = kelvo::test::MakeTempDir("ours" + std::to_string(depth));
    const fs::path theirs = kelvo::test::MakeTempDir("wget" + std::to_string(depth));
    KbaSaveRegBOOLW(CWebdownDlg::kSettingsKey, L"chkGIF", FALSE, 0);
    Crawl(ours, depth);
    const auto wget = RunProgram("/usr/bin/wget", {"-q", "--no-proxy", "-e", "robots=off", "-r", "-l",
                                                   std::to_string(depth + 1), "-nd", "-A", "jpg,jpeg,png", "-P",
                                                   theirs.string(), Start()});
    EXPECT_TRUE(wget.exit_code == 0 || wget.exit_code == 8) << wget.err;  // 8: the missing picture
    const auto expected = Files(theirs);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(Files(ours), expected);
  }
}

TEST_F(WebDownloadDialog, TheLoginGoesOnlyToTheStartAddressesServer) {
  // Two servers over TLS on loopback: the start page's, and another one whose picture it shows.
  const fs::path dir = kelvo::test::MakeTempDir("tls");
  const klu::test::TestCertificates tls = klu::test::MakeTestCertificates(dir);
  ASSERT_FALSE(tls.certificate.empty()) << "openssl made no certificates";
  setenv("SSL_CERT_FILE", tls.authority.c_str(), 1);
  const fs::path home = kelvo::test::MakeTempDir("home"), other = kelvo::test::MakeTempDir("other");
  klu::test::LoopbackServer homeServer, otherServer;
  const std::string script = (kelvo::test::SourceDir() / "klu/net/tests/web_site_server.py").string();
  ASSERT_TRUE(otherServer.Start({"/usr/bin/python3", script, other.string(), (dir / "other.log").string(),
                                 tls.certificate.string(), tls.key.string()},
                                "PORT "));
  kelvo::test::WriteFileBytes(other / "b.jpg", "picture b");
  kelvo::test::WriteFileBytes(home / "a.jpg", "picture a");
  kelvo::test::WriteFileBytes(home / "index.htm", "<img src=\"a.jpg\"><img src=\"https://127.0.0.1:" +
                                                      std::to_string(otherServer.port()) + "/b.jpg\">");
  ASSERT_TRUE(homeServer.Start({"/usr/bin/python3", script, home.string(), (dir / "home.log").string(),
                                tls.certificate.string(), tls.key.string()},
                               "PORT "));
  KbaSaveRegBOOLW(CWebdownDlg::kSettingsKey, L"chkLogin", TRUE, 0);
  KbaSaveRegStringW(CWebdownDlg::kSettingsKey, L"edtUser", L"ann", 0);
  KbaSaveRegStringW(CWebdownDlg::kSettingsKey, L"edtPassword", L"s3cret", 0);
  const fs::path target = kelvo::test::MakeTempDir("logged");
  start_ = "https://127.0.0.1:" + std::to_string(homeServer.port()) + "/index.htm";
  Crawl(target, 0);
  unsetenv("SSL_CERT_FILE");
  EXPECT_EQ(Files(target), (std::map<std::string, std::string>{{"a.jpg", "picture a"}, {"b.jpg", "picture b"}}));
  const std::string basic = "Basic " + kelvo::test::RunProgram("/bin/sh", {"-c", "printf ann:s3cret | base64"}).out;
  EXPECT_EQ(kelvo::test::ReadFileBytes(dir / "home.log"), "/index.htm " + basic + "/a.jpg " + basic);
  EXPECT_EQ(kelvo::test::ReadFileBytes(dir / "other.log"), "/b.jpg -\n");
}

TEST_F(WebDownloadDialog, ALoginPasswordLeftInTheSettingsStoreIsRemovedAtStart) {
  KbaSaveRegStringW(CWebdownDlg::kSettingsKey, L"edtPassword", L"old plain secret", 0);
  KbaSaveRegBOOLW(CWebdownDlg::kSettingsKey, L"chkLogin", TRUE, 0);
  const fs::path target = kelvo::test::MakeTempDir("login");
  Crawl(target, 0);
  wchar_t* left = KbaLoadRegStringW(CWebdownDlg::kSettingsKey, L"edtPassword", L"", 0);
  EXPECT_STREQ(left, L"") << "the password is no longer in the settings store";
  KbaFreeLoadedStringW(left);
}

}  // namespace
