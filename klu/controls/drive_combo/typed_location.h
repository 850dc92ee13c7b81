// SPDX-License-Identifier: GPL-3.0-or-later
// The location a text typed into the location chooser names.
#pragma once

#include <string>

#include "kba/folder_items.h"
#include "platform/com/unknown.h"

// The location a typed text names, resolved against `base` (null or empty: none): a catalogue
// query as typed ("index://"), a group of quoted folders ('*"a"+"b"'), an existing folder, or
// else a full-text query of the words. Null when a path-shaped text names no folder. The text
// only ever names a location: nothing is run or opened on its behalf.
kp::ComPtr<IKluPath> LocationFromTypedText(const std::wstring& text, const wchar_t* base);
