// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a layout's parts in the item tests.
#pragma once

#include "klu/browser/items/browser_item.h"

// The first part of the kind as an inclusive rectangle, or -99 on every side when none.
inline RECT PartRect(const klu::browser::CKluBrowserItem& item, int kind) {
  RECT rect{-99, -99, -99, -99};
  item.GetPartRect(kind, rect);
  return rect;
}

inline bool HasPart(const klu::browser::CKluBrowserItem& item, int kind) { return PartRect(item, kind).left != -99; }
