// SPDX-License-Identifier: GPL-3.0-or-later
// The gallery wizard publishing a web site on a real desktop: a second after the site publish
// page opens it uploads the site's output folder to the site's stored connection, an FTP server
// on loopback, and says so (photographed with the page's log behind the message); OK is clicked
// through the X server (xdotool) and the wizard closes itself. The server's folder must hold
// the site's output byte for byte. Exits 0 only when every check passes.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/dialogs/warning/warning_dialog.h"
#include "klu/net/ftp_passwords.h"
#include "klu/net/tests/stored_test_connection.h"
#include "klu/publish/publish_wizards.h"
#include "klu/publish/site_state_file.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/scripted_modal.h"
#include "klu/tests/window_program.h"
#include "klu/utils/tests/loopback_server.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
constexpr char kUser[] = "webmaster";
constexpr char kPassword[] = "site-Pass1";
constexpr int kConnectionId = 3;
constexpr UINT kPublishedText = 30701;

bool Click(POINT p) {
  std::string ignored;
  return OutputOf({"xdotool", "mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"}, ignored);
}

class PublishWindow : public ScriptedModal<CHtmlPublishWizard> {
 public:
  PublishWindow(std::string screenshot, tagKdaContext* context)
      : ScriptedModal(std::move(screenshot), IDCANCEL, nullptr, 0, kHtmlPublishKey, 3, context, nullptr, 0, 1) {}
  bool sawPublished = false;

 private:
  // The message that the site is published, while it is open over the wizard.
  HWND DoneBox() {
    const HWND box = window_program::OpenMessageBox(m_hWnd);
    return box != nullptr && window_program::OpenMessageBoxText(m_hWnd) == LoadText(kPublishedText) ? box : nullptr;
  }

  std::vector<ScriptStep> Steps() override {
    return {
        {"the page uploads the site by itself and says it is published", [] {},
         [this] { return sawPublished = DoneBox() != nullptr; }},
        PhotographStep(),
        {"OK on the message through the X server",
         [this] {
           if (const HWND box = DoneBox()) Click(CentreOf(::GetDlgItem(box, IDOK)));
         },
         [this] { return DoneBox() == nullptr; }},
    };
  }
};

int RunPublish(const std::string& screenshot) {
  std::vector<std::string> failures;
  const window_program::ScratchFolder scratch("kelvo_site_publish_window");
  const fs::path site = scratch.path() / "site", output = site / "_!_Output", remote = scratch.path() / "remote";
  fs::create_directories(output / "harbour");
  fs::create_directories(remote);
  for (int i = 0; i < 3; ++i) {
    window_program::ConvertPicture(window_program::PlasmaPhoto("320x240", 21 + i),
                                   output / "harbour" / ("photo" + std::to_string(i + 1) + ".jpg"));
  }
  std::ofstream(output / "index.html") << "<html><body>The club</body></html>";
  bool closedItself = false, sawPublished = false;
  {
    const window_program::Session session(
        {.registryRoot = "Software\\KelvoSitePublishWindow", .media = true, .scheme = 0, .language = true});
    KbaDeleteRegKeyW(nullptr, nullptr);
    klu::test::LoopbackServer server;
    if (!server.Start({"/usr/bin/python3", KELVO_FTP_TEST_SERVER, remote.string(), kUser, kPassword}, "PORT ")) {
      return window_program::ReportFailures("site_publish_window", {"the FTP server did not start"});
    }
    StoreTestConnection(kConnectionId, server.port(), kUser, kPassword, L"www");
    KbaSaveRegBOOLW(kShowOnceKey, CHtmlPublishSitePublish::kHideWarningValue, TRUE, 0);
    const std::wstring albumFile = AlbumDataFileOf(kp::Utf8ToWide(site.string()));
    WriteSiteValue(albumFile, kSiteSection, L"FtpConnID", std::to_wstring(kConnectionId).c_str());
    {
      PublishWindow window(screenshot, session.media());
      window.m_site.root = kp::Utf8ToWide(site.string()) + L"/";
      window.m_site.outputFolder = kp::Utf8ToWide(output.string()) + L"/";
      window.m_albumSettingsPath = albumFile;
      window.m_siteGalleries.resize(1);
      // The output is uploaded as it stands; the pass before it is tested with the pages.
      window.m_sitePublishPage.SetRegenerationPass([](CHtmlPublishSitePublish&) { return true; });
      closedItself = window.DoModal() == IDCANCEL;
      failures = window.failures;
      sawPublished = window.sawPublished;
    }
    ForgetFtpPasswords(kConnectionId);
    KbaDeleteRegKeyW(nullptr, nullptr);
  }
  if (!sawPublished) failures.push_back("the page never said the site is published");
  if (!closedItself) failures.push_back("the wizard did not end");
  if (!fs::exists(remote / "www") || window_program::FolderTree(remote / "www", "klufiles.md5") != window_program::FolderTree(output)) {
    failures.push_back("the server's folder does not hold the site's output byte for byte");
  }
  return window_program::ReportFailures("site_publish_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "site_publish_window", RunPublish); }
