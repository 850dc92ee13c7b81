// SPDX-License-Identifier: GPL-3.0-or-later
// The multipage TIFF dialog on a real desktop, as the browser opens it for a JPEG photo and a
// TIFF file of three pages: the JPEG quality disabled under no compression, the compression
// box opened and JPEG chosen through the X server with xdotool (the quality enabled), the
// screen photographed, OK clicked: the joined file holds four JPEG pages by tiffinfo. Exits 0
// only when every check passes.
#include <filesystem>
#include <string>
#include <vector>

#include "klu/acquire/tiff/tiff_assembly_dialog.h"
#include "kba/registry.h"
#include "klu/tests/scripted_modal.h"
#include "klu/tests/window_program.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/tests/xdotool_run.h"
#include "platform/ui/user.h"

namespace fs = std::filesystem;

namespace {

using Dialog = CDlgTiffAssembly;

class AssemblyWindow : public ScriptedModal<Dialog> {
 public:
  AssemblyWindow(const std::wstring& focused, const std::vector<std::wstring>& files, const std::string& screenshot)
      : ScriptedModal(screenshot, IDCANCEL, nullptr, focused.c_str(), files) {}

 private:
  HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }
  int Compression() const { return static_cast<int>(::SendMessageW(Item(kCompressionId), CB_GETCURSEL, 0, 0)); }

  // The mouse moved to the control's centre and clicked there, then the keys pressed.
  void ClickAndPress(int id, std::vector<std::string> keys) {
    const POINT centre = CentreOf(Item(id));
    std::vector<std::string> arguments = {"mousemove", std::to_string(centre.x), std::to_string(centre.y), "click", "1"};
    if (!keys.empty()) arguments.insert(arguments.end(), {"sleep", "0.3", "key", "--delay", "80"});
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    xdotool_.Start(arguments);
  }

  std::vector<ScriptStep> Steps() override {
    return {
        {"no compression chosen and the quality disabled", [] {},
         [this] {
           return ::IsWindowVisible(m_hWnd) && Compression() == 0 && !::IsWindowEnabled(Item(kQualityLabelId));
         }},
        {"JPEG chosen in the compression box enables the quality",
         [this] { ClickAndPress(kCompressionId, {"End", "Return"}); },
         [this] { return xdotool_.Done() && Compression() == 4 && ::IsWindowEnabled(Item(kQualityLabelId)); }},
        PhotographStep(),
        {"a click on OK writes the file and closes the dialog", [this] { ClickAndPress(IDOK, {}); },
         [this] { return !::IsWindowVisible(m_hWnd); }},
    };
  }

  XdotoolRun xdotool_;
};

int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoTiffAssemblyWindow", .media = false, .scheme = 0, .language = true});
  // The dialog starts from its defaults, not from what an earlier run left.
  KbaDeleteRegKeyW(nullptr, nullptr);
  const window_program::ScratchFolder folder("klu_tiff_assembly_window");
  std::vector<std::string> failures;
  const std::vector<std::wstring> files = {
      window_program::ConvertPicture(window_program::PlasmaPhoto("240x180", 7), folder.path() / "trip.jpg"),
      window_program::ConvertPicture({"rose:", "granite:", "netscape:", "-resize", "240x180!"},
                                     folder.path() / "pages.tif")};
  AssemblyWindow window(files.front(), files, screenshot);
  if (window.DoModal() != IDOK) failures.push_back("the dialog did not end with OK");
  failures.insert(failures.end(), window.failures.begin(), window.failures.end());
  std::string report;
  OutputOf({"tiffinfo", (folder.path() / "trip_mp.tif").string()}, report);
  int pages = 0, jpeg = 0;
  for (size_t at = report.find("=== TIFF directory"); at != std::string::npos; at = report.find("=== TIFF directory", at + 1)) {
    ++pages;
  }
  for (size_t at = report.find("Compression Scheme: JPEG"); at != std::string::npos;
       at = report.find("Compression Scheme: JPEG", at + 1)) {
    ++jpeg;
  }
  if (pages != 4 || jpeg != 4) {
    failures.push_back("trip_mp.tif has " + std::to_string(pages) + " pages, " + std::to_string(jpeg) + " in JPEG");
  }
  return window_program::ReportFailures("klu_tiff_assembly_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_tiff_assembly_window", Run); }
