// SPDX-License-Identifier: GPL-3.0-or-later
// The brushes' tablet dialog on a real desktop, as the selection brush opens it: every box but
// the opacity's offered, the brush's flags shown, a click through the X server on the
// diameter's box, the screen photographed, OK clicked: the flags come back with the diameter's
// set. Exits 0 only when every check passes.
#include <string>
#include <vector>

#include "klu/editor/tablet_dialog.h"
#include "klu/tests/scripted_modal.h"
#include "klu/tests/window_program.h"
#include "platform/ui/button.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace qt = kp::ui::qt_host;
using Dialog = CDlgEditorBrushesTablet;

// Diameter, opacity, flow, blur, spacing.
constexpr int kOffered[Dialog::kOptionCount] = {1, 0, 1, 1, 1};

class TabletWindow : public ScriptedModal<Dialog> {
 public:
  TabletWindow(int* flags, const std::string& screenshot)
      : ScriptedModal(screenshot, IDCANCEL, nullptr, flags, kOffered) {}

 private:
  bool Box(int i) const { return ::IsDlgButtonChecked(m_hWnd, kBoxes[i]) == BST_CHECKED; }

  std::vector<ScriptStep> Steps() override {
    return {
        {"the boxes show the flags, the opacity's disabled", [] {},
         [this] {
           for (int i = 0; i < kOptionCount; ++i) {
             if (::IsWindowEnabled(::GetDlgItem(m_hWnd, kBoxes[i])) != (kOffered[i] != 0)) return false;
           }
           return ::IsWindowVisible(m_hWnd) && !Box(0) && Box(2) && !Box(3);
         }},
        {"a click on the diameter's box checks it",
         [this] {
           if (!Box(0)) qt::FakeClick(CentreOf(::GetDlgItem(m_hWnd, kBoxes[0])));
         },
         [this] { return Box(0); }},
        PhotographStep(),
        {"a click on OK closes the dialog", [this] { qt::FakeClick(CentreOf(::GetDlgItem(m_hWnd, IDOK))); },
         [this] { return !::IsWindowVisible(m_hWnd); }},
    };
  }
};

int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoTabletWindow", .media = false, .scheme = 0, .language = true});
  std::vector<std::string> failures;
  int flags[Dialog::kOptionCount] = {0, 1, 1, 0, 1};
  TabletWindow window(flags, screenshot);
  if (window.DoModal() != IDOK) failures.push_back("the dialog did not end with OK");
  failures.insert(failures.end(), window.failures.begin(), window.failures.end());
  if (flags[0] != 1 || flags[1] != 1 || flags[2] != 1 || flags[3] != 0 || flags[4] != 1) {
    failures.push_back("OK did not hand back the boxes' states");
  }
  return window_program::ReportFailures("klu_tablet_dialog_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_tablet_dialog_window", Run); }
