// SPDX-License-Identifier: GPL-3.0-or-later
// The colour picker dialog that the editor's tools and the colour buttons open: for now the
// platform's colour dialog, fully open, starting from the colour, with custom colours kept for
// the session.
#pragma once

#include "platform/win/types.h"

// TRUE and the chosen colour when the user confirms; FALSE, with the colour untouched, on
// cancel (and without a colour to start from).
BOOL PickColorDialog(HWND owner, COLORREF* colour);
BOOL ColorPickerDialog(HWND window, COLORREF& colour);
