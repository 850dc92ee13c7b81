// SPDX-License-Identifier: GPL-3.0-or-later
// What the desktop's file manager shows, as file dialogs ask it. Linux desktops have no
// setting that hides file name extensions (the extension is part of the name), so the
// answer is the one a desktop gives that shows them.
#pragma once

#include "platform/win/export.h"
#include "platform/win/types.h"

constexpr DWORD SSF_SHOWEXTENSIONS = 0x00000002;

// The settings that SHGetSettings answers; only those named in its mask are written.
struct SHELLFLAGSTATE {
  UINT fShowAllObjects : 1;  // not answered
  UINT fShowExtensions : 1;  // file name extensions are shown
  UINT fRestFlags : 30;
};
using LPSHELLFLAGSTATE = SHELLFLAGSTATE*;

// Fills the settings that dwMask names (SSF_*) and leaves the rest as they were; a null
// record does nothing.
extern "C" KPLATFORM_API void SHGetSettings(LPSHELLFLAGSTATE lpsfs, DWORD dwMask);
