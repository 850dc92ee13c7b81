// SPDX-License-Identifier: GPL-3.0-or-later
// The texts that lists, choosers and the picture list show for a picture's transition, fit
// and pan-and-zoom codes, taken from the language module.
#pragma once

#include <span>

#include "platform/ui/afx/afxstr.h"
#include "platform/win/types.h"

// One family of transitions as choosers list it: the number of its caption and its codes.
struct SKmoTransitionFamily {
  UINT caption;
  int first;
  int last;
};

// Code 0: the name of "no transition"; codes 2 to 155: the transition's name, with group set
// preceded by its family's name and " - "; any other code: identifier, unchanged.
CString GetTransitionName(int code, const wchar_t* identifier, BOOL group);
// The name of fit code 1, 4 or 11; empty for any other code.
CString GetFitModeName(int code);
// The name of motion code 0 to 7 or 255 (custom); empty for any other code.
CString GetPanAndZoomModeName(int code);
// The 37 families in the order the transition chooser lists them; the first holds code 0 too.
std::span<const SKmoTransitionFamily> GetTransitionFamilies();
