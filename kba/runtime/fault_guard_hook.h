// SPDX-License-Identifier: GPL-3.0-or-later
// For tests of the fault classes only: a function that every fault guard calls, with its
// class, once it stands, so that a test can fault inside any guard of the library.
#pragma once

#include "kba/runtime.h"

namespace kba::runtime {

using FaultGuardHook = void (*)(Kba::EAVCode code);

// Sets the hook (null removes it) for the whole process.
void SetFaultGuardHook(FaultGuardHook hook);

}  // namespace kba::runtime
