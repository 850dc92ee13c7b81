// SPDX-License-Identifier: GPL-3.0-or-later
// The zombie path and item: they stand for an object that no longer exists (a catalogue entry
// whose file is gone). The path answers as the lost path but never opens as a folder; its
// item shows the lost file's name and the generic file icon and is flagged as a zombie.
#pragma once

#include "kba/media/item_base.h"

inline constexpr CLSID CLSID_KluZombiePath = {
    0x89A49936, 0x4A4F, 0x4BD2, {0x81, 0xEE, 0x98, 0x4D, 0xC9, 0x1C, 0xAC, 0x71}};

// Makes a zombie path over the lost path. The result is cleared first; E_INVALIDARG for a
// missing pointer, E_OUTOFMEMORY.
HRESULT CreateZombiePath(IKluPath* path, IKluPath** out);
