// SPDX-License-Identifier: GPL-3.0-or-later
// The top-level window of a real-window program whose steps read a web page: each read waits for
// the page inside the message loop, where the steps' timer ticks too, so no step starts inside
// another.
#pragma once

#include "klu/tests/scripted_frame.h"

class PageStepsFrame : public ScriptedFrame {
 public:
  using ScriptedFrame::ScriptedFrame;

 protected:
  void OnScriptTick() override {
    if (in_step_) return;
    in_step_ = true;
    ScriptedFrame::OnScriptTick();
    in_step_ = false;
  }

 private:
  bool in_step_ = false;
};
