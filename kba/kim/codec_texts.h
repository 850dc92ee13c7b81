// SPDX-License-Identifier: GPL-3.0-or-later
// Texts of the codecs (compression names and the like), loaded from the support library's
// resource module when the bitmap core starts.
#pragma once

#include "platform/win/types.h"

// Loads every codec text afresh; a text missing from the resource module stays empty.
void KimLoadCodecTexts();
// The text of a codec string id, at most 49 characters; empty for an id that is not a codec
// text and before the first start.
const wchar_t* KimGetCodecText(UINT id);
