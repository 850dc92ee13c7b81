// SPDX-License-Identifier: GPL-3.0-or-later
// The multimedia format lists: video and animation formats (ids 2001 to 2999) and sound
// formats (ids 3001 to 3999), each with an extension and a description, and the format of a
// file by its name and first bytes.
#pragma once

#include "kba/export.h"
#include "kba/kim_formats.h"
#include "platform/win/types.h"

extern "C" KBA_API WORD KNLACountImportFormats();
extern "C" KBA_API WORD KNLACountExportFormats();
extern "C" KBA_API WORD KNLSCountImportFormats();
extern "C" KBA_API WORD KNLSCountExportFormats();
// Copies the index-th record of the video or sound table; FALSE for an index out of range.
extern "C" KBA_API BOOL KNLAEnumerateImportFormats(int index, KimFormatEnumRecordA* record);
extern "C" KBA_API BOOL KNLAEnumerateExportFormats(int index, KimFormatEnumRecordA* record);
extern "C" KBA_API BOOL KNLSEnumerateImportFormats(int index, KimFormatEnumRecordA* record);
extern "C" KBA_API BOOL KNLSEnumerateExportFormats(int index, KimFormatEnumRecordA* record);
// Copies the record of a video or sound id; FALSE for any other id.
extern "C" KBA_API BOOL KNLGetFormatName(UINT id, KimFormatEnumRecordA* record);
// The multimedia format id of a file (name, then first bytes); 0 when none.
extern "C" KBA_API UINT KNLGetFormatFile(const char* path);
