// SPDX-License-Identifier: GPL-3.0-or-later
// The marker segments of JPEG files (APPn and COM segments, which hold metadata): backing them
// up into a file of their own and restoring them, removing chosen ones, and putting the EXIF
// segment in its place or removing it. Every rewrite of a photo goes through the safe
// replacement beside it and leaves the bytes from the start of the scan on unchanged.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim_codecs.h"
#include "platform/win/types.h"

// One segment as the marker dialogs list it.
struct tagJpegMarkerEntry {
  uint16_t code;        // the marker code, for example 0xFFE1
  uint32_t length;      // of the segment's data
  uint32_t offset;      // where the segment starts in its file
  int32_t state;        // restore: kJpegMarkerSame, kJpegMarkerChanged or kJpegMarkerMissing
  int32_t checked;      // nonzero: chosen
  char identifier[32];  // the first bytes of the data, up to a zero byte (at most 31)
};

// States of a backed-up segment against the photo.
inline constexpr int32_t kJpegMarkerSame = 0;     // the photo holds it unchanged
inline constexpr int32_t kJpegMarkerChanged = 1;  // the photo holds one of its kind with other data
inline constexpr int32_t kJpegMarkerMissing = 2;  // the photo holds none of its kind

// Writes the photo's metadata segments into the backup file: each segment (FF, marker code,
// 16-bit big-endian length counting itself, data), then FF FF FF FF. From a JPEG every
// segment before the scan whose marker is E0 or above is copied unchanged; from TIFF, PNG,
// camera RAW, DNG, HD Photo and JPEG XR files the EXIF, IPTC and XMP segments are built from
// the file's metadata (the terminator only when at least one segment was written). The
// backup is marked hidden and reported to the change journal. Nonzero on success; on failure
// an earlier backup stays as it was.
extern "C" KBA_API int KbaJPGMarkerBackupW(const wchar_t* photo, const wchar_t* backup);

// Puts the backed-up segments back. A JPEG with `all` nonzero gets every backed-up segment in
// place of its own metadata segments; with `all` 0 the dialogs library's choice dialog lists
// them and the chosen ones replace the photo's segments of their kind (or are added), which
// fails without that library. Other formats get the EXIF and IPTC blocks written into the file
// and the XMP packet into the side file "<name>.xmp". Nonzero on success.
extern "C" KBA_API int KbaJPGMarkerRestoreW(const wchar_t* photo, const wchar_t* backup, int all);

// Shows the dialogs library's removal dialog with the metadata segments of the first file of
// the double-zero-terminated list, then removes the segments of the chosen kinds (marker and
// identifier) from every listed file, calling `progress` (done, total, data) after each; a
// negative answer stops. Nonzero when the files were handled; 0 without the dialogs library,
// when the user cancelled or a file could not be rewritten.
extern "C" KBA_API int KbaJPGMarkerRemoveW(const wchar_t* paths, int count, KimProgressCallback progress, void* data);
// The same, telling which files could not be rewritten: `failed` (when given) holds `count`
// entries, each set to 1 for a listed file left unchanged because it could not be read or
// rewritten and 0 for the others (all 0 when the dialog was cancelled or a negative answer
// stopped before the file).
extern "C" KBA_API int KbaJPGMarkerRemoveCheckedW(const wchar_t* paths, int count, KimProgressCallback progress,
                                                  void* data, int* failed);

// Moves the EXIF segment to its expected place: first after SOI, or after a leading JFIF
// segment. A file that needs no change counts as success. Nonzero on success.
extern "C" KBA_API int KbaExifJPGMarkerPositionFixW(const wchar_t* path);

// Removes the EXIF data of a file: a JPEG file's EXIF segments; a TIFF file's EXIF tags of its
// first directory (camera, author, software and time texts, Windows texts, print settings) with
// the EXIF and GPS sub-directories, while the tags that describe the image, its IPTC, XMP and
// colour profile stay; a PNG file's EXIF chunks. A camera RAW file (DNG included) is never
// rewritten: its ".xmp" side file, where its metadata lives, loses its EXIF properties (EXIF,
// TIFF, auxiliary and CIPA schemas), and without side files it is refused. The side file of a
// file of another format is left alone (it may be a RAW sibling's). A file without EXIF data
// counts as success. 0 for other formats and on failure.
extern "C" KBA_API int KbaExifRemoveW(const wchar_t* path);
