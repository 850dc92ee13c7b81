// SPDX-License-Identifier: GPL-3.0-or-later
// The web gallery wizard on a real desktop over a folder of three photos made by ImageMagick.
// Through the X server (xdotool) Next takes the ticked photos to the template page
// (photographed); Next loads the suite's own template and shows its settings page, where a title
// is typed into the template's own field (photographed); Next shows the output page
// (photographed); a click on its save button opens the folder picker at the folder stored last,
// a click on OK picks it and the gallery is made there. A click on the upload button opens the
// upload dialog on the stored connection to an FTP server on loopback that requires explicit
// TLS, with a certificate of the program's own authority, which the client is told to trust
// (photographed); its Upload sends the gallery over TLS (the server's command log has AUTH TLS
// before the login and PROT P), and the server's files are compared byte for byte with the
// saved ones.
// xmllint parses every page written, the saved index carries the typed title, and headless
// Chromium renders the index into a picture of its own. Exits 0 only when every check passes.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/folder_api.h"
#include "kba/folder_items.h"
#include "kba/registry.h"
#include "klu/net/ftp_connections.h"
#include "klu/net/ftp_passwords.h"
#include "klu/net/ftp_upload_dialog.h"
#include "klu/net/tests/stored_test_connection.h"
#include "klu/publish/publish_wizards.h"
#include "klu/tests/scripted_wizard.h"
#include "klu/tests/window_program.h"
#include "klu/utils/tests/loopback_server.h"
#include "platform/com/unknown.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
constexpr char kUser[] = "webmaster";
constexpr char kPassword[] = "gallery-Pass1";
constexpr int kConnectionId = 1;
constexpr char kTitle[] = "Seaside days";

bool Exec(const std::vector<std::string>& command) {
  std::string ignored;
  return OutputOf(command, ignored);
}

std::string Sibling(const std::string& shot, const std::string& name) {
  return (fs::path(shot).parent_path() / name).string();
}

class WizardWindow : public ScriptedWizard<CHtmlPublishWizard> {
 public:
  WizardWindow(std::string screenshot, tagKdaContext* context, IUnknown* folder)
      : ScriptedWizard(screenshot, IDCANCEL, nullptr, 0, kHtmlPublishKey, 3, context, folder, 0, 0),
        shot_(std::move(screenshot)) {}
  std::vector<std::string> photoFailures;

 private:
  // The edit of the template's title field: the first field of its first page's container.
  HWND TitleEdit() {
    auto* page = dynamic_cast<CCtrlContainer*>(m_settingsPage.Pages().GetPage(0));
    if (page == nullptr || page->Children().empty()) return nullptr;
    auto* box = dynamic_cast<CCtrlContainer*>(page->Children().front().get());
    auto* title = box != nullptr && !box->Children().empty() ? dynamic_cast<CLineCtrl*>(box->Children().front().get())
                                                             : nullptr;
    return title != nullptr ? title->Edit().GetSafeHwnd() : nullptr;
  }
  // A click on the output page's button, unless a window it opened is in front of the wizard.
  std::function<void()> FinishPageButton(UINT id) {
    return [this, id] {
      if (::GetActiveWindow() == m_hWnd) ClickOnScreen(CentreOf(::GetDlgItem(m_finishPage.m_hWnd, id)));
    };
  }
  // The folder picker: the active window when it is none of the wizard's.
  HWND Picker() {
    const HWND active = ::GetActiveWindow();
    return active != nullptr && active != m_hWnd && ::IsWindowVisible(active) &&
                   ::GetDlgItem(active, CFTPDlg::kUploadId) == nullptr && ::GetDlgItem(active, 0xFFFF) == nullptr
               ? active
               : nullptr;
  }
  // The upload dialog while it is the active window.
  static HWND UploadDialog() {
    const HWND active = ::GetActiveWindow();
    return active != nullptr && ::GetDlgItem(active, CFTPDlg::kUploadId) != nullptr ? active : nullptr;
  }
  // The message that the files have been uploaded.
  HWND DoneBox() {
    const HWND box = window_program::OpenMessageBox(m_hWnd);
    return box != nullptr && window_program::OpenMessageBoxText(m_hWnd).find(L"uploaded") != std::wstring::npos
               ? box
               : nullptr;
  }

  // The script's end closes the wizard: a picker still open is closed first, so that its loop
  // ends and the wizard's own can.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == IDCANCEL) {
      for (const HWND open : {DoneBox(), UploadDialog(), Picker()}) {
        if (open != nullptr) ::EndDialog(open, IDCANCEL);
      }
    }
    return ScriptedWizard::OnCommand(wParam, lParam);
  }

  std::vector<ScriptStep> Steps() override {
    return {
        {"the image page lists the three photos ticked", [] {},
         [this] { return On(&m_imagePage) && m_imagePage.GetCheckedCount() == 3; }},
        {"Next takes them to the template page with the suite's template selected", NextFrom(&m_imagePage),
         [this] {
           return On(&m_templatePage) && m_chosenPaths.size() == 3 && m_templatePage.GetSelectedTemplate() != nullptr &&
                  ::IsWindowEnabled(::GetDlgItem(m_hWnd, ID_WIZNEXT));
         }},
        {"the template page photographed",
         [this] { PhotographScreen(Sibling(shot_, "gallery_wizard_template.png"), 16, photoFailures); },
         [] { return true; }},
        {"Next loads the template and shows the settings page with the template's title field",
         NextFrom(&m_templatePage),
         [this] {
           return On(&m_settingsPage) && !m_templatePath.empty() && TitleEdit() != nullptr &&
                  ::IsWindowVisible(TitleEdit());
         }},
        {"a click in the title field gives it the focus", [this] { ClickOnScreen(CentreOf(TitleEdit())); },
         [this] { return ::GetFocus() == TitleEdit(); }},
        {"the title's text replaced by one typed through the X server",
         [] { Exec({"xdotool", "key", "Home", "shift+End", "type", kTitle}); },
         [this] { return m_settingsPage.Variables().GetValue(L"cTitle") == kp::Utf8ToWide(kTitle); }},
        {"the settings page photographed",
         [this] { PhotographScreen(Sibling(shot_, "gallery_wizard_settings.png"), 16, photoFailures); },
         [] { return true; }},
        {"Next takes the settings to the output page", NextFrom(&m_settingsPage),
         [this] {
           return On(&m_finishPage) && kp::WideToUtf8(m_settingsText).find(kTitle) != std::string::npos;
         }},
        PhotographStep(),
        {"the save button opens the folder picker", FinishPageButton(CHtmlPublishFinish::kSaveId),
         [this] { return Picker() != nullptr; }},
        {"a click on OK picks the stored folder and the gallery is made there",
         [this] {
           if (const HWND picker = Picker()) ClickOnScreen(CentreOf(::GetDlgItem(picker, IDOK)));
         },
         [this] {
           return !m_finishPage.MainPage().empty() && Picker() == nullptr && ::GetActiveWindow() == m_hWnd &&
                  ::IsWindowEnabled(m_hWnd);
         }},
        {"the upload button opens the upload dialog on the stored connection",
         FinishPageButton(CHtmlPublishFinish::kUploadId),
         [] { return UploadDialog() != nullptr && ::IsWindowEnabled(::GetDlgItem(UploadDialog(), CFTPDlg::kUploadId)); }},
        {"the upload dialog photographed",
         [this] { PhotographScreen(Sibling(shot_, "gallery_wizard_upload.png"), 16, photoFailures); },
         [] { return true; }},
        // Clicked again only while Upload can be clicked: the dialog turns it off while it sends.
        {"its Upload sends the gallery and the done message comes up",
         [] {
           const HWND dialog = UploadDialog();
           const HWND upload = dialog != nullptr ? ::GetDlgItem(dialog, CFTPDlg::kUploadId) : nullptr;
           if (upload != nullptr && ::IsWindowEnabled(upload)) ClickOnScreen(CentreOf(upload));
         },
         [this] { return DoneBox() != nullptr; }},
        {"OK on the done message ends the upload dialog",
         [this] {
           if (const HWND box = DoneBox()) ClickOnScreen(CentreOf(::GetDlgItem(box, IDOK)));
         },
         [this] { return DoneBox() == nullptr && UploadDialog() == nullptr; }},
    };
  }

  std::string shot_;
};

std::string ReadAll(const fs::path& file) {
  std::string bytes;
  OutputOf({"cat", file.string()}, bytes);
  return bytes;
}

// The connection to the loopback server, stored as the connection editor stores one, and
// chosen in the upload dialog.
void StoreConnection(int port) {
  StoreTestConnection(kConnectionId, port, kUser, kPassword, L"pub/gallery");
  KbaSaveRegIntW(CFTPDlg::kSettingsKey, L"FtpConnID", kConnectionId, 0);
}

// Every page written is well-formed for xmllint, without a complaint.
void CheckPages(const fs::path& folder, std::vector<std::string>& failures) {
  int pages = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().extension() != ".html") continue;
    ++pages;
    std::string complaints;
    if (!OutputOf({"sh", "-c", "xmllint --noout '" + entry.path().string() + "' 2>&1"}, complaints) ||
        !complaints.empty()) {
      failures.push_back("xmllint: " + entry.path().string() + ": " + complaints);
    }
  }
  if (pages != 4) failures.push_back("the gallery holds " + std::to_string(pages) + " pages, not an index and three");
}

// Headless Chromium renders the index; the picture must show more than a blank page.
void RenderIndex(const fs::path& index, const std::string& png, std::vector<std::string>& failures) {
  fs::remove(png);
  std::vector<std::string> command{"chromium", "--headless", "--disable-gpu", "--window-size=900,700",
                                   "--screenshot=" + png, "file://" + index.string()};
  if (geteuid() == 0) command.insert(command.begin() + 1, "--no-sandbox");
  std::string ignored;
  OutputOf(command, ignored);
  std::string colours;
  int count = 0;
  if (!OutputOf({"identify", "-format", "%k", png}, colours) || std::sscanf(colours.c_str(), "%d", &count) != 1 ||
      count < 64) {
    failures.push_back("Chromium's picture of the index shows no photos: " + colours);
  }
}

int RunWizard(const std::string& screenshot) {
  std::vector<std::string> failures;
  const window_program::ScratchFolder scratch("kelvo_gallery_wizard_window");
  // The template's settings file lies in the user's data folder: a private one, so that no
  // earlier run's settings are found.
  ::setenv("XDG_DATA_HOME", (scratch.path() / "data").c_str(), 1);
  const fs::path photos = scratch.path() / "photos", saved = scratch.path() / "saved", remote = scratch.path() / "remote",
                 commands = scratch.path() / "commands.log";
  fs::create_directories(photos);
  fs::create_directories(saved);
  fs::create_directories(remote);
  for (int i = 0; i < 3; ++i) {
    window_program::ConvertPicture(window_program::PlasmaPhoto("320x240", 11 + i),
                                   photos / ("photo" + std::to_string(i + 1) + ".jpg"));
  }
  {
    const window_program::Session session(
        {.registryRoot = "Software\\KelvoGalleryWizardWindow", .media = true, .scheme = 0, .language = true});
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaSaveRegStringW(kHtmlPublishKey, L"cLastPath", kp::Utf8ToWide(saved.string()).c_str(), 0);
    const klu::test::TestCertificates tls = klu::test::MakeTestCertificates(scratch.path());
    ::setenv("SSL_CERT_FILE", tls.authority.c_str(), 1);
    klu::test::LoopbackServer server;
    if (tls.authority.empty() ||
        !server.Start({"/usr/bin/python3", KELVO_FTP_TEST_SERVER, remote.string(), kUser, kPassword, "--log",
                       commands.string(), "--tls", tls.certificate.string(), tls.key.string()},
                      "PORT ")) {
      return window_program::ReportFailures("gallery_wizard_window", {"the FTP server over TLS did not start"});
    }
    StoreConnection(server.port());
    IUnknown* handle = KdaFolderOpenFromPathW(session.media(), kp::Utf8ToWide(photos.string()).c_str());
    if (handle != nullptr) {
      KdaFolderForceRescan(handle);
      kp::ComPtr<IKdaFolder> folder;
      handle->QueryInterface(IID_IKdaFolder, folder.PutVoid());
      if (folder) folder->CheckForEvents();
    }
    {
      WizardWindow window(screenshot, session.media(), handle);
      window.DoModal();
      failures = window.failures;
      failures.insert(failures.end(), window.photoFailures.begin(), window.photoFailures.end());
    }
    if (handle != nullptr) KdaFolderClose(handle);
    ForgetFtpPasswords(kConnectionId);
    KbaDeleteRegKeyW(nullptr, nullptr);
  }
  const std::string log = ReadAll(commands);
  if (log.find("AUTH TLS") == std::string::npos || log.find("AUTH TLS") > log.find("USER ") ||
      log.find("PROT P") == std::string::npos) {
    failures.push_back("the upload did not go over TLS: " + log.substr(0, 200));
  }
  const fs::path uploaded = remote / "pub" / "gallery";
  if (!fs::exists(uploaded) || window_program::FolderTree(uploaded) != window_program::FolderTree(saved)) {
    failures.push_back("the server's folder does not hold the saved gallery byte for byte");
  }
  if (!fs::exists(saved / "index.html")) {
    failures.push_back("no index.html in the chosen folder");
  } else {
    CheckPages(saved, failures);
    if (ReadAll(saved / "index.html").find(std::string("<h1>") + kTitle + "</h1>") == std::string::npos) {
      failures.push_back("the saved index does not carry the title typed on the settings page");
    }
    RenderIndex(saved / "index.html", Sibling(screenshot, "gallery_wizard_index.png"), failures);
  }
  return window_program::ReportFailures("gallery_wizard_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "gallery_wizard_window", RunWizard); }
