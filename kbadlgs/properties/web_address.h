// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a web address from the image properties dialog (the map link, the origin page's links).
#pragma once

#include <cstdint>

// Opens an http or https address (scheme without case, something after it) in the user's browser,
// the address handed to the desktop's opener as its one argument. Above 32 on success;
// SE_ERR_NOASSOC for a null address or any other scheme (mail, file, program, option), so nothing
// but a web page is ever opened; otherwise the opener's error.
intptr_t OpenWebAddress(const wchar_t* address, int showCommand);
