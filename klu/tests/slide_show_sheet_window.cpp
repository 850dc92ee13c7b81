// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show settings dialog on a real desktop. Through the X server the audio box of the
// first page is clicked, the second page's tab is clicked and its loop box too; each click is
// written into the record at once. The screen is photographed with each page shown, then
// OK remembers the record, which is read back from the settings store. Exits 0 only when
// every check passes.
#include <string>
#include <utility>
#include <vector>

#include "kba/registry.h"
#include "klu/tests/scripted_window.h"
#include "klu/tests/window_program.h"
#include "klu/viewer/slide_show_sheet.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/tab_control.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace qt = kp::ui::qt_host;

constexpr UINT kTickMs = 250;
constexpr int kMaxTicks = 240, kPatience = 12, kMinColours = 16;
constexpr int kAudioId = CSlideshowGeneralPage::kShowAudioId;
constexpr int kLoopId = CSlideshowOptionsPage::kCheckIds[2];
constexpr int kOptionsTab = 1;
constexpr wchar_t kLastUsed[] = L"Dialogs\\Slideshow\\LastUsed";

class SheetWindow : public ScriptedWindow<CSlideshowSheet> {
 public:
  SheetWindow(SlideShowSettings* settings, std::string screenshot)
      : ScriptedWindow(nullptr, nullptr, settings, FALSE, FALSE), settings_(settings),
        script_(kMaxTicks, kPatience), screenshot_(std::move(screenshot)) {}

  BOOL OnInitDialog() override {
    const BOOL result = CSlideshowSheet::OnInitDialog();
    script_.SetSteps(Steps());
    StartTicks(kTickMs);
    return result;
  }
  std::vector<std::string> failures;

 protected:
  void OnScriptTick() override {
    if (finished_) return;
    if (script_.Tick()) return;
    finished_ = true;
    StopTicks();
    failures = script_.Unfinished();
    // OK as the user's Return would give it.
    ::PostMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }

 private:
  HWND Tabs() { return reinterpret_cast<HWND>(::SendMessageW(PropertySheet().m_hWnd, PSM_GETTABCONTROL, 0, 0)); }
  // The control of whichever page holds it.
  HWND Control(int id) {
    for (int i = 0; i < PropertySheet().GetPageCount(); ++i) {
      if (const HWND control = ::GetDlgItem(PropertySheet().GetPage(i)->m_hWnd, id)) return control;
    }
    return nullptr;
  }
  POINT TabCentre(int index) {
    RECT place{};
    ::SendMessageW(Tabs(), TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&place));
    return ScreenPoint(Tabs(), (place.left + place.right) / 2, (place.top + place.bottom) / 2);
  }

  std::vector<ScriptStep> Steps() {
    return {
        {"the first page shows", [] {},
         [this] { return ::IsWindowVisible(Control(kAudioId)) && !settings_->SkipAudio; }},
        {"a click clears the audio box", [this] { qt::FakeClick(CentreOf(Control(kAudioId))); },
         [this] { return settings_->SkipAudio && !::GetCapture(); }},
        {"the first page photographed",
         [this] {
           PhotographScreen(screenshot_.substr(0, screenshot_.size() - 4) + "_general.png", kMinColours, failures_);
         },
         [] { return true; }},
        {"a click on the second tab shows the options", [this] { qt::FakeClick(TabCentre(kOptionsTab)); },
         [this] { return PropertySheet().GetActiveIndex() == kOptionsTab && ::IsWindowVisible(Control(kLoopId)); }},
        {"a click clears the loop box", [this] { qt::FakeClick(CentreOf(Control(kLoopId))); },
         [this] { return !settings_->Loop && !::GetCapture(); }},
        {"the screen photographed", [this] { PhotographScreen(screenshot_, kMinColours, failures_); },
         [] { return true; }},
    };
  }

  SlideShowSettings* settings_;
  StepScript script_;
  const std::string screenshot_;
  std::vector<std::string> failures_;
  bool finished_ = false;

 public:
  const std::vector<std::string>& PhotoFailures() const { return failures_; }
};

int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoSlideShowSheetWindow", .scheme = 0, .language = true});
  KbaDeleteRegKeyW(nullptr, nullptr);
  SlideShowSettings settings;
  std::vector<std::string> failures;
  {
    SheetWindow window(&settings, screenshot);
    if (window.DoModal() != IDOK) failures.push_back("the dialog did not end with OK");
    failures.insert(failures.end(), window.failures.begin(), window.failures.end());
    failures.insert(failures.end(), window.PhotoFailures().begin(), window.PhotoFailures().end());
  }
  SlideShowSettings stored;
  LoadSlideShowSettings(kLastUsed, stored, FALSE, FALSE);
  if (!stored.SkipAudio || stored.Loop) failures.push_back("the store does not hold the clicked boxes");
  if (KbaLoadRegIntW(L"Dialogs\\Slideshow", L"activePage", -1, 0, 0, 0) != kOptionsTab) {
    failures.push_back("the page left open was not remembered");
  }
  KbaDeleteRegKeyW(nullptr, nullptr);
  return window_program::ReportFailures("klu_slide_show_sheet_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_slide_show_sheet_window", Run); }
