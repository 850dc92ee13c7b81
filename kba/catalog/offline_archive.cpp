// SPDX-License-Identifier: GPL-3.0-or-later
// The offline archive's entry points for the folder model: the manager of the archive in a
// folder, its current top folder, and (in archive_folder_source.cpp) the folder source.
#include "kba/offline_archive.h"

#include "kba/catalog/archive_folder_source.h"
#include "kba/catalog/archive_manager.h"

CKdaArchiveManager* KdaArchiveFindManager(tagKdaContext* context, const wchar_t* folderPath) {
  CKdaArchiveManager* manager = KdaArchiveOpen(context, folderPath);
  if (manager) manager->AddRef();
  return manager;
}

ArchiveFolder* KdaArchiveCurrentFolder(CKdaArchiveManager* manager) {
  return manager ? manager->browseRoot() : nullptr;
}

CKdaArchiveManager* KdaArchiveGetManagerObject(tagKdaContext* context, const wchar_t* folderPath,
                                               PCIDLIST_ABSOLUTE list) {
  return KdaArchiveOpenForFolder(context, folderPath, list);
}
