// SPDX-License-Identifier: GPL-3.0-or-later
// The caret code's notice to the input-method code, which tells the caret observer.
#pragma once

#include "platform/win/types.h"

namespace kp::ui {

// The caret shows at `client` in `window`.
void NoteCaretShown(HWND window, POINT client);

}  // namespace kp::ui
