// SPDX-License-Identifier: GPL-3.0-or-later
// The Manager's second browser on a real desktop: the application starts in this process with
// settings of its own, its browser shows a folder of photos with a subfolder "harbour". With
// the subfolder focused, Ctrl+Return through the X server opens it in the Manager tab's other
// browser, which is made beside the first and shows the harbour photos as thumbnails, while the
// first browser stays on its folder; the screen is photographed with both browsers showing.
// Exits 0 only when every check passes.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/panels/manager_tab_bar.h"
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

constexpr unsigned kKeyReturn = 0xFF0D;
constexpr unsigned kKeyControl = 0xFFE3;

class SecondBrowserSteps : public ManagerSteps {
 public:
  using ManagerSteps::ManagerSteps;

  static const std::vector<CKluBrowser*>* Browsers() {
    const CManagerTabBar* bar = theModuleTabSet.GetActiveManagerBar();
    return bar != nullptr ? &bar->Browsers() : nullptr;
  }
  // The browser showing the folder with that many items, or null.
  static CKluBrowser* Showing(const std::wstring& folder, int items) {
    const auto* browsers = Browsers();
    if (browsers == nullptr) return nullptr;
    for (CKluBrowser* browser : *browsers) {
      if (FolderOf(browser) == folder && browser->Folder().GetCounts().items == items) return browser;
    }
    return nullptr;
  }
};

int Run(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("klu-second-browser-window");
  if (root.empty()) throw std::runtime_error("no scratch folder");
  fs::create_directories(root / "photos/harbour");
  window_program::MakePhotoSeries(root / "photos", 2, 5, 2);
  window_program::MakePhotoSeries(root / "photos/harbour", 4, 11, 3);
  const std::wstring photos = kp::Utf8ToWide((root / "photos").string());
  const std::wstring harbour = kp::Utf8ToWide((root / "photos/harbour").string());
  std::vector<std::string> failures;
  {
    const qt::Scope desktop;
    CKluApp app;
    const HWND main = StartedMainWindow(app);
    SecondBrowserSteps steps(screenshot);
    steps.Create(L"Second browser steps");
    CKluBrowser* first = nullptr;
    failures = RunAndClose(app, main, steps, {
        {"the Manager shows one browser on the photos: two photos and the subfolder",
         [&] { first = OnlyBrowserOn(main, photos); },
         [&] {
           const auto* browsers = SecondBrowserSteps::Browsers();
           return ::IsWindowVisible(main) && browsers != nullptr && browsers->size() == 1 &&
                  SecondBrowserSteps::Showing(photos, 3) == first;
         }},
        {"the subfolder takes the focus and the thumbnails the keyboard",
         [&] {
           first->Folder().FocusItemByName(L"harbour");
           ::SetForegroundWindow(main);
           first->SetFocus();
         },
         [&] { return ::GetFocus() == first->Thumbs().GetSafeHwnd(); }},
        // The second browser opens at once and lists its folder after: sent again only while there is one.
        {"Ctrl+Return opens the subfolder in a second browser beside the first",
         [] {
           const auto* browsers = SecondBrowserSteps::Browsers();
           if (browsers != nullptr && browsers->size() == 1) qt::FakeKey(kKeyReturn, kKeyControl);
         },
         [&] {
           const auto* browsers = SecondBrowserSteps::Browsers();
           CKluBrowser* second = SecondBrowserSteps::Showing(harbour, 4);
           return browsers != nullptr && browsers->size() == 2 && second != nullptr && second != first &&
                  ::IsWindowVisible(second->GetSafeHwnd()) && SecondBrowserSteps::FolderOf(first) == photos;
         }},
        // The thumbnails arrive from the media worker; two seconds let them be drawn.
    }, 20);
  }
  fs::remove_all(root);
  return window_program::ReportFailures("klu_second_browser_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_second_browser_window", Run); }
