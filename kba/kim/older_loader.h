// SPDX-License-Identifier: GPL-3.0-or-later
// The older file loader behind the older entry point, and the handle of its named mutex.
#pragma once

#include <cstdint>

#include "kba/formats/codec_contract.h"
#include "kba/kim_loading.h"

// Loads a file by UTF-8 path through the older file reader of its format, under the named
// mutex "KIMLoadImageMutex" (waiting at most 8 seconds); 0 when the mutex cannot be had, the
// format is unknown or has no older reader, or the reader fails. Sets no error.
HIMAGE KimLoadImageFileOld(HWND parent, const char* path, int32_t offset, uint32_t option, tagKimFileRecord* record,
                           int photo_cd_choice, KimOldProgressFunction progress);

// Closes the named mutex's handle; the bitmap core's stop calls it.
void KimCloseLoadImageMutex();
