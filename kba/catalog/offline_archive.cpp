// SPDX-License-Identifier: GPL-3.0-or-later
// The offline archive's entry points for the folder model. No archive manager exists yet, so
// no folder holds an archive.
#include "kba/offline_archive.h"

CKdaArchiveManager* KdaArchiveFindManager(tagKdaContext*, const wchar_t*) { return nullptr; }

ArchiveFolder* KdaArchiveCurrentFolder(CKdaArchiveManager*) { return nullptr; }

CKdaArchiveManager* KdaArchiveGetManagerObject(tagKdaContext*, const wchar_t*, PCIDLIST_ABSOLUTE) { return nullptr; }

HRESULT KdaArchiveCreateFolderSource(tagKdaContext*, CKdaArchiveManager* manager, ArchiveFolder* folder, void** out) {
  if (out) *out = nullptr;
  if (!manager || !folder || !out) return E_INVALIDARG;
  return E_OUTOFMEMORY;
}
