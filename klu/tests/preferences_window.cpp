// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences sheet on a real desktop: it opens with its list of pages beside the page, a
// click through the X server on the general page's row shows that page under its caption band,
// a click on its rotation box marks the sheet changed, the screen is photographed, and OK
// commits the box into the options record and the registry. Exits 0 only when every check
// passes.
#include <string>
#include <utility>
#include <vector>

#include "kba/registry.h"
#include "klu/dialogs/preferences/general_page.h"
#include "klu/dialogs/preferences/setup_sheet.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/scripted_modal.h"
#include "klu/tests/window_program.h"
#include "platform/ui/button.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace qt = kp::ui::qt_host;

POINT CentreOnScreen(HWND window, RECT place) {
  POINT centre{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
  ::ClientToScreen(window, &centre);
  return centre;
}

class PreferencesWindow : public ScriptedModal<CSetupSheet> {
 public:
  PreferencesWindow(const std::string& screenshot, int startPage)
      : ScriptedModal(screenshot, IDOK, CSetupSheet::kCaption, nullptr, startPage, 0U) {}

  bool rotationWas = false;

 private:
  bool rotationTaken_ = false;

  CPreferencesList* List() const {
    return dynamic_cast<CPreferencesList*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, kPageListId)));
  }
  int GeneralRow() { return GetPageIndex(FindPage(CSetupGeneralPage::kTemplate)); }
  HWND Page() const { return GetActivePage() != nullptr ? GetActivePage()->m_hWnd : nullptr; }
  bool RotationChecked() const { return ::IsDlgButtonChecked(Page(), CSetupGeneralPage::kAutoRotateId) == BST_CHECKED; }

  std::vector<ScriptStep> Steps() override {
    return {
        {"the sheet shows a row for each of its pages", [] {},
         [this] { return ::IsWindowVisible(m_hWnd) && List() != nullptr && List()->GetItemCount() == GetPageCount(); }},
        {"a click on the general page's row shows that page",
         [this] {
           CPreferencesList* list = List();
           qt::FakeClick(CentreOnScreen(list->m_hWnd, list->GetItemRect(GeneralRow())));
         },
         [this] { return GetActiveIndex() == GeneralRow() && ::IsWindowVisible(Page()); }},
        {"a click on the rotation box marks the sheet changed",
         [this] {
           // Sent again when slow, the step keeps the first state and clicks only while it shows.
           if (!std::exchange(rotationTaken_, true)) rotationWas = RotationChecked();
           if (RotationChecked() != rotationWas) return;
           const HWND box = ::GetDlgItem(Page(), CSetupGeneralPage::kAutoRotateId);
           RECT place{};
           ::GetClientRect(box, &place);
           place.right = place.left + 2 * (place.bottom - place.top);  // on the box, not the text
           qt::FakeClick(CentreOnScreen(box, place));
         },
         [this] {
           return RotationChecked() != rotationWas && ::IsWindowEnabled(::GetDlgItem(m_hWnd, ID_APPLY_NOW));
         }},
        PhotographStep(),
    };
  }
};

int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoPreferencesWindow", .media = false, .scheme = 0, .language = true});
  std::vector<std::string> failures;
  CKluCoordinator coordinator;
  coordinator.Load();
  SetShellObjects({.coordinator = &coordinator});
  PreferencesWindow window(screenshot, 0);
  if (window.DoModal() != IDOK) failures.push_back("the sheet did not end with OK");
  SetShellObjects({});
  failures.insert(failures.end(), window.failures.begin(), window.failures.end());
  const bool rotation = !window.rotationWas;
  if ((coordinator.GetAutoRotate() != 0) != rotation) failures.push_back("OK did not commit the rotation box");
  if ((KbaLoadRegIntW(L"Preferences\\General", L"AutoRotate", -1, 0, 0, 0) != 0) != rotation) {
    failures.push_back("the rotation box was not saved");
  }
  return window_program::ReportFailures("klu_preferences_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_preferences_window", Run); }
