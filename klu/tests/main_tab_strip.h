// SPDX-License-Identifier: GPL-3.0-or-later
// Where the main window's tab strip draws, in the window's client coordinates, for the
// real-window programs that click it: tabs from x 5 at y 6, 26 high and at most 220 wide, a
// module tab's close box 14 square in its right end, as far from the tab's right edge as from
// its top and bottom; the new-tab button, 22 square at y 9, after the last tab.
#pragma once

#include <chrono>

#include "platform/ui/user.h"

namespace main_tab_strip {

constexpr int kTabLeft = 5;
constexpr int kTabWidth = 220;
constexpr int kTabTop = 6;
constexpr int kTabHeight = 26;
constexpr int kCloseBoxSize = 14;
constexpr int kCloseBoxInset = (kTabHeight - kCloseBoxSize) / 2;
constexpr int kNewTabTop = 9;
constexpr int kNewTabSize = 22;

// The strip with its first tabs on the screen, the main window maximised over it, and the
// module in front below it.
constexpr RECT kStripOnScreen{0, 0, 700, 60};
constexpr RECT kModuleOnScreen{0, 60, 1280, 1024};
// How long the strip may take to be drawn the first time: a sanitized klu started among the
// window programs of a full run may take minutes.
constexpr std::chrono::seconds kFirstDrawing{180};

// The middle of the tab at the index on the screen, for the main window maximised over it.
inline POINT TabCentre(int index) {
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  return POINT{-frame.left + kTabLeft + index * kTabWidth + kTabWidth / 2,
               -frame.top + kTabTop + kTabHeight / 2};
}

}  // namespace main_tab_strip
