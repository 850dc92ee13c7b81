// SPDX-License-Identifier: GPL-3.0-or-later
// Reserved internal names that documents store ("@#!BASE_LAYER") and their display texts in the
// user's language, loaded from the engine's language module once and kept until freed.
#pragma once

#include "platform/com/hresult.h"

// The display text of a reserved name into *text: 0; 1 with *text null for a name that is not
// reserved or not known; E_INVALIDARG for a null pointer. The text stays the table's until
// reservedNameFreeTexts.
HRESULT reservedNameGetText(const char* name, const char** text);
// Frees every kept text; the next lookup loads its text again.
void reservedNameFreeTexts();
