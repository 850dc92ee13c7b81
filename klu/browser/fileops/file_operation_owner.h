// SPDX-License-Identifier: GPL-3.0-or-later
// The hidden window that owns the progress window of a background copy or move. While one
// exists, the browsers know that operations of this process run: they stay open and bring the
// progress to the front instead of closing.
#pragma once

#include "platform/win/types.h"

// The owner's window class; its title is the process id in upper-case hexadecimal.
inline constexpr wchar_t kFileOperationOwnerClass[] = L"{39D5670B-8952-4429-8D50-EF0130FDE32F}";

// Makes a hidden owner on the calling thread, the operation's own; null when it cannot be made.
HWND CreateFileOperationOwner();
// The owner of a background operation of this process that runs now, or null.
HWND FindFileOperationOwner();
// Asks the owner's thread to show the windows the owner holds (restored when minimised) in
// front of every other window. The operation's thread answers at its next step.
void BringFileOperationForward(HWND owner);
