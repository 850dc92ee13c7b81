// SPDX-License-Identifier: GPL-3.0-or-later
// The top-level window of a real-window program that is no dialog: it runs the program's steps
// on its own timer, the media services' finished work delivered before each tick as the
// application does on its idle time. When the steps end, the ones without effect and the
// program's own checks become failures, the screen is photographed and the message loop ends.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kba/media_events.h"
#include "klu/tests/scripted_window.h"
#include "klu/tests/window_program.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

class ScriptedFrame : public ScriptedWindow<CWnd> {
 public:
  // The final photograph goes to `screenshot`.
  // A photograph with fewer than `minColours` colours counts as blank: a screen of few flat
  // surfaces may ask for fewer than the default.
  explicit ScriptedFrame(std::string screenshot, int minColours = kMinColours)
      : screenshot_(std::move(screenshot)), min_colours_(minColours) {}

  void SetSteps(std::vector<ScriptStep> steps) { script_.SetSteps(std::move(steps)); }

  // Makes the steps' own hidden window, which runs the ticks.
  void Create(const wchar_t* title) {
    if (!CreateEx(0, nullptr, title, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr)) {
      throw std::runtime_error("the steps' window could not be made");
    }
  }

  // Runs the steps until they end and answers the failures. With `controlsFirst` the window's
  // controls take their messages before dispatch, as in the application's message pump.
  std::vector<std::string> Run(bool controlsFirst = false) {
    StartTicks(kTickMs);
    window_program::RunMessageLoop(controlsFirst ? m_hWnd : nullptr);
    return failures_;
  }

  // Photographs the screen into `png`; a failure when that fails or the picture looks blank.
  void Photograph(const std::string& png) { PhotographScreen(png, min_colours_, failures_); }

 protected:
  // The program's own checks once the steps have ended; they add to `failures_`.
  virtual void Check() {}

  void OnScriptTick() override {
    KdaCheckForEvents(0);
    if (!script_.Tick()) Finish();
  }

  // Whether the steps have ended (done, or given up on when the ticks ran out).
  bool Finished() const { return finished_; }

  std::vector<std::string> failures_;

 private:
  static constexpr UINT kTickMs = 100;
  // Four minutes for the whole script: a program of many steps that takes ten seconds alone
  // can take nine times that among the window programs and sanitized tests of a full run, and
  // failing on that budget would tell nothing; the test's own limit is five minutes.
  static constexpr int kMaxTicks = 2400;
  static constexpr int kPatience = 30;
  static constexpr int kMinColours = 200;

  void Finish() {
    finished_ = true;
    StopTicks();
    for (const std::string& failure : script_.Unfinished()) failures_.push_back(failure);
    Check();
    Photograph(screenshot_);
    ::PostQuitMessage(0);
  }

  const std::string screenshot_;
  const int min_colours_;
  bool finished_ = false;
  StepScript script_{kMaxTicks, kPatience};
};
