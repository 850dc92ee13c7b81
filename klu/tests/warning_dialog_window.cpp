// SPDX-License-Identifier: GPL-3.0-or-later
// A once-only notice on a real desktop, as the modules show it for a file they cannot open:
// the heading in bold over the body on the white band, the body naming a file whose name holds
// markup (shown as it stands, no bold, no link), the check box ticked by a click through the X
// server, the screen photographed, OK clicked: the notice is stored as silenced. Exits 0 only
// when every check passes.
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/dialogs/warning/warning_dialog.h"
#include "klu/tests/scripted_modal.h"
#include "klu/tests/window_program.h"
#include "platform/ui/button.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace qt = kp::ui::qt_host;

constexpr wchar_t kValue[] = L"HideCantOpenInModule";
constexpr wchar_t kHeading[] = L"The photo cannot be opened in this module";
constexpr wchar_t kBody[] =
    L"The file \"<b>harbour</b> <a href=\"http://example.invalid/\">at dawn</a>.psd\" cannot be opened in this "
    L"module. Open it in the editor, or convert it to another format first.";

class WarningWindow : public ScriptedModal<CWarningDlg> {
 public:
  explicit WarningWindow(const std::string& screenshot)
      : ScriptedModal(screenshot, CWarningDlg::kNoticeOkId, nullptr, kHeading, kBody, kValue, CWarningDlg::kNotice) {}

 private:
  bool Ticked() const { return ::IsDlgButtonChecked(m_hWnd, kDontShowId) == BST_CHECKED; }

  std::vector<ScriptStep> Steps() override {
    return {
        {"the notice shows its one OK", [] {},
         [this] {
           return ::IsWindowVisible(m_hWnd) && ::IsWindowVisible(::GetDlgItem(m_hWnd, kNoticeOkId)) &&
                  !::IsWindowVisible(::GetDlgItem(m_hWnd, kDeclineId));
         }},
        {"a click on the check box ticks it",
         [this] {
           if (!Ticked()) qt::FakeClick(CentreOf(::GetDlgItem(m_hWnd, kDontShowId)));
         },
         [this] { return Ticked(); }},
        PhotographStep(),
        {"a click on OK closes the notice", [this] { qt::FakeClick(CentreOf(::GetDlgItem(m_hWnd, kNoticeOkId))); },
         [this] { return !::IsWindowVisible(m_hWnd); }},
    };
  }
};

int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoWarningDialogWindow", .media = false, .scheme = 0, .language = true});
  KbaDeleteRegKeyRecursiveW(kShowOnceKey, 0);
  std::vector<std::string> failures;
  WarningWindow window(screenshot);
  if (window.DoModal() != IDOK) failures.push_back("the notice did not end with OK");
  failures.insert(failures.end(), window.failures.begin(), window.failures.end());
  if (!KbaLoadRegBOOLW(kShowOnceKey, kValue, FALSE, 0)) failures.push_back("the ticked box was not stored");
  KbaDeleteRegKeyRecursiveW(kShowOnceKey, 0);
  return window_program::ReportFailures("klu_warning_dialog_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_warning_dialog_window", Run); }
