// SPDX-License-Identifier: GPL-3.0-or-later
// The gallery wizard's web site pages on the headless host. Publishing: a second after the page
// opens it uploads the site's output folder to the site's stored connection on a real FTP
// server on loopback (plain, and with explicit TLS trusted through the test's own authority),
// says so and closes the wizard; a site without its stored connection, a pass that fails or
// is stopped, and a warning answered with Cancel upload nothing; a server that refuses the
// files leaves the page open with Publish enabled again; the log takes lines as the page
// shows them. With the wizard's own pass: a changed gallery is made again before the upload and
// the server gets its new pages, an unchanged site makes and sends nothing, no album data file
// reaches the server, and a name that is not web-safe answered with No uploads nothing. The
// connection page: the site's stored connection chosen, Finish only with a
// connection, the choice written on Finish, and the note's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "kba/media_context.h"
#include "kba/registry.h"
#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/browser/web/bad_name_dialogs.h"
#include "klu/dialogs/warning/warning_dialog.h"
#include "klu/net/ftp_passwords.h"
#include "klu/net/tests/ftp_test_server.h"
#include "klu/net/tests/stored_test_connection.h"
#include "klu/publish/publish_wizards.h"
#include "klu/publish/site_state_file.h"
#include "platform/ui/listbox.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/win/process.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace host = kp::ui::null_host;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

constexpr int kConnectionId = 7;
constexpr int kFinishButton = 0x3025;
constexpr char kStateFile[] = "klufiles.md5";

std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

// Every file below the root with its bytes, by relative path; the engine's state files left out.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().filename() == kStateFile) continue;
    files[fs::relative(entry.path(), root).string()] = entry.is_directory() ? "<folder>" : ReadFileBytes(entry.path());
  }
  return files;
}

void StoreConnection(int port) {
  StoreTestConnection(kConnectionId, port, klu::test::kFtpUser, klu::test::kFtpPassword, L"www/club");
}

class SitePagesTest : public ShellDialogTest {
 protected:
  SitePagesTest() : ShellDialogTest("Software\\KelvoSitePagesTest") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ShellDialogTest::SetUp());
    fs::create_directories(output_ / "harbour");
    WriteFileBytes(output_ / "index.html", "<html>club</html>");
    WriteFileBytes(output_ / "harbour" / "index.html", "<html>harbour</html>");
    WriteFileBytes(output_ / "harbour" / "boat.jpg", std::string(9000, 'b') + "end");
    albumFile_ = AlbumDataFileOf(Wide(site_));
  }
  void TearDown() override {
    ForgetFtpPasswords(kConnectionId);
    unsetenv("SSL_CERT_FILE");
    ShellDialogTest::TearDown();
  }

  void Serve(const std::vector<std::string>& options = {}) {
    std::vector<std::string> all = {"--log", log_.string()};
    all.insert(all.end(), options.begin(), options.end());
    ASSERT_TRUE(klu::test::StartFtpServer(server_, remote_, all));
    StoreConnection(server_.port());
  }
  void ChooseStoredConnection() { WriteSiteValue(albumFile_, kSiteSection, L"FtpConnID", L"7"); }
  static void HideWarning() { KbaSaveRegBOOLW(kShowOnceKey, CHtmlPublishSitePublish::kHideWarningValue, TRUE, 0); }

  // Publishes the site in the wizard, driven from a thread timer, which runs in every modal
  // loop and leaves the host's clock free to jump to the page's timers: each message box gets
  // the next of the buttons (the last one again after them; OK where it has no such button)
  // and its text is kept; `steps` run
  // on every tick until they answer true, then the wizard is cancelled as soon as its Cancel
  // button works. A wizard still open after two minutes fails the test.
  INT_PTR Publish(const std::function<bool(CHtmlPublishWizard&)>& steps, std::vector<int> buttons = {IDOK},
                  CHtmlPublishSitePublish::RegenerationPass pass = {}) {
    CHtmlPublishWizard wizard(nullptr, 0, kHtmlPublishKey, 3, nullptr, nullptr, 0, 1);
    wizard.m_site.outputFolder = Wide(output_) + L"/";
    wizard.m_albumSettingsPath = albumFile_;
    wizard.m_siteGalleries = galleries_;
    if (wizard.m_siteGalleries.empty()) wizard.m_siteGalleries.resize(2);
    // Unless the wizard's own pass is asked for, the output is uploaded as it stands.
    if (!wizardPass_) {
      wizard.m_sitePublishPage.SetRegenerationPass(pass ? std::move(pass) : [](CHtmlPublishSitePublish&) { return true; });
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    bool stepsDone = false, ended = false;
    HWND lastBox = nullptr;
    Tick() = [&] {
      if (ended || wizard.m_hWnd == nullptr) return;
      CHtmlPublishSitePublish& page = wizard.m_sitePublishPage;
      if (page.m_hWnd != nullptr) log_text_ = page.LogText();
      const HWND box = ActiveMessageBox();
      if (box != nullptr && box != wizard.m_hWnd && box != lastBox) {
        lastBox = box;
        boxes_.push_back(BoxText(box));
        const int button = buttons[std::min(boxes_.size(), buttons.size()) - 1];
        Press(box, ::GetDlgItem(box, button) != nullptr ? button : IDOK);
        return;
      }
      if (!stepsDone && page.m_hWnd != nullptr) stepsDone = steps(wizard);
      if (stepsDone) log_text_ = page.LogText();
      if (stepsDone && wizard.PressButton(PSBTN_CANCEL)) ended = true;
      if (!ended && std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the wizard was still open after two minutes";
        page.OnStop();
        ::PostMessageW(wizard.m_hWnd, WM_COMMAND, IDCANCEL, 0);
        ended = true;
      }
    };
    const UINT_PTR ticker = SetTimer(nullptr, 0, 10, &OnTick);
    const INT_PTR result = wizard.DoModal();
    KillTimer(nullptr, ticker);
    Tick() = nullptr;
    return result;
  }
  static std::function<void()>& Tick() {
    static std::function<void()> tick;
    return tick;
  }
  // Lets the server's and the engine's threads run between ticks, whose clock is the host's.
  static void OnTick(HWND, UINT, UINT_PTR, DWORD) {
    Sleep(1);
    if (Tick()) Tick()();
  }

  // The page has ended its run and waits for the user: Publish enabled again.
  static bool Idle(CHtmlPublishWizard& wizard) {
    CHtmlPublishSitePublish& page = wizard.m_sitePublishPage;
    return page.m_hWnd != nullptr && !page.IsBusy() &&
           ::IsWindowEnabled(::GetDlgItem(page.m_hWnd, CHtmlPublishSitePublish::kPublishId));
  }

  const fs::path site_ = kelvo::test::MakeTempDir("site");
  const fs::path output_ = site_ / "_!_Output";
  const fs::path remote_ = kelvo::test::MakeTempDir("remote");
  const fs::path log_ = kelvo::test::MakeTempDir("log") / "commands.log";
  std::wstring albumFile_;
  // The galleries of a site made by the wizard's own pass.
  std::vector<SHtmlPublishSitePublishItem> galleries_;
  bool wizardPass_ = false;
  std::wstring log_text_;
  std::vector<std::wstring> boxes_;
  klu::test::LoopbackServer server_;
};

TEST_F(SitePagesTest, TheSiteGoesToItsStoredConnectionPlainOrOverTlsAndTheWizardClosesItself) {
  for (const bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "TLS" : "plain");
    fs::remove_all(remote_);
    fs::create_directories(remote_);
    fs::remove(log_);
    std::vector<std::string> options;
    if (tls) {
      const klu::test::TestCertificates certificates =
          klu::test::MakeTestCertificates(kelvo::test::MakeTempDir("tls"));
      ASSERT_FALSE(certificates.authority.empty());
      setenv("SSL_CERT_FILE", certificates.authority.c_str(), 1);
      options = {"--tls", certificates.certificate.string(), certificates.key.string()};
    }
    server_.Stop();
    ASSERT_NO_FATAL_FAILURE(Serve(options));
    ChooseStoredConnection();
    HideWarning();
    boxes_.clear();
    EXPECT_EQ(Publish([](CHtmlPublishWizard&) { return false; }), IDCANCEL) << "the wizard closed itself";
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], LoadText(30701));
    EXPECT_EQ(Tree(remote_ / "www" / "club"), Tree(output_)) << "the server holds the site's output";
    const std::string commands = ReadFileBytes(log_);
    if (tls) {
      EXPECT_LT(commands.find("AUTH TLS"), commands.find("USER ")) << commands;
      EXPECT_NE(commands.find("PROT P"), std::string::npos) << commands;
    }
    EXPECT_NE(log_text_.find(L"boat.jpg"), std::wstring::npos) << log_text_;
    EXPECT_EQ(log_text_.find(kp::Utf8ToWide(klu::test::kFtpPassword)), std::wstring::npos) << "no password in the log";
    unsetenv("SSL_CERT_FILE");
  }
}

TEST_F(SitePagesTest, WithoutItsStoredConnectionNothingIsUploaded) {
  ASSERT_NO_FATAL_FAILURE(Serve());
  HideWarning();
  Publish([&](CHtmlPublishWizard& wizard) { return !boxes_.empty() && Idle(wizard); });
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], LoadText(31525));
  EXPECT_TRUE(Tree(remote_).empty());
}

TEST_F(SitePagesTest, AFailedOrStoppedPassAndACancelledWarningUploadNothing) {
  ASSERT_NO_FATAL_FAILURE(Serve());
  ChooseStoredConnection();
  const struct {
    const char* name;
    CHtmlPublishSitePublish::RegenerationPass pass;
    bool hideWarning;
  } cases[] = {
      {"failed pass", [](CHtmlPublishSitePublish&) { return false; }, true},
      {"stopped pass",
       [](CHtmlPublishSitePublish& page) {
         page.OnStop();
         return true;
       },
       true},
      {"warning cancelled", [](CHtmlPublishSitePublish&) { return true; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KbaDeleteRegKeyRecursiveW(kShowOnceKey, 0);
    if (c.hideWarning) HideWarning();
    bool ran = false;
    const auto pass = [&](CHtmlPublishSitePublish& page) {
      ran = true;
      return c.pass(page);
    };
    bool warned = false;
    Publish(
        [&](CHtmlPublishWizard& wizard) {
          for (const HWND window : host::TopLevelWindows()) {
            if (::IsWindowVisible(window) && ::GetDlgItem(window, CWarningDlg::kDontShowId) != nullptr) {
              warned = true;
              Press(window, IDCANCEL);
            }
          }
          return ran && Idle(wizard);
        },
        {IDOK}, pass);
    EXPECT_TRUE(ran);
    EXPECT_EQ(warned, !c.hideWarning);
    EXPECT_TRUE(Tree(remote_).empty());
  }
}

TEST_F(SitePagesTest, AServerThatRefusesTheFilesLeavesThePageOpenWithPublishEnabled) {
  ASSERT_NO_FATAL_FAILURE(Serve({"--refuse-stor"}));
  ChooseStoredConnection();
  HideWarning();
  bool ended = false;
  Publish(
      [&](CHtmlPublishWizard& wizard) {
        ended = !boxes_.empty() && boxes_.back() == LoadText(30718);
        return ended && Idle(wizard);
      },
      {IDIGNORE});
  EXPECT_TRUE(ended) << "the end of a failed upload is reported";
  EXPECT_NE(log_text_.find(L"553"), std::wstring::npos) << "the log shows the server's refusal";
}

TEST_F(SitePagesTest, TheLogTakesEveryLineOfATextAsItsOwnEntry) {
  Publish([&](CHtmlPublishWizard& wizard) {
    CHtmlPublishSitePublish& page = wizard.m_sitePublishPage;
    if (!Idle(wizard)) return false;
    page.AddLog(L"first\r\nsecond\rthird\n");
    page.AddLog(L"fourth");
    return true;
  });
  const std::wstring added = L"first\r\nsecond\r\nthird\r\n\r\nfourth\r\n";
  ASSERT_GE(log_text_.size(), added.size()) << log_text_;
  EXPECT_EQ(log_text_.substr(log_text_.size() - added.size()), added);
}

// A site of a root gallery and a sub-gallery made with the suite's own template, published
// through the wizard's own pass.
class SitePublishPassTest : public SitePagesTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SitePagesTest::SetUp());
    ASSERT_EQ(KdaInit(), 1);
    const fs::path templ = kelvo::test::MakeTempDir("template") / "Simple.KHT";
    fs::copy(KELVO_GALLERY_TEMPLATE, templ, fs::copy_options::recursive);
    fs::remove_all(output_);
    fs::create_directories(output_ / sub_);
    fs::create_directories(site_ / sub_);
    Photo(site_ / "a.jpg");
    Photo(site_ / sub_ / "c.jpg");
    WriteSiteValue(albumFile_, kSiteSection, L"TemplatePath", Wide(templ).c_str());
    WriteSiteValue(albumFile_, kSiteSection, L"ConfigVer", L"1");
    galleries_ = {
        {1, L"", Wide(output_) + L"/", {Wide(site_ / "a.jpg"), Wide(site_ / sub_)}, albumFile_, albumFile_},
        {0, Wide(sub_) + L"/", Wide(output_ / sub_) + L"/", {Wide(site_ / sub_ / "c.jpg")}, albumFile_,
         AlbumDataFileOf(Wide(site_ / sub_))},
    };
    wizardPass_ = true;
    ASSERT_NO_FATAL_FAILURE(Serve());
    ChooseStoredConnection();
    HideWarning();
  }
  void TearDown() override {
    KdaDone();
    SitePagesTest::TearDown();
  }
  static void Photo(const fs::path& path) {
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "64x48", "plasma:", path.string()}).exit_code, 0);
  }
  // Publishes until the wizard closes itself or the page waits again.
  void PublishSite(std::vector<int> buttons = {IDOK}) {
    boxes_.clear();
    Publish([&](CHtmlPublishWizard& wizard) { return !boxes_.empty() && Idle(wizard); }, std::move(buttons));
  }
  // The output as the server should hold it: the album data files stay at home.
  std::map<std::string, std::string> Published() const {
    std::map<std::string, std::string> files = Tree(output_);
    std::erase_if(files, [](const auto& file) { return file.first.ends_with("_@KdaAlbumData.kda"); });
    return files;
  }
  // Every file the galleries made, with the time it was last written.
  std::map<std::string, fs::file_time_type> Written() const {
    std::map<std::string, fs::file_time_type> files;
    for (const auto& entry : fs::recursive_directory_iterator(output_)) {
      if (entry.is_regular_file() && entry.path().filename() != "_@KdaAlbumData.kda") {
        files[fs::relative(entry.path(), output_).string()] = entry.last_write_time();
      }
    }
    return files;
  }
  fs::path sub_ = "trips";
};

TEST_F(SitePublishPassTest, AChangedGalleryIsMadeAgainBeforeTheUploadAndAnUnchangedSiteSendsNothing) {
  const fs::path served = remote_ / "www" / "club";
  PublishSite();
  ASSERT_EQ(boxes_, std::vector<std::wstring>{LoadText(30701)}) << log_text_;
  ASSERT_TRUE(fs::exists(output_ / sub_ / "index.html")) << "the pass made the galleries";
  EXPECT_TRUE(fs::exists(output_ / "_@KdaAlbumData.kda"));
  EXPECT_EQ(Tree(served), Published()) << "no album data file reaches the server";

  // A new photo in the sub-gallery: its pages are made again and the server gets them.
  Photo(site_ / sub_ / "d.jpg");
  galleries_[1].items.push_back(Wide(site_ / sub_ / "d.jpg"));
  PublishSite();
  ASSERT_EQ(boxes_, std::vector<std::wstring>{LoadText(30701)}) << log_text_;
  EXPECT_TRUE(fs::exists(served / sub_ / "pages" / "p0002.html"));
  EXPECT_EQ(Tree(served), Published());

  // Nothing changed: nothing is made, and nothing is sent.
  const auto made = Written();
  const size_t sent = ReadFileBytes(log_).size();
  PublishSite();
  ASSERT_EQ(boxes_, std::vector<std::wstring>{LoadText(30701)}) << log_text_;
  EXPECT_EQ(Written(), made);
  EXPECT_EQ(ReadFileBytes(log_).substr(sent).find("STOR"), std::string::npos) << ReadFileBytes(log_).substr(sent);
}

// The same site with a sub-gallery whose name is not web-safe.
class SiteBadNamePublishTest : public SitePublishPassTest {
 protected:
  SiteBadNamePublishTest() { sub_ = "my trips"; }
};

TEST_F(SiteBadNamePublishTest, ANameThatIsNotWebSafeAnsweredWithNoUploadsNothing) {
  bool asked = false;
  Publish([&](CHtmlPublishWizard& wizard) {
    for (const HWND window : host::TopLevelWindows()) {
      if (::IsWindowVisible(window) && ::GetDlgItem(window, CHtmlSiteBadNameDlg3::kContinueId) != nullptr) {
        asked = true;
        Press(window, IDCANCEL);
      }
    }
    return asked && Idle(wizard);
  });
  EXPECT_TRUE(asked) << log_text_;
  EXPECT_TRUE(fs::exists(output_ / sub_ / "index.html")) << "the pass made the galleries";
  EXPECT_TRUE(Tree(remote_).empty());
}

// The connection page of a site being set up, shown directly.
class SiteConnectionPageTest : public SitePagesTest {
 protected:
  void RunPage(const std::function<void(CHtmlPublishWizard&, CHtmlPublishSiteConfig&)>& steps, bool finish) {
    CHtmlPublishWizard wizard(nullptr, 0, kHtmlPublishKey, 3, nullptr, nullptr, 1, 0);
    wizard.m_albumSettingsPath = albumFile_;
    host::WhenIdle([&] {
      wizard.SetActivePage(&wizard.m_siteConfigPage);
      steps(wizard, wizard.m_siteConfigPage);
      if (!finish || !wizard.PressButton(PSBTN_FINISH)) wizard.PressButton(PSBTN_CANCEL);
    });
    wizard.DoModal();
  }
  static bool FinishEnabled(CHtmlPublishWizard& wizard) {
    return ::IsWindowEnabled(::GetDlgItem(wizard.m_hWnd, kFinishButton)) != FALSE;
  }
  static std::wstring Description(CHtmlPublishSiteConfig& page) {
    wchar_t text[512] = {};
    ::GetDlgItemTextW(page.m_hWnd, CHtmlPublishSiteConfig::kDescriptionId, text, 512);
    return text;
  }
};

TEST_F(SiteConnectionPageTest, TheStoredConnectionIsChosenAndFinishWritesTheChoice) {
  StoreConnection(2121);
  ChooseStoredConnection();
  RunPage(
      [&](CHtmlPublishWizard& wizard, CHtmlPublishSiteConfig& page) {
        EXPECT_EQ(page.Connections().GetSelectedId(), kConnectionId);
        EXPECT_TRUE(FinishEnabled(wizard));
        EXPECT_NE(Description(page).find(L"127.0.0.1:2121/www/club"), std::wstring::npos) << Description(page);
      },
      false);

  WriteSiteValue(albumFile_, kSiteSection, L"FtpConnID", L"3");
  RunPage(
      [&](CHtmlPublishWizard& wizard, CHtmlPublishSiteConfig& page) {
        EXPECT_EQ(page.Connections().GetSelectedId(), -1) << "a deleted connection selects nothing";
        EXPECT_FALSE(FinishEnabled(wizard));
        EXPECT_EQ(Description(page), L"");
        const HWND list = ::GetDlgItem(page.m_hWnd, CHtmlPublishSiteConfig::kConnectionsId);
        ::SendMessageW(list, LB_SETCURSEL, 0, 0);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(CHtmlPublishSiteConfig::kConnectionsId, LBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(list));
        EXPECT_TRUE(FinishEnabled(wizard));
      },
      true);
  EXPECT_EQ(ReadSiteValue(albumFile_, kSiteSection, L"FtpConnID", L""), L"7");
}

TEST(SiteConnectionNoteTest, TheNoteFileReplacesTheTextWithTheProgramFolderInEveryMark) {
  const fs::path folder = kelvo::test::MakeTempDir("note");
  const std::wstring without = SiteConnectionNote(Wide(folder));
  EXPECT_EQ(without.find(L"%MODULEPATH%"), std::wstring::npos);
  WriteFileBytes(folder / "ftpadvert.dat", "<a href=\"%MODULEPATH%/a.htm\">Č</a>%MODULEPATH%");
  EXPECT_EQ(SiteConnectionNote(Wide(folder)),
            L"<a href=\"" + Wide(folder) + L"/a.htm\">\u010C</a>" + Wide(folder));
  const struct {
    const wchar_t* extension;
    bool shown;
  } cases[] = {{L".CZ", true}, {L".sk", true}, {L".de", false}, {L"CZ", false}, {nullptr, false}};
  for (const auto& c : cases) EXPECT_EQ(ShowsSiteConnectionNote(c.extension), c.shown);
}

}  // namespace
