// SPDX-License-Identifier: GPL-3.0-or-later
// The rasterize pages dialog on a real desktop for a three-page A4 document: "Size in pixels"
// clicked through the X server with xdotool enables the pixel fields and disables the
// resolutions, the screen photographed, Cancel clicked. Exits 0 only when every check passes.
#include <string>
#include <vector>

#include "klu/acquire/rasterize/rasterize_multi_dialog.h"
#include "kba/registry.h"
#include "klu/tests/scripted_modal.h"
#include "klu/tests/window_program.h"
#include "platform/ui/button.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/tests/xdotool_run.h"
#include "platform/ui/user.h"

namespace {

using Dialog = CRasterizeMultiDlg;
constexpr RECT kA4 = {0, 297000, 210000, 0};

class RasterizeWindow : public ScriptedModal<Dialog> {
 public:
  explicit RasterizeWindow(const std::string& screenshot) : ScriptedModal(screenshot, IDCANCEL, nullptr, 3, kA4) {}

 private:
  HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }

  void Click(int id) {
    const POINT centre = CentreOf(Item(id));
    xdotool_.Start({"mousemove", std::to_string(centre.x), std::to_string(centre.y), "click", "1"});
  }

  std::vector<ScriptStep> Steps() override {
    return {
        {"the size comes from 150 dpi", [] {},
         [this] { return ::IsWindowVisible(m_hWnd) && ::IsDlgButtonChecked(m_hWnd, kDpi150Id) == BST_CHECKED; }},
        {"a click on the pixel size enables the pixel fields", [this] { Click(kInPixelsId); },
         [this] {
           return xdotool_.Done() && ::IsWindowEnabled(Item(kWidthId)) && !::IsWindowEnabled(Item(kDpi75Id));
         }},
        PhotographStep(),
        {"a click on Cancel closes the dialog", [this] { Click(IDCANCEL); },
         [this] { return !::IsWindowVisible(m_hWnd); }},
    };
  }

  XdotoolRun xdotool_;
};

int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoRasterizeWindow", .media = false, .scheme = 0, .language = true});
  // The dialog starts from its defaults, not from what an earlier run left.
  KbaDeleteRegKeyW(nullptr, nullptr);
  std::vector<std::string> failures;
  RasterizeWindow window(screenshot);
  if (window.DoModal() != IDCANCEL) failures.push_back("the dialog did not end with Cancel");
  failures.insert(failures.end(), window.failures.begin(), window.failures.end());
  return window_program::ReportFailures("klu_rasterize_pages_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_rasterize_pages_window", Run); }
