// SPDX-License-Identifier: GPL-3.0-or-later
// The split of a multipage TIFF file on a real desktop, as the browser opens it for a file of
// three pages: the prefix proposed from the file's name and PNG as the format, the screen
// photographed, OK clicked through the X server with xdotool: a PNG file for each page.
// Exits 0 only when every check passes.
#include <filesystem>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/acquire/tiff/tiff_split_dialog.h"
#include "klu/tests/scripted_modal.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/tests/xdotool_run.h"
#include "platform/ui/user.h"

namespace fs = std::filesystem;

namespace {

using Dialog = CDlgTiffSplit;

class SplitWindow : public ScriptedModal<Dialog> {
 public:
  SplitWindow(const std::wstring& path, const std::string& screenshot)
      : ScriptedModal(screenshot, IDCANCEL, nullptr, path.c_str()) {}

 private:
  std::vector<ScriptStep> Steps() override {
    return {
        {"the file's name proposed as the prefix, PNG as the format", [] {},
         [this] {
           return ::IsWindowVisible(m_hWnd) && WindowTextOf(::GetDlgItem(m_hWnd, kPrefixId)) == L"scans" &&
                  WindowTextOf(::GetDlgItem(m_hWnd, kFormatNameId)) == L"PNG";
         }},
        PhotographStep(),
        {"a click on OK writes the pages and closes the dialog",
         [this] {
           const POINT centre = CentreOf(::GetDlgItem(m_hWnd, IDOK));
           xdotool_.Start({"mousemove", std::to_string(centre.x), std::to_string(centre.y), "click", "1"});
         },
         [this] { return !::IsWindowVisible(m_hWnd); }},
    };
  }

  XdotoolRun xdotool_;
};

int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoTiffSplitWindow", .media = false, .scheme = 0, .language = true});
  // The dialog starts from its defaults, not from what an earlier run left.
  KbaDeleteRegKeyW(nullptr, nullptr);
  const window_program::ScratchFolder folder("klu_tiff_split_window");
  std::vector<std::string> failures;
  const std::wstring path = window_program::ConvertPicture({"rose:", "granite:", "netscape:", "-resize", "240x180!"},
                                                           folder.path() / "scans.tif");
  SplitWindow window(path, screenshot);
  if (window.DoModal() != IDOK) failures.push_back("the dialog did not end with OK");
  failures.insert(failures.end(), window.failures.begin(), window.failures.end());
  for (const char* name : {"scans000.png", "scans001.png", "scans002.png"}) {
    if (!fs::exists(folder.path() / name)) failures.push_back(std::string(name) + " was not written");
  }
  return window_program::ReportFailures("klu_tiff_split_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_tiff_split_window", Run); }
