// SPDX-License-Identifier: GPL-3.0-or-later
// The vector preview layer's format list: the vector and foreign document formats the suite
// knows, each with an id, an extension and a description, looked up by a file's name or its
// first bytes.
#pragma once

#include "kba/export.h"
#include "kba/kim_formats.h"
#include "platform/win/types.h"

// Entries of the import list (formats whose files the suite previews or opens) and of the
// export list.
extern "C" KBA_API WORD KVLCountImportFormats();
extern "C" KBA_API WORD KVLCountExportFormats();
// Copies the index-th entry of a list; FALSE for an index out of range or no record.
extern "C" KBA_API BOOL KVLEnumerateImportFormatsW(int index, KimFormatEnumRecord* record);
extern "C" KBA_API BOOL KVLEnumerateExportFormatsW(int index, KimFormatEnumRecord* record);
extern "C" KBA_API BOOL KVLEnumerateImportFormats(int index, KimFormatEnumRecordA* record);
extern "C" KBA_API BOOL KVLEnumerateExportFormats(int index, KimFormatEnumRecordA* record);
// The format id by the name's extension alone (the last matching row: ".kvd" is 1041); 0 when
// unknown or when the name before the extension is "*".
extern "C" KBA_API UINT KVLGetFormatFileNDAW(const wchar_t* path);
extern "C" KBA_API UINT KVLGetFormatFileNDA(const char* path);
// The format id by extension, wildcard names included; only "*" as a whole gives 0.
extern "C" KBA_API UINT KVLGetFormatFileExt(const char* path);
// The id by name, overridden by what the first bytes prove: a metafile (1010), an older
// drawing (1030), a vector document stream (1040).
extern "C" KBA_API UINT KVLGetFormatFile(const char* path);
// Loads the format's name for the shell into the cleared buffer; FALSE for an id that is not
// a vector format of the table.
extern "C" KBA_API BOOL KVLGetFormatNameForShell(UINT id, char* buffer, int length);
// TRUE for the formats that can only be previewed.
extern "C" KBA_API BOOL KVLIsPreviewOnlyFormat(UINT id);
// Reference-counted binding of the component engine and of the vector engine's module state
// for the vector preview store.
extern "C" KBA_API void KVLInitLibraries();
extern "C" KBA_API void KVLFreeLibraries();
