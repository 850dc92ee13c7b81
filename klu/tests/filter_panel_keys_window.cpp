// SPDX-License-Identifier: GPL-3.0-or-later
// Keys typed into the filter bar's text panel on a real desktop: the application starts in this
// process with settings of its own and the browser opens a catalogue query of words, which shows
// the text panel with the words in its field. A click through the X server puts the keyboard in
// the field; Escape typed there closes the condition panels and gives the browser the keyboard.
// With the query open again, a letter typed at the end of the field and Enter refilter at once,
// keep the panel and give the browser the keyboard. The screen is photographed at the end.
// Exits 0 only when every check passes.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/catalog/catalogue_query_path.h"
#include "klu/browser/bars/filter_bar.h"
#include "klu/browser/bars/filter_bar_text.h"
#include "klu/browser/browser_frame.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/workspaces/workspaces.h"
#include "klu/tests/manager_steps.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr unsigned kEndKey = 0xFF57, kReturnKey = 0xFF0D, kEscapeKey = 0xFF1B;

std::wstring TextOf(HWND window) {
  wchar_t text[100] = {};
  ::GetWindowTextW(window, text, 100);
  return text;
}

int Run(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("klu-filter-panel-keys-window");
  if (root.empty()) throw std::runtime_error("no scratch folder");
  std::vector<std::string> failures;
  {
    const qt::Scope desktop;
    CKluApp app;
    const HWND main = StartedMainWindow(app);
    ManagerSteps steps(screenshot);
    steps.Create(L"Filter panel key steps");
    CKluBrowser* browser = nullptr;
    kp::ComPtr<IKluPath> query;
    if (FAILED(KluCreateIndexQueryPath(L"index://ft:harbour", query.Put()))) throw std::runtime_error("no query");
    const auto bar = [&]() -> CKluBrowserFilterBar& { return browser->FilterBar(); };
    const auto field = [&] { return ::GetDlgItem(bar().TextPanel().GetSafeHwnd(), CKluBrowserFilterBar_Text::kEditId); };
    const auto browserHasKeyboard = [&] { return ::GetFocus() == browser->Thumbs().GetSafeHwnd(); };
    const auto shownWith = [&](const wchar_t* words) {
      return browser->Folder().IsCatalogueLocation() && bar().TextPanel().IsWindowVisible() &&
             !bar().IsRefilterPending() && TextOf(field()) == words;
    };
    const ScriptStep clickField{"a click in the text panel's field gives it the keyboard",
                                [&] { qt::FakeClick(CentreOf(field())); }, [&] { return ::GetFocus() == field(); }};
    steps.SetSteps({
        {"the browser opens the query and the text panel shows its words",
         [&] {
           ::SendMessageW(main, WM_COMMAND, workspaces::kResetCommand, 0);
           theModuleTabSet.SetActiveSplitMode(0);
           browser = theModuleTabSet.GetActiveBrowser();
           if (browser != nullptr) browser->BrowseToFolder(query.Get());
         },
         [&] { return browser != nullptr && shownWith(L"harbour"); }},
        clickField,
        {"Escape typed in the field closes the condition panels and the browser takes the keyboard",
         [] { qt::FakeKey(kEscapeKey); },
         [&] { return !bar().TextPanel().IsWindowVisible() && browserHasKeyboard(); }},
        {"the query opens again with its text panel", [&] { browser->BrowseToFolder(query.Get()); },
         [&] { return shownWith(L"harbour"); }},
        clickField,
        {"a letter typed at the end of the field and Enter refilter at once and give the browser the keyboard",
         [] {
           qt::FakeKey(kEndKey);
           qt::FakeKey('s');
           qt::FakeKey(kReturnKey);
         },
         [&] { return shownWith(L"harbours") && browserHasKeyboard(); }},
        {"the panels have time to be drawn", [] {}, [ticks = 0]() mutable { return ++ticks >= 10; }},
    });
    failures = steps.RunWithin(main);
    steps.DestroyWindow();
    ::SendMessageW(main, WM_CLOSE, 0, 0);
    app.ExitInstance();
  }
  fs::remove_all(root);
  return window_program::ReportFailures("klu_filter_panel_keys_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_filter_panel_keys_window", Run); }
