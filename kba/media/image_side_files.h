// SPDX-License-Identifier: GPL-3.0-or-later
// Side files of an image: the files named after an image that travel with it (the backup of
// its EXIF block, the XMP side-car of a RAW file, a camera's thumbnail file, the audio note,
// other files of the same name), found from the image, and the images a side file belongs to.
#pragma once

#include <string>
#include <vector>

#include "kba/media_side_files.h"
#include "platform/win/files.h"
#include "platform/win/types.h"

// Appends the existing images that own the file at the path when it is a side file. With
// mayBeGone 0 an existing folder at the path is ignored.
void KdaCollectSideFileOwners(const wchar_t* path, KdaSideFileList* list, BOOL mayBeGone);
// The slot of an extension (without the dot, any case) in one of the owner tables, or -1.
enum class KdaSideFileTable { ExifBackup, XmpSideCar, ThumbnailFile, AudioByName, AudioByMetadata };
int KdaSideFileTableIndex(KdaSideFileTable table, const wchar_t* extension);
