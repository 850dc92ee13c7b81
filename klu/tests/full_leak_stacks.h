// SPDX-License-Identifier: GPL-3.0-or-later
// For programs that start libgphoto2: the library runs the start-up code of its camera drivers,
// which keeps memory, in modules it unloads again, so only full stacks reach the library that
// the leak suppressions name. Included once per program.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
#endif
