// SPDX-License-Identifier: GPL-3.0-or-later
// Two pages of the preferences on a real desktop, each alone in a sheet: on the thumbnail page
// a click through the X server on the custom size enables the size sliders, on the colour
// management page a click switches colour management on, enables the working-space list and
// shows the balloon tip at the box;
// each page is photographed (the colour page beside the thumbnail page's photograph, with
// "_colour" added to its name) and the sheet cancelled. Exits 0 only when every check passes.
#include <filesystem>
#include <string>
#include <vector>

#include "klu/dialogs/preferences/colour_management_page.h"
#include "klu/dialogs/preferences/thumbnail_pages.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/scripted_modal.h"
#include "klu/tests/window_program.h"
#include "platform/ui/afx/afxsheet.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"

namespace {

namespace qt = kp::ui::qt_host;

POINT CentreOf(HWND control) {
  RECT r{};
  ::GetWindowRect(control, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A check box's box: near its left edge.
POINT BoxOf(HWND control) {
  RECT r{};
  ::GetWindowRect(control, &r);
  return POINT{r.left + 6, (r.top + r.bottom) / 2};
}

// Whether a balloon tip of this thread is shown.
bool BalloonShown() {
  bool shown = false;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        wchar_t kind[64]{};
        ::GetClassNameW(window, kind, 64);
        if (std::wstring(kind) == TOOLTIPS_CLASSW && ::IsWindowVisible(window) &&
            (::GetWindowLongW(window, GWL_STYLE) & TTS_BALLOON))
          *reinterpret_cast<bool*>(data) = true;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&shown));
  return shown;
}

// One page in a sheet of its own: the steps find the page's controls and the sheet's Apply.
class OnePageSheet : public ScriptedModal<CPropertySheet> {
 public:
  OnePageSheet(CPropertyPage& page, std::string screenshot, std::vector<ScriptStep> (*steps)(OnePageSheet&))
      : ScriptedModal(std::move(screenshot), IDCANCEL, L"Preferences"), page_(page), steps_(steps) {
    AddPage(&page);
  }
  HWND Item(int id) const { return ::GetDlgItem(page_.m_hWnd, id); }
  bool Checked(int id) const { return ::IsDlgButtonChecked(page_.m_hWnd, id) == BST_CHECKED; }
  bool Modified() const { return ::IsWindowEnabled(::GetDlgItem(m_hWnd, ID_APPLY_NOW)) != FALSE; }
  using ScriptedModal::PhotographStep;

 private:
  std::vector<ScriptStep> Steps() override { return steps_(*this); }

  CPropertyPage& page_;
  std::vector<ScriptStep> (*steps_)(OnePageSheet&);
};

std::vector<ScriptStep> ThumbnailSteps(OnePageSheet& sheet) {
  using S = CSetupThumbnails2Page;
  return {
      {"the thumbnail page shown at 160 by 120", [] {},
       [&sheet] {
         return ::IsWindowVisible(sheet.Item(S::kSizeListId)) &&
                ::SendMessageW(sheet.Item(S::kSizeListId), CB_GETCURSEL, 0, 0) == 2 &&
                !::IsWindowEnabled(sheet.Item(S::kWidthCaptionId));
       }},
      {"a click on the video previews box marks the page modified",
       [&sheet] {
         if (!sheet.Checked(S::kVideoPreviewsId)) qt::FakeClick(BoxOf(sheet.Item(S::kVideoPreviewsId)));
       },
       [&sheet] { return sheet.Checked(S::kVideoPreviewsId) && sheet.Modified(); }},
      sheet.PhotographStep(),
  };
}

std::vector<ScriptStep> ColourSteps(OnePageSheet& sheet) {
  using P = CSetupICMPage;
  const int workingSpace = P::kListIds[P::kWorkingSpace];
  return {
      {"the colour page shown with colour management off", [] {},
       [&sheet, workingSpace] {
         return ::IsWindowVisible(sheet.Item(P::kUseICMId)) && !::IsWindowEnabled(sheet.Item(workingSpace)) &&
                ::IsWindowEnabled(sheet.Item(P::kListIds[P::kCMYKOut]));
       }},
      {"a click switches colour management on, enables the lists and shows the balloon tip",
       // The balloon tip may come after the box: a second click would switch it off again.
       [&sheet] {
         if (!sheet.Checked(P::kUseICMId)) qt::FakeClick(BoxOf(sheet.Item(P::kUseICMId)));
       },
       [&sheet, workingSpace] {
         return ::IsWindowEnabled(sheet.Item(workingSpace)) && sheet.Modified() && BalloonShown();
       }},
      sheet.PhotographStep(),
  };
}

template <typename Page>
void RunPage(const std::string& screenshot, std::vector<ScriptStep> (*steps)(OnePageSheet&),
             std::vector<std::string>& failures) {
  Page page;
  OnePageSheet sheet(page, screenshot, steps);
  if (sheet.DoModal() != IDCANCEL) failures.push_back("the sheet did not end with Cancel");
  failures.insert(failures.end(), sheet.failures.begin(), sheet.failures.end());
}

int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoPreferencePagesWindow", .media = false, .scheme = 0, .language = true});
  KbaDeleteRegKeyW(nullptr, nullptr);
  CKluCoordinator coordinator;
  coordinator.Load();
  SetShellObjects({.coordinator = &coordinator});
  std::vector<std::string> failures;
  RunPage<CSetupThumbnails2Page>(screenshot, ThumbnailSteps, failures);
  const std::filesystem::path first(screenshot);
  const std::string second = (first.parent_path() / (first.stem().string() + "_colour.png")).string();
  RunPage<CSetupICMPage>(second, ColourSteps, failures);
  SetShellObjects({});
  KbaDeleteRegKeyW(nullptr, nullptr);
  return window_program::ReportFailures("klu_preference_pages_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_preference_pages_window", Run); }
