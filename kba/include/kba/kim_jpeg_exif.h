// SPDX-License-Identifier: GPL-3.0-or-later
// Changing the EXIF block of image files without touching their pictures: the orientation,
// the whole block with or without a new preview, the file's times from the capture time, and
// saving or rewriting a file with an image's metadata. Every rewrite goes through the safe
// replacement beside the file; the bytes of a JPEG's scan stay as they were.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_formats.h"
#include "platform/win/types.h"

class CExifData;
struct tagSTREAMCB;

// Patches, in the JPEG stream from its position, the orientation entry of the EXIF segment's
// first directory and the orientation digit of the XMP segment to `value` (1 to 8); the
// stream goes back to its position. 0 when the EXIF entry was patched; kKbaFailed when the
// file has no such entry (the XMP digit may still have been patched), kKbaBadArgument for a
// value outside 1 to 8, kKbaWrongFormat or a read or write error.
extern "C" KBA_API int KimStreamSetJpegOrientation(tagSTREAMCB* stream, int value);

// Sets the orientation (1 to 8) of a JPEG or TIFF file (`format_id` 0: told from the content):
// the entry is patched where the file has one, else the EXIF block is written anew with it.
// Nonzero on success.
extern "C" KBA_API int KimSetImageOrientation(const wchar_t* path, int orientation, UINT format_id);

// Writes the EXIF block into the JPEG file in place of its own; with a preview image the
// block's thumbnail is made anew from it (`flag` is reserved, 0). Nonzero on success.
extern "C" KBA_API int KbaExifJPGUpdateDataW(const wchar_t* path, const CExifData* exif, HIMAGE preview, int flag);

// Mode 0: a JPEG's EXIF block gets a new preview of the picture fitted into 320 x 240, its
// pixel size, a colour space (uncalibrated when it had none) and the components
// configuration; a TIFF file is loaded and saved again. Mode 1: a JPEG's EXIF block is
// written without preview. Other formats are left alone (1). Nonzero on success.
extern "C" KBA_API int KimUpdateExifPreviewW(const wchar_t* path, int mode);

// Sets the file's creation and last-write times to its EXIF date and time (item 13, the
// camera's local time) and reports the change. 1 also when the file cannot be loaded or has
// no such date; 0 when the times cannot be set.
extern "C" KBA_API int KimSetFileTimeAsInExifW(const wchar_t* path);

// With `on` 1 the image's EXIF thumbnail is left out when the image is saved; 0 puts it back.
extern "C" KBA_API void KimDisableExifPreviewSave(HIMAGE image, int on);

// Saves the image with its metadata into the file in the format and settings given. Nonzero
// on success.
extern "C" KBA_API int KimSaveImageWithExifW(HWND parent, const wchar_t* path, HIMAGE image,
                                             const tagKbaFormatInfo* settings);

// Writes the image's metadata records and its special data (the JPEG marker segments it
// carries) into the existing JPEG file at `path`: the file's marker segments other than the
// JFIF, EXIF, XMP, Photoshop, ICC and Adobe ones are replaced by the image's blocks. Other
// formats get the records only. `source` names the file the image came from (unused but for
// the caller's bookkeeping). Nonzero on success.
extern "C" KBA_API int KimWriteSpecialDataFile(const wchar_t* path, const wchar_t* source, HIMAGE image, HWND parent,
                                               void* reserved1, void* reserved2);
