// SPDX-License-Identifier: GPL-3.0-or-later
// The second-monitor window on a real desktop. The virtual display has one monitor, on which the
// main window's command leaves the window closed; the program then makes the window itself over
// that monitor, with a viewer bar as the command makes it, and checks that the desktop shows it
// full screen without taking the activation from the main window, that its viewer follows the
// browser's focused photo, and that a click through the X server on its menu bar opens the
// viewer's menu. The screen is photographed with the menu open. Exits 0 only when every check
// passes.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_bar.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/frame/second_monitor_wnd.h"
#include "klu/shell/panels/module_tab_bars.h"
#include "klu/shell/workspaces/workspaces.h"
#include "klu/tests/manager_steps.h"
#include "klu/tests/window_program.h"
#include "klu/utils/window_placement.h"
#include "klu/viewer/viewer_frame.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr int kMinColours = 100;

CKluViewer* ViewerOf(CSecondMonitorWnd& window) {
  auto* bar = dynamic_cast<CViewerTabBar*>(window.GetHostedBar());
  return bar != nullptr ? bar->GetModuleFrame() : nullptr;
}

int Run(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("klu-second-monitor-window");
  if (root.empty()) throw std::runtime_error("no scratch folder");
  fs::create_directories(root / "photos");
  const std::vector<std::wstring> photos = window_program::MakePhotoSeries(root / "photos", 2, 7, 2);
  const std::wstring folder = kp::Utf8ToWide((root / "photos").string());
  std::vector<std::string> failures;
  {
    const qt::Scope desktop;
    CKluApp app;
    const HWND main = StartedMainWindow(app);
    // The window covers the whole screen with flat strips and the viewer, which shows the file's
    // name only: far fewer colours than a screen with photos.
    ManagerSteps steps(screenshot, kMinColours);
    steps.Create(L"Second monitor steps");
    CKluBrowser* browser = nullptr;
    CSecondMonitorWnd window;
    RECT monitor{};
    failures = RunAndClose(app, main, steps, {
        {"the Manager shows the two photos",
         [&] {
           ::SendMessageW(main, WM_COMMAND, workspaces::kResetCommand, 0);
           browser = theModuleTabSet.GetActiveBrowser();
           if (browser != nullptr) browser->BrowseToPath(folder.c_str());
         },
         [&] {
           return ::IsWindowVisible(main) && browser != nullptr && ManagerSteps::FolderOf(browser) == folder &&
                  browser->Folder().GetCounts().items == 2;
         }},
        {"with one monitor the main bar's command opens nothing",
         [&] { ::SendMessageW(main, WM_COMMAND, kSecondMonitorCommand, 0); },
         [&] { return GetMonitorCount() == 1 && !theModuleTabSet.IsSecondMonitorShown(); }},
        {"the window made over the monitor shows full screen and leaves the main window active",
         [&] {
           if (window.GetSafeHwnd() != nullptr) return;
           GetMonitorRectByIndex(&monitor, 0, FALSE);
           auto bar = std::make_unique<CViewerTabBar>();
           if (!window.CreateOnMonitor(app.GetFrame(), monitor) || !bar->Create(app.GetFrame(), ModuleTab::kViewer) ||
               bar->CreateViewerPanel() == nullptr) {
             return;
           }
           bar->GetModuleFrame()->SetSecondMonitorViewer(TRUE);
           ::ShowWindow(bar->GetSafeHwnd(), SW_SHOW);
           window.SetContent(bar.release(), nullptr);
           ::ShowWindow(window.GetSafeHwnd(), SW_SHOWNOACTIVATE);
         },
         [&] {
           RECT shown{};
           ::GetWindowRect(window.GetSafeHwnd(), &shown);
           return ::IsWindowVisible(window.GetSafeHwnd()) && ::EqualRect(&shown, &monitor) &&
                  ::GetActiveWindow() == main;
         }},
        {"its viewer shows the photo the browser focuses",
         [&] {
           browser->Folder().FocusItemByName(L"photo2.jpg");
           window.ShowItem(browser->Folder().GetFolder(), browser->Folder().GetFocusItem());
         },
         [&] { return ViewerOf(window) != nullptr && ViewerOf(window)->GetCurrentFile() == photos[1]; }},
        {"a click on its menu bar opens the viewer's menu",
         [&] {
           RECT bar{};
           ::GetWindowRect(window.GetMenuBarWindow(), &bar);
           qt::FakeClick({bar.left + 12, (bar.top + bar.bottom) / 2});
         },
         [&] { return CExtMenuMaster::ActiveMaster() == &window.MenuBar() && window.MenuBar().OpenLevel() != nullptr; }},
    }, 5, [&] {
      window.MenuBar().CloseMenus();
      window.DestroyWindow();
    });
  }
  fs::remove_all(root);
  return window_program::ReportFailures("klu_second_monitor_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_second_monitor_window", Run); }
