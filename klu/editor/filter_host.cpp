// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/filter_host.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "klu/editor/helper_program.h"
#include "klu/wizards/plugin_exchange_bitmap.h"
#include "platform/ui/cursor.h"
#include "platform/ui/ipc.h"
#include "platform/ui/messages.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

constexpr char kHostName[] = "filterhost";

// A folder of mode 0700 under the temporary folder, removed with everything in it at the end.
class ExchangeFolder {
 public:
  ExchangeFolder() {
    std::string pattern = (fs::temp_directory_path(error_) / "kpi-XXXXXX").string();
    if (!error_ && mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ExchangeFolder() {
    if (!path_.empty()) fs::remove_all(path_, error_);
  }
  ExchangeFolder(const ExchangeFolder&) = delete;
  ExchangeFolder& operator=(const ExchangeFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  std::error_code error_;
  fs::path path_;
};

// A new file of the folder, made here and nowhere else; -1 when it cannot be.
int CreateExchangeFile(const fs::path& path) {
  return open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool WriteExchangeFile(const fs::path& path, HIMAGE image) {
  return PluginExchangeBitmap::SaveImage(kp::Utf8ToWide(path.string()).c_str(), image);
}

HIMAGE ReadExchangeFile(const fs::path& path) {
  return PluginExchangeBitmap::LoadImage(kp::Utf8ToWide(path.string()).c_str());
}

// A handle as the host's arguments carry it: the low 32 bits as a signed number.
std::string HandleNumber(HWND window) {
  return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window))));
}

// The hidden top-level window the host posts its progress to, found by its class and its title.
class ProgressWindow {
 public:
  ProgressWindow() {
    static const bool registered = [] {
      WNDCLASSW type{};
      type.lpfnWndProc = DefWindowProcW;
      type.lpszClassName = kFilterHostProgressClass;
      kp::ui::ipc::DeclareMessage(WM_KLU_PLUGIN_PROGRESS, 0);
      return RegisterClassW(&type) != 0;
    }();
    if (!registered) return;
    window_ = CreateWindowExW(0, kFilterHostProgressClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                              nullptr);
    if (!window_) return;
    const std::string title = std::to_string(getpid()) + ":" + HandleNumber(window_);
    SetWindowTextW(window_, std::wstring(title.begin(), title.end()).c_str());
    kp::ui::ipc::PublishWindowClass(kFilterHostProgressClass);
  }
  ~ProgressWindow() {
    if (window_) DestroyWindow(window_);
  }
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;
  HWND window() const { return window_; }

 private:
  HWND window_ = nullptr;
};

// Takes every waiting message off the thread's queue, handing the host's progress to the caller.
void DispatchWaiting(HWND progressWindow, FilterHostProgress progress, void* user) {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (progress && message.hwnd == progressWindow && message.message == WM_KLU_PLUGIN_PROGRESS) {
      progress(user, static_cast<int>(message.wParam), static_cast<int>(message.lParam));
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Waits for the host, dispatching the thread's messages; its exit code, or nothing when it cannot
// be read.
bool WaitForHost(HANDLE process, HWND progressWindow, FilterHostProgress progress, void* user, DWORD* code) {
  const HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  for (;;) {
    const DWORD woke = MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_ALLINPUT);
    if (woke != WAIT_OBJECT_0 + 1) break;
    DispatchWaiting(progressWindow, progress, user);
  }
  // Progress the host posted just before it ended is still heard.
  DispatchWaiting(progressWindow, progress, user);
  SetCursor(previous);
  return GetExitCodeProcess(process, code) && *code != STILL_ACTIVE;
}

}  // namespace

int RunFilterHost(const char* pluginPath, HIMAGE image, const RECT& maskRect, HIMAGE mask, HWND mainWindow,
                  FilterHostProgress progress, void* user, HIMAGE* result) {
  *result = 0;
  const ExchangeFolder folder;
  if (folder.path().empty()) return kFilterHostUnavailable;
  const fs::path source = folder.path() / "KPI-image", maskFile = folder.path() / "KPI-mask",
                 target = folder.path() / "KPI-result";
  if (!WriteExchangeFile(source, image) || (mask && !WriteExchangeFile(maskFile, mask))) return kFilterHostUnavailable;
  const int empty = CreateExchangeFile(target);
  if (empty < 0) return kFilterHostUnavailable;
  close(empty);
  const fs::path host = HelperProgram(kHostName);
  if (host.empty()) return kFilterHostUnavailable;

  const ProgressWindow window;
  const std::vector<std::string> arguments = {host.string(),
                                              std::string("pluginPath:") + pluginPath,
                                              "srcPath:" + source.string(),
                                              "destPath:" + target.string(),
                                              "maskPath:" + (mask ? maskFile.string() : std::string()),
                                              "maskrectLeft:" + std::to_string(maskRect.left),
                                              "maskrectRight:" + std::to_string(maskRect.right),
                                              "maskrectTop:" + std::to_string(maskRect.top),
                                              "maskrectBottom:" + std::to_string(maskRect.bottom),
                                              "mainHwnd:" + HandleNumber(mainWindow),
                                              "progressHwnd:" + HandleNumber(window.window())};
  PROCESS_INFORMATION started{};
  if (!kp::CreateDetachedProcess(arguments, folder.path().string(), &started)) return kFilterHostUnavailable;
  DWORD code = 0;
  const bool ended = WaitForHost(started.hProcess, window.window(), progress, user, &code);
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  if (!ended || code == kFilterHostCancelled) return kFilterHostCancelled;
  // A host that reports a failure gives no image, whatever it left in the result file.
  if (code != kFilterHostDone) return static_cast<int>(code);
  *result = ReadExchangeFile(target);
  return *result ? kFilterHostDone : kFilterHostUnavailable;
}
