// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/canon_maker_note.h"

#include <algorithm>
#include <cstdint>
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

constexpr size_t kLinkSize = 4;  // the offset of a next directory after the entries

// A note's bytes and how its offsets map onto them: offset `origin` is its first byte.
struct NoteBytes {
  const BYTE* bytes;
  size_t size;
  size_t count;  // entries that lie wholly inside the note
  bool big_endian;
  int64_t origin;

  const BYTE* Entry(size_t i) const { return bytes + 2 + i * kEntrySize; }
  size_t DirectoryEnd() const { return 2 + count * kEntrySize; }
};

struct Stretch {
  uint16_t type;
  uint64_t length;
  uint32_t offset;  // meaningful only for a value longer than 4 bytes
};

// Where an entry's value lies, or nothing for an unknown type.
std::optional<Stretch> ValueStretch(const NoteBytes& note, const BYTE* raw) {
  const uint16_t type = ExifGet16(raw + 2, note.big_endian);
  if (type == 0 || type > kLastKnownType) return std::nullopt;
  const uint64_t length = static_cast<uint64_t>(ExifGet32(raw + 4, note.big_endian)) * ExifGetTypeSize(type);
  return Stretch{type, length, ExifGet32(raw + 8, note.big_endian)};
}

// Whether every value longer than 4 bytes lies inside the note and after its directory when
// offset `origin` is the note's first byte.
bool IsWhole(const NoteBytes& note, int64_t origin) {
  for (size_t i = 0; i < note.count; ++i) {
    const std::optional<Stretch> value = ValueStretch(note, note.Entry(i));
    if (!value || value->length <= 4) continue;
    const int64_t at = static_cast<int64_t>(value->offset) - origin;
    if (value->length > note.size || at < static_cast<int64_t>(note.DirectoryEnd()) ||
        at > static_cast<int64_t>(note.size - value->length))
      return false;
  }
  return true;
}

// Cameras write the first value right after the directory and its link. A note that another
// program moved still counts its offsets from where it stood; when its values do not fit where
// it stands now but all fit once the first value is put back after the directory, the offsets
// are taken as moved by that much. Otherwise the values that do not fit are left out.
int64_t Origin(const NoteBytes& note, uint32_t note_offset) {
  if (IsWhole(note, note_offset)) return note_offset;
  int64_t first = INT64_MAX;
  for (size_t i = 0; i < note.count; ++i) {
    const std::optional<Stretch> value = ValueStretch(note, note.Entry(i));
    if (value && value->length > 4) first = std::min<int64_t>(first, value->offset);
  }
  const int64_t moved = first - static_cast<int64_t>(note.DirectoryEnd() + kLinkSize);
  return first != INT64_MAX && IsWhole(note, moved) ? moved : note_offset;
}

// The value of one directory entry in host byte order, or nothing when its type is unknown or
// its bytes do not lie inside the note.
std::optional<std::vector<BYTE>> EntryValue(const NoteBytes& note, const BYTE* raw) {
  const std::optional<Stretch> value = ValueStretch(note, raw);
  if (!value || value->length > note.size) return std::nullopt;
  const BYTE* start = raw + 8;
  if (value->length > 4) {
    const int64_t at = static_cast<int64_t>(value->offset) - note.origin;
    if (at < 0 || at > static_cast<int64_t>(note.size - value->length)) return std::nullopt;
    start = note.bytes + at;
  }
  std::vector<BYTE> bytes(start, start + value->length);
  ExifSwapValue(bytes, value->type, note.big_endian);
  return bytes;
}

// A camera writes its note in the block's byte order, but another program may carry the note
// over into a block of the other order: the note's order is the one whose entry count fits it.
bool NoteIsBigEndian(const std::vector<BYTE>& note, bool block_big_endian) {
  const auto fits = [&](bool big_endian) {
    const size_t count = note.size() >= 2 ? ExifGet16(note.data(), big_endian) : 0;
    return count > 0 && 2 + count * kEntrySize <= note.size();
  };
  return fits(block_big_endian) || !fits(!block_big_endian) ? block_big_endian : !block_big_endian;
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
  NoteBytes bytes{note, size, std::min<size_t>(ExifGet16(note, big_endian), (size - 2) / kEntrySize), big_endian, 0};
  bytes.origin = Origin(bytes, note_offset);
  for (size_t i = 0; i < bytes.count; ++i) {
    const BYTE* raw = bytes.Entry(i);
    std::optional<std::vector<BYTE>> value = EntryValue(bytes, raw);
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
  return KimParseCanonMakerNote(note->data.data(), note->data.size(), note->offset,
                                NoteIsBigEndian(note->data, exif.main().big_endian));
}
