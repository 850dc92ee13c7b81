// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/float_mode.h"

#include <xmmintrin.h>

namespace {

// The vector unit's flush-to-zero and denormals-are-zero bits.
constexpr unsigned kFlushToZero = 0x8000;
constexpr unsigned kDenormalsAreZero = 0x0040;

}  // namespace

IplFloatingPointScope::IplFloatingPointScope() : saved_control_(_mm_getcsr()) {
  std::feholdexcept(&saved_);  // saves the state, clears the flags and masks every exception
  std::fesetround(FE_TONEAREST);
  _mm_setcsr(_mm_getcsr() & ~(kFlushToZero | kDenormalsAreZero));
}

IplFloatingPointScope::~IplFloatingPointScope() {
  std::fesetenv(&saved_);
  _mm_setcsr(saved_control_);
}
