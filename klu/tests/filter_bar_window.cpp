// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's filter bar on a real desktop: the application starts in this process with
// settings of its own, a small condition panel of this program's own takes the text panel's
// place, and the browser opens a catalogue query made here. The bar shows its main panel at
// the top of the thumbnail area; a click through the X server on the text panel's toggle button
// shows that panel under the main one, checks the button and moves the thumbnails down by the
// panel's height, and the refilter that follows keeps the query open. The screen is photographed
// at the end. Exits 0 only when every check passes.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/catalog/catalogue_query_path.h"
#include "klu/browser/bars/filter_bar.h"
#include "klu/browser/browser_frame.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/workspaces/workspaces.h"
#include "klu/tests/manager_steps.h"
#include "klu/tests/window_program.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

// A condition panel with one line of text, in the place of a panel the bar shows on demand.
class SamplePanel : public CKluBrowserFilterBar_PanelBase {
 public:
  BOOL CreatePanel(CWnd* parent) override {
    kp::ui::DialogSpec spec;
    spec.style = DS_CONTROL | DS_SETFONT | WS_CHILD;
    spec.cx = 400;
    spec.cy = 24;
    spec.items = {kp::ui::DialogItem(L"Static", L"Photos whose text holds \"harbour\"", 1, 0, 8, 7, 200, 10)};
    bytes_ = kp::ui::DialogTemplateBytes(spec);
    return CreateIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(bytes_.data()), parent);
  }

 private:
  std::vector<std::byte> bytes_;
};

RECT ScreenRect(HWND window) {
  RECT place{};
  ::GetWindowRect(window, &place);
  return place;
}

int Run(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("klu-filter-bar-window");
  if (root.empty()) throw std::runtime_error("no scratch folder");
  std::vector<std::string> failures;
  {
    const qt::Scope desktop;
    CKluApp app;
    if (!app.InitInstance()) throw std::runtime_error("the application did not start");
    const HWND main = app.GetFrame()->GetSafeHwnd();
    ManagerSteps steps(screenshot);
    if (!steps.CreateEx(0, nullptr, L"Filter bar steps", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr)) {
      throw std::runtime_error("the steps' window could not be made");
    }
    SamplePanel panel;
    CKluBrowser* browser = nullptr;
    kp::ComPtr<IKluPath> query;
    if (FAILED(KluCreateIndexQueryPath(L"index://ft:harbour", query.Put()))) throw std::runtime_error("no query");
    RECT thumbsBefore{};
    const auto bar = [&]() -> CKluBrowserFilterBar& { return browser->FilterBar(); };
    const auto thumbs = [&] { return ScreenRect(browser->Thumbs().GetSafeHwnd()); };
    steps.SetSteps({
        {"the browser opens the catalogue query and the bar shows its main panel above the thumbnails",
         [&] {
           ::SendMessageW(main, WM_COMMAND, workspaces::kResetCommand, 0);
           theModuleTabSet.SetActiveSplitMode(0);
           browser = theModuleTabSet.GetActiveBrowser();
           if (browser == nullptr) return;
           bar().AddPanel(CKluBrowserFilterBar::kTextPanel, &panel);
           browser->BrowseToFolder(query.Get());
         },
         [&] {
           if (browser == nullptr || !browser->Folder().IsCatalogueLocation() || !bar().IsWindowVisible()) return false;
           const RECT strip = ScreenRect(bar().GetSafeHwnd());
           const RECT mainPanel = ScreenRect(bar().MainPanel().GetSafeHwnd());
           thumbsBefore = thumbs();
           return mainPanel.top == strip.top && strip.bottom == thumbsBefore.top && mainPanel.bottom == strip.bottom &&
                  !panel.IsWindowVisible() && bar().MainPanel().Button(3).GetCheck();
         }},
        {"a click on the text toggle shows its panel and moves the thumbnails down by its height",
         [&] { qt::FakeClick(CentreOf(bar().MainPanel().Button(0).GetSafeHwnd())); },
         [&] {
           const RECT shown = ScreenRect(panel.GetSafeHwnd());
           return panel.IsWindowVisible() && bar().MainPanel().Button(0).GetCheck() &&
                  !bar().MainPanel().Button(3).GetCheck() &&
                  shown.top == ScreenRect(bar().MainPanel().GetSafeHwnd()).bottom &&
                  thumbs().top - thumbsBefore.top == shown.bottom - shown.top;
         }},
        {"the refilter runs and the query stays open", [] {},
         [&] { return !bar().IsRefilterPending() && browser->Folder().IsCatalogueLocation(); }},
        {"the panels have time to be drawn", [] {}, [ticks = 0]() mutable { return ++ticks >= 10; }},
    });
    failures = steps.RunWithin(main);
    steps.DestroyWindow();
    ::SendMessageW(main, WM_CLOSE, 0, 0);
    app.ExitInstance();
  }
  fs::remove_all(root);
  return window_program::ReportFailures("klu_filter_bar_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_filter_bar_window", Run); }
