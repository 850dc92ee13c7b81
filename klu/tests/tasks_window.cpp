// SPDX-License-Identifier: GPL-3.0-or-later
// The tasks panel on a real desktop: a frame hosts the Manager tab bar with its default layout
// and the tasks panel opened in a column of its own. Through the X server the "Share" category is chosen in
// the panel's category list and the "Copy to folder" task is clicked; the program checks that
// the task list shows that category and that the command reached the browser window, then
// photographs the window and exits 0 only when every check passes.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/panels/manager_tab_bar.h"
#include "klu/shell/panels/module_panel_views.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "klu/utils/control_window.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{1000, 880};
constexpr int kShareCategory = 2;
constexpr int kCopyToFolder = 10387;

// Stands for the browser window: keeps the commands it is sent.
class CommandRecorder : public CWnd {
 public:
  std::vector<WPARAM> commands;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) commands.push_back(wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class TasksFrame : public ScriptedFrame {
 public:
  using ScriptedFrame::ScriptedFrame;
  CManagerTabBar bar;
  CommandRecorder browser;

  CHowToPanel* Tasks() {
    auto* view = dynamic_cast<CTasksPanelView*>(bar.FindPanelViewOfType(kPanelTasks));
    return view != nullptr ? &view->GetTasks() : nullptr;
  }
  // The centre of a row of the list, on the screen.
  static POINT RowCentre(CExtListCtrl& list, int index) {
    const RECT row = list.GetItemRect(index);
    return ScreenPoint(list.GetSafeHwnd(), (row.left + row.right) / 2, (row.top + row.bottom) / 2);
  }
  int RowOf(int command) {
    CPanelListCtrl& list = Tasks()->TaskList();
    for (int i = 0; i < list.GetItemCount(); ++i) {
      if (!list.GetItem(i)->head && list.GetItem(i)->icon == command) return i;
    }
    return -1;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SIZE && bar.GetSafeHwnd() != nullptr) {
      ::MoveWindow(bar.GetSafeHwnd(), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
    }
    return ScriptedFrame::WindowProc(message, wParam, lParam);
  }

  void Check() override {
    if (KbaLoadRegIntW(CHowToPanel::kSettingsKey, L"category", -1, -100, 100, 0) != -1) {
      failures_.push_back("the category was stored while the panel is open");
    }
  }
};

int Run(const std::string& screenshot) {
  const window_program::Session session({.registryRoot = "Software\\KelvoTasksWindow", .scheme = 0, .language = true});
  KbaDeleteRegKeyRecursiveW(L"Tabs", 0);
  KbaDeleteRegKeyRecursiveW(L"Dialogs", 0);
  if (!RegisterControlClass(L"KLU_WND_EXTPANEL", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS) ||
      !RegisterControlClass(L"KLU_WND_EXTPOPUP", 0)) {
    throw std::runtime_error("the panel classes could not be registered");
  }
  // The command names come from the main menu, which the test module stands for.
  const HINSTANCE texts = AfxGetResourceHandle();
  const HMODULE names =
      LoadLibraryW((fs::read_symlink("/proc/self/exe").parent_path() / "comparecommands.res").wstring().c_str());
  if (!names) throw std::runtime_error("the command names module is missing");
  AfxSetResourceHandle(names);
  CCommandTable::Initialize();
  AfxSetResourceHandle(texts);
  std::vector<std::string> failures;
  {
    CKluCoordinator coordinator;
    TasksFrame frame(screenshot);
    window_program::CreateFrameWindow(frame, L"Tasks", kFramePlace, kFrameSize);
    if (!frame.bar.Create(&frame, CMasterTabBar::kManager)) throw std::runtime_error("the tab bar could not be made");
    RECT client{};
    ::GetClientRect(frame.m_hWnd, &client);
    ::MoveWindow(frame.bar.GetSafeHwnd(), 0, 0, client.right, client.bottom, TRUE);
    frame.bar.LoadLayout(CManagerTabBar::kLayoutKey);
    // The information panel gives way, so that the tasks panel has a column of its own.
    frame.bar.ClosePanelOfType(kPanelInformation);
    frame.bar.ShowPanelOfType(kPanelTasks);
    if (!frame.browser.CreateEx(0, nullptr, L"Browser", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr)) {
      throw std::runtime_error("the browser stand-in could not be made");
    }
    SetShellObjects({.coordinator = &coordinator});
    coordinator.SetMainBrowser(&frame.browser);
    frame.SetSteps({
        {"the tasks panel stands beside the browser", [] {},
         [&] {
           return frame.Tasks() != nullptr && ::IsWindowVisible(frame.Tasks()->GetSafeHwnd()) &&
                  frame.Tasks()->TaskList().GetItemCount() > 0 && ::IsWindowVisible(frame.m_hWnd);
         }},
        {"a click on the third category shows its tasks",
         [&] { qt::FakeClick(TasksFrame::RowCentre(frame.Tasks()->CategoryList(), kShareCategory)); },
         [&] { return frame.Tasks()->GetCategory() == kShareCategory && frame.RowOf(kCopyToFolder) != -1; }},
        {"a click on the copy task sends its command to the browser",
         [&] {
           if (frame.browser.commands.empty()) {
             qt::FakeClick(TasksFrame::RowCentre(frame.Tasks()->TaskList(), frame.RowOf(kCopyToFolder)));
           }
         },
         [&] {
           MSG msg;
           while (::PeekMessageW(&msg, frame.browser.m_hWnd, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
           return frame.browser.commands == std::vector<WPARAM>{kCopyToFolder} && ::GetCapture() == nullptr;
         }},
    });
    failures = frame.Run();
    SetShellObjects({});
    frame.bar.DestroyPanels();
    frame.browser.DestroyWindow();
  }
  CCommandTable::Shutdown(false);
  FreeLibrary(names);
  return window_program::ReportFailures("klu_tasks_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_tasks_window", Run); }
