// SPDX-License-Identifier: GPL-3.0-or-later
// Side files of an image: the files named after an image that travel with it (the backup of
// its EXIF block, the XMP side-car of a RAW file, a camera's thumbnail file, the audio note,
// other files of the same name), found from the image, and the images a side file belongs to.
#pragma once

#include <string>
#include <vector>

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
void KdaCollectSideFiles(const wchar_t* imagePath, KdaSideFileList* list, const tagKdaSideFileKinds* kinds);
// Appends the existing images that own the file at the path when it is a side file. With
// mayBeGone 0 an existing folder at the path is ignored.
void KdaCollectSideFileOwners(const wchar_t* path, KdaSideFileList* list, BOOL mayBeGone);
// Removes later entries naming the same path as an earlier one; answers how many it removed.
int RemoveDuplicateSideFiles(KdaSideFileList* list);
// Frees the entries of the list.
void FreeSideFileEntries(KdaSideFileList* list);

// The slot of an extension (without the dot, any case) in one of the owner tables, or -1.
enum class KdaSideFileTable { ExifBackup, XmpSideCar, ThumbnailFile, AudioByName, AudioByMetadata };
int KdaSideFileTableIndex(KdaSideFileTable table, const wchar_t* extension);
