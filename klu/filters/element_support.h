// SPDX-License-Identifier: GPL-3.0-or-later
// Small pieces the filter elements share: the whole-page rectangle, the copy of a page into its
// target, palettes carried over, rounding, and progress over several steps of an element.
#pragma once

#include "kba/kim.h"
#include "kba/kim_codecs.h"
#include "klu/filters/filter_base.h"
#include "klu/filters/filter_helpers.h"
#include "platform/win/types.h"

// (0, 0, width - 1, height - 1).
RECT WholePage(HIMAGE image);

// The source's pixels copied into *target when both have one width, height and depth: 0.
// Otherwise *target becomes a full copy of the source (the image it held is the caller's): 1.
int CopyIntoTarget(HIMAGE source, HIMAGE* target);

// Pictures of 8 bits per pixel or less of one depth: the target's colour table becomes the
// source's (2 to the power of the depth entries). Others are left.
void CopySmallPalette(HIMAGE source, HIMAGE target);

// Rounded to the nearest integer, halves away from zero.
int RoundHalfAway(double value);

// An element's progress over `steps` steps: the operations of step k get Callback() and Data(),
// which report their (done, total) as (done + total x (k - 1), total x steps) to the element's
// progress function.
class CElementSteps {
 public:
  CElementSteps(CFilterBaseClass& element, int steps);
  // Enters step k (from 1).
  void Enter(int step) { record_.pass = step; }
  // Reports (step, steps) between steps; false when the answer is negative (the element stops).
  bool Check(int step);
  KimProgressCallback Callback() const { return record_.callback ? ForwardProgress : nullptr; }
  void* Data() { return &record_; }

 private:
  sFilterProgressRecord record_;
};
