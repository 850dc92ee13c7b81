// SPDX-License-Identifier: GPL-3.0-or-later
// The captions of the information panel's token and item rows, formatted for one item by
// the template engine: each row's token with its prompt ("{NAME#P#DO}"), all rows in one call.
#pragma once

#include <string>
#include <vector>

struct IKdaItem;

// The texts evaluated against the item in one template-engine call, each into a buffer of its
// capacity; every output is empty when the engine fails.
std::vector<std::wstring> FormatInfoTemplates(IKdaItem* item, const std::vector<std::wstring>& templates,
                                              const std::vector<size_t>& capacities, unsigned long flags);

// One caption per row of the field table (empty for group and caption rows, and for every
// row when the engine fails).
std::vector<std::wstring> FormatInfoPanelCaptions(IKdaItem* item);

// The caption as the settings list shows it: cut before its last colon, whole without one.
std::wstring CutBeforeLastColon(const std::wstring& caption);
