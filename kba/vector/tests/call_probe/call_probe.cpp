// SPDX-License-Identifier: GPL-3.0-or-later
// A small library beside the test programs whose functions the command provider's procedure
// call reaches: each answers what it was given, so a test sees the arguments arrive.
#include <cstdint>
#include <cstring>

#define CALL_PROBE_API extern "C" __attribute__((visibility("default")))

CALL_PROBE_API intptr_t CallProbeSum(intptr_t first, intptr_t second) { return first + second; }

CALL_PROBE_API intptr_t CallProbeLength(const char* text) { return static_cast<intptr_t>(strlen(text)); }

CALL_PROBE_API intptr_t CallProbeDigits(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e) {
  return (((a * 10 + b) * 10 + c) * 10 + d) * 10 + e;
}

CALL_PROBE_API intptr_t CallProbeUnlisted() { return 99; }
