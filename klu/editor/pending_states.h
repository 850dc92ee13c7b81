// SPDX-License-Identifier: GPL-3.0-or-later
// The states in which the editor holds something pending, each with the commands it allows.
#pragma once

#include "platform/win/types.h"

enum class EKluPendingState {
  kNone,           // nothing restricted
  kFilterDialog,   // the live filter dialog: the common commands only
  kViewingOnly,    // the map dialog or a print job through the view: zoom, pan and the displays
  kGradualFilter,  // the gradual filter's pending result
  kPasteImage,     // a floating picture
  kPasteText,      // a floating text
  kPasteSymbol,    // a floating symbol
  kDroste,         // a Droste shape worked on in its window
};

// Whether the command may run in the state: its own commands and, except while only viewing,
// the common ones.
bool IsCommandAllowedIn(EKluPendingState state, UINT id);
// The mask display mode a command chooses (0 none, 1 over the picture, 2 inverted, 3 the mask
// alone); -1 for another command.
int MaskModeOfCommand(UINT id);
