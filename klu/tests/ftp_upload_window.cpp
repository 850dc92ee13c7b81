// SPDX-License-Identifier: GPL-3.0-or-later
// The FTP upload dialog on a real desktop against an FTP server on loopback: a stored connection
// is selected as the last one used, the chosen folder is listed with everything below it, a click
// through the X server on Upload sends the whole folder into the connection's folder on the
// server (made level by level), the log shows the conversation, the done message is answered and
// the dialog ends with OK. The screen is photographed with the log full and the message up; the
// server's files are compared byte for byte with the local ones. Exits 0 only when every check
// passes.
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "kba/registry.h"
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
constexpr int kConnectionId = 7;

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

void StoreConnection(int port) {
  const wchar_t key[] = L"Dialogs\\FtpConnMan\\0";
  KbaSaveRegIntW(L"Dialogs\\FtpConnMan", L"CountOfConnections", 1, 0);
  KbaSaveRegIntW(L"Dialogs\\FtpConnMan", L"LastConnectionID", kConnectionId, 0);
  KbaSaveRegIntW(key, L"ID", kConnectionId, 0);
  KbaSaveRegStringW(key, L"Name", L"Loopback photo server", 0);
  KbaSaveRegStringW(key, L"Host", L"127.0.0.1", 0);
  KbaSaveRegIntW(key, L"Port", port, 0);
  KbaSaveRegStringW(key, L"User", kp::Utf8ToWide(kUser).c_str(), 0);
  KbaSaveRegStringW(key, L"Root", L"pub/site", 0);
  KbaSaveRegStringW(key, L"URL", L"http://photos.example.org/site/", 0);
  KbaSaveRegIntW(L"Dialogs\\FTP", L"FtpConnID", kConnectionId, 0);
  StoreFtpPassword(kConnectionId, FtpPassword::kAccount, kp::Utf8ToWide(kPassword));
}

class UploadWindow : public ScriptedModal<CFTPDlg> {
 public:
  UploadWindow(std::string screenshot, const std::vector<std::wstring>& paths, const std::wstring& base)
      : ScriptedModal(std::move(screenshot), IDCANCEL, nullptr, paths, base, TRUE) {}

  std::vector<std::string> unexpected;

 private:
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

  std::vector<ScriptStep> Steps() override {
    return {
        {"the dialog opens with the last connection selected, Upload enabled and the whole folder listed", [] {},
         [this] {
           return ::IsWindowVisible(m_hWnd) && ::SendMessageW(Item(kConnectionsId), LB_GETCURSEL, 0, 0) == 0 &&
                  ::IsWindowEnabled(Item(kUploadId)) && Rows(kFilesId) == static_cast<int>(RecursiveList().size()) &&
                  ItemText(m_hWnd, kSummaryId).find(L"127.0.0.1") != std::wstring::npos;
         }},
        {"a click on Upload sends every entry and the done message comes up",
         [this] { qt::FakeClick(CentreOf(Item(kUploadId))); },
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
    StoreConnection(server.port());
    UploadWindow window(screenshot, {kp::Utf8ToWide((local / "walk").string())}, kp::Utf8ToWide(local.string()));
    if (window.DoModal() != IDOK) failures.push_back("the dialog did not end with OK");
    failures.insert(failures.end(), window.failures.begin(), window.failures.end());
    failures.insert(failures.end(), window.unexpected.begin(), window.unexpected.end());
    if (!fs::exists(remote / "pub" / "site") || Tree(remote / "pub" / "site") != Tree(local)) {
      failures.push_back("the server's folder does not hold the local folder byte for byte");
    }
    if (KbaLoadRegBOOLW(CFTPDlg::kSettingsKey, L"bRecursive", FALSE, 0) != TRUE) {
      failures.push_back("the recursive choice was not kept");
    }
  }
  ForgetFtpPasswords(kConnectionId);
  KbaDeleteRegKeyW(nullptr, nullptr);
  fs::remove_all(scratch);
  return window_program::ReportFailures("ftp_upload_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "ftp_upload_window", Run); }
