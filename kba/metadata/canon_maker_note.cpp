// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/canon_maker_note.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "kba/kim/maker_notes.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/exif_io.h"

namespace {

constexpr uint16_t kTagMake = 271;
constexpr char kCanonMake[] = "Canon";
constexpr size_t kEntrySize = 12;
constexpr uint16_t kLastKnownType = 12;  // DOUBLE

// The value of one directory entry in host byte order, or nothing when its type is unknown or
// its bytes do not lie inside the note.
std::optional<std::vector<BYTE>> EntryValue(const BYTE* raw, const BYTE* note, size_t size, uint32_t note_offset,
                                            bool big_endian) {
  const uint16_t type = ExifGet16(raw + 2, big_endian);
  if (type == 0 || type > kLastKnownType) return std::nullopt;
  const uint64_t length = static_cast<uint64_t>(ExifGet32(raw + 4, big_endian)) * ExifGetTypeSize(type);
  const BYTE* start = raw + 8;
  if (length > 4) {
    const uint32_t offset = ExifGet32(raw + 8, big_endian);
    if (offset < note_offset || offset - note_offset > size || length > size - (offset - note_offset))
      return std::nullopt;
    start = note + (offset - note_offset);
  }
  std::vector<BYTE> value(start, start + length);
  ExifSwapValue(value, type, big_endian);
  return value;
}

bool IsCanon(const CExifData& exif) {
  const ExifEntry* make = exif.FindMainTag(kTagMake);
  return make && make->type == kExifTypeAscii && make->data.size() >= sizeof kCanonMake - 1 &&
         std::memcmp(make->data.data(), kCanonMake, sizeof kCanonMake - 1) == 0;
}

}  // namespace

std::unique_ptr<KimMakerNoteList> KimParseCanonMakerNote(const BYTE* note, size_t size, uint32_t note_offset,
                                                         bool big_endian) try {
  std::unique_ptr<KimMakerNoteList> list(new (std::nothrow) KimMakerNoteList);
  if (!list || !note || size < 2) return list;
  // Only the entries that lie wholly inside the note are read.
  const size_t count = std::min<size_t>(ExifGet16(note, big_endian), (size - 2) / kEntrySize);
  for (size_t i = 0; i < count; ++i) {
    const BYTE* raw = note + 2 + i * kEntrySize;
    std::optional<std::vector<BYTE>> value = EntryValue(raw, note, size, note_offset, big_endian);
    if (!value) continue;
    const int32_t id = KimMakerNotePropertyId(ExifGet16(raw, big_endian), ExifGet16(raw + 2, big_endian));
    std::unique_ptr<KimMakerNoteItem> item =
        KimMakerNoteItem::Create(id, value->data(), static_cast<uint32_t>(value->size()));
    if (!item || !list->Append(std::move(item))) return nullptr;
  }
  return list;
} catch (const std::bad_alloc&) {
  return nullptr;
}

std::unique_ptr<KimMakerNoteList> KimReadMakerNotes(const CExifData& exif) {
  const ExifEntry* note = exif.FindExifTag(kExifTagMakerNote);
  if (!note || note->offset == 0 || !IsCanon(exif)) return nullptr;
  return KimParseCanonMakerNote(note->data.data(), note->data.size(), note->offset, exif.main().big_endian);
}
