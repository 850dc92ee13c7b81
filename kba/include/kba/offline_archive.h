// SPDX-License-Identifier: GPL-3.0-or-later
// The offline archive as the folder model binds it: the manager of the archive whose database
// lies in a folder, and the folder source over one of its archive folders. The catalogue
// service makes them; until it does, every folder answers that it holds no archive.
#pragma once

#include "kba/export.h"
#include "kba/media_context.h"
#include "platform/com/guid.h"
#include "platform/shell/idlist.h"
#include "platform/win/types.h"

class CKdaArchiveManager;
class ArchiveFolder;

// The interface id under which a file-system path hands out its folder's archive manager.
inline constexpr IID IID_KdaArchiveManager = {
    0xC7A1322C, 0x3DBD, 0x49C4, {0x88, 0xB1, 0x89, 0xAD, 0x95, 0xB4, 0xE8, 0xE4}};

// The manager whose database file lies in the folder, with one reference for the caller, or
// null when there is none.
KBA_API CKdaArchiveManager* KdaArchiveFindManager(tagKdaContext* context, const wchar_t* folderPath);
// The manager's current archive folder, or null.
KBA_API ArchiveFolder* KdaArchiveCurrentFolder(CKdaArchiveManager* manager);
// The same manager with one reference for the caller, or null.
KBA_API CKdaArchiveManager* KdaArchiveGetManagerObject(tagKdaContext* context, const wchar_t* folderPath,
                                                       PCIDLIST_ABSOLUTE list);
// The folder source of an archive folder into *out: E_INVALIDARG without a manager, a folder
// or out, E_OUTOFMEMORY.
KBA_API HRESULT KdaArchiveCreateFolderSource(tagKdaContext* context, CKdaArchiveManager* manager,
                                             ArchiveFolder* folder, void** out);
