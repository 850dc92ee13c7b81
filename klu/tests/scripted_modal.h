// SPDX-License-Identifier: GPL-3.0-or-later
// A modal dialog of the real-window programs that runs its own steps on its ticks: they start
// when the dialog opens; once they end, those without effect and the program's own failures
// (a photograph that failed) become `failures` and the dialog is closed by its command.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "klu/tests/scripted_window.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

template <class Base>
class ScriptedModal : public ScriptedWindow<Base> {
 public:
  // The photograph goes to `screenshot`; `closeCommand` (IDOK, IDCANCEL) closes the dialog.
  template <typename... BaseArguments>
  ScriptedModal(std::string screenshot, int closeCommand, BaseArguments&&... arguments)
      : ScriptedWindow<Base>(std::forward<BaseArguments>(arguments)...),
        screenshot_(std::move(screenshot)),
        close_command_(closeCommand) {}

  BOOL OnInitDialog() override {
    const BOOL result = Base::OnInitDialog();
    script_.SetSteps(Steps());
    this->StartTicks(kTickMs);
    return result;
  }
  std::vector<std::string> failures;

 protected:
  virtual std::vector<ScriptStep> Steps() = 0;

  // The step that photographs the screen with the dialog open.
  ScriptStep PhotographStep() {
    return {"the dialog photographed", [this] { PhotographScreen(screenshot_, kMinColours, photo_failures_); },
            [] { return true; }};
  }

  void OnScriptTick() override {
    if (finished_) return;
    if (script_.Tick()) return;
    finished_ = true;
    this->StopTicks();
    failures = script_.Unfinished();
    failures.insert(failures.end(), photo_failures_.begin(), photo_failures_.end());
    if (::IsWindow(this->m_hWnd)) {
      ::PostMessageW(this->m_hWnd, WM_COMMAND, MAKEWPARAM(close_command_, BN_CLICKED), 0);
    }
  }

 private:
  static constexpr UINT kTickMs = 250;
  static constexpr int kMaxTicks = 240, kPatience = 12, kMinColours = 16;

  const std::string screenshot_;
  const int close_command_;
  StepScript script_{kMaxTicks, kPatience};
  std::vector<std::string> photo_failures_;
  bool finished_ = false;
};
