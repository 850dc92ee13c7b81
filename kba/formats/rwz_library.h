// SPDX-License-Identifier: GPL-3.0-or-later
// The RWZ RAW library, an outside library that may lie beside the main program. It is a
// Windows library that this platform never loads: the reader and the decompressor answer that
// it is not present.
#pragma once

#include <cstdint>

#include "kba/formats/codec_contract.h"
#include "kba/kim_raw.h"

// 1 when the RWZ library ("rwz_sdk_s.dll", failing that "rwz_sdk.dll", as shared libraries
// librwz_sdk_s.so and librwz_sdk.so) lies in the folder of the running program, else 0.
int KimRwzLibraryPresent();

// Unloads the library when it was loaded; it never is.
void KimFreeRwzLibrary();

// The stream reader of format 260: kKbaUnsupported (the library is missing), the stream where
// it was.
int32_t KimLoadRWZFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user);
