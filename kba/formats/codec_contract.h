// SPDX-License-Identifier: GPL-3.0-or-later
// The contract between the bitmap core's format dispatch and the image codecs: the load
// context a stream reader fills, the record of the older row-by-row forms, the codec result
// codes, the signatures of the entry roles and the table that finds a codec's entry points by
// format id. The format ids, load flags, codes of the format settings and the progress callback,
// which callers use too, are in the public kba/kim_codecs.h.
//
// Every stream reader follows the same rules: it remembers the stream position on entry,
// answers kKbaWrongFormat at once for a foreign signature, reads only its headers when
// `flags` is exactly KIMLOAD_FORMAT_INFO, and seeks back to the remembered position whenever
// it ends without an image. Every stream reader and writer stores its result as the calling
// thread's error code, success included (KimRunStreamCodec does both the catching and the
// storing).
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <new>

#include "kba/kba_error.h"
#include "kba/kim.h"
#include "kba/kim_codecs.h"
#include "platform/win/types.h"

struct tagSTREAMCB;
struct tagKbaFormatInfo;
class CExifData;
class CGifData;
class PhotoInfo;
struct KimXMPData;
class KimMakerNoteList;

// ---- Codec results --------------------------------------------------------------------------
// Stream readers and writers answer a KbaError value, or 1 for success without an image.
constexpr int32_t kKimCodecNoImage = 1;

// Older codes of the information readers and the row-by-row path forms.
constexpr WORD KIM_OLD_OK = 0;
constexpr WORD KIM_OLD_CANNOT_OPEN = 1;     // or no source is set
constexpr WORD KIM_OLD_WRONG_FORMAT = 2;    // or an unsupported variant
constexpr WORD KIM_OLD_READ_ERROR = 3;      // or a truncated file
constexpr WORD KIM_OLD_NO_MEMORY = 4;
constexpr WORD KIM_OLD_CANNOT_CREATE = 5;
constexpr WORD KIM_OLD_WRITE_ERROR = 6;     // or unsupported for writing
constexpr WORD KIM_OLD_CANCELLED = 8;

// variantBits after a row-by-row load: the reader changed the palette while loading.
constexpr int16_t kKimPaletteChangedWhileLoading = 0x80;

// ---- Load context -----------------------------------------------------------------------------
// An object that a codec attaches to a context and that the context destroys with itself.
class KimCodecData {
 public:
  virtual ~KimCodecData() = default;
};

// The dispatch zeroes it, sets `flags` (and, for previews, the wanted size) and hands it to a
// stream reader, which fills the rest as the flags ask. Everything attached belongs to the
// context until the dispatch takes it; the rest is freed with KimFreeLoadContextData.
struct tagKimLoadContext {
  uint32_t flags;
  int32_t formatId;           // KIMLOAD_FORMAT_INFO
  int32_t width;              // in: wanted preview width; out (KIMLOAD_SIZE): width in the file
  int32_t height;             // as width
  double xResolution;         // KIMLOAD_SIZE; 0 when the file states none
  double yResolution;
  int32_t resolutionUnit;     // 0 none, 1 per inch, 2 per centimetre, 3 per metre
  int32_t bitsPerPixel;       // KIMLOAD_SIZE: as stored in the file
  int32_t frameCount;         // KIMLOAD_FRAME_COUNT
  HIMAGE image;               // KIMLOAD_PIXELS or a preview
  int32_t entryIndex;         // in with KIMLOAD_ENTRY_INDEX; out: the entry loaded
  CExifData* exif;            // KIMLOAD_EXIF
  KimCodecData* codecData;
  PhotoInfo* iptc;            // KIMLOAD_IPTC
  KimXMPData* xmp;            // KIMLOAD_XMP
  wchar_t* iccProfileName;    // all of KIMLOAD_METADATA; new[] by the reader
  KimMakerNoteList* makerNotes;  // KIMLOAD_EXIF; read from `exif` by the dispatch when left null
  int32_t iccState;           // all of KIMLOAD_METADATA: 3 with an embedded profile
  uint32_t infoBits;          // bit 0 MCU-aligned JPEG, 1 FlashPix, 2 the suite's APP14, 3 16-bit samples
  uint32_t compression;       // KIMLOAD_FORMAT_INFO: KIM_COMPRESSION_*
  double quality;             // KIMLOAD_FORMAT_INFO: 0 when none
  int32_t colourKind;         // KIMLOAD_FORMAT_INFO: KIM_COLOUR_*
  uint32_t formatFlags;       // KIMLOAD_FORMAT_INFO: KIM_FORMATFLAG_*
  int32_t subsampling;        // KIMLOAD_FORMAT_INFO: bit 0 horizontal 2:1, bit 1 vertical 2:1
};
// Stores a record that a reader found in a field of the load context, freeing the one it
// replaces; a null record leaves the field as it was.
template <typename T>
void KimReplaceContextRecord(T*& field, std::unique_ptr<T> record) {
  if (!record) return;
  delete field;
  field = record.release();
}

// ---- Record of the older row-by-row forms ----------------------------------------------------
struct tagKimFileRecord;

struct KimPaletteEntry {
  BYTE red;
  BYTE green;
  BYTE blue;
};

// Loading: receives one row (layout below) and its index counted from the top; answers
// KIM_OLD_OK to go on or KIM_OLD_CANCELLED.
using KimRowSink = WORD (*)(tagKimFileRecord* record, const BYTE* row, int32_t row_from_top);
// Saving: fills the buffer with the row whose index is counted from the top; answers
// KIM_OLD_OK or KIM_OLD_CANCELLED.
using KimRowSource = WORD (*)(tagKimFileRecord* record, BYTE* row, int32_t row_from_top);
// The per-row callback of the older path forms.
using KimRowCallback = void (*)();

// Rows through rowSink and rowSource have the layout of the image that the older loader
// creates from `bitsPerPixel`: 1 bit, 4 bits (2 to 4), 8 bits (5 to 8), 24 bits (9 to 24) or
// 32 bits; blue, green, red per pixel; padded to 4 bytes.
struct tagKimFileRecord {
  wchar_t description[64];    // the format and its variant, zero-terminated
  int32_t width;
  int32_t height;             // always positive
  int16_t bitsPerPixel;       // as stored
  int16_t variantBits;        // 0x40 run-length or interlaced; 0x80 after a load: palette changed
  uint32_t saveOption;        // the saving caller's option word
  int16_t saveQuality;
  int16_t backgroundIndex;
  int32_t fileSize;
  int32_t dataSize;           // 0 when the codec does not state it
  KimPaletteEntry palette[256];
  int16_t localPalette;
  KimRowSink rowSink;
  KimRowSource rowSource;
  int16_t frameCount;         // 1 by default
  int16_t gifBlocks;
  int16_t resolutionSelection;
  int16_t imageIndex;
  int16_t rotation;
  int16_t sourceBitsPerPixel; // depth of the rows rowSource delivers
  CExifData* exif;
  CGifData* gifData;
  int16_t xDpi;
  int16_t yDpi;
  void* rowUser;              // the dispatch's own data for rowSink and rowSource; codecs leave it alone
};

// A resolution in an image's unit (1 per inch, 2 per centimetre, 3 per metre) as the whole
// pixels per metre that BMP and PNG headers store: 0 for another unit or a value that is not
// positive, and at most the largest int32, which is all their fields hold.
int32_t KimPixelsPerMetre(uint32_t unit, double value);
// The same in full: the row buffers of this library's readers and writers have this length,
// so rows wider than 64 KiB are not cut.
int64_t KimFileRecordRowLength(int32_t width, int32_t bits_per_pixel);
// Depth of the image that the older loader creates for a stored depth: 1, 4, 8, 24 or 32.
int32_t KimFileRecordImageDepth(int32_t bits_per_pixel);

// Copies the record's first `entries` palette colours into a colour table.
void KimRecordPaletteToTable(const tagKimFileRecord& record, RGBQUAD* table, int entries);

// ---- Entry roles ------------------------------------------------------------------------------
// Information by path: fills the record; answers an older code.
using KimInfoReader = WORD (*)(tagKimFileRecord* record, const wchar_t* path, DWORD offset);
// Older load by path (UTF-8); the record was filled by the information reader and has rowSink.
using KimPathLoader = WORD (*)(tagKimFileRecord* record, const char* path, DWORD offset, KimRowCallback per_row);
// Older save by path (UTF-8); the record describes the image and has rowSource.
using KimPathSaver = WORD (*)(tagKimFileRecord* record, const char* path, KimRowCallback per_row);
// Reader from a stream: 0 or 1 on success, a negative KbaError otherwise.
using KimStreamReader = int32_t (*)(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                                    void* user);
// Writer to a stream, given the effective settings; each codec takes from them what it needs.
using KimStreamWriter = int32_t (*)(tagSTREAMCB* stream, HIMAGE image, const tagKbaFormatInfo* settings,
                                    KimProgressCallback progress, void* user);

// The entry points of one format id; a role the format lacks is null.
struct KimCodecEntries {
  int32_t formatId;
  KimInfoReader info;
  KimPathLoader load;
  KimPathSaver save;
  KimStreamReader read;
  KimStreamWriter write;
};

// The entry points of a format id, or null for an id without codec.
const KimCodecEntries* KimFindCodecEntries(int32_t format_id);

// ---- Running a codec --------------------------------------------------------------------------
// The integer exception a codec raises with its result code; KimRunStreamCodec turns it into
// the return value at the codec's single exit.
struct KimCodecFailure {
  int32_t code;
};
[[noreturn]] inline void KimFail(int32_t code) { throw KimCodecFailure{code}; }

// Stores `code` as the calling thread's error code and answers it.
int32_t KimFinishStreamCodec(int32_t code);

// Runs a stream reader's or writer's body (which answers its result), turns a raised code,
// a failed allocation (kKbaOutOfMemory) or any other exception (kKbaCodecFailure) into the
// result, and stores the result as the thread's error code.
template <typename Body>
int32_t KimRunStreamCodec(Body&& body) noexcept {
  int32_t code = kKbaCodecFailure;
  try {
    code = body();
  } catch (const KimCodecFailure& failure) {
    code = failure.code;
  } catch (const std::bad_alloc&) {
    code = kKbaOutOfMemory;
  } catch (...) {
    code = kKbaCodecFailure;
  }
  return KimFinishStreamCodec(code);
}

// Reports progress; true when the caller asked to stop. A null callback never stops.
inline bool KimProgressStops(KimProgressCallback progress, int done, int total, void* user) {
  return progress && progress(done, total, user) < 0;
}
