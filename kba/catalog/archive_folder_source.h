// SPDX-License-Identifier: GPL-3.0-or-later
// The folder source of an archive folder: it lists the folder's subfolders and image rows
// under the folder's filter and sort order, and turns the archive's change notices into
// incremental updates.
#pragma once

#include "kba/catalog/archive_manager.h"
#include "kba/media/folder_source.h"

constexpr HRESULT KDA_E_ARCHIVE_FOLDER_GONE = static_cast<HRESULT>(0xE0000489);

// A new source for the folder, asked for `iid`; E_OUTOFMEMORY, E_INVALIDARG for null pieces.
HRESULT KdaArchiveCreateFolderSource(tagKdaContext* context, CKdaArchiveManager* manager, ArchiveFolder* folder,
                                     REFIID iid, void** source);
// The manager of the archive in a disk folder, with a reference added; null when it cannot be
// opened.
CKdaArchiveManager* KdaArchiveOpenForFolder(tagKdaContext* context, const wchar_t* folder, PCIDLIST_ABSOLUTE list);

// What a disk folder of the archive kind answers besides its browser folder: the folder source
// of the archive's top (E_FAIL when the archive cannot be opened) and, for IKdaArchive, the
// manager; E_NOINTERFACE otherwise.
HRESULT KdaArchiveBindFolder(tagKdaContext* context, const wchar_t* folder, PCIDLIST_ABSOLUTE list, REFIID iid,
                             void** object);
