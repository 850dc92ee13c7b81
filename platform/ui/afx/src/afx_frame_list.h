// SPDX-License-Identifier: GPL-3.0-or-later
// The frame windows each thread made, which its idle processing updates.
#pragma once

#include <vector>

class CFrameWnd;

namespace kp::afx {

// The frame objects made on the calling thread and not yet destroyed, in the order they were
// made.
std::vector<CFrameWnd*> FramesOfThisThread();

}  // namespace kp::afx
