// SPDX-License-Identifier: GPL-3.0-or-later
// The RWZ RAW library, an outside library that may lie beside the main program.
#pragma once

// 1 when the RWZ library ("rwz_sdk_s.dll", failing that "rwz_sdk.dll", as shared libraries
// librwz_sdk_s.so and librwz_sdk.so) lies in the folder of the running program, else 0.
int KimRwzLibraryPresent();
