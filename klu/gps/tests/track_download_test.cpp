// SPDX-License-Identifier: GPL-3.0-or-later
// The GPS import dialog's track download on the headless host against a stand-in of the
// tracking service that the test starts on loopback over TLS, its certificate from an authority
// made here with the openssl tool: the key typed in the login goes percent-encoded in the
// request for the photo's days and the track it answers is shown; a service without points,
// one that refuses and one whose certificate is not trusted each say so; a cancelled login
// asks nothing. The track's address is a setting that takes only a host and a port.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kba/media_context.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "platform/ui/button.h"
#include "klu/dialogs/assign/tests/dialog_steps.h"
#include "klu/gps/gps_import_dialog.h"
#include "klu/gps/track_request.h"
#include "klu/net/tracking_login_dialog.h"
#include "klu/tests/owned_dialog_test.h"
#include "klu/utils/tests/loopback_server.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using Dlg = CImportGPSDlg;
using kelvo::test::RunProgram;

class TrackDownloadTest : public OwnedDialogTest {
 protected:
  TrackDownloadTest() : OwnedDialogTest("Software\\KelvoTrackDownloadTest", L"TrackDownloadOwner", {300, 200}) {}
  void SetUp() override {
    OwnedDialogTest::SetUp();
    ASSERT_EQ(KdaInit(), 1);
    setenv("TZ", "UTC", 1);
    tzset();
    certificates_ = klu::test::MakeTestCertificates(folder_);
    ASSERT_FALSE(certificates_.authority.empty());
    setenv("WEB_TEST_REQUEST_LOG", log_.c_str(), 1);
    ASSERT_TRUE(klu::test::StartTestWebServer(server_, folder_, &certificates_));
    KbaSaveRegStringW(L"Preferences\\General", L"TrackingService",
                      kp::Utf8ToWide("127.0.0.1:" + std::to_string(server_.port())).c_str(), 0);
    setenv("SSL_CERT_FILE", certificates_.authority.c_str(), 1);
    photo_ = folder_ / "taken.jpg";
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "64x48", "xc:gray", photo_.string()}).exit_code, 0);
    ASSERT_EQ(RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-DateTimeOriginal=2009:05:12 12:00:00",
                                               photo_.string()})
                  .exit_code,
              0);
  }
  void TearDown() override {
    unsetenv("SSL_CERT_FILE");
    unsetenv("WEB_TEST_REQUEST_LOG");
    unsetenv("TZ");
    tzset();
    KdaDone();
    OwnedDialogTest::TearDown();
  }

  struct Outcome {
    std::wstring message;  // the box shown after the download; empty when none
    std::wstring points;   // the track's point count shown
    std::wstring trackFile;
  };
  // Downloads with the key typed in the login (cancelled when null), after a track file of one
  // point was loaded.
  Outcome Download(const wchar_t* key) {
    const fs::path loaded = folder_ / "loaded.csv";
    kelvo::test::WriteFileBytes(loaded, "LATITUDE,LONGITUDE,DATE_TIME,DATE_TIME_TEXT,TYPE\n10 0 N,20 0 E,1242129600,x,1\n");
    Outcome outcome;
    Dlg dialog(&ownerWnd_);
    const std::wstring path = photo_.wstring();
    const wchar_t* list[] = {path.c_str()};
    dialog.SetItems(nullptr, list, 1);
    std::vector<std::function<void()>> steps = {[&] {
      dialog.LoadTrackFiles({loaded.wstring()});
      ClickInActive(Dlg::kDownloadTrackId);
    }};
    steps.push_back([key] {
      const HWND login = ::GetActiveWindow();
      if (key == nullptr) {
        ::PostMessageW(login, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      EXPECT_EQ(::IsDlgButtonChecked(login, CRCSystemLoginDialog::kSecureId), BST_CHECKED);
      EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(login, CRCSystemLoginDialog::kSecureId)));
      ::SetDlgItemTextW(login, CRCSystemLoginDialog::kKeyId, key);
      ::PostMessageW(login, WM_COMMAND, IDOK, 0);
    });
    steps.push_back([&] {
      const HWND active = ::GetActiveWindow();
      if (active != dialog.m_hWnd) {
        outcome.message = ActiveMessage();
        ::PostMessageW(active, WM_COMMAND, IDOK, 0);
      }
    });
    steps.push_back([&] {
      outcome.points = ItemText(dialog.m_hWnd, Dlg::kPointCountId);
      outcome.trackFile = dialog.m_strTrackFile;
      ::PostMessageW(dialog.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    });
    Steps(std::move(steps));
    dialog.DoModal();
    return outcome;
  }
  std::vector<std::string> Requests() {
    std::vector<std::string> lines;
    std::istringstream text(fs::exists(log_) ? kelvo::test::ReadFileBytes(log_) : std::string());
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

  const fs::path folder_ = kelvo::test::MakeTempDir("track_download");
  const fs::path log_ = folder_ / "requests.txt";
  klu::test::TestCertificates certificates_;
  klu::test::LoopbackServer server_;
  fs::path photo_;
};

TEST_F(TrackDownloadTest, TheKeysTrackOfThePhotosDaysIsShown) {
  const Outcome outcome = Download(L"a b&c/\u00e9");
  EXPECT_EQ(outcome.message, L"");
  EXPECT_EQ(outcome.points, L"2");
  EXPECT_EQ(outcome.trackFile, L"") << "no temporary name is kept for the settings";
  // 12 May 2009 12:00 taken: from 11 May 12:00 to 13 May 12:00.
  EXPECT_EQ(Requests(), std::vector<std::string>{"/?page=gw&cmd=gpsdata&key=a%20b%26c%2F%C3%A9&maxcount=10000&order=asc"
                                                 "&from=1242043200&till=1242216000"});
}

TEST_F(TrackDownloadTest, AFailedOrEmptyDownloadSaysSo) {
  const struct {
    const wchar_t* key;
    bool trusted;
    UINT message;
    const wchar_t* points;  // the loaded track stays after a failure
    size_t requests;
  } cases[] = {
      {L"none", true, 30657, L"-", 1},
      {L"bad", true, 30656, L"1", 1},
      {L"good", false, 30656, L"1", 0},  // the certificate is not trusted: the key is never sent
      {nullptr, true, 0, L"1", 0},       // the login cancelled
  };
  for (const auto& c : cases) {
    const std::string name = c.key ? kp::WideToUtf8(c.key) : "cancelled";
    fs::remove(log_);
    if (!c.trusted) unsetenv("SSL_CERT_FILE");
    const Outcome outcome = Download(c.key);
    setenv("SSL_CERT_FILE", certificates_.authority.c_str(), 1);
    EXPECT_EQ(outcome.message, c.message ? Text(c.message) : L"") << name;
    EXPECT_EQ(outcome.points, c.points) << name;
    EXPECT_EQ(Requests().size(), c.requests) << name;
  }
}

TEST(TrackingService, TheSettingTakesOnlyAHostAndAPort) {
  KbaInit();
  KbaSetRegRoot("Software\\KelvoTrackingServiceTest");
  const struct {
    const wchar_t* setting;
    const wchar_t* host;
    unsigned port;
  } cases[] = {
      {L"tracks.example.org", L"tracks.example.org", 443},
      {L"127.0.0.1:8443", L"127.0.0.1", 8443},
      {L"", L"", 443},
      {L"tracks.example.org:0", L"", 443},
      {L"tracks.example.org:70000", L"", 443},
      {L"tracks.example.org:80x", L"", 443},
      {L"evil.example/path?", L"", 443},
      {L"user@tracks.example.org", L"", 443},
  };
  for (const auto& c : cases) {
    KbaSaveRegStringW(L"Preferences\\General", L"TrackingService", c.setting, 0);
    const TrackingService service = ReadTrackingService();
    EXPECT_EQ(service.host, c.host) << kp::WideToUtf8(c.setting);
    if (!service.host.empty()) {
      EXPECT_EQ(service.port, c.port) << kp::WideToUtf8(c.setting);
    }
  }
  KbaDeleteRegKeyW(nullptr, nullptr);
  KbaDone();
}

TEST(TrackingService, ALongKeyGivesNoRequestRatherThanACutOne) {
  const FILETIME none{};
  EXPECT_TRUE(TrackingRequestPath(std::wstring(1400, L'&'), none, none).empty());
  const std::wstring path = TrackingRequestPath(L"k", none, none);
  EXPECT_EQ(path, L"/?page=gw&cmd=gpsdata&key=k&maxcount=10000&order=asc") << "no range without times";
}

}  // namespace
