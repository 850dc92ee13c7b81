// SPDX-License-Identifier: GPL-3.0-or-later
// Image formats of the bitmap core: the format ids, the lists of formats offered for opening
// and saving, the format of a file from its name and its content, image information without
// pixels, the save-format settings of an image and the file-name tests for camera RAW files,
// EXIF-capable files and side files.
//
// No function lets an exception out; lookups answer 0 for an unknown format.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_format_ids.h"
#include "platform/win/types.h"

struct tagSTREAMCB;

// ---- Records ------------------------------------------------------------------------------
// A format as the open and save lists offer it: extension (".jpg"), format id and the
// format's name from the resource module.
struct KimFormatEnumRecord {
  wchar_t extension[16];
  UINT format_id;
  wchar_t name[76];
};

// The narrow (UTF-8) form of KimFormatEnumRecord.
struct KimFormatEnumRecordA {
  char extension[16];
  UINT format_id;
  char name[76];
};

// The save-format settings of an image.
struct tagKbaFormatInfo {
  UINT format_id;           // 0 = none
  UINT compression;         // 0 to 25, a code of the compression table
  double quality;           // 1 to 100
  UINT mode;                // the colour kind (KIM_COLOUR_*): as read, or as a writer is to write
  UINT flags;               // bit 0: prefer the settings stored in the image
  UINT chroma_subsampling;  // 0 to 3
  UINT reserved;            // zero; never touched
};
static_assert(sizeof(tagKbaFormatInfo) == 32);

// What KIMGetInfoFileW tells about a file without loading its pixels.
struct tagKimFileInfo {
  UINT format_id;
  wchar_t compression[64];
  int32_t width;
  int32_t height;
  UINT bits_per_pixel;
  UINT file_size;
  UINT image_data_size;
  UINT page_count;
  UINT rotation;  // display rotation in degrees
};

// ---- Format lists and names ---------------------------------------------------------------
// Entries of the lists of formats offered for opening and for saving (0 before the start).
extern "C" KBA_API WORD KIMCountImportFormats();
extern "C" KBA_API WORD KIMCountExportFormats();
// Copy the list's entry at `index` into the record and answer 1; a bad index or a null record
// answer 0 and leave the record untouched. The narrow forms take the index as 16-bit signed.
extern "C" KBA_API int KIMEnumerateImportFormatsW(int index, KimFormatEnumRecord* record);
extern "C" KBA_API int KIMEnumerateExportFormatsW(int index, KimFormatEnumRecord* record);
extern "C" KBA_API int KIMEnumerateImportFormats(int index, KimFormatEnumRecordA* record);
extern "C" KBA_API int KIMEnumerateExportFormats(int index, KimFormatEnumRecordA* record);
// Writes the extension under which a writable format is saved (".jpg" for JPEG) into a buffer
// of 256 characters and answers 1; for a format that cannot be saved the buffer is emptied
// and the answer is 0.
extern "C" KBA_API int GetFormatExtension(UINT format_id, wchar_t* extension);
// Writes the format's name for the shell into the buffer (always terminated) and answers 1;
// 0 for an unknown id. The buffer is cleared first.
extern "C" KBA_API int KIMGetFormatNameForShell(UINT format_id, char* buffer, int size);
// Bytes of one DIB row: (width x bits + 31) / 32 x 4, the bits taken as 16-bit signed.
extern "C" KBA_API int KIMCalcScanBytes(int width, int bits_per_pixel);
// 1 when images are drawn through Video for Windows; that path does not exist here, so 0.
extern "C" KBA_API int KIMUseVFW();

// ---- Format from a file name or its content -----------------------------------------------
// The format of a file name's extension (case-insensitive); 0 for a name part "*", an
// unknown extension, and for camera RAW formats before the library has started (RWZ: only
// when its library lies beside the program).
extern "C" KBA_API UINT KIMGetFormatFileNDAW(const wchar_t* path);
// The format of an extension among the described formats, without the RAW gate; 0 for the
// path "*" or an unknown extension. The narrow form takes a UTF-8 path.
extern "C" KBA_API UINT KIMGetFormatFileExtW(const wchar_t* path);
extern "C" KBA_API UINT KIMGetFormatFileExt(const char* path);
// The extension's format, corrected by the ten bytes of the file at the offset.
extern "C" KBA_API UINT KIMGetFormatFileOffsetW(const wchar_t* path, int32_t offset);
// Corrects *format_id (the guess) by the signature in the ten bytes at the offset; 0 when
// the file cannot be read.
extern "C" KBA_API void KimCheckFormatSignature(UINT* format_id, const wchar_t* path, int32_t offset);
// The format that the stream readers recognise from the stream's position: only the reader of
// `format_id` when it is not 0, else every probed reader in turn. 0 when none does.
extern "C" KBA_API UINT KimDetectFormat(UINT format_id, tagSTREAMCB* stream);
// The format of a file at the offset as the readers recognise it, else its extension's
// format. Last error: -100 when the file cannot be opened (result 0), else 0.
extern "C" KBA_API UINT KimGetFileFormatW(const wchar_t* path, int32_t offset);

// ---- Information without pixels -----------------------------------------------------------
// Fill the record from the file's headers and answer 1; 0 when the file cannot be described.
extern "C" KBA_API int KIMGetInfoFileW(const wchar_t* path, tagKimFileInfo* info);
extern "C" KBA_API int KIMGetInfoFileOffsetW(const wchar_t* path, int32_t offset, tagKimFileInfo* info);

// ---- Settings of an image -------------------------------------------------------------------
// Stores the six settings in the image and answers 1; 0 for an invalid image.
extern "C" KBA_API int KbaSetFormatInfo(HIMAGE image, const tagKbaFormatInfo& info);
// Reads the six settings back and answers 1 (the subsampling reads 0 unless preserving it is
// switched on); 0 for an invalid image. The reserved field is left alone.
extern "C" KBA_API int KbaGetFormatInfo(HIMAGE image, tagKbaFormatInfo& info);
// The compression value of the older save calls for a compression code; 1 for an unknown code.
extern "C" KBA_API UINT KbaGetCompressionOld(UINT code);

// ---- File-name tests (case-insensitive, by the text after the name's last dot) --------------
extern "C" KBA_API int IsDigitalCameraRaw(UINT format_id);
extern "C" KBA_API int IsDigitalCameraRawByName(const wchar_t* path);
extern "C" KBA_API int IsExifCompatibleByNameForRead(const wchar_t* path);
// JPEG, TIFF, HD Photo, JPEG XR and PNG names; camera RAW names while XMP data are read
// (KimGetReadFromAdobeXMP).
extern "C" KBA_API int IsExifCompatibleByNameForReadAndWrite(const wchar_t* path);
// Camera RAW files may have an XMP side-car file.
extern "C" KBA_API int KimCanHaveExternalXMP(const wchar_t* path);
// Writes the name of the side file `index` (0 voice note ".wav", 1 XMP side-car ".xmp" for
// RAW files only, 2 EXIF backup ".exifbak" appended) into the buffer and answers the next
// index, or 0 after the last one or on failure. Walk 0, 1, 2 ... until 0 comes back.
extern "C" KBA_API int KimGetSupportFileName(int index, const wchar_t* path, wchar_t* buffer, int length);
