// SPDX-License-Identifier: GPL-3.0-or-later
// The small tool buttons of the wizards' pages with the theme's 16-pixel icons: each dialog
// control becomes an owner-drawn button whose caption stays its tooltip and mnemonic.
#pragma once

#include <cstddef>

#include "klu/browser/buttons/bitmap_button.h"

struct ToolIcon {
  UINT id;
  int icon;
};

// The zoom in, zoom out and fit icons of the theme's strip.
constexpr int kZoomInIcon = 70, kZoomOutIcon = 71, kFitIcon = 24;

// Button i takes over control icons[i].id of the page and shows icons[i].icon.
void SetToolIcons(CWnd* page, CKBitmapButton* buttons, const ToolIcon* icons, size_t count);
