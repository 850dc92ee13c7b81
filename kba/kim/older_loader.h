// SPDX-License-Identifier: GPL-3.0-or-later
// The older file loader behind the older entry point, and the handle of its named mutex.
#pragma once

#include <cstdint>

#include "kba/formats/codec_contract.h"
#include "kba/kim_loading.h"

// Loads a file by UTF-8 path through the older information and file readers of its format, under the named
// mutex "KIMLoadImageMutex" (waiting at most 8 seconds); 0 when the mutex cannot be had, the
// format is unknown or has no older reader, or the reader fails. Sets no error.
HIMAGE KimLoadImageFileOld(HWND parent, const char* path, int32_t offset, uint32_t option, tagKimFileRecord* record,
                           int photo_cd_choice, KimOldProgressFunction progress);

// Runs the row-by-row reader of the format on a record that its information reader filled and
// whose rowSink is set, between the file-sync read hooks and with no current stream; its
// older code, or KIM_OLD_WRONG_FORMAT for a format without one or a reader that failed
// unexpectedly.
WORD KimLoadFileByFormat(tagKimFileRecord* record, const char* path, int32_t offset, UINT format_id,
                         KimRowCallback per_row);

// The whole image of KIMLoadImageW(nullptr, path, nullptr, 0, 0), except that a JPEG file is
// decoded at the coarsest of its reader's reduced scales (1/2, 1/4, 1/8) that still gives more
// pixels than `wanted` in both directions (so that drawing it smaller loses nothing); a zero
// size, or another format, is loaded whole.
HIMAGE KimLoadImageAtLeastW(const wchar_t* path, SIZE wanted);

// False after a stream reader's result that the older readers must not retry: a cancel, no
// image data (an empty file or a size the file cannot hold) and a size beyond the limit.
bool KimOlderReadersMayRetry(int32_t stream_result);

// Read the first bytes at the stream's position and set the format id to 110 for the suite's
// own bitmap format ("KelvoBMI"), 40 for BMP ("BM"); other bytes leave it as it was. The
// stream's position is kept.
void KimSniffOleStreamFormat(WORD* format, IStream* stream);
void KimSniffCallbackStreamFormat(WORD* format, tagSTREAMCB* stream);

// Closes the named mutex's handle; the bitmap core's stop calls it.
void KimCloseLoadImageMutex();
