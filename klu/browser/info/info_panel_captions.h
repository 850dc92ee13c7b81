// SPDX-License-Identifier: GPL-3.0-or-later
// The captions of the information panel's token and item rows, formatted for one item by
// the template engine: each row's token with its prompt ("{NAME#P#DO}"), all rows in one call.
#pragma once

#include <string>
#include <vector>

struct IKdaItem;

// One caption per row of the field table (empty for group and caption rows, and for every
// row when the engine fails).
std::vector<std::wstring> FormatInfoPanelCaptions(IKdaItem* item);

// The caption as the settings list shows it: cut before its last colon, whole without one.
std::wstring CutBeforeLastColon(const std::wstring& caption);
