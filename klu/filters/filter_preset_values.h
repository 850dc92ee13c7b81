// SPDX-License-Identifier: GPL-3.0-or-later
// What a filter preset may hold, by what its elements declare: a chain preset ("Dialogs\Filter2")
// holds one key per element, named by its position and the element's UID ("002 Unsharp"); a
// preset of one filter (its settings key) holds that element's values in the preset's own key.
// An element's values are its position (the key's default value, text), "Enabled" (a number)
// and the parameters of its default tables in their types (numbers, floats as text, texts), and
// the byte blocks of the elements that keep them; each value within a bounded size. A preset
// file's import writes nothing else.
#pragma once

#include <string>

#include "platform/win/registry.h"

// Whether a preset of the group `type` (its settings key below the settings root) may hold the
// value in the key `subkey` below the preset's own key (empty: the preset's key itself).
bool IsFilterPresetValue(const std::wstring& type, const std::wstring& subkey, const kp::RegistryValueWrite& value);
