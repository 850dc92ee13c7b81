// SPDX-License-Identifier: GPL-3.0-or-later
// The record of the information panel's display modes under a registry key: one integer per
// row that is not a group header, named after the row's token (token rows) or "ID" and the
// decimal id (item rows and the caption row). A missing value, or one that is not a display
// mode, reads as the row's default mode.
#pragma once

#include <string>

struct InfoPanelField;

// The registry value name of a row's display mode.
std::wstring InfoPanelModeValueName(const InfoPanelField& field);

void LoadInfoPanelDisplayModes(const wchar_t* key);
void SaveInfoPanelDisplayModes(const wchar_t* key);
// Every row's display mode becomes its default mode.
void ResetInfoPanelDisplayModes();
