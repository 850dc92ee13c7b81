// SPDX-License-Identifier: GPL-3.0-or-later
// A browser that stays open while a background copy runs, on a real desktop: the application
// starts in this process with settings of its own and the Manager shows two browsers. A copy of
// a large scan started from the first browser is paused, the Manager is brought in front of its
// progress window, and the second browser's close button is clicked through the X server: the
// browser stays and the copy's progress comes to the front (photographed). Once the copy is
// cancelled nothing of it is left, and the same click closes the browser.
// Exits 0 only when every check passes.
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/browser/fileops/file_operation_owner.h"
#include "klu/browser/fileops/file_operation_scheduler.h"
#include "klu/browser/fileops/run_file_operation.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/panels/manager_tab_bar.h"
#include "klu/shell/panels/panel_view.h"
#include "klu/shell/workspaces/workspaces.h"
#include "klu/tests/manager_steps.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr uintmax_t kScanSize = uintmax_t(256) << 20;

// A scan large enough that its copy is still running when it is paused.
fs::path MakeScan(const fs::path& folder) {
  fs::create_directories(folder);
  const fs::path scan = folder / "scan.tif";
  const std::string piece(4 << 20, '\x33');
  std::ofstream out(scan, std::ios::binary);
  for (uintmax_t written = 0; written < kScanSize; written += piece.size()) out.write(piece.data(), piece.size());
  if (!out) throw std::runtime_error("the scan could not be written");
  return scan;
}

const std::vector<CKluBrowser*>* Browsers() {
  const CManagerTabBar* bar = theModuleTabSet.GetActiveManagerBar();
  return bar != nullptr ? &bar->Browsers() : nullptr;
}

size_t BrowserCount() { return Browsers() != nullptr ? Browsers()->size() : 0; }

// The close button on the caption of the browser's panel, or null.
HWND CloseButtonOf(const CKluBrowser* browser) {
  const HWND panel = browser != nullptr ? ::GetParent(browser->GetSafeHwnd()) : nullptr;
  const HWND button = panel != nullptr ? ::GetDlgItem(panel, kClosePanelCommand) : nullptr;
  return button != nullptr && ::IsWindowVisible(button) ? button : nullptr;
}

int Run(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("klu-running-copy-close-window");
  if (root.empty()) throw std::runtime_error("no scratch folder");
  fs::create_directories(root / "photos");
  window_program::MakePhotoSeries(root / "photos", 3, 7, 2);
  const std::wstring photos = kp::Utf8ToWide((root / "photos").string());
  const fs::path copies = root / "copies";
  fs::create_directories(copies);
  const std::wstring scan = kp::Utf8ToWide(MakeScan(root / "scans").string()) + L'\0';
  std::vector<std::string> failures;
  {
    const qt::Scope desktop;
    CKluApp app;
    const HWND main = StartedMainWindow(app);
    ManagerSteps steps(screenshot);
    steps.Create(L"Running copy steps");
    CKluBrowser *first = nullptr, *second = nullptr;
    std::shared_ptr<CFileOperationProgress> copy;
    const auto progress = [&] { return copy ? copy->ProgressWindow() : nullptr; };
    failures = RunAndClose(app, main, steps, {
        {"the Manager shows one browser on the photos",
         [&] { first = OnlyBrowserOn(main, photos); },
         [&] {
           return ::IsWindowVisible(main) && BrowserCount() == 1 && ManagerSteps::FolderOf(first) == photos &&
                  first->Folder().GetCounts().items == 3;
         }},
        {"a second browser opens beside it with a close button on its caption",
         [&] {
           if (second == nullptr) second = theModuleTabSet.GetActiveManagerBar()->OpenSecondBrowser(FALSE);
         },
         [&] { return BrowserCount() == 2 && second != nullptr && CloseButtonOf(second) != nullptr; }},
        {"a copy of the scan started from the first browser is paused and shows its progress",
         // Once: sent again, it would start a second copy and the pause button would resume the first.
         [&] {
           if (copy) return;
           RunFileOperation(first->GetSafeHwnd(), kp::Utf8ToWide(copies.string()).c_str(), scan.c_str(),
                            FileOperationCopy, FALSE, FALSE);
           copy = RunningFileOperations().back();
           copy->PressPauseButton();
         },
         [&] {
           return copy->State() == FileOperationPaused && progress() != nullptr && ::IsWindowVisible(progress()) &&
                  FindFileOperationOwner() != nullptr;
         }},
        {"the Manager comes in front of the progress",
         [&] {
           ::SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
           ::SetForegroundWindow(main);
         },
         [&] { return ::GetForegroundWindow() == main; }},
        {"the second browser's close button is refused and brings the progress to the front",
         // Clicked again only while the Manager is in front: the progress in front may cover the button.
         [&] {
           if (::GetForegroundWindow() == main) qt::FakeClick(CentreOf(CloseButtonOf(second)));
         },
         [&] {
           return ::GetForegroundWindow() == progress() && BrowserCount() == 2 && CloseButtonOf(second) != nullptr &&
                  !::GetCapture();
         }},
        {"the screen photographed with the progress in front",
         [&] { steps.Photograph(screenshot.substr(0, screenshot.size() - 4) + "_refused.png"); }, [] { return true; }},
        {"the cancelled copy leaves nothing and its owner goes",
         [&] { copy->Cancel(); },
         [&] {
           return copy->Finished() && RunningFileOperations().empty() && FindFileOperationOwner() == nullptr &&
                  fs::is_empty(copies);
         }},
        {"the same click now closes the second browser",
         [&] {
           // Clicked again only while the browser is there: once closed, `second` is gone.
           if (BrowserCount() != 2) return;
           ::SetForegroundWindow(main);
           qt::FakeClick(CentreOf(CloseButtonOf(second)));
         },
         [&] { return BrowserCount() == 1 && Browsers()->front() == first && !::GetCapture(); }},
    });
  }
  fs::remove_all(root);
  return window_program::ReportFailures("klu_running_copy_close_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_running_copy_close_window", Run); }
