// SPDX-License-Identifier: GPL-3.0-or-later
// What painting and window destruction ask of the caret: it is taken off the screen while a
// window of the thread paints or scrolls, and goes away with its window.
#pragma once

#include "platform/win/types.h"

namespace kp::ui {

// Erases the caret when it is drawn in `hwnd` (BeginPaint, ScrollWindowEx) and keeps it off
// until ResumeCaret.
void SuspendCaret(HWND hwnd);
// Draws it again after the painting (EndPaint) or scrolling.
void ResumeCaret(HWND hwnd);
// Destroys the thread's caret when `hwnd` owns it (DestroyWindow).
void ForgetCaretOf(HWND hwnd);

}  // namespace kp::ui
