// SPDX-License-Identifier: GPL-3.0-or-later
// Side files of an image that the media services export: the files named after an image that
// travel with it (the backup of its EXIF block, the XMP side-car of a RAW file, a camera's
// thumbnail file, the audio note, other files of the same name).
#pragma once

#include <string>
#include <vector>

#include "kba/export.h"
#include "platform/win/files.h"
#include "platform/win/types.h"

// Which kinds of side files to collect; a null selector means the first four.
struct tagKdaSideFileKinds {
  BOOL exifBackup;
  BOOL audioNote;
  BOOL xmpSideCar;
  BOOL thumbnailFile;
  BOOL sameNameFiles;
};

struct KdaSideFileEntry {
  std::wstring path;      // the full path; callers use only this
  WIN32_FIND_DATAW found; // the directory entry the search found
};

struct KdaSideFileList {
  std::vector<KdaSideFileEntry> entries;
};

// Appends the existing side files of the image. Nothing for a missing path or a folder.
KBA_API void KdaCollectSideFiles(const wchar_t* imagePath, KdaSideFileList* list, const tagKdaSideFileKinds* kinds);
// Removes later entries naming the same path as an earlier one; answers how many it removed.
KBA_API int RemoveDuplicateSideFiles(KdaSideFileList* list);
// Frees the entries of the list.
KBA_API void FreeSideFileEntries(KdaSideFileList* list);

