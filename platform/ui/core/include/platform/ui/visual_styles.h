// SPDX-License-Identifier: GPL-3.0-or-later
// Visual styles: the desktop here has none, so applications draw their classic look in the
// system colours (or their own schemes).
#pragma once

#include "platform/win/export.h"
#include "platform/win/types.h"

using HTHEME = void*;

// FALSE: no visual style is active.
extern "C" KPLATFORM_API BOOL IsAppThemed();
// No theme data for any class: null.
extern "C" KPLATFORM_API HTHEME OpenThemeData(HWND hwnd, LPCWSTR pszClassList);
// S_OK for null (what OpenThemeData answers).
extern "C" KPLATFORM_API HRESULT CloseThemeData(HTHEME hTheme);
