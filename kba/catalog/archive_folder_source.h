// SPDX-License-Identifier: GPL-3.0-or-later
// The folder source of an archive folder: it lists the folder's subfolders and image rows
// under the folder's filter and sort order, and turns the archive's change notices into
// incremental updates.
#pragma once

#include "kba/catalog/archive_manager.h"
#include "kba/media/folder_source.h"
#include "kba/offline_archive.h"

constexpr HRESULT KDA_E_ARCHIVE_FOLDER_GONE = static_cast<HRESULT>(0xE0000489);

// The manager of the archive in a disk folder, with a reference added; null when it cannot be
// opened.
CKdaArchiveManager* KdaArchiveOpenForFolder(tagKdaContext* context, const wchar_t* folder, PCIDLIST_ABSOLUTE list);

