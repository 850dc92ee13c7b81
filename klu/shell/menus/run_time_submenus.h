// SPDX-License-Identifier: GPL-3.0-or-later
// Submenus filled each time they are about to open: the saved presets of the batch filter
// dialog and the colour labels. A module's menu holds each as one "PLACEHOLDER" item with a
// fixed command; its pop-up initialisation offers every opening submenu to both functions,
// and each fills only its own.
#pragma once

#include "platform/ui/menu.h"

// The filter presets' submenu: placeholder, first item (the last used settings) and preset i.
constexpr UINT ID_FILTER_PRESET_PLACEHOLDER = 10545;
constexpr UINT ID_FILTER_PRESET_LAST_USED = 3224;
constexpr UINT ID_FILTER_PRESET_FIRST = 3225;
constexpr int kMaxFilterPresetItems = 99;
// The colour labels' submenu: placeholder, first item (no label) and label i of the table.
constexpr UINT ID_COLOR_LABEL_PLACEHOLDER = 10123;
constexpr UINT ID_COLOR_LABEL_NONE = 1924;
constexpr UINT ID_COLOR_LABEL_FIRST = 1925;

// The key below the settings root where the batch filter dialog keeps its presets.
constexpr wchar_t kFilterPresetKey[] = L"Dialogs\\Filter2";

// Fills the menu with the last used settings and the stored presets sorted by name (case
// ignored); FALSE, leaving the menu alone, when it is not the presets' submenu.
BOOL FillFilterPresetMenu(HMENU menu);
// Fills the menu with "no label" and each named label of the label table; FALSE, leaving the
// menu alone, when it is not the labels' submenu.
BOOL FillColorLabelMenu(HMENU menu);
