// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/flashpix_audio.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace {

constexpr BYTE kSignature[] = {'F', 'P', 'X', 'R', 0, 0};  // with the version byte
constexpr BYTE kContentsList = 1;
constexpr BYTE kStreamData = 2;
constexpr size_t kHeaderSize = 7;         // signature, version, type
constexpr size_t kStreamHeaderSize = 13;  // and entry index (16 bits), offset (32 bits)
// A JPEG segment's 16-bit length counts its own two bytes, which leaves 65535 - 2 for the data.
constexpr size_t kMaxSegmentData = 65533;
// Stands in the size field of an entry to mark it as a storage, whose class then follows the name.
constexpr uint32_t kStorageSize = 0xFFFFFFFF;
constexpr size_t kClassIdSize = 16;
constexpr size_t kAudioHeaderSize = 28;
constexpr uint64_t kMaxAudioSize = 64u << 20;  // far beyond any voice note

// The property header of the audio stream: byte order, format, system version, the class of
// the audio stream (10000101-6FC0-11D0-BD01-00609719A180) and one section.
constexpr BYTE kAudioHeader[kAudioHeaderSize] = {0xFE, 0xFF, 0x00, 0x00, 0x00, 0x04, 0x02, 0x00, 0x01, 0x01,
                                                 0x00, 0x10, 0xC0, 0x6F, 0xD0, 0x11, 0xBD, 0x01, 0x00, 0x60,
                                                 0x97, 0x19, 0xA1, 0x80, 0x01, 0x00, 0x00, 0x00};
// The class of the audio storage, 10000100-6FC0-11D0-BD01-00609719A180.
constexpr BYTE kAudioStorageClass[kClassIdSize] = {0x00, 0x01, 0x00, 0x10, 0xC0, 0x6F, 0xD0, 0x11,
                                                   0xBD, 0x01, 0x00, 0x60, 0x97, 0x19, 0xA1, 0x80};
// Both names begin with the prefix that IsAudioEntity looks for, so a note written here is found
// and removed again by SegmentsWithoutAudio.
constexpr char16_t kAudioStorage[] = u"/Audio_bd0100609719a180";
constexpr char16_t kAudioStream[] = u"/Audio_bd0100609719a180/Audio Stream 000000";

// Counts, sizes, indexes and offsets are big-endian in these segments, unlike the units of the
// names, which are little-endian.
uint32_t Big32(const BYTE* at) {
  return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 | static_cast<uint32_t>(at[2]) << 8 | at[3];
}
void PutBig16(std::vector<BYTE>& out, uint32_t value) {
  out.push_back(static_cast<BYTE>(value >> 8));
  out.push_back(static_cast<BYTE>(value));
}
void PutBig32(std::vector<BYTE>& out, uint32_t value) {
  PutBig16(out, value >> 16);
  PutBig16(out, value & 0xFFFF);
}

// One entry of the contents list: a storage (size kStorageSize, with its class) or a stream.
struct Entity {
  uint32_t size = 0;
  BYTE default_value = 0;
  std::u16string name;
  // Filled with 16 bytes for a storage and left empty for a stream. ContentsSegment writes it as
  // it is, so any other length would shift the entries after it.
  std::vector<BYTE> class_id;
};

// Gives the type byte of a FlashPix segment, and nothing for a segment with another marker, too
// little data or another signature.
std::optional<BYTE> FlashPixType(const JpegFileSegment& segment, const std::vector<BYTE>& file) {
  const std::span<const BYTE> data = segment.Data(file);
  if (segment.marker != 0xE2 || data.size() < kHeaderSize || !std::equal(std::begin(kSignature), std::end(kSignature), data.begin()))
    return std::nullopt;
  return data[6];
}

// Entries vary in length, so they are walked one by one, with a bounds check before each read. A
// stream named "/A" takes 4 + 1 + 4 + 2 = 11 bytes; a storage of that name takes 16 more.
std::optional<std::vector<Entity>> ParseContents(std::span<const BYTE> data) {
  if (data.size() < kHeaderSize + 2) return std::nullopt;
  // The count is not trusted for reserving memory: one that is too large simply runs into a bounds
  // check below.
  const size_t count = static_cast<size_t>(data[7]) << 8 | data[8];
  std::vector<Entity> entities;
  size_t at = kHeaderSize + 2;
  for (size_t i = 0; i < count; ++i) {
    if (at + 5 > data.size()) return std::nullopt;
    Entity entity;
    entity.size = Big32(&data[at]);
    entity.default_value = data[at + 4];
    at += 5;
    for (;; at += 2) {
      if (at + 2 > data.size()) return std::nullopt;
      // Low byte first: 2F 00 is the unit for "/". A zero unit ends the name.
      const char16_t unit = static_cast<char16_t>(data[at] | data[at + 1] << 8);
      if (unit == 0) break;
      entity.name.push_back(unit);
    }
    at += 2;
    if (entity.size == kStorageSize) {
      if (at + kClassIdSize > data.size()) return std::nullopt;
      entity.class_id.assign(data.begin() + static_cast<ptrdiff_t>(at), data.begin() + static_cast<ptrdiff_t>(at + kClassIdSize));
      at += kClassIdSize;
    }
    entities.push_back(std::move(entity));
  }
  return entities;
}

// The inverse of ParseContents. The count field keeps only the low 16 bits, so a caller that adds
// entries must check their number and the size of the result.
std::vector<BYTE> ContentsSegment(const std::vector<Entity>& entities) {
  std::vector<BYTE> data(std::begin(kSignature), std::end(kSignature));
  data.push_back(kContentsList);
  PutBig16(data, static_cast<uint32_t>(entities.size()));
  for (const Entity& entity : entities) {
    PutBig32(data, entity.size);
    data.push_back(entity.default_value);
    for (const char16_t unit : entity.name) {
      data.push_back(static_cast<BYTE>(unit));
      data.push_back(static_cast<BYTE>(unit >> 8));
    }
    data.insert(data.end(), {0, 0});
    data.insert(data.end(), entity.class_id.begin(), entity.class_id.end());
  }
  return data;
}

// `index` is the stream's place in the contents list, and `offset` is where these bytes belong in
// the stream, property header included.
std::vector<BYTE> StreamSegment(uint32_t index, uint32_t offset, std::span<const BYTE> bytes) {
  std::vector<BYTE> data(std::begin(kSignature), std::end(kSignature));
  data.push_back(kStreamData);
  PutBig16(data, index);
  PutBig32(data, offset);
  data.insert(data.end(), bytes.begin(), bytes.end());
  return data;
}

// The storage of the voice note and everything in it.
bool IsAudioEntity(const Entity& entity) { return entity.name.rfind(u"/Audio", 0) == 0; }
bool IsAudioStream(const Entity& entity) {
  return IsAudioEntity(entity) && entity.name.find(u"Audio Stream") != std::u16string::npos;
}

// The FlashPix segments of the file: its contents list (the first) and its stream segments.
struct FlashPixData {
  // This and `streams` point into the segments of the JpegHead that was read, so that head must
  // outlive this structure and stay unchanged.
  const JpegFileSegment* contents = nullptr;
  std::vector<Entity> entities;
  std::vector<const JpegFileSegment*> streams;
};

// False when the contents list is damaged.
bool ReadFlashPix(const std::vector<BYTE>& file, const JpegHead& head, FlashPixData& flashpix) {
  // A file without a contents list also gives true, with `contents` still null, so callers must
  // look at that themselves.
  for (const JpegFileSegment& segment : head.segments) {
    const std::optional<BYTE> type = FlashPixType(segment, file);
    if (type == kContentsList && !flashpix.contents) {
      std::optional<std::vector<Entity>> entities = ParseContents(segment.Data(file));
      if (!entities) return false;
      flashpix.contents = &segment;
      flashpix.entities = std::move(*entities);
    } else if (type == kStreamData && segment.Data(file).size() >= kStreamHeaderSize) {
      // Shorter stream segments are left out here, which lets StreamIndex and StreamBytes read the
      // 13 header bytes without checks of their own.
      flashpix.streams.push_back(&segment);
    }
  }
  return true;
}

// The index counts all entries of the contents list from zero, storages included.
uint32_t StreamIndex(const JpegFileSegment& segment, const std::vector<BYTE>& file) {
  const std::span<const BYTE> data = segment.Data(file);
  return static_cast<uint32_t>(data[7]) << 8 | data[8];
}

// The bytes of one stream from its segments, which must cover it exactly.
std::optional<std::vector<BYTE>> StreamBytes(const FlashPixData& flashpix, uint32_t index, const std::vector<BYTE>& file) {
  const uint32_t size = flashpix.entities[index].size;
  // Sorted by offset, so the segments may stand in any order in the file. Of two at the same
  // offset, the later one counts.
  std::map<uint32_t, std::span<const BYTE>> chunks;
  for (const JpegFileSegment* segment : flashpix.streams) {
    if (StreamIndex(*segment, file) != index) continue;
    const std::span<const BYTE> data = segment->Data(file);
    chunks[Big32(&data[9])] = data.subspan(kStreamHeaderSize);
  }
  std::vector<BYTE> bytes;
  for (const auto& [offset, chunk] : chunks) {
    // Each chunk must start exactly where the last one ended. With a size of 100, chunks at 0 (60
    // bytes) and 60 (40 bytes) fit; a second chunk at 50 or 70 would overlap or leave a gap, and
    // gives nothing.
    if (offset != bytes.size() || bytes.size() + chunk.size() > size) return std::nullopt;
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
  }
  if (bytes.size() != size) return std::nullopt;
  return bytes;
}

// A whole segment around data known to fit one.
std::vector<BYTE> Whole(BYTE marker, const std::vector<BYTE>& data) { return MakeJpegSegment(marker, data).value(); }

}  // namespace

// The size in bytes 4 to 7 is not compared with the real length.
bool IsWavFile(std::span<const BYTE> bytes) {
  return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}

std::optional<std::vector<BYTE>> FlashPixAudio(const std::vector<BYTE>& file, const JpegHead& head) {
  FlashPixData flashpix;
  if (!ReadFlashPix(file, head, flashpix)) return std::nullopt;
  for (uint32_t index = 0; index < flashpix.entities.size(); ++index) {
    if (!IsAudioStream(flashpix.entities[index])) continue;
    std::optional<std::vector<BYTE>> stream = StreamBytes(flashpix, index, file);
    // The first audio stream decides: when it is damaged or not a WAV file, later ones are not
    // tried.
    if (!stream || stream->size() < kAudioHeaderSize) return std::nullopt;
    stream->erase(stream->begin(), stream->begin() + kAudioHeaderSize);
    if (!IsWavFile(*stream)) return std::nullopt;
    return stream;
  }
  return std::nullopt;
}

std::vector<std::vector<BYTE>> SegmentsWithoutAudio(const std::vector<BYTE>& file, const JpegHead& head,
                                                    bool& removed) {
  FlashPixData flashpix;
  removed = false;
  std::vector<std::vector<BYTE>> segments;
  // With a damaged contents list `removed` stays false and the segments are copied unchanged;
  // SegmentsWithAudio then meets the damage when it reads them again.
  const bool readable = ReadFlashPix(file, head, flashpix);
  // Old entry index to new, for the entries that stay.
  std::map<uint32_t, uint32_t> renumbered;
  std::vector<Entity> kept;
  // With audio entries at 1 and 2 of four, entry 0 stays 0 and entry 3 becomes 1. Audio entries
  // get no place in the map, which is how their stream segments are recognized below.
  for (uint32_t index = 0; readable && index < flashpix.entities.size(); ++index) {
    if (IsAudioEntity(flashpix.entities[index])) continue;
    renumbered[index] = static_cast<uint32_t>(kept.size());
    kept.push_back(flashpix.entities[index]);
  }
  removed = readable && flashpix.contents && kept.size() != flashpix.entities.size();
  for (const JpegFileSegment& segment : head.segments) {
    const std::span<const BYTE> whole = segment.Whole(file);
    // Segments are matched by address, so the loop must go over the same `head.segments` by
    // reference.
    const bool stream = std::find(flashpix.streams.begin(), flashpix.streams.end(), &segment) != flashpix.streams.end();
    if (!removed || (&segment != flashpix.contents && !stream)) {
      segments.emplace_back(whole.begin(), whole.end());
    } else if (&segment == flashpix.contents) {
      // When only audio entries were listed, the contents segment goes as well instead of staying
      // as an empty list. Otherwise the new list is shorter than the one read, so it fits a
      // segment.
      if (!kept.empty()) segments.push_back(Whole(0xE2, ContentsSegment(kept)));
    } else if (const auto to = renumbered.find(StreamIndex(segment, file)); to != renumbered.end()) {
      std::vector<BYTE> copy(whole.begin(), whole.end());
      // The 4 skips the marker and the length field; the index stands at 7 and 8 of the data. It
      // keeps its two bytes, so the copied length field still holds.
      copy[4 + 7] = static_cast<BYTE>(to->second >> 8);
      copy[4 + 8] = static_cast<BYTE>(to->second);
      segments.push_back(std::move(copy));
    }
  }
  return segments;
}

std::optional<std::vector<std::vector<BYTE>>> SegmentsWithAudio(const std::vector<BYTE>& file, const JpegHead& head,
                                                                std::span<const BYTE> wav) {
  // The limit covers the property header too and keeps the stream's size and offsets well within
  // their 32-bit fields.
  if (wav.size() + kAudioHeaderSize > kMaxAudioSize) return std::nullopt;
  bool removed = false;
  std::vector<std::vector<BYTE>> segments = SegmentsWithoutAudio(file, head, removed);
  // The file without its note, read again: the note's entries go after the other entries.
  std::vector<BYTE> stripped(file.begin(), file.begin() + 2);
  for (const auto& segment : segments) stripped.insert(stripped.end(), segment.begin(), segment.end());
  stripped.insert(stripped.end(), file.begin() + static_cast<ptrdiff_t>(head.scan_start), file.end());
  // Reading again gives segments whose positions refer to `stripped`; those in `head` refer to
  // `file` and must not be used with it.
  const std::optional<JpegHead> stripped_head = ReadJpegHead(stripped);
  FlashPixData flashpix;
  if (!stripped_head || !ReadFlashPix(stripped, *stripped_head, flashpix)) return std::nullopt;

  std::vector<BYTE> stream(std::begin(kAudioHeader), std::end(kAudioHeader));
  stream.insert(stream.end(), wav.begin(), wav.end());
  std::vector<Entity> entities = flashpix.entities;
  // The storage goes before its stream, both at the end, so the entries already there keep their
  // numbers and their stream segments need no change. After two entries the storage is 2 and the
  // stream 3, which is `index`.
  entities.push_back({kStorageSize, 0, kAudioStorage, {std::begin(kAudioStorageClass), std::end(kAudioStorageClass)}});
  entities.push_back({static_cast<uint32_t>(stream.size()), 0, kAudioStream, {}});
  const auto index = static_cast<uint32_t>(entities.size() - 1);
  const std::vector<BYTE> contents_data = ContentsSegment(entities);
  // Both limits must hold before Whole is called, since it takes the segment's value without a
  // check.
  if (entities.size() > 0xFFFF || contents_data.size() > kMaxSegmentData) return std::nullopt;
  std::vector<std::vector<BYTE>> added;
  // Each segment carries up to 65533 - 13 = 65520 bytes. A stream of 100000 bytes gives one
  // segment at offset 0 with 65520 bytes and one at 65520 with 34480.
  for (size_t offset = 0; offset < stream.size(); offset += kMaxSegmentData - kStreamHeaderSize) {
    const size_t count = std::min(stream.size() - offset, kMaxSegmentData - kStreamHeaderSize);
    added.push_back(Whole(0xE2, StreamSegment(index, static_cast<uint32_t>(offset),
                                              std::span<const BYTE>(stream).subspan(offset, count))));
  }
  // The contents list in place of the old one, or with the stream segments after the leading
  // JFIF and EXIF segments; the stream segments after the last FlashPix segment.
  std::vector<std::vector<BYTE>> out;
  const std::vector<BYTE> contents = Whole(0xE2, contents_data);
  size_t insert_at = 0, index_in = 0;
  for (const JpegFileSegment& segment : stripped_head->segments) {
    ++index_in;
    // `insert_at` counts the segments that stay before the new ones. A JFIF or EXIF segment moves
    // it only while no other kind has come between; a FlashPix segment moves it from anywhere.
    // JFIF, EXIF, other, FlashPix, other gives 4; without the FlashPix segment it would be 2.
    if (FlashPixType(segment, stripped) || (insert_at + 1 == index_in && (IsJfifSegment(segment, stripped) ||
                                                                          IsExifSegment(segment, stripped))))
      insert_at = index_in;
  }
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i == insert_at) {
      if (!flashpix.contents) out.push_back(contents);
      out.insert(out.end(), added.begin(), added.end());
    }
    // Relies on `segments` and the head read from `stripped` having the same segments in the same
    // order.
    const JpegFileSegment& segment = stripped_head->segments[i];
    out.push_back(&segment == flashpix.contents ? contents : segments[i]);
  }
  // The loop stops before this position, so a note that belongs after the last segment, or in a
  // file without segments, is added here.
  if (insert_at == segments.size()) {
    if (!flashpix.contents) out.push_back(contents);
    out.insert(out.end(), added.begin(), added.end());
  }
  return out;
}
