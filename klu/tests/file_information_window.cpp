// SPDX-License-Identifier: GPL-3.0-or-later
// The Manager's information panel on a real desktop: the application starts in this process
// with settings of its own, its browser opens a folder of photos made and tagged here, and the
// Manager's information view comes back with the information panel, which lists the focused
// photo's camera and city. The city field is clicked and retyped through the X server and the screen photographed;
// focusing another photo writes the new city into the first one, as exiftool reads it. Exits 0
// only when every check passes.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/workspaces/workspaces.h"
#include "klu/tests/information_panel_steps.h"
#include "klu/tests/manager_steps.h"
#include "klu/tests/run_quietly.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr wchar_t kCity[] = L"IMG_CITY";
constexpr wchar_t kOldCity[] = L"Bergen";
constexpr wchar_t kNewCity[] = L"Trondheim";

std::string ExiftoolCity(const fs::path& photo) { return information_panel::ExiftoolValue(photo, "City"); }

int Run(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("klu-file-information-window");
  if (root.empty()) throw std::runtime_error("no scratch folder");
  const fs::path photos = root / "photos";
  fs::create_directories(photos);
  window_program::MakePhotoSeries(photos, 3, 41, 3);
  if (!RunQuietly({"exiftool", "-q", "-overwrite_original", "-Make=Kelvo Optics", "-Model=Field 7", "-ISO=200",
                   "-IPTC:City=Bergen", "-XMP-photoshop:City=Bergen", (photos / "photo1.jpg").string()})) {
    throw std::runtime_error("exiftool could not tag the photo");
  }
  const std::wstring folder = kp::Utf8ToWide(photos.string());
  std::vector<std::string> failures;
  {
    const qt::Scope desktop;
    CKluApp app;
    const HWND main = StartedMainWindow(app);
    ManagerSteps steps(screenshot);
    steps.Create(L"Information panel steps");
    CKluBrowser* browser = nullptr;
    const auto focus = [&](const wchar_t* name) {
      if (browser != nullptr) browser->Folder().FocusItemByName(name);
    };
    const std::string typed = screenshot.substr(0, screenshot.size() - 4) + "_typed.png";
    std::vector<ScriptStep> script{
        {"the Manager shows its information view and the browser opens the photos",
         [&] { browser = OnlyBrowserOn(main, folder); },
         [&] {
           return ::IsWindowVisible(main) && browser != nullptr && ManagerSteps::FolderOf(browser) == folder &&
                  browser->Folder().GetCounts().items == 3 && information_panel::View() != nullptr;
         }},
        {"the information view comes back with the information panel", [] {},
         [] { return information_panel::Panel() != nullptr; }},
        {"the focused photo's city shows in the panel", [&] { focus(L"photo1.jpg"); },
         [] { return information_panel::Text(kCity) == kOldCity && ::IsWindowVisible(information_panel::Field(kCity)); }},
    };
    for (ScriptStep& step : information_panel::RetypeSteps(kCity, kOldCity, kNewCity)) script.push_back(step);
    script.insert(script.end(), {
        {"the screen photographed with the city typed", [&] { steps.Photograph(typed); }, [] { return true; }},
        {"focusing another photo writes the city into the first", [&] { focus(L"photo2.jpg"); },
         [&] { return information_panel::Text(kCity).empty() && ExiftoolCity(photos / "photo1.jpg") == kp::WideToUtf8(kNewCity); }},
    });
    failures = RunAndClose(app, main, steps, std::move(script), 10);
  }
  if (ExiftoolCity(photos / "photo2.jpg") != "") failures.push_back("the second photo got a city");
  fs::remove_all(root);
  return window_program::ReportFailures("klu_file_information_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_file_information_window", Run); }
