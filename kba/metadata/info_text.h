// SPDX-License-Identifier: GPL-3.0-or-later
// Display names of metadata items and display texts of their values. The texts live in the
// support library's resource module: item names at kInfoNameTextBase + id, value words from
// kInfoValueTextBase on.
#pragma once

#include <string>

#include "kba/metadata/info_items.h"

constexpr UINT kInfoNameTextBase = 20000;
constexpr UINT kInfoValueTextBase = 20300;

// The display text of a value of an item; `flags` are the descriptor's request flags
// (kInfoFlagShortText, kInfoFlagWholeNumber, kInfoFlagNoUnit). Empty when the value has none.
std::wstring InfoDisplayText(uint32_t id, uint8_t format, uint16_t flags, const InfoValue& value,
                             const std::wstring& separator);
