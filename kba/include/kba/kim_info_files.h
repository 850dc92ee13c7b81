// SPDX-License-Identifier: GPL-3.0-or-later
// Metadata of image files by path: writing an image's metadata records into its file (or a
// copy of it) without re-encoding the picture, reading and writing the texts of a file, and
// reading the capture time of a file.
#pragma once

#include "kba/export.h"
#include "kba/kim_codecs.h"
#include "kba/kim.h"
#include "platform/win/types.h"

struct tagSTREAMCB;

// Writes the image's EXIF block, IPTC record and XMP packet into the existing file at `path`
// without touching its image data: a JPEG file gets new EXIF, XMP and Photoshop segments with every
// other byte copied as it is; a TIFF file keeps its bytes and gets a new first directory with the
// changed values; a PNG file gets its XMP chunk replaced. A record the image lacks leaves the
// file's block of that kind alone, except in HD Photo and JPEG XR files, whose XMP, EXIF, Make and
// Model are replaced as a whole by the image's. A camera RAW image (while side files are read; a
// DNG image while its side files are used) keeps its file as it is: its XMP packet replaces the
// "<name>.xmp" side file, and without a packet nothing is written; while side files are not read,
// a camera RAW file other than DNG is not written at all (kKbaUnsupported). The new content
// replaces the file only when it was written whole, so that a failure leaves the file as it was.
// Nonzero on success; 0 with the last error kKbaBadArgument (a null or invalid argument),
// kKbaCannotOpen (no such file, or it cannot be replaced), kKbaUnsupported (a format without
// metadata rewriting), kKbaFailed (a record does not fit its block), kKbaWriteError (the side file
// cannot be written) or the writer's error.
extern "C" KBA_API int KimInfoFlushW(HIMAGE image, const wchar_t* path);

// Texts and values of an image file as KimDetectImageExtensionsW hands them out. The texts
// are new[] arrays (null when the file has no such value) that
// KimFreeImageTextDescriptionStringsW frees.
struct KimImageTextDescriptionW {
  wchar_t* title;        // item 4
  wchar_t* author;       // item 5
  wchar_t* copyright;    // item 8
  wchar_t* item7;        // item 7
  wchar_t* description;  // item 6
  wchar_t* keywords;     // item 9: texts each ended by a zero, one more zero at the end
  FILETIME date_taken;   // item 12, the capture time; zero when the file has none
  int rating;            // item 91, 0 when the file has none
};

// Loads the metadata of the file at `path` and answers, as KimDetectImageExtensionsNDAW does
// for a loaded image, which kinds of metadata it carries; with a description record also its
// texts, capture time and rating. Null outputs are skipped. FALSE when the file cannot be
// loaded (the outputs cleared).
extern "C" KBA_API BOOL KimDetectImageExtensionsW(const wchar_t* path, int* text, int* camera, int* audio,
                                                  KimImageTextDescriptionW* description, int* item89, int* item92,
                                                  int* rating, int* gps, wchar_t* label, int label_length);
// Frees the texts of the record and clears it; a null record is allowed.
extern "C" KBA_API void KimFreeImageTextDescriptionStringsW(KimImageTextDescriptionW* description);

// What KimSetImageTextDataW writes.
constexpr int kKimTextAuthor = 0x01;          // item 5
constexpr int kKimTextCopyright = 0x02;       // item 8
constexpr int kKimTextTitle = 0x04;           // item 4
constexpr int kKimTextDescription = 0x08;     // item 6
constexpr int kKimTextKeywords = 0x10;        // item 9, replaced by the list
constexpr int kKimTextDateTaken = 0x20;       // item 12
constexpr int kKimTextKeywordsJoined = 0x40;  // item 9, the list merged into the file's keywords
constexpr int kKimTextRating = 0x80;          // item 91

// Loads the metadata of the file at `path`, sets the values that the flags choose (a null
// text with its flag set clears the value; keywords are texts each ended by a zero with one
// more zero at the end) and writes them into the file with KimInfoFlushW. Nonzero on success;
// 0 when the file cannot be loaded or its format cannot carry them.
extern "C" KBA_API int KimSetImageTextDataW(const wchar_t* path, const wchar_t* title, const wchar_t* author,
                                            const wchar_t* description, const wchar_t* copyright,
                                            const wchar_t* keywords, const FILETIME* date, int rating, int flags);
// The same with UTF-8 path and texts.
extern "C" KBA_API int KimSetImageTextData(const char* path, const char* title, const char* author,
                                           const char* description, const char* copyright, const char* keywords,
                                           const FILETIME* date, int rating, int flags);
// Writes the author (mask bit 1) and the copyright (mask bit 2) into the file; a null text
// clears the value. Nonzero on success.
extern "C" KBA_API BOOL KimSetAuthorAndCopyrightW(const wchar_t* path, int mask, const wchar_t* author,
                                                  const wchar_t* copyright);
// The capture time that the file's metadata holds (item 12), else the file's creation time;
// zero when the file cannot be found.
extern "C" KBA_API FILETIME KimInfoGetDateTimeCreatedW(const wchar_t* path);

// Copies the file of the format at the input stream's position to the output stream with the
// image's metadata written as KimInfoFlushW writes it (the picture's bytes copied as they are):
// formats 90 (JPEG), 30 and 180 (TIFF and DNG) and 100 (PNG; without an XMP packet in the
// image the copy has no XMP chunk). The progress callback and the
// window are not used. 0 when done; -1 (kKbaFailed) for another format id; -3
// (kKbaBadArgument) for a null stream or an invalid image; kKbaUnsupported for the HD Photo
// and JPEG XR ids (210, 290), whose metadata cannot be rewritten in place; otherwise the
// rewrite's error. The result is also the thread's last error.
extern "C" KBA_API int KimStreamCopyWithInfo(tagSTREAMCB* input, tagSTREAMCB* output, HIMAGE image, UINT format_id,
                                             HWND parent, KimProgressCallback progress, void* data);
