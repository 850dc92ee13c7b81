// SPDX-License-Identifier: GPL-3.0-or-later
// Switching the floating-point rounding mode around float-heavy loops. The answered word is
// the rounding mode of <cfenv>; exception masks and denormal handling are never changed
// here, so restoring the rounding mode restores all the loops touched.
#include <cfenv>

#include "kba/kim_settings.h"

namespace {

unsigned SwitchRounding(int mode) {
  const unsigned previous = static_cast<unsigned>(std::fegetround());
  std::fesetround(mode);
  return previous;
}

}  // namespace

unsigned KimSetFPmodeToRounding() { return SwitchRounding(FE_TONEAREST); }

unsigned KimSetFPmodeToChop() { return SwitchRounding(FE_TOWARDZERO); }

void KimRestoreFPmode(unsigned mode) { std::fesetround(static_cast<int>(mode)); }
