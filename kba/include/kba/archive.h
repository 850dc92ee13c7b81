// SPDX-License-Identifier: GPL-3.0-or-later
// The offline archive as the main application calls it.
#pragma once

#include "kba/export.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"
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

// The event an archive item fires at its host when it needs its medium: the data is the
// medium's IKdaMountMedium, valid during the call. The host shows the medium's name, label
// and archived path, and mounts it at the root the user inserted.
constexpr int32_t KDA_EVENT_ARCHIVE_MEDIUM_WANTED = 402;

// {D0313877-5A50-40C1-A03B-A8FC71F96E59}
inline constexpr IID IID_IKdaMountMedium = {0xD0313877, 0x5A50, 0x40C1, {0xA0, 0x3B, 0xA8, 0xFC, 0x71, 0xF9, 0x6E, 0x59}};

// An archived medium the user is asked to bring in. Strings are new copies, freed with
// CoTaskMemFree; E_INVALIDARG for a null out pointer, E_OUTOFMEMORY when no copy can be made.
struct IKdaMountMedium : IUnknown {
  // The medium's root path when it was archived.
  virtual HRESULT GetPath(wchar_t** path) = 0;
  virtual HRESULT GetVolumeLabel(wchar_t** label) = 0;
  virtual HRESULT GetDisplayName(wchar_t** name) = 0;
  virtual HRESULT GetVolumeSerialNumber(DWORD* serial) = 0;
  // Mounts the medium at the path (its archived path when null): S_OK; S_FALSE when it is
  // mounted already; E_FAIL when no volume holds the path; 0xE0000481 when the volume there
  // is another medium.
  virtual HRESULT Mount(const wchar_t* path) = 0;
  // S_OK when the medium is mounted, S_FALSE when not.
  virtual HRESULT IsMounted() = 0;

 protected:
  ~IKdaMountMedium() = default;
};
