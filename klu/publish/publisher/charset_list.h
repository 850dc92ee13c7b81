// SPDX-License-Identifier: GPL-3.0-or-later
// A list of the character sets that a font's face offers, as the calendar's text dialogs show
// it: each entry the set's display name with the set as its item data.
#pragma once

#include <string>

#include "klu/controls/fonts/font_combo.h"
#include "platform/gdi/text.h"
#include "platform/win/types.h"

// The display name of a character set, or its number when it has none.
std::wstring CharSetDisplayName(BYTE charset);
// Empties the combo box and fills it with the sets of the font's face (none when the face is
// not installed).
void FillCharSetList(HWND combo, const LOGFONTW& font);
// The entry that shows the set's display name; -1 when none does.
int FindCharSetEntry(HWND combo, BYTE charset);
// Fills the combo box with the sets of the font list's selected font (none without a
// selection) and selects the set's entry, or none.
void ShowCharSetsOfSelectedFont(CFontCombo& fonts, HWND combo, BYTE charset);
// After a change of font: refills the combo box for the newly selected font, keeping the set
// chosen before (the user's default when none was) where the font offers it, else the user's
// default set, else the first entry.
void KeepCharSetOfSelectedFont(CFontCombo& fonts, HWND combo);
