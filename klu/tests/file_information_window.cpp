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
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/browser/info/info_panel_fields.h"
#include "klu/browser/panels/file_panel_view.h"
#include "klu/browser/panels/info_panel.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/panels/manager_tab_bar.h"
#include "klu/shell/workspaces/workspaces.h"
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

constexpr unsigned kKeyEnd = 0xFF57;
constexpr unsigned kKeyBackSpace = 0xFF08;
constexpr wchar_t kOldCity[] = L"Bergen";
constexpr wchar_t kNewCity[] = L"Trondheim";

CFilePanelPanelView* InformationView() {
  const CManagerTabBar* bar = theModuleTabSet.GetActiveManagerBar();
  return bar ? dynamic_cast<CFilePanelPanelView*>(bar->FindPanelViewOfType(kPanelInformation)) : nullptr;
}

CKluFileInformationPanelNew* InformationPanel() {
  const CFilePanelPanelView* view = InformationView();
  CKluFilePanelHolder* holder = view ? view->GetHolder() : nullptr;
  return holder ? dynamic_cast<CKluFileInformationPanelNew*>(holder->GetActivePanel()) : nullptr;
}

int CityRow() {
  for (int i = 0; i < InfoPanelFieldCount(); ++i) {
    if (std::wstring(InfoPanelFields()[i].name) == L"IMG_CITY") return i;
  }
  return -1;
}

HWND CityField() {
  CKluFileInformationPanelNew* panel = InformationPanel();
  CWnd* field = panel ? panel->GetContainer()->GetItemWnd(static_cast<UINT>(CityRow() + 1)) : nullptr;
  return field ? field->m_hWnd : nullptr;
}

std::wstring CityText() {
  wchar_t text[256] = {};
  if (const HWND field = CityField()) ::GetWindowTextW(field, text, 256);
  return text;
}

std::string ExiftoolCity(const fs::path& photo) {
  std::string out;
  OutputOf({"exiftool", "-s3", "-City", photo.string()}, out);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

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
    steps.SetSteps({
        {"the Manager shows its information view and the browser opens the photos",
         [&] {
           ::SendMessageW(main, WM_COMMAND, workspaces::kResetCommand, 0);
           theModuleTabSet.SetActiveSplitMode(0);
           browser = theModuleTabSet.GetActiveBrowser();
           if (browser != nullptr) browser->BrowseToPath(folder.c_str());
         },
         [&] {
           return ::IsWindowVisible(main) && browser != nullptr && ManagerSteps::FolderOf(browser) == folder &&
                  browser->Folder().GetCounts().items == 3 && InformationView() != nullptr;
         }},
        {"the information view comes back with the information panel", [] {},
         [] { return InformationPanel() != nullptr; }},
        {"the focused photo's city shows in the panel", [&] { focus(L"photo1.jpg"); },
         [] { return CityText() == kOldCity && ::IsWindowVisible(CityField()); }},
        {"a click on the city field gives it the keyboard", [] { qt::FakeClick(CentreOf(CityField())); },
         [] { return ::GetFocus() == CityField(); }},
        {"the old city is erased and the new one typed through the X server",
         [] {
           qt::FakeKey(kKeyEnd);
           for (size_t i = 0; i < std::wstring(kOldCity).size(); ++i) qt::FakeKey(kKeyBackSpace);
           qt::FakeTyping(kNewCity);
         },
         [] { return CityText() == kNewCity && InfoPanelFields()[CityRow()].modified == 1; }},
        {"the screen photographed with the city typed", [&] { steps.Photograph(typed); }, [] { return true; }},
        {"focusing another photo writes the city into the first", [&] { focus(L"photo2.jpg"); },
         [&] { return CityText().empty() && ExiftoolCity(photos / "photo1.jpg") == kp::WideToUtf8(kNewCity); }},
        {"the panel has time to be drawn", [] {}, [ticks = 0]() mutable { return ++ticks >= 10; }},
    });
    failures = steps.RunWithin(main);
    steps.DestroyWindow();
    ::SendMessageW(main, WM_CLOSE, 0, 0);
    app.ExitInstance();
  }
  if (ExiftoolCity(photos / "photo2.jpg") != "") failures.push_back("the second photo got a city");
  fs::remove_all(root);
  return window_program::ReportFailures("klu_file_information_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_file_information_window", Run); }
