// SPDX-License-Identifier: GPL-3.0-or-later
// The information reader of the formats whose stream reader does the work: it opens the file
// as a stream and asks the reader for the format, size and frame count only.
#pragma once

#include "kba/formats/codec_contract.h"

// Opens `path`, notes the file's length as `fileSize`, moves to `offset` and runs `reader`
// with KIMLOAD_FORMAT_INFO, KIMLOAD_SIZE and KIMLOAD_FRAME_COUNT. On success the record gets
// the width, height, bits per pixel and frame count (at least 1) that the reader found,
// `dataSize` 0 and the codec text `description_text`,
// and the answer is KIM_OLD_OK; a file that cannot be opened or that the reader refuses gives
// KIM_OLD_CANNOT_OPEN.
WORD KimStreamReaderFileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset, KimStreamReader reader,
                             UINT description_text);
// The same without the description, leaving what the reader found in `context` (its records
// freed).
WORD KimReadFileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset, KimStreamReader reader,
                     tagKimLoadContext& context);
// The same with the codec text that the reader's context names.
using KimDescriptionOf = UINT (*)(const tagKimLoadContext& context);
WORD KimStreamReaderFileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset, KimStreamReader reader,
                             KimDescriptionOf description_of);
