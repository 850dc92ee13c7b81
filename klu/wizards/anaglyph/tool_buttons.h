// SPDX-License-Identifier: GPL-3.0-or-later
// The small tool buttons of the wizards' pages with the theme's 16-pixel icons: each dialog
// control becomes an owner-drawn button whose caption stays its tooltip and mnemonic; and the
// move that an arrow key asks of the picture the buttons nudge.
#pragma once

#include <cstddef>

#include "klu/browser/buttons/bitmap_button.h"

struct ToolIcon {
  UINT id;
  int icon;
};

// The zoom in, zoom out and fit icons of the theme's strip.
constexpr int kZoomInIcon = 70, kZoomOutIcon = 71, kFitIcon = 24;

// The move an arrow key asks for: left and up the negative steps, right and down the positive
// ones; false for another key.
bool ArrowKeyStep(WPARAM key, float horizontalStep, float verticalStep, float* dx, float* dy);

// Button i takes over control icons[i].id of the page and shows icons[i].icon.
void SetToolIcons(CWnd* page, CKBitmapButton* buttons, const ToolIcon* icons, size_t count);
