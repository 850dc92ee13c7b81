// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap core's own calls of the format lookup and of the image information, for the
// loading, saving and file operations.
#pragma once

#include <cstdint>

#include "kba/formats/codec_contract.h"
#include "kba/kim_formats.h"

// The format of a path's extension (exported as KIMGetFormatFileNDAW): 0 for a null path, a
// file-name part "*", an unknown extension or a camera RAW format that is not recognised yet.
UINT KimFormatFromExtension(const wchar_t* path);

// Fills the record without loading pixels; 1 on success, else 0. `photo_cd_choice` is the
// resolution choice handed to the Photo CD information reader.
int KimGetInfoFile(const wchar_t* path, int32_t offset, tagKimFileInfo* info, int spare, int photo_cd_choice);

// Runs the information reader of a format on the prepared record; answers its code
// (KIM_OLD_OK on success), or KIM_OLD_WRONG_FORMAT for a format without one or a reader that
// failed unexpectedly.
WORD KimGetFileInfoByFormat(tagKimFileRecord* record, const wchar_t* path, int32_t offset, UINT format_id);
