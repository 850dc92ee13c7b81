// SPDX-License-Identifier: GPL-3.0-or-later
// The vector preview layer's format list: the vector and foreign document formats the suite
// knows, each with an id, an extension and a description, looked up by a file's name.
#pragma once

#include "kba/export.h"
#include "kba/kim_formats.h"
#include "platform/win/types.h"

// Entries of the import list (formats whose files the suite previews or opens).
extern "C" KBA_API WORD KVLCountImportFormats();
// Copies the index-th entry of the import list; FALSE for an index out of range or no record.
extern "C" KBA_API BOOL KVLEnumerateImportFormatsW(int index, KimFormatEnumRecord* record);
// The format id by the name's extension alone (the last matching row: ".kvd" is 1041); 0 when
// unknown or when the file name is "*".
extern "C" KBA_API UINT KVLGetFormatFileNDAW(const wchar_t* path);
// TRUE for the formats that can only be previewed.
extern "C" KBA_API BOOL KVLIsPreviewOnlyFormat(UINT id);
