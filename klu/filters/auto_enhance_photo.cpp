// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/auto_enhance_photo.h"

#include "klu/filters/quick_fix_element.h"

int AutoEnhancePhoto(HIMAGE source, HIMAGE destination) {
  if (!source || !destination) return 0;
  CFE_QuickFix correction;
  sFilterProcessInfo info;
  info.sourceImage = source;
  HIMAGE target = destination;
  // The correction works in the destination when it has the source's form; otherwise it makes
  // a copy of its own, which is not the caller's and is dropped.
  if (correction.Process(source, &target, 1.0f, &info) != 0 && target != destination) KIMDeleteImage(target);
  return 0;
}
