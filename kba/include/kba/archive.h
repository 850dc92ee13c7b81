// SPDX-License-Identifier: GPL-3.0-or-later
// The offline archive as the main application calls it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kba/export.h"
#include "kba/kim.h"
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
// Copies the archive database `source` into `destination` (a file there is replaced) through
// SQLite's online backup, so that a database another process has open arrives whole as of one
// moment. E_INVALIDARG for an empty path; E_FAIL when the source is no database or the copy
// fails, the destination then as it was.
extern "C" KBA_API HRESULT KdaArchiveCopyDatabase(const wchar_t* source, const wchar_t* destination);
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

struct IKluPath;
struct KdaExtFilter;

// Status codes of the archive: no readable medium holds the path; another medium is there; the
// display name is taken; the archive is read-only; the medium is still absent after asking;
// the location belongs to another archive.
constexpr HRESULT KDA_E_ARCHIVE_NO_MEDIUM = static_cast<HRESULT>(0xE0000480);
constexpr HRESULT KDA_E_ARCHIVE_OTHER_MEDIUM = static_cast<HRESULT>(0xE0000481);
constexpr HRESULT KDA_E_ARCHIVE_NAME_TAKEN = static_cast<HRESULT>(0xE0000482);
constexpr HRESULT KDA_E_ARCHIVE_READ_ONLY = static_cast<HRESULT>(0xE0000483);
constexpr HRESULT KDA_E_ARCHIVE_MEDIUM_ABSENT = static_cast<HRESULT>(0xE0000484);
constexpr HRESULT KDA_E_ARCHIVE_FOREIGN_PATH = static_cast<HRESULT>(0xE0000487);

// The scan of a medium was cancelled by its progress callback; nothing was added.
constexpr HRESULT KDA_S_ARCHIVE_CANCELLED = static_cast<HRESULT>(0x20000400);

// One folder of a medium being described: the root is named by the whole path given, every
// other folder by its own name.
struct tagKdaArchiveFolderNode {
  std::wstring name;
  int32_t included = 1;   // the folder goes into the archive
  int32_t takeFiles = 1;  // and its files with it
  std::vector<tagKdaArchiveFolderNode> children;  // in listing order
  int32_t fileCount = 0;  // files that count (all, or those passing the filter of a recount)
};

// A medium described before it is added.
struct tagKdaArchiveMediumInfo {
  DWORD volumeSerialNumber = 0;
  std::wstring volumeLabel;
  std::wstring suggestedName;  // empty when there is none
  int32_t mediumType = 0;      // 1 removable, 2 fixed, 3 remote, 4 optical, 5 RAM disk
  tagKdaArchiveFolderNode root;
  int32_t folderTotal = 0;     // included folders
  int32_t fileTotal = 0;       // files of included folders that take theirs
  int32_t alreadyArchived = 0; // a medium of the same type, serial number and path is archived
};

// The state of a scan handed to its progress callback; the image and name live for the call.
struct tagKdaArchiveProgress {
  uint64_t user;
  int32_t folderTotal;
  int32_t foldersDone;
  int32_t fileTotal;
  int32_t filesDone;
  HIMAGE preview;
  const wchar_t* fileName;
  float elapsedSeconds;
  float filesPerSecond;
  float secondsRemaining;
  DWORD startTick;
};
// Nonzero cancels the scan.
using KdaArchiveProgressCallback = BOOL (*)(tagKdaArchiveProgress* progress);

// The size and encoding of one kind of stored preview: a box, the block format (90 JPEG, 0 an
// uncompressed picture) and the encoder's quality.
struct tagKdaArchivePreviewSpec {
  int32_t maxWidth;
  int32_t maxHeight;
  int32_t format;
  int32_t quality;
};

// What to add: the medium as described, under a free display name.
struct tagKdaArchiveAddMedium {
  const wchar_t* displayName = nullptr;  // required; 259 characters are kept
  int32_t recount = 0;                   // count the tree again through the filter first
  int32_t prune = 0;                     // the recount leaves out folders without files
  tagKdaArchiveMediumInfo* info = nullptr;
  const KdaExtFilter* filter = nullptr;  // none: every file
  const tagKdaArchivePreviewSpec* thumbnail = nullptr;     // none: no thumbnails
  const tagKdaArchivePreviewSpec* largePreview = nullptr;  // none: no large previews
  int32_t createTimeFromMetadata = 0;
  int32_t modifyTimeFromMetadata = 0;
  KdaArchiveProgressCallback progress = nullptr;
  uint64_t user = 0;
  int32_t eject = 0;            // eject a removable or optical medium afterwards
  int32_t previewsAsFiles = 0;  // previews as JPEG files beside the database
};

// {C7A1322C-3DBD-49C4-88B1-89AD95B4E8E4}
inline constexpr IID IID_IKdaArchive = {0xC7A1322C, 0x3DBD, 0x49C4, {0x88, 0xB1, 0x89, 0xAD, 0x95, 0xB4, 0xE8, 0xE4}};

// The archive as the browser uses it. Calls come from the owning thread of the archive's media
// context; another thread gets the context's thread error.
struct IKdaArchive : IUnknown {
  // S_OK when the archive can only be read, S_FALSE when it is writable.
  virtual HRESULT IsReadOnly() = 0;
  // A new string with the database path, freed with CoTaskMemFree; null and S_FALSE while
  // closed; E_INVALIDARG for a null out pointer.
  virtual HRESULT GetDatabasePath(wchar_t** path) = 0;
  // Every keyword name as a multi-string (each name ends with a zero, one more zero ends the
  // list) in name order, freed with CoTaskMemFree; null and S_FALSE when there is none.
  virtual HRESULT GetKeywordList(wchar_t** list) = 0;
  // The archive folder's own disk location / the archive location of the all-images folder.
  // E_UNEXPECTED while closed.
  virtual HRESULT GetRootPath(IKluPath** path) = 0;
  virtual HRESULT GetAllImagesPath(IKluPath** path) = 0;
  // Describes the medium holding the path (any thread): its type, serial number, label, a
  // suggested name and the folder tree below the path; with `prune` folders without files
  // anywhere below them are left out (the root stays). 0xE0000480 when no medium holds it.
  virtual HRESULT CreateMediumInfo(const wchar_t* path, BOOL prune, tagKdaArchiveMediumInfo** info) = 0;
  virtual HRESULT FreeMediumInfo(tagKdaArchiveMediumInfo* info) = 0;
  // Counts the tree again with only the files whose extension passes the filter (none: all).
  // 0xE0000481 when another medium holds the path now.
  virtual HRESULT RecountMediumInfo(tagKdaArchiveMediumInfo* info, BOOL prune, const KdaExtFilter* filter) = 0;
  // Adds the medium with its folders, images, previews, authors, keywords and descriptions
  // as one change: a failure or a cancel (KDA_S_ARCHIVE_CANCELLED) leaves the archive as it
  // was. 0xE0000482 when the name is taken, 0xE0000483 when the archive is read-only.
  virtual HRESULT AddMedium(const tagKdaArchiveAddMedium* request) = 0;
  // The number of media; their MED_IDs in display-name order up to the capacity (the rest -1);
  // a new string (CoTaskMemFree) with a medium's display name, E_INVALIDARG for no medium.
  virtual HRESULT GetMediumCount(int32_t* count) = 0;
  virtual HRESULT GetMediumIds(int32_t* ids, int32_t capacity) = 0;
  virtual HRESULT GetMediumName(int32_t mediumId, wchar_t** name) = 0;
  // The MED_ID of the medium that holds an archive location of this archive (-1 and a failure
  // when none does: a location outside the archive or its top folders).
  virtual HRESULT FindMediumOfPath(IKluPath* path, int32_t* mediumId) = 0;
  // Deletes the medium with its folders, images, keyword links and previews.
  virtual HRESULT RemoveMedium(int32_t mediumId) = 0;
  // Drops the large previews of every medium / of one, in the database and as files.
  virtual HRESULT RemoveAllLargePreviews() = 0;
  virtual HRESULT RemoveLargePreviews(int32_t mediumId) = 0;

 protected:
  ~IKdaArchive() = default;
};
