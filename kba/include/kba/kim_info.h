// SPDX-License-Identifier: GPL-3.0-or-later
// Metadata items: one numbered value of an image's metadata (title, keywords, capture time,
// GPS position...), read and written through one descriptor whatever record (EXIF, IPTC or
// XMP) holds it.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/win/types.h"

// Value types (the low byte of the type word).
enum : uint8_t {
  kInfoTypeNone = 0,
  kInfoTypeText = 1,       // wide text in the caller's buffer
  kInfoTypeInteger = 2,    // 32-bit integer inline
  kInfoTypeFloat = 3,      // 32-bit float inline
  kInfoTypeRational = 4,   // unsigned rational inline (numerator, denominator)
  kInfoTypeSRational = 5,  // signed rational inline
  kInfoTypeFileTime = 6,   // FILETIME inline
  kInfoTypeTextList = 7,   // wide texts, each ended by a zero, one more zero at the end
  kInfoTypeBlock = 9,      // bytes in the caller's buffer
  kInfoTypeGPS = 11,       // GPSCoordinate in the caller's buffer
};

// The descriptor of one metadata value.
struct InfoItemDetails {
  uint32_t id;     // item id, 1 to 185
  uint32_t size;   // in: bytes of the caller's buffer; out: bytes the value needs
  uint8_t type;    // value type (see above)
  uint8_t format;  // display format: the high byte of the type word
  uint16_t flags;
  union {
    int32_t integer;
    float real;
    struct {
      uint32_t numerator;
      uint32_t denominator;
    } rational;
    FILETIME time;
    BYTE bytes[8];
  } value;
};
static_assert(sizeof(InfoItemDetails) == 20);

// A GPS position on one axis: degrees, minutes and seconds as unsigned rationals, then the
// hemisphere letter ('N', 'S', 'E' or 'W') as a 32-bit value. 28 bytes.
struct GPSCoordinate {
  uint32_t degrees_numerator;
  uint32_t degrees_denominator;
  uint32_t minutes_numerator;
  uint32_t minutes_denominator;
  uint32_t seconds_numerator;
  uint32_t seconds_denominator;
  uint32_t reference;
};
static_assert(sizeof(GPSCoordinate) == 28);

// Flags of a descriptor as the reading functions fill them (the low byte); the high bits are
// requests that the caller sets for the display text and that are passed on unchanged.
enum : uint16_t {
  kInfoFlagPresent = 0x0001,       // the value was found
  kInfoFlagNotAvailable = 0x0002,  // the item has no value
  kInfoFlagBuffered = 0x0004,      // the value lives in a caller buffer of `size` bytes
  kInfoFlagShortText = 0x0100,     // display text: the short (yes/no) wording
  kInfoFlagWholeNumber = 0x1000,   // display text: rounded to a whole number
  kInfoFlagNoUnit = 0x2000,        // display text: without the unit word (or the f/ of an F-number)
};

// Flags that GetInfoFormatSpecification reports for an item.
enum : int {
  kInfoSpecReadOnly = 0x0001,
  kInfoSpecNotCached = 0x0002,  // a run-time value that the cache block leaves out
};

// The first and last item ids, and the range of the custom fields.
constexpr uint32_t kInfoFirstItem = 1;
constexpr uint32_t kInfoLastItem = 185;
constexpr uint32_t kInfoFirstCustomField = 109;
constexpr uint32_t kInfoLastCustomField = 172;
constexpr int kInfoMaxCustomFields = 64;

// The storage description of an item: its value type, display format, flags (above) and the
// size of an inline value (0 for values in a caller buffer). FALSE for an unknown id; null
// outputs are skipped.
extern "C" KBA_API BOOL GetInfoFormatSpecification(uint32_t id, int* type, int* format, int* flags, int* size);

// Reads one item of the image's metadata. The caller sets id and, for values in a buffer,
// size (the buffer's bytes). Inline values (types 2 to 6) come back in details->value; text,
// lists, byte blocks and GPS coordinates are copied into `buffer` (a text is cut to the
// buffer; other values must fit). Without a buffer only type, size and flags are filled
// (flags kInfoFlagPresent | kInfoFlagBuffered). Nonzero when the item has a value; 0 with
// flags kInfoFlagNotAvailable when it has none.
extern "C" KBA_API int KimInfoGetDataValue(HIMAGE image, void* buffer, InfoItemDetails* details);
// Sets one item in the image's metadata records (not in the file), converting the value to
// the item's type; every record that maps the item receives it (an image without such a
// record gets one). Inline types (2 to 6) take their value from details->value. A null value
// with size 0 and a buffered type (or type 0) removes the item, as does a blank text or an
// empty list. Item 173 with the value 1 re-encodes the IPTC texts as UTF-8. Nonzero on success.
extern "C" KBA_API int KimInfoSetDataValue(HIMAGE image, const void* value, InfoItemDetails* details);
// Nonzero when the image has its metadata container.
extern "C" KBA_API int KimHasInfo(HIMAGE image);
// (Re)builds the image's metadata container over its EXIF, IPTC and XMP records. Nonzero on
// success.
extern "C" KBA_API int KimInfoInitDataAccessContainer(HIMAGE image);

// Which record is read first (1 EXIF, 2 IPTC, 4 XMP; others answer 0) and which ones are
// written (only 7, all of them).
extern "C" KBA_API int KimInfoSetPrimarySourceRead(int source);
extern "C" KBA_API int KimInfoGetPrimarySourceRead();
extern "C" KBA_API int KimInfoSetPrimarySourceWrite(int target);
extern "C" KBA_API int KimInfoGetPrimarySourceWrite();

// The display name of an item (for a custom field its label). Returns the length plus one;
// with a null buffer the size needed. 0 for an id outside the table and for a custom field
// that is not defined (the buffer then holds an empty text).
extern "C" KBA_API int KimInfoGetIDAsStringW(uint32_t id, wchar_t* buffer, int capacity);
// The display text of a value read before (value: the caller's buffer for buffered types,
// else null), lists joined with the separator. Returns the length plus one (with a null buffer
// the size needed), 0 when the value has no text. A text longer than the buffer is cut.
extern "C" KBA_API int KimInfoGetDetailsAsStringW(const InfoItemDetails* details, const void* value, wchar_t* buffer,
                                                  int capacity, wchar_t separator);
extern "C" KBA_API int KimInfoGetDetailsAsStringExW(const InfoItemDetails* details, const void* value, wchar_t* buffer,
                                                    int capacity, const wchar_t* separator);
// Joins a list of texts (each ended by a zero, one more zero at the end) with the separator
// into the buffer (cut to its capacity). Returns the length plus one; with a null buffer the
// size needed.
extern "C" KBA_API int KimInfoGetWcharsAsWchar(const wchar_t* list, wchar_t* buffer, int capacity,
                                               const wchar_t* separator);
// Orders two values: a null record before a present one, different ids by id (the higher id
// first), the same id by value (texts in logical order, numbers by value, times by time).
extern "C" KBA_API int KimInfoCompareDetails(const InfoItemDetails* a, const void* buffer_a, HIMAGE image_a,
                                             const InfoItemDetails* b, const void* buffer_b, HIMAGE image_b);

// A colour label: its name (the text written as the label) and its colour.
struct sLabelInfo {
  wchar_t name[64];
  COLORREF color;
};
constexpr int kInfoMaxLabels = 10;

// With a null table sets *count to the number of defined labels (those before the first
// entry with an empty name); with a table copies the first min(*count, 10) entries and leaves
// *count alone. FALSE for a null count and, with a table, a count of 0 or less.
extern "C" KBA_API BOOL KimInfoGetLabelInfo(int* count, sLabelInfo* table);
extern "C" KBA_API BOOL KimInfoGetDefaultLabelInfo(int* count, sLabelInfo* table);
// Replaces the current table by the first min(count, 10) entries (the rest become empty).
// FALSE for a negative count or a null table with a count.
extern "C" KBA_API BOOL KimInfoSetLabelInfo(int count, const sLabelInfo* table);
// The colour of the label whose name equals `name` without regard to case, or
// static_cast<COLORREF>(-1).
extern "C" KBA_API COLORREF KimInfoGetLabelColor(const wchar_t* name);

// Field kinds of a custom field definition (sXMPCustomFieldsInfo::type).
enum : int {
  kCustomFieldText = 1,
  kCustomFieldInteger = 2,
  kCustomFieldReal = 3,
  kCustomFieldDateTime = 6,
  kCustomFieldTextSeq = 7,
  kCustomFieldDate = 9,
  kCustomFieldLangAlt = 10,
  kCustomFieldBool = 12,
};
constexpr int kCustomFieldMandatory = 0x0001;  // sXMPCustomFieldsInfo::flags

// The definition of a custom field (ids 109 to 172).
struct sXMPCustomFieldsInfo {
  wchar_t label[64];
  char prefix[32];
  char namespace_uri[256];
  char property[128];
  wchar_t choices[1024];  // predefined values separated by ";", empty for free text
  int type;               // kCustomField...
  int flags;              // kCustomFieldMandatory
};

// Sets where the custom fields file is (null: custominfo.xml beside the program) and reads it
// when `reload` is set, when the path changed or when no file was read yet.
extern "C" KBA_API void KimSetCustomInfoXMLPath(const wchar_t* path, int reload);
// The path of the custom fields file, or null before the first KimSetCustomInfoXMLPath.
extern "C" KBA_API const wchar_t* KimGetCustomInfoXMLPath();
// Fills the definition of a defined custom field and answers 1; 0 (the record cleared) for an
// undefined field or an id outside 109 to 172.
extern "C" KBA_API int KimInfoGetXMPCustomFieldsInfo(uint32_t id, sXMPCustomFieldsInfo& info);

// From the image's loaded metadata: *text when a text item (4 to 8, 41) holds non-blank text;
// *camera when item 16, 17, 19, 21 or 27 is present; *audio when item 1 is positive or the
// voice-note file of `path` exists; *item89 and *item92 when those items are positive;
// *rating item 91; *gps when items 82 and 83 are present; `label` item 107 (at most
// label_length characters with the terminator). Outputs are cleared first; null outputs are
// skipped. Returns 1.
extern "C" KBA_API int KimDetectImageExtensionsNDAW(HIMAGE image, int* text, int* camera, int* audio, void* description,
                                                    int* item89, int* item92, int* rating, const wchar_t* path,
                                                    int* gps, wchar_t* label, int label_length);

// Reads items 21, 17, 19, 20, 16, 12, 13, 35 and 36 and writes them back, so that each value
// reaches every record of the image.
extern "C" KBA_API void KbaInfoRewriteCaptureValues(HIMAGE image);

// The cache block of an image's metadata. With a null buffer *size becomes the block's size;
// with a buffer of *size bytes the block is written (*size becomes its length). The block is
// built from every cacheable item 1 to 185 and kept with the image until
// KimInfoDestroyCacheData. Nonzero on success.
extern "C" KBA_API int KimInfoGetCacheData(HIMAGE image, BYTE* buffer, int* size);
extern "C" KBA_API void KimInfoDestroyCacheData(HIMAGE image);
// Nonzero when the image's metadata was restored from a cache block.
extern "C" KBA_API int KimInfoHasCacheData(HIMAGE image);
// A new image without pixels whose metadata comes from the block; 0 for a missing, short or
// damaged block. When the side files of `path` changed since, the image is deleted, *changed
// set nonzero and 0 returned.
extern "C" KBA_API HIMAGE KimInfoCreateImageFromCacheData(const BYTE* block, int length, const wchar_t* path,
                                                          int* changed);
