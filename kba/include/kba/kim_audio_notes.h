// SPDX-License-Identifier: GPL-3.0-or-later
// The audio note of an image: the sound file recorded with it.
#pragma once

#include "kba/export.h"
#include "platform/win/types.h"

// Writes the path of the image's audio note into `audioPath` (at most `length` characters).
// JPEG and TIFF images (".jpg", ".jpe", ".jps", ".jpeg", ".tif", ".tiff" in any case) name it
// in their EXIF block (RelatedSoundFile, a name in the image's folder): the buffer gets that
// path, or stays empty when the block names none; FALSE when the image cannot be read. Other
// files get the image's path with ".wav" in place of its extension, whether or not that file
// exists. FALSE for a null argument or a length of 0.
extern "C" KBA_API BOOL KimGetAssociatedAudioNameW(const wchar_t* imagePath, wchar_t* audioPath, UINT length);
