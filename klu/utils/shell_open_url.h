// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a web address in the user's browser.
#pragma once

#include "platform/win/types.h"

// Hands an http, https or mailto address (scheme without case, something after it) to the
// desktop's opener as one argument. Above 32 on success; SE_ERR_NOASSOC for any other scheme or no address, so a
// link can never start a program or open a local file; otherwise the opener's error.
// The show command is not used: the browser chooses its own window.
intptr_t ShellOpenUrl(const wchar_t* address, int showCommand);
