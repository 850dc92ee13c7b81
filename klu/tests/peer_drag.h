// SPDX-License-Identifier: GPL-3.0-or-later
// The drags the real-window programs make with the other program that drags files
// (file_drag_peer, beside the test programs): starting it with its window at a place, and the
// pointer's press in that window, its moves to the target and the release, one step a tick so
// that the other program's drag sees every move.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "platform/ui/host_qt.h"

namespace peer_drag {

// Where the drag starts in the other program's window at `place`.
inline POINT StartOf(POINT place) { return POINT{place.x + 80, place.y + 60}; }

// The other program with its window at `place`, ready to drag the paths; it prints "ready"
// once its window is on the screen.
inline std::unique_ptr<window_program::Child> Start(POINT place, const std::vector<std::string>& paths) {
  std::vector<std::string> arguments = {
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "file_drag_peer").string(),
      std::to_string(place.x), std::to_string(place.y)};
  arguments.insert(arguments.end(), paths.begin(), paths.end());
  return std::make_unique<window_program::Child>(arguments, window_program::ChildOptions{.keepOutput = true});
}

// Step `step` (from 0) of the drag from the other program's window at `place` to `target`:
// the press, the moves, then the release; true once the button is released.
inline bool Step(int step, POINT place, POINT target) {
  constexpr int kSteps = 8;
  const POINT start = StartOf(place);
  if (step == 0) {
    kp::ui::qt_host::FakeMouse(start, 0, false);
    kp::ui::qt_host::FakeMouse(start, 1, true);
  } else if (step <= kSteps) {
    kp::ui::qt_host::FakeMouse(
        {start.x + (target.x - start.x) * step / kSteps, start.y + (target.y - start.y) * step / kSteps}, 0, false);
  } else if (step == kSteps + 2) {
    kp::ui::qt_host::FakeMouse(target, 1, false);
    return true;
  }
  return false;
}

}  // namespace peer_drag
