// SPDX-License-Identifier: GPL-3.0-or-later
// The panels' menu buttons in the started application on a real desktop, clicked through the X
// server: the file panel's button opens the menu of its pages, whose information entry, chosen
// by its key, turns the preview panel into the information panel with the caption following;
// the navigator's button, shown on its folder-tree tab, opens the menu of the tree's roots,
// whose albums entry shows the albums tree; on the timeline tab the button is hidden. The
// screen is photographed at the end. Exits 0 only when every check passes.
#include <X11/keysym.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "klu/browser/navigator_window.h"
#include "klu/browser/panels/file_panel_holder.h"
#include "klu/browser/panels/file_panel_view.h"
#include "klu/controls/themed/theme_button.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/panels/manager_tab_bar.h"
#include "klu/shell/panels/navigator_panel_view.h"
#include "klu/tests/manager_steps.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr wchar_t kMenuPopupClass[] = L"KLU_WND_EXTMENUPOPUP";
// The navigator's albums tree, the second of its roots.
constexpr int kAlbumsMode = 2;

template <typename View>
View* PanelOfType(int type) {
  const CManagerTabBar* bar = theModuleTabSet.GetActiveManagerBar();
  return bar ? dynamic_cast<View*>(bar->FindPanelViewOfType(type)) : nullptr;
}

// The file panel that holds the preview or, once switched, the information page.
CFilePanelPanelView* FilePanel() {
  if (auto* view = PanelOfType<CFilePanelPanelView>(kPanelPreview)) return view;
  return PanelOfType<CFilePanelPanelView>(kPanelInformation);
}

HWND MenuButtonOf(const CPanelView* view) {
  const CThemeButton* button = view ? view->GetMenuButton() : nullptr;
  return button ? button->GetSafeHwnd() : nullptr;
}

// A left click in the middle of the window, through the X server.
void ClickOn(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  qt::FakeMouse(centre, 1, true);
  qt::FakeMouse(centre, 1, false);
}

bool MenuOpen() { return ::FindWindowExW(nullptr, nullptr, kMenuPopupClass, nullptr) != nullptr; }

CKluNavigator* Navigator() { return dynamic_cast<CKluNavigator*>(GetCoordinator()->GetNavigator()); }

int Run(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("klu-panel-menu-buttons-window");
  if (root.empty()) throw std::runtime_error("no scratch folder");
  fs::create_directories(root / "photos");
  window_program::MakePhotoSeries(root / "photos", 2, 21, 3);
  const std::wstring photos = kp::Utf8ToWide((root / "photos").string());
  std::vector<std::string> failures;
  {
    const qt::Scope desktop;
    CKluApp app;
    const HWND main = StartedMainWindow(app);
    ManagerSteps steps(screenshot);
    steps.Create(L"Panel menu button steps");
    CKluBrowser* browser = nullptr;
    failures = RunAndClose(app, main, steps, {
        {"the Manager alone with the preview panel shows its menu button, and the navigator on its folder tree its own",
         [&] {
           browser = OnlyBrowserOn(main, photos);
           // With both file panels shown neither offers its pages: the information panel goes.
           if (PanelOfType<CFilePanelPanelView>(kPanelInformation) != nullptr) theModuleTabSet.TogglePanel(kPanelInformation);
           if (CNavigatorPanelView* view = PanelOfType<CNavigatorPanelView>(kPanelNavigator)) view->OnTabSelected(0);
         },
         [&] {
           const CFilePanelPanelView* files = FilePanel();
           return ::IsWindowVisible(main) && browser != nullptr && files != nullptr &&
                  files->GetPanelType() == kPanelPreview && ::IsWindowVisible(MenuButtonOf(files)) &&
                  ::IsWindowVisible(MenuButtonOf(PanelOfType<CNavigatorPanelView>(kPanelNavigator)));
         }},
        {"a click on the file panel's menu button opens the menu of its pages",
         [] { ClickOn(MenuButtonOf(FilePanel())); }, [] { return MenuOpen(); }},
        {"its information entry turns the panel into the information panel",
         [] { qt::FakeKey('i'); },
         [&] {
           const CFilePanelPanelView* files = FilePanel();
           return !MenuOpen() && files != nullptr && files->GetHolder() != nullptr &&
                  files->GetHolder()->GetActivePanelId() == CKluFilePanelHolder::kInformationCommand &&
                  files->GetPanelType() == kPanelInformation;
         }},
        {"a click on the navigator's menu button opens the menu of the tree's roots",
         [] { ClickOn(MenuButtonOf(PanelOfType<CNavigatorPanelView>(kPanelNavigator))); }, [] { return MenuOpen(); }},
        {"its albums entry shows the albums tree", [] { qt::FakeKey('a'); },
         [] { return !MenuOpen() && Navigator() != nullptr && Navigator()->GetMode() == kAlbumsMode; }},
        {"the timeline tab hides the navigator's menu button",
         [] { PanelOfType<CNavigatorPanelView>(kPanelNavigator)->OnTabSelected(1); },
         [] { return !::IsWindowVisible(MenuButtonOf(PanelOfType<CNavigatorPanelView>(kPanelNavigator))); }},
        {"the folder tree tab shows it again, the albums tree kept",
         [] { PanelOfType<CNavigatorPanelView>(kPanelNavigator)->OnTabSelected(0); },
         [] {
           return ::IsWindowVisible(MenuButtonOf(PanelOfType<CNavigatorPanelView>(kPanelNavigator))) &&
                  Navigator()->GetMode() == kAlbumsMode;
         }},
    }, 10);
  }
  fs::remove_all(root);
  return window_program::ReportFailures("klu_panel_menu_buttons_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_panel_menu_buttons_window", Run); }
