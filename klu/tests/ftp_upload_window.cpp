// SPDX-License-Identifier: GPL-3.0-or-later
// The FTP upload dialog on a real desktop against an FTP server on loopback: with no stored
// connection, Upload is disabled; a click through the X server on Add opens the connection
// editor, where the server's URL with its login, port and folder is typed into the server field
// and split into the fields when Tab moves the focus on; OK stores the connection (its password in
// the password store, never in the settings) and selects it. The chosen folder is listed with
// everything below it, a click on Upload sends the whole folder into the connection's folder on
// the server (made level by level), the log shows the conversation, the done message is answered
// and the dialog ends with OK. The screen is photographed with the editor filled in and with the
// log full and the message up; the server's files are compared byte for byte with the local
// ones. Exits 0 only when every check passes.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "kba/registry.h"
#include "klu/net/ftp_connection_dialog.h"
#include "klu/net/ftp_passwords.h"
#include "klu/net/ftp_upload_dialog.h"
#include "klu/tests/scripted_modal.h"
#include "klu/tests/window_program.h"
#include "klu/utils/tests/loopback_server.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/listbox.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr char kUser[] = "photographer";
constexpr char kPassword[] = "s3cret-Pass";

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// The relative paths and bytes of every file and folder below the root.
std::vector<std::pair<std::string, std::string>> Tree(const fs::path& root) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    entries.emplace_back(fs::relative(entry.path(), root).string(), entry.is_directory() ? "<folder>" : Bytes(entry.path()));
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Whether a file holds the text, as UTF-8 or as UTF-16LE.
bool HoldsText(const fs::path& file, const std::string& text) {
  std::string wide;
  for (const char c : text) wide += std::string{c, '\0'};
  const std::string bytes = Bytes(file);
  return bytes.find(text) != std::string::npos || bytes.find(wide) != std::string::npos;
}

class UploadWindow : public ScriptedModal<CFTPDlg> {
 public:
  UploadWindow(std::string screenshot, const std::vector<std::wstring>& paths, const std::wstring& base, int port)
      : ScriptedModal(screenshot, IDCANCEL, nullptr, paths, base, TRUE),
        editor_screenshot_(EditorScreenshot(screenshot)),
        port_(port) {}

  std::vector<std::string> unexpected;
  std::vector<std::string> editor_photo_failures;

 private:
  static std::string EditorScreenshot(const std::string& screenshot) {
    const size_t dot = screenshot.rfind('.');
    return dot == std::string::npos ? screenshot + "-editor" : screenshot.substr(0, dot) + "-editor" + screenshot.substr(dot);
  }
  // The connection editor when it is the active window, else null.
  static HWND Editor() {
    const HWND active = ::GetActiveWindow();
    return active != nullptr && ::GetDlgItem(active, CFtpConnManDlg::kProxyTypeId) != nullptr ? active : nullptr;
  }
  std::wstring TypedUrl() const {
    return kp::Utf8ToWide("ftp://" + std::string(kUser) + ":" + kPassword + "@127.0.0.1:" + std::to_string(port_) +
                          "/pub/site");
  }
  HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }
  int Rows(int id) const { return static_cast<int>(::SendMessageW(Item(id), LB_GETCOUNT, 0, 0)); }
  static HWND DoneBox() {
    const HWND box = ActiveMessageBox();
    return box != nullptr && BoxText(box).find(L"uploaded") != std::wstring::npos ? box : nullptr;
  }

  // A question or an error during the upload is a failure: it is noted and answered (Abort, or
  // OK where that is the only button), so that the program ends instead of waiting on it.
  void AnswerUnexpectedBox() {
    const HWND box = ActiveMessageBox();
    if (box == nullptr || DoneBox() != nullptr) return;
    unexpected.push_back("the upload asked: " + kp::WideToUtf8(BoxText(box)));
    Press(box, IDABORT);
    Press(box, IDOK);
  }

  // The script's end closes the dialog: an editor still open is closed first, so that its loop
  // ends and the dialog's own can.
  void OnCancel() override {
    if (const HWND editor = Editor()) ::EndDialog(editor, IDCANCEL);
    ScriptedModal::OnCancel();
  }

  std::vector<ScriptStep> Steps() override {
    using Dlg = CFtpConnManDlg;
    return {
        {"the dialog opens without connections, Upload disabled and the whole folder listed", [] {},
         [this] {
           return ::IsWindowVisible(m_hWnd) && Rows(kConnectionsId) == 0 && !::IsWindowEnabled(Item(kUploadId)) &&
                  Rows(kFilesId) == static_cast<int>(RecursiveList().size());
         }},
        {"a click on Add opens the connection editor", [this] { qt::FakeClick(CentreOf(Item(kAddId))); },
         [] { return Editor() != nullptr && ::IsWindowVisible(Editor()); }},
        {"the server's URL typed into the server field is split into the fields when Tab moves the focus on",
         [this] {
           const HWND editor = Editor();
           if (editor == nullptr) return;
           ::SetDlgItemTextW(editor, Dlg::kHostId, L"");
           ::SetFocus(::GetDlgItem(editor, Dlg::kHostId));
           qt::FakeTyping(TypedUrl());
           qt::FakeKey(0xFF09);  // Tab: the focus moves on to the port
         },
         [this] {
           const HWND editor = Editor();
           return editor != nullptr && ItemText(editor, Dlg::kHostId) == L"127.0.0.1" &&
                  ItemText(editor, Dlg::kUserId) == kp::Utf8ToWide(kUser) &&
                  ItemText(editor, Dlg::kPassId) == kp::Utf8ToWide(kPassword) &&
                  ItemText(editor, Dlg::kPortId) == std::to_wstring(port_) &&
                  ItemText(editor, Dlg::kRootId) == L"pub/site" &&
                  ItemText(editor, Dlg::kUrlId) == L"http://www.127.0.0.1/pub/site" &&
                  ::IsWindowEnabled(::GetDlgItem(editor, IDOK));
         }},
        {"the editor photographed", [this] { PhotographScreen(editor_screenshot_, 16, editor_photo_failures); },
         [] { return true; }},
        {"OK stores the connection, which is selected with its summary and Upload enabled",
         [] {
           if (const HWND editor = Editor()) qt::FakeClick(CentreOf(::GetDlgItem(editor, IDOK)));
         },
         [this] {
           return Editor() == nullptr && ::SendMessageW(Item(kConnectionsId), LB_GETCURSEL, 0, 0) == 0 &&
                  ::IsWindowEnabled(Item(kUploadId)) &&
                  ItemText(m_hWnd, kSummaryId).find(L"127.0.0.1") != std::wstring::npos;
         }},
        {"a click on Upload sends every entry and the done message comes up",
         [this] {
           // The upload disables the button while it runs: clicked again only while no upload began.
           if (::IsWindowEnabled(Item(kUploadId))) qt::FakeClick(CentreOf(Item(kUploadId)));
         },
         [this] {
           AnswerUnexpectedBox();
           return DoneBox() != nullptr && Rows(kFilesId) == 0;
         }},
        PhotographStep(),
        {"OK on the done message ends the dialog",
         [] {
           if (const HWND box = DoneBox()) qt::FakeClick(CentreOf(::GetDlgItem(box, IDOK)));
         },
         [this] { return !::IsWindowVisible(m_hWnd); }},
    };
  }

  const std::string editor_screenshot_;
  const int port_;
};

int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoFtpUploadWindow", .scheme = 1, .language = true});
  KbaDeleteRegKeyW(nullptr, nullptr);
  std::vector<std::string> failures;
  const fs::path scratch = fs::temp_directory_path() / ("kelvo-ftp-upload-" + std::to_string(getpid()));
  const fs::path local = scratch / "local";
  const fs::path remote = scratch / "remote";
  fs::create_directories(remote);
  Write(local / "walk" / "harbour.jpg", std::string(150000, '\x5A') + "end");
  Write(local / "walk" / "notes.txt", "Low tide at noon.\n");
  Write(local / "walk" / "day two" / "pier.png", std::string(4097, '\x01'));
  klu::test::LoopbackServer server;
  if (!server.Start({"/usr/bin/python3", KELVO_FTP_TEST_SERVER, remote.string(), kUser, kPassword}, "PORT ")) {
    failures.push_back("the FTP server did not start");
  } else {
    UploadWindow window(screenshot, {kp::Utf8ToWide((local / "walk").string())}, kp::Utf8ToWide(local.string()),
                        server.port());
    if (window.DoModal() != IDOK) failures.push_back("the dialog did not end with OK");
    failures.insert(failures.end(), window.failures.begin(), window.failures.end());
    failures.insert(failures.end(), window.unexpected.begin(), window.unexpected.end());
    failures.insert(failures.end(), window.editor_photo_failures.begin(), window.editor_photo_failures.end());
    const char* config = getenv("XDG_CONFIG_HOME");
    const char* home = getenv("HOME");
    const fs::path settings =
        (config != nullptr && *config != '\0' ? fs::path(config) : fs::path(home ? home : "/") / ".config") / "kelvo";
    for (const char* name : {"registry.db", "registry.db-wal"}) {
      if (fs::exists(settings / name) && HoldsText(settings / name, kPassword)) {
        failures.push_back(std::string("the password stands in the settings file ") + name);
      }
    }
    if (KbaLoadRegIntW(L"Dialogs\\FtpConnMan", L"CountOfConnections", 0, 0, 0, 0) != 1) {
      failures.push_back("the added connection was not stored");
    }
    if (!fs::exists(remote / "pub" / "site") || Tree(remote / "pub" / "site") != Tree(local)) {
      failures.push_back("the server's folder does not hold the local folder byte for byte");
    }
    if (KbaLoadRegBOOLW(CFTPDlg::kSettingsKey, L"bRecursive", FALSE, 0) != TRUE) {
      failures.push_back("the recursive choice was not kept");
    }
  }
  ForgetFtpPasswords(1);
  KbaDeleteRegKeyW(nullptr, nullptr);
  fs::remove_all(scratch);
  return window_program::ReportFailures("ftp_upload_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "ftp_upload_window", Run); }
