// SPDX-License-Identifier: GPL-3.0-or-later
// The offline archive as the main application calls it.
#pragma once

#include "kba/export.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

// Too little free disk space for a compaction.
constexpr HRESULT KDA_E_ARCHIVE_DISK_FULL = static_cast<HRESULT>(0xE0000485);

// 1: the archive's database engine is always built in.
extern "C" KBA_API BOOL KdaArchiveIsADOInstaled();
// Compacts the archive database of the full path, after moving every stored preview that
// decodes into a JPEG file beside it; run while no archive is open. E_INVALIDARG for an empty
// path; E_FAIL when the file is missing or a move fails (the database is then put back);
// 0xE0000485, nothing changed, when the disk has less than twice the file's size free.
extern "C" KBA_API HRESULT KdaArchiveADOCompactJetDatabase(void* reserved, const wchar_t* databasePath);
// Moves the previews: thumbnails to "<MED_ID>/<PRV_ID>.jpg", large previews to
// "<MED_ID>/<PRV_ID>.lp.jpg" in the archive folder, each then NULL in the database; previews
// that do not decode stay. One transaction; a failure rolls it back (written files stay).
extern "C" KBA_API HRESULT KdaArchiveExportPreviews(const wchar_t* databasePath, int quality);
