// SPDX-License-Identifier: GPL-3.0-or-later
// The exported item functions: reading and writing an item through a descriptor, comparing
// values, the summary of an image's metadata, and the services built on items (orientation at
// load, capture values written back to every record, EXIF completed before a save).
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "kba/formats/codec_contract.h"
#include "kba/kim/image_object.h"
#include "kba/kim_settings.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/info_container.h"
#include "kba/metadata/info_items.h"
#include "platform/shell/string_compare.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"

namespace {

// Serves items to callers that hold only an image handle. Most reads and writes pass through two
// helpers that lock the image for one item at a time, and InfoReadItem and InfoWriteItem do the
// work on the records. Results travel as InfoValue and are then packed into the caller's
// descriptor, compared, or condensed into flags. Each exported function catches exceptions at its
// own edge, so none reaches the caller. Two paths skip the helpers: completing EXIF holds one
// write lock throughout, and rotation at load reads the records of the load context.
constexpr uint32_t kOrientationItem = 28;
// The bits an answer sets itself. They are cleared before new ones are set, so a reused descriptor
// carries no stale state while the caller's other flags survive.
constexpr uint16_t kStateFlags = kInfoFlagPresent | kInfoFlagNotAvailable | kInfoFlagBuffered;

// The result owns its strings and vectors, so it stays valid after the lock ends on return.
// Nothing means that the handle could not be locked or that no source has the item.
std::optional<InfoValue> ReadImageItem(HIMAGE image, uint32_t id) {
  KimImageLock object(image, kKimLockRead);
  if (!object) return std::nullopt;
  const InfoImageContainer container(*object.Get());
  return InfoReadItem(container.Get(), object.Get(), id);
}

bool WriteImageItem(HIMAGE image, uint32_t id, const InfoValue* value) {
  KimImageLock object(image, kKimLockWrite);
  return object && InfoWriteItem(*object.Get(), id, value);
}

// A call without a buffer is a size query: for a buffered value it reports the bytes needed and
// succeeds, and the caller can come back with a buffer of that size.
int FillDetails(InfoItemDetails& details, void* buffer, const InfoValue& value) {
  int format = 0;
  GetInfoFormatSpecification(details.id, nullptr, &format, nullptr, nullptr);
  const uint16_t requests = details.flags & ~kStateFlags;
  // On entry size is the room in the caller's buffer. It must be saved here, because it is
  // overwritten below with the size of the value.
  const uint32_t capacity = details.size;
  details.type = value.type;
  details.format = static_cast<uint8_t>(format);
  details.value = {};
  if (!InfoIsBuffered(value.type)) {
    details.value = value.inline_value;
    details.size = InfoInlineSize(value.type);
    details.flags = requests | kInfoFlagPresent;
    return 1;
  }
  details.size = value.BufferSize();
  details.flags = requests | kInfoFlagPresent | kInfoFlagBuffered;
  if (!buffer) return 1;
  return value.CopyTo(buffer, capacity) ? 1 : 0;
}

// The value a descriptor stands for: its buffer, or the image's item when a buffered value
// comes without one.
std::optional<InfoValue> ComparedValue(const InfoItemDetails& details, const void* buffer, HIMAGE image) {
  if (InfoIsBuffered(details.type) && !buffer && image) return ReadImageItem(image, details.id);
  return InfoValueFromDetails(details, buffer);
}

int Sign(double difference) { return difference < 0 ? -1 : difference > 0 ? 1 : 0; }

int CompareValues(const InfoValue& a, const InfoValue& b) {
  if (a.type == kInfoTypeText || a.type == kInfoTypeTextList || b.type == kInfoTypeText) {
    const std::optional<InfoValue> text_a = InfoConvert(a, kInfoTypeText);
    const std::optional<InfoValue> text_b = InfoConvert(b, kInfoTypeText);
    // StrCmpLogicalW compares runs of digits as numbers, so "img2" sorts before "img10". A value
    // that has no text form counts as an empty text.
    return StrCmpLogicalW(text_a ? text_a->text.c_str() : L"", text_b ? text_b->text.c_str() : L"");
  }
  if (a.type == kInfoTypeFileTime && b.type == kInfoTypeFileTime)
    return CompareFileTime(&a.inline_value.time, &b.inline_value.time);
  const std::optional<double> number_a = a.Number();
  const std::optional<double> number_b = b.Number();
  // A value without a number sorts before one that has a number, and two without are equal.
  if (!number_a || !number_b) return Sign(number_a.has_value() - number_b.has_value());
  return Sign(*number_a - *number_b);
}

bool HasValue(HIMAGE image, uint32_t id) { return ReadImageItem(image, id).has_value(); }

bool IsPositive(HIMAGE image, uint32_t id) {
  const std::optional<InfoValue> value = ReadImageItem(image, id);
  return value && value->Number().value_or(0) > 0;
}

bool HasText(HIMAGE image) {
  for (uint32_t id : {4u, 5u, 6u, 7u, 8u, 41u})
    if (HasValue(image, id)) return true;
  return false;
}

bool HasCameraValues(HIMAGE image) {
  for (uint32_t id : {16u, 17u, 19u, 21u, 27u})
    if (HasValue(image, id)) return true;
  return false;
}

bool VoiceNoteFileExists(const wchar_t* path) {
  if (!path) return false;
  std::wstring wav = path;
  const size_t slash = wav.rfind(L'/');
  const size_t dot = wav.rfind(L'.');
  // Only a dot after the last slash starts an extension: "/a/photo.jpg" gives "/a/photo.wav",
  // while "/a.b/photo" keeps its folder name and gives "/a.b/photo.wav".
  if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)) wav.resize(dot);
  std::error_code error;
  // With an error code argument the test answers false for an unreadable path instead of throwing.
  return std::filesystem::is_regular_file(kp::WideToUtf8(wav + L".wav"), error);
}

template <typename T>
void Clear(T* output) {
  if (output) *output = T{};
}

// Copies what the image's EXIF block lacks of the given items into it.
void CompleteExif(tagKimImage& image) {
  struct Missing {
    uint16_t tag;
    uint32_t item;
  };
  constexpr std::array<Missing, 4> kCompleted = {{{34855, 21}, {33434, 16}, {33437, 17}, {37380, 23}}};
  const InfoImageContainer container(image);
  for (const Missing& missing : kCompleted) {
    if (image.exif_data->HasTag(missing.tag)) continue;
    // Reads from the object directly, since the caller already holds the write lock that
    // ReadImageItem would ask for again.
    const std::optional<InfoValue> value = InfoReadItem(container.Get(), &image, missing.item);
    const std::optional<InfoItemSpec> item = InfoItemFor(missing.item);
    if (value && item) InfoWriteExif(*item, *image.exif_data, &*value);
  }
}

}  // namespace

int KimInfoGetDataValue(HIMAGE image, void* buffer, InfoItemDetails* details) try {
  if (!details) return 0;
  const std::optional<InfoValue> value = ReadImageItem(image, details->id);
  if (!value) {
    int type = kInfoTypeNone;
    // Even without a value the caller learns the type the item would have.
    GetInfoFormatSpecification(details->id, &type, nullptr, nullptr, nullptr);
    details->type = static_cast<uint8_t>(type);
    details->flags = (details->flags & ~kStateFlags) | kInfoFlagNotAvailable;
    details->value = {};
    return 0;
  }
  return FillDetails(*details, buffer, *value);
} catch (...) {
  return 0;
}

int KimInfoSetDataValue(HIMAGE image, const void* value, InfoItemDetails* details) try {
  if (!details) return 0;
  // An inline type with a null pointer is not a removal, because its value lies in the descriptor:
  // an integer with a null value is written from details->value.
  const bool removal =
      !value && details->size == 0 && (details->type == kInfoTypeNone || InfoIsBuffered(details->type));
  if (removal) return WriteImageItem(image, details->id, nullptr) ? 1 : 0;
  const std::optional<InfoValue> given = InfoValueFromDetails(*details, value);
  if (!given) return 0;
  return WriteImageItem(image, details->id, &*given) ? 1 : 0;
} catch (...) {
  return 0;
}

int KimInfoCompareDetails(const InfoItemDetails* a, const void* buffer_a, HIMAGE image_a, const InfoItemDetails* b,
                          const void* buffer_b, HIMAGE image_b) try {
  if (!a || !b) return a ? 1 : b ? -1 : 0;
  if (a->id != b->id) return a->id > b->id ? -1 : 1;
  const std::optional<InfoValue> value_a = ComparedValue(*a, buffer_a, image_a);
  const std::optional<InfoValue> value_b = ComparedValue(*b, buffer_b, image_b);
  // A descriptor whose value cannot be had sorts before one with a value.
  if (!value_a || !value_b) return Sign(value_a.has_value() - value_b.has_value());
  return CompareValues(*value_a, *value_b);
} catch (...) {
  return 0;
}

int KimDetectImageExtensionsNDAW(HIMAGE image, int* text, int* camera, int* audio, void* /*description*/, int* item89,
                                 int* item92, int* rating, const wchar_t* path, int* gps, wchar_t* label,
                                 int label_length) try {
  // Clearing first means that an exception part way leaves zeros in the outputs not yet filled,
  // which is why the handler can still return 1.
  for (int* output : {text, camera, audio, item89, item92, rating, gps}) Clear(output);
  if (label && label_length > 0) label[0] = L'\0';
  if (text) *text = HasText(image);
  if (camera) *camera = HasCameraValues(image);
  // The disk is looked at only when item 1 is not positive.
  if (audio) *audio = IsPositive(image, 1) || VoiceNoteFileExists(path);
  if (item89) *item89 = IsPositive(image, 89);
  if (item92) *item92 = IsPositive(image, 92);
  if (rating) *rating = static_cast<int>(ReadImageItem(image, 91).value_or(InfoValue::Integer(0)).Number().value_or(0));
  if (gps) *gps = HasValue(image, 82) && HasValue(image, 83);
  const std::optional<InfoValue> name = ReadImageItem(image, 107);
  // label_length counts characters but CopyTo takes bytes, hence the multiplication. A longer name
  // is cut to fit.
  if (label && label_length > 0 && name) InfoValue::Text(name->text).CopyTo(label, label_length * sizeof(wchar_t));
  return 1;
} catch (...) {
  return 1;
}

void KbaInfoRewriteCaptureValues(HIMAGE image) try {
  // Each read takes the value from the first source that has it, and the write then puts that
  // value into every record that maps the item, so the records agree afterwards. The read lock has
  // ended before the write lock is taken.
  for (uint32_t id : {21u, 17u, 19u, 20u, 16u, 12u, 13u, 35u, 36u}) {
    const std::optional<InfoValue> value = ReadImageItem(image, id);
    if (value) WriteImageItem(image, id, &*value);
  }
} catch (...) {
}

void KimExifCompleteFromInfo(HIMAGE image) try {
  KimImageLock object(image, kKimLockWrite);
  // An image without an EXIF block is left alone; no block is made here.
  if (object && object->exif_data) CompleteExif(*object.Get());
} catch (...) {
}

void KimAutoRotateByExif(tagKimLoadContext* context) try {
  if (!context || !KimGetAutoRotateImage()) return;
  InfoDataAccessContainer container;
  container.exif = context->exif;
  container.iptc = context->iptc;
  container.xmp = context->xmp;
  const std::optional<InfoValue> orientation = InfoReadItem(container, nullptr, kOrientationItem);
  const int value = orientation ? static_cast<int>(orientation->Number().value_or(0)) : 0;
  // Orientations 5 to 8 are those that exchange rows and columns. With 6, a 4000 by 3000 load
  // becomes 3000 by 4000; 1 to 4 keep the size, and a missing or unreadable value counts as 0.
  if (value < 5 || value > 8) return;
  std::swap(context->width, context->height);
  std::swap(context->xResolution, context->yResolution);
} catch (...) {
}
