// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one filter element on an image through the real page loop, as a chain of one element
// over an in-memory item does.
#pragma once

#include "kba/kim.h"
#include "kba/kim_pages.h"
#include "klu/filters/filter_base.h"
#include "klu/filters/filter_file_object.h"

// The element's result for `source` (borrowed; with `alpha` as its transparency when given):
// a new reference to the target, freed by the caller, or 0 when the element failed. With
// `mask` the target's transparency mask comes back too (a new reference, or 0).
inline HIMAGE RunElement(CFilterBaseClass& element, HIMAGE source, HIMAGE alpha = 0, HIMAGE* mask = nullptr) {
  CFilterFileObject file;
  file.InitFromImage(source, 0, nullptr, 0, 0, 1);
  if (alpha != 0) file.SetWorkMask(KIMCreateImageFrom(alpha, 1));
  if (element.ApplyToImage(&file, 0, nullptr, nullptr) == 0) return 0;
  if (mask != nullptr) *mask = file.GetTargetMask() != 0 ? KIMCreateImageFrom(file.GetTargetMask(), 1) : 0;
  return file.GetTarget() != 0 ? KIMCreateImageFrom(file.GetTarget(), 1) : 0;
}
