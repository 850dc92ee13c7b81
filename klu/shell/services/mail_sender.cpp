// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/services/mail_sender.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "klu/shell/files/exit_deletions.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/dialog.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/quiet_spawn.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

constexpr UINT kNoMailTool = 61840;
constexpr UINT kNoMailProgram = 61841;
// xdg-email's exit code when it finds no mail program to start.
constexpr int kToolNotFound = 3;

// The first executable file named `name` in the folders of PATH.
std::optional<std::string> FindOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate)) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

// The file name the attachment travels under: the display name when it is a plain file name,
// else the attachment's own name.
std::string AttachedName(const fs::path& attachment, const char* displayName) {
  const std::string name = displayName ? displayName : "";
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    return attachment.filename().string();
  }
  return name;
}

// A new folder only the user may enter; empty when it cannot be made.
std::string PrivateFolder() {
  std::string pattern = (fs::temp_directory_path() / "KLUmail-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

// A copy (a second link to the file where the file system allows it) of the attachment under
// its display name in the folder, listed for deletion at exit; nothing when it cannot be made.
std::optional<std::string> PrivateCopy(const fs::path& folder, const MailAttachment& attachment) {
  const fs::path source(kp::WideToUtf8(attachment.path));
  const fs::path copy = folder / AttachedName(source, attachment.displayName.c_str());
  std::error_code error;
  fs::create_hard_link(source, copy, error);
  if (error) {
    error.clear();
    fs::copy_file(source, copy, error);
  }
  if (error || !fs::is_regular_file(copy)) return std::nullopt;
  AddFileToDeleteAtExit(kp::Utf8ToWide(copy.string()).c_str());
  return copy.string();
}

// The copies of the attachments, the n-th in the subfolder "n" of a new private folder, all
// listed for deletion at exit (each file before its folders); nothing when one cannot be made.
std::optional<std::vector<std::string>> PrivateCopies(const std::vector<MailAttachment>& attachments) {
  std::vector<std::string> copies;
  if (attachments.empty()) return copies;
  const std::string folder = PrivateFolder();
  if (folder.empty()) return std::nullopt;
  bool made = true;
  for (size_t n = 0; made && n < attachments.size(); ++n) {
    const fs::path own = fs::path(folder) / std::to_string(n + 1);
    std::error_code error;
    made = fs::create_directory(own, error);
    if (made) fs::permissions(own, fs::perms::owner_all, error);
    const std::optional<std::string> copy = made ? PrivateCopy(own, attachments[n]) : std::nullopt;
    if (made) AddFileToDeleteAtExit(kp::Utf8ToWide(own.string()).c_str());
    made = copy.has_value();
    if (made) copies.push_back(*copy);
  }
  AddFileToDeleteAtExit(kp::Utf8ToWide(folder).c_str());
  if (!made) return std::nullopt;
  return copies;
}

// The exit code of the finished child, or -1. The windows keep painting meanwhile: a mail
// program that was not running yet may keep xdg-email waiting until it ends.
int WaitForExit(pid_t child) {
  constexpr useconds_t kPollMicroseconds = 20000;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) return -1;
    PumpMessages(nullptr, 0, 0);
    usleep(kPollMicroseconds);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Keeps the window disabled while the mail program's hand-over runs, then enables,
// activates and focuses it again.
class ModalForMail {
 public:
  explicit ModalForMail(HWND owner) : window(owner ? GetAncestor(owner, GA_ROOT) : nullptr) {
    if (window) EnableWindow(window, FALSE);
    SetFocus(nullptr);
  }
  ~ModalForMail() {
    if (!window) return;
    EnableWindow(window, TRUE);
    SetActiveWindow(window);
    SetFocus(window);
  }
  ModalForMail(const ModalForMail&) = delete;
  ModalForMail& operator=(const ModalForMail&) = delete;

 private:
  HWND window;
};

}  // namespace

BOOL CanSendMail(HWND owner) {
  if (FindOnPath("xdg-email")) return TRUE;
  AppMessageBoxId(owner, kNoMailTool, MB_OK | MB_ICONEXCLAMATION, -1);
  return FALSE;
}

BOOL SendMailWithAttachments(HWND owner, const char* address, const char* subject, const char* note,
                             const std::vector<MailAttachment>& attachments) {
  const std::optional<std::string> tool = FindOnPath("xdg-email");
  if (!tool) {
    AppMessageBoxId(owner, kNoMailTool, MB_OK | MB_ICONEXCLAMATION, -1);
    return FALSE;
  }
  std::vector<std::string> arguments{*tool, "--utf8"};
  // xdg-email takes no empty texts.
  if (subject && *subject) arguments.insert(arguments.end(), {"--subject", subject});
  if (note && *note) arguments.insert(arguments.end(), {"--body", note});
  const std::optional<std::vector<std::string>> copies = PrivateCopies(attachments);
  if (!copies) return FALSE;
  for (const std::string& copy : *copies) arguments.insert(arguments.end(), {"--attach", copy});
  // As the value of --to an address is never taken for an option or a mailto: link.
  if (address && *address) arguments.insert(arguments.end(), {"--to", address});

  int code = -1;
  {
    ModalForMail modal(owner);
    const std::optional<pid_t> child = kp::SpawnQuiet(arguments);
    if (child) code = WaitForExit(*child);
  }
  if (code == kToolNotFound) {
    AppMessageBoxId(owner, kNoMailProgram, MB_OK | MB_ICONEXCLAMATION, -1);
    return FALSE;
  }
  return code == 0 ? TRUE : FALSE;
}

BOOL SendMailWithAttachment(HWND owner, const char* address, const char* subject, const char* note,
                            const wchar_t* attachment, const char* displayName) {
  std::vector<MailAttachment> attachments;
  if (attachment) attachments.push_back({attachment, displayName ? displayName : ""});
  return SendMailWithAttachments(owner, address, subject, note, attachments);
}
