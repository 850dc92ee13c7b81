// SPDX-License-Identifier: GPL-3.0-or-later
// The layer between libtiff and the library's streams: libtiff handles that read and write
// through a tagSTREAMCB, libtiff's messages kept off the console, the private fields that the
// suite's TIFF files carry, and the signature test. The code tables live in tiff_codes.h.
//
// libtiff never prints and never stops the process: its warnings and errors are formatted into
// the calling thread's message record (TiffThreadMessages) and otherwise dropped. Failures reach
// the codecs only through libtiff's return values.
#pragma once

#include <tiffio.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "kba/formats/tiff_codes.h"

struct tagSTREAMCB;

// ---- Private fields ---------------------------------------------------------------------------
constexpr uint32_t kTiffTagJpgStream = 513;          // "JPGStream"
constexpr uint32_t kTiffTagJpgByteCount = 514;       // "JPGByteCount"
constexpr uint32_t kTiffTagExif = 34665;             // "ExifTag": the EXIF sub-directory
constexpr uint32_t kTiffTagGps = 34853;              // "GPSTag": the GPS sub-directory
constexpr uint32_t kTiffTagEPStandardId = 37398;     // "EPStandardID"
constexpr uint32_t kTiffTagPim = 50341;              // "PIMTag"
constexpr uint32_t kTiffTagSpecialData = 50776;      // "KELVOIFD": the suite's special-data block
constexpr uint32_t kTiffTagImageSourceData = 37724;  // "ImageSourceData"

// The eight definitions of the suite's fields: custom fields that may change after the
// directory was started and whose count is passed with the value (the 16-bit count of
// TIFF_VARIABLE or the 32-bit count of TIFF_VARIABLE2). libtiff keeps its own definitions of
// 34665 and 34853 (one-value sub-directory pointers) and 37724, and KimTIFFTagExtender leaves
// 513 and 514 to libtiff's old-style JPEG codec. Before a writer was opened libtiff reads the
// others as anonymous fields; readers take every count into a zero-initialised uint32_t, which
// serves a 16-bit and a 32-bit count alike.
extern const TIFFFieldInfo kTiffPrivateFields[8];
constexpr size_t kTiffPrivateFieldCount = 8;

// ---- Opening --------------------------------------------------------------------------------------
// The file name libtiff reports for a handle opened on a stream.
constexpr const char kTiffStreamFileName[] = "KIMVirtual";

// Binds libtiff to `stream` with `mode` ("ru" to read, "w+u" to write): the stream's own
// callbacks serve reading, writing, seeking and the size; closing the handle leaves the stream
// open (at an unspecified position). The stream pointer's low 32 bits are the handle's file
// descriptor. Answers null for a null stream or when libtiff refuses the stream.
TIFF* KimTIFFStreamOpen(tagSTREAMCB* stream, const char* mode);

// True when the bytes at the stream's position begin with "II" or "MM" and, unless `lenient`,
// the version 42 in that byte order. The position is restored; read errors give false.
bool KimIsTIFFStream(tagSTREAMCB* stream, bool lenient);

// ---- libtiff's messages -------------------------------------------------------------------------
// What libtiff said on this thread: counts and the latest text of each kind, formatted with the
// title "<module> Warning" or "<module> Error" ("TIFFLIB" when libtiff names no module).
struct TiffMessageRecord {
  uint32_t errors = 0;
  uint32_t warnings = 0;
  std::string lastError;
  std::string lastWarning;
};

// The calling thread's record; it collects messages until TiffResetThreadMessages.
const TiffMessageRecord& TiffThreadMessages();
void TiffResetThreadMessages();

// Routes libtiff's process-wide warning and error handlers into the thread records; done once,
// by every open through KimTIFFStreamOpen. Callers that use libtiff otherwise call it first.
void TiffInstallMessageHandlers();
