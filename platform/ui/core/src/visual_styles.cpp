// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/visual_styles.h"

// Reports that theming is off: no theme ever opens, and closing one simply succeeds.
extern "C" KPLATFORM_API BOOL IsAppThemed() { return FALSE; }

extern "C" KPLATFORM_API HTHEME OpenThemeData(HWND /*hwnd*/, LPCWSTR /*pszClassList*/) { return nullptr; }

extern "C" KPLATFORM_API HRESULT CloseThemeData(HTHEME /*hTheme*/) { return 0; }
