// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show settings dialog of a real-window program: it runs the steps the program gives
// on the ticks of its timer, then ends with OK as the user's Return would give it. The steps
// find a control on whichever page holds it and a tab's centre on the screen.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "klu/tests/scripted_window.h"
#include "klu/viewer/slide_show_sheet.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/tab_control.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

class ScriptedSlideShowSheet : public ScriptedWindow<CSlideshowSheet> {
 public:
  static constexpr UINT kTickMs = 250;
  static constexpr int kMaxTicks = 240, kPatience = 12, kMinColours = 16;

  ScriptedSlideShowSheet(SlideShowSettings* settings, std::string screenshot)
      : ScriptedWindow(nullptr, nullptr, settings, FALSE, FALSE), settings_(settings),
        script_(kMaxTicks, kPatience), screenshot_(std::move(screenshot)) {}

  BOOL OnInitDialog() override {
    const BOOL result = CSlideshowSheet::OnInitDialog();
    script_.SetSteps(Steps());
    StartTicks(kTickMs);
    return result;
  }

  // The steps not finished, then what the photographs found wrong.
  std::vector<std::string> Failures() const {
    std::vector<std::string> all = unfinished_;
    all.insert(all.end(), photo_failures_.begin(), photo_failures_.end());
    return all;
  }

 protected:
  virtual std::vector<ScriptStep> Steps() = 0;
  // Called once the steps are over, before the dialog's OK.
  virtual void BeforeOk() {}

  void OnScriptTick() override {
    if (finished_) return;
    if (script_.Tick()) return;
    finished_ = true;
    StopTicks();
    unfinished_ = script_.Unfinished();
    BeforeOk();
    ::PostMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }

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
  void Photograph(const std::string& path) { PhotographScreen(path, kMinColours, photo_failures_); }

  SlideShowSettings* settings_;
  const std::string screenshot_;

 private:
  StepScript script_;
  std::vector<std::string> unfinished_;
  std::vector<std::string> photo_failures_;
  bool finished_ = false;
};

// Runs the program's dialog `Sheet` on the record: what went wrong, from its end (which must
// be OK), its steps and its photographs.
template <class Sheet>
std::vector<std::string> RunScriptedSheet(SlideShowSettings& settings, const std::string& screenshot) {
  Sheet window(&settings, screenshot);
  std::vector<std::string> failures;
  if (window.DoModal() != IDOK) failures.push_back("the dialog did not end with OK");
  const std::vector<std::string> found = window.Failures();
  failures.insert(failures.end(), found.begin(), found.end());
  return failures;
}
