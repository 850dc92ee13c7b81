// SPDX-License-Identifier: GPL-3.0-or-later
// The main program's workspaces on a real desktop: the application starts in this process with
// settings of its own, its Manager shows the default layout with a browser on a folder. The
// save command opens the workspace name dialog, a name is typed into it through the X server
// (photographed open) and Return stores the workspace; with the preview and information panels
// closed, the workspace's command (as the browser's workspace menu sends it) brings the stored
// layout back, the browser still on its folder. The program checks every step, photographs the
// screen and exits 0 only when every check passes.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/dialogs/workspaces/workspace_dialogs.h"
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

constexpr unsigned kReturnKey = 0xFF0D;
constexpr wchar_t kName[] = L"Evening light";
constexpr UINT kPreviewCommand = 10537;
constexpr UINT kInformationCommand = 10536;

// Runs the steps on a hidden window beside the application's main window.
class WorkspaceSteps : public ManagerSteps {
 public:
  using ManagerSteps::ManagerSteps;

  static CManagerTabBar* Manager() { return theModuleTabSet.GetActiveManagerBar(); }
  // The top-level window of the name dialog while it is open.
  static HWND NameDialog() {
    const HWND active = ::GetActiveWindow();
    return active && ::GetDlgItem(active, CWorkspaceNameDlg::kNameId) ? active : nullptr;
  }
  static std::wstring NameText() {
    wchar_t text[64] = {};
    ::GetDlgItemTextW(NameDialog(), CWorkspaceNameDlg::kNameId, text, 64);
    return text;
  }
  static bool Shows(int type) { return Manager() != nullptr && Manager()->FindPanelViewOfType(type) != nullptr; }
  static std::wstring BrowserFolder() {
    const CManagerTabBar* bar = Manager();
    return bar == nullptr || bar->Browsers().empty() ? L"" : FolderOf(bar->Browsers()[0]);
  }
};

int Run(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("klu-workspaces-window");
  if (root.empty()) throw std::runtime_error("no scratch folder");
  fs::create_directories(root / "photos/Evening");
  const std::wstring folder = kp::Utf8ToWide((root / "photos/Evening").string());
  const std::string base = screenshot.substr(0, screenshot.size() - 4);
  std::vector<std::string> failures;
  {
    const qt::Scope desktop;
    CKluApp app;
    const HWND main = StartedMainWindow(app);
    const auto command = [main](UINT id) { ::PostMessageW(main, WM_COMMAND, id, 0); };
    // Posted commands are not lost, so each step posts its own once: posted again, Save as would
    // open a second dialog inside the first one's loop and a panel command would close its panel
    // again.
    bool savePosted = false, panelsPosted = false, switchPosted = false;
    WorkspaceSteps steps(base + ".png");
    steps.Create(L"Workspace steps");
    failures = RunAndClose(app, main, steps, {
        {"the Manager shows its default layout with the browser on a folder",
         [&] {
           ::SendMessageW(main, WM_COMMAND, workspaces::kResetCommand, 0);
           if (CManagerTabBar* bar = WorkspaceSteps::Manager(); bar != nullptr && !bar->Browsers().empty()) {
             bar->Browsers()[0]->BrowseToPath(folder.c_str());
           }
         },
         [&] {
           return ::IsWindowVisible(main) && WorkspaceSteps::Shows(kPanelPreview) &&
                  WorkspaceSteps::Shows(kPanelInformation) && WorkspaceSteps::BrowserFolder() == folder;
         }},
        {"the save command opens the name dialog with the proposed name",
         [&] {
           if (!std::exchange(savePosted, true)) command(workspaces::kSaveAsCommand);
         },
         [&] { return WorkspaceSteps::NameDialog() != nullptr && WorkspaceSteps::NameText() == L"Workspace 1"; }},
        // Typed only over the proposal: typed again it would add to the name.
        {"the name is typed over the proposal",
         [] {
           if (WorkspaceSteps::NameText() == L"Workspace 1") qt::FakeTyping(kName);
         },
         [&] { return WorkspaceSteps::NameText() == kName; }},
        {"the screen photographed with the name dialog open", [&] { steps.Photograph(base + "_name.png"); },
         [] { return true; }},
        {"Return stores the workspace",
         [] {
           if (WorkspaceSteps::NameDialog()) qt::FakeKey(kReturnKey);
         },
         [&] {
           const std::vector<WorkspaceEntry> list = workspaces::List();
           return WorkspaceSteps::NameDialog() == nullptr && list.size() == 1 && list[0].name == kName;
         }},
        {"the preview and information panels close",
         [&] {
           if (std::exchange(panelsPosted, true)) return;
           command(kPreviewCommand);
           command(kInformationCommand);
         },
         [&] { return !WorkspaceSteps::Shows(kPanelPreview) && !WorkspaceSteps::Shows(kPanelInformation); }},
        {"the screen photographed before the switch", [&] { steps.Photograph(base + "_changed.png"); },
         [] { return true; }},
        {"the workspace's command brings the stored layout back on the same folder",
         [&] {
           if (!std::exchange(switchPosted, true)) command(workspaces::kFirstCommand);
         },
         [&] {
           return WorkspaceSteps::Shows(kPanelPreview) && WorkspaceSteps::Shows(kPanelInformation) &&
                  WorkspaceSteps::BrowserFolder() == folder;
         }},
    });
  }
  fs::remove_all(root);
  return window_program::ReportFailures("klu_workspaces_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_workspaces_window", Run); }
