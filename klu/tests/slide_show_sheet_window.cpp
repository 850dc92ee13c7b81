// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show settings dialog on a real desktop. Through the X server the audio box of the
// first page is clicked, the second page's tab is clicked and its loop box too; each click is
// written into the record at once. The screen is photographed with each page shown, then
// OK remembers the record, which is read back from the settings store. Exits 0 only when
// every check passes.
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/tests/scripted_slide_show_sheet.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/user.h"

namespace {

namespace qt = kp::ui::qt_host;

constexpr int kAudioId = CSlideshowGeneralPage::kShowAudioId;
constexpr int kLoopId = CSlideshowOptionsPage::kCheckIds[2];
constexpr int kOptionsTab = 1;
constexpr wchar_t kLastUsed[] = L"Dialogs\\Slideshow\\LastUsed";

class SheetWindow : public ScriptedSlideShowSheet {
 public:
  using ScriptedSlideShowSheet::ScriptedSlideShowSheet;

 protected:
  std::vector<ScriptStep> Steps() override {
    return {
        {"the first page shows", [] {},
         [this] { return ::IsWindowVisible(Control(kAudioId)) && !settings_->SkipAudio; }},
        {"a click clears the audio box",
         [this] {
           if (!settings_->SkipAudio) qt::FakeClick(CentreOf(Control(kAudioId)));
         },
         [this] { return settings_->SkipAudio && !::GetCapture(); }},
        {"the first page photographed",
         [this] { Photograph(screenshot_.substr(0, screenshot_.size() - 4) + "_general.png"); }, [] { return true; }},
        {"a click on the second tab shows the options", [this] { qt::FakeClick(TabCentre(kOptionsTab)); },
         [this] { return PropertySheet().GetActiveIndex() == kOptionsTab && ::IsWindowVisible(Control(kLoopId)); }},
        {"a click clears the loop box",
         [this] {
           if (settings_->Loop) qt::FakeClick(CentreOf(Control(kLoopId)));
         },
         [this] { return !settings_->Loop && !::GetCapture(); }},
        {"the screen photographed", [this] { Photograph(screenshot_); }, [] { return true; }},
    };
  }
};

int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoSlideShowSheetWindow", .scheme = 0, .language = true});
  KbaDeleteRegKeyW(nullptr, nullptr);
  SlideShowSettings settings;
  std::vector<std::string> failures = RunScriptedSheet<SheetWindow>(settings, screenshot);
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
