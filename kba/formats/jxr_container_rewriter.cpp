// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/jxr_container_rewriter.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "kba/formats/codec_contract.h"
#include "kba/formats/codec_stream.h"
#include "kba/formats/jxr_container.h"
#include "kba/kim/xmp_record_access.h"
#include "kba/kim_icm.h"
#include "kba/kim_metadata.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/xmp_packet.h"

namespace {

constexpr uint16_t kMostEntries = 1024;
// Entries whose data is longer are left out of the rewritten directory.
constexpr int64_t kLongestEntryData = 0x4FFFF;
constexpr int kMostDirectories = 64;
constexpr int64_t kLargestGap = 4;

struct EntryRecord {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  uint32_t value = 0;
  std::vector<uint8_t> data;  // set for data of more than 4 bytes
};

struct DirectoryRecord {
  std::list<EntryRecord> entries;
  std::list<std::unique_ptr<CVirtualIFD>> subDirectories;
  std::vector<uint8_t> image;
  std::vector<uint8_t> alpha;  // a separately coded alpha plane
};

using Directories = std::vector<DirectoryRecord>;

int64_t TypeSize(uint16_t type) {
  switch (type) {
    case 3:
    case 8: return 2;
    case 4:
    case 9:
    case 11: return 4;
    case 5:
    case 10:
    case 12: return 8;
    default: return 1;
  }
}

void RemoveTag(DirectoryRecord& directory, uint16_t tag) {
  directory.entries.remove_if([tag](const EntryRecord& entry) { return entry.tag == tag; });
}

EntryRecord* FindTag(DirectoryRecord& directory, uint16_t tag) {
  const auto found = std::find_if(directory.entries.begin(), directory.entries.end(),
                                  [tag](const EntryRecord& entry) { return entry.tag == tag; });
  return found == directory.entries.end() ? nullptr : &*found;
}

EntryRecord DataEntry(uint16_t tag, uint16_t type, const uint8_t* bytes, size_t length) {
  EntryRecord entry;
  entry.tag = tag;
  entry.type = type;
  entry.count = static_cast<uint32_t>(length / static_cast<size_t>(TypeSize(type)));
  if (length > 4) {
    entry.data.assign(bytes, bytes + length);
  } else {
    uint8_t value[4] = {};
    std::memcpy(value, bytes, length);
    entry.value = LoadLE32(value);
  }
  return entry;
}

// ---- Reading ------------------------------------------------------------------------------

// The coded bytes of a plane whose offset and length entries are both present. An alpha plane
// said to reach past the end of the stream (some writers store its end there) is taken up to
// the end, and its length corrected.
void ReadPlane(CodecStream& stream, int64_t start, int64_t stream_end, DirectoryRecord& directory, uint16_t offset_tag,
               uint16_t count_tag, std::vector<uint8_t>& bytes) {
  const EntryRecord* offset = FindTag(directory, offset_tag);
  EntryRecord* count = FindTag(directory, count_tag);
  if (!offset || !count) return;
  int64_t length = count->value;
  if (stream_end >= 0 && start + offset->value + length > stream_end) {
    if (offset_tag != kJxrTagAlphaOffset || start + offset->value > stream_end) KimFail(kKbaReadError);
    length = stream_end - start - offset->value;
    count->value = static_cast<uint32_t>(length);
  }
  bytes.resize(static_cast<size_t>(length));
  stream.SeekTo(start + offset->value);
  stream.Read(bytes.data(), length);
}

DirectoryRecord ReadDirectory(CodecStream& stream, int64_t start, uint32_t offset, uint32_t& next) {
  stream.SeekTo(start + offset);
  const uint16_t count = stream.ReadU16();
  if (count > kMostEntries) KimFail(kKbaReadError);
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * 12 + 4);
  stream.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
  next = LoadLE32(bytes.data() + 12 * count);
  const int64_t stream_end = stream.BytesAfter(0);
  DirectoryRecord directory;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = bytes.data() + 12 * i;
    EntryRecord entry{LoadLE16(e), LoadLE16(e + 2), LoadLE32(e + 4), LoadLE32(e + 8), {}};
    const int64_t length = TypeSize(entry.type) * entry.count;
    if (length > kLongestEntryData) continue;
    if (length > 4) {
      if (stream_end >= 0 && start + entry.value + length > stream_end) KimFail(kKbaReadError);
      entry.data.resize(static_cast<size_t>(length));
      stream.SeekTo(start + entry.value);
      stream.Read(entry.data.data(), length);
    }
    directory.entries.push_back(std::move(entry));
  }
  if (const EntryRecord* exif = FindTag(directory, kJxrTagExif)) {
    std::unique_ptr<CVirtualIFD> tree = ExifReadIFD(&stream.raw(), exif->value, false, static_cast<uint32_t>(start));
    if (!tree) KimFail(kKbaCodecFailure);
    tree->entry = {kJxrTagExif, kJxrTypeLong, 1, 0};
    directory.subDirectories.push_back(std::move(tree));
    RemoveTag(directory, kJxrTagExif);
  }
  ReadPlane(stream, start, stream_end, directory, kJxrTagImageOffset, kJxrTagImageByteCount, directory.image);
  ReadPlane(stream, start, stream_end, directory, kJxrTagAlphaOffset, kJxrTagAlphaByteCount, directory.alpha);
  return directory;
}

// ---- Writing ------------------------------------------------------------------------------

struct Queued {
  int64_t offset;
  const std::vector<uint8_t>* bytes;
};

void PutEntry(CodecStream& stream, uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
  uint8_t bytes[12];
  JxrStoreEntry(bytes, tag, type, count, value);
  stream.Write(bytes, 12);
}

// Zero bytes from `at` up to `offset`; a gap of more than 4 bytes is a fault of the layout.
void PadTo(CodecStream& stream, int64_t& at, int64_t offset) {
  if (offset - at > kLargestGap || offset < at) KimFail(kKbaWriteError);
  const uint8_t zeros[4] = {};
  stream.Write(zeros, offset - at);
  at = offset;
}

void WriteContainer(CodecStream& output, Directories& directories) {
  output.Write(kJxrHeader, 4);
  uint8_t first[4];
  StoreLE32(first, 8);
  output.Write(first, 4);
  int64_t cursor = 8;
  int64_t written = 8;
  std::vector<std::vector<uint8_t>> serialised;
  serialised.reserve(directories.size() * 4);
  for (size_t d = 0; d < directories.size(); ++d) {
    DirectoryRecord& directory = directories[d];
    const size_t count = directory.subDirectories.size() + directory.entries.size();
    uint8_t count_bytes[2];
    StoreLE16(count_bytes, static_cast<uint16_t>(count));
    output.Write(count_bytes, 2);
    written += 2;
    cursor += 12 * static_cast<int64_t>(count) + 6;
    std::vector<Queued> queue;
    for (const std::unique_ptr<CVirtualIFD>& sub : directory.subDirectories) {
      if (sub->entry.tag == 0) continue;
      std::vector<uint8_t> bytes;
      if (!sub->Serialize(bytes, static_cast<uint32_t>(cursor)) || bytes.empty()) continue;
      PutEntry(output, sub->entry.tag, sub->entry.type, sub->entry.count, static_cast<uint32_t>(cursor));
      serialised.push_back(std::move(bytes));
      queue.push_back({cursor, &serialised.back()});
      cursor += JxrEven(static_cast<int64_t>(serialised.back().size()));
    }
    for (const EntryRecord& entry : directory.entries) {
      const std::vector<uint8_t>* data = entry.tag == kJxrTagImageOffset   ? &directory.image
                                         : entry.tag == kJxrTagAlphaOffset ? &directory.alpha
                                         : entry.data.empty()              ? nullptr
                                                                           : &entry.data;
      if (!data) {
        PutEntry(output, entry.tag, entry.type, entry.count, entry.value);
        continue;
      }
      PutEntry(output, entry.tag, entry.type, entry.count, static_cast<uint32_t>(cursor));
      queue.push_back({cursor, data});
      cursor += JxrEven(static_cast<int64_t>(data->size()));
    }
    written += 12 * static_cast<int64_t>(count);
    uint8_t next[4];
    StoreLE32(next, d + 1 < directories.size() ? static_cast<uint32_t>(cursor) : 0);
    output.Write(next, 4);
    written += 4;
    for (const Queued& block : queue) {
      PadTo(output, written, block.offset);
      output.Write(block.bytes->data(), static_cast<int64_t>(block.bytes->size()));
      written += static_cast<int64_t>(block.bytes->size());
    }
    PadTo(output, written, cursor);
  }
}

using Operation = std::function<int32_t(Directories&)>;

int32_t Rewrite(tagSTREAMCB* input, tagSTREAMCB* output, const Operation& operation) {
  return KimRunStreamCodec([&]() -> int32_t {
    if (!input || !output) return kKbaBadArgument;
    CodecStream source(*input);
    const int64_t start = source.Tell();
    uint8_t header[4];
    source.Read(header, 4);
    if (std::memcmp(header, kJxrHeader, 4) != 0) return kKbaFailed;
    uint32_t offset = source.ReadU32();
    if (offset == 0) return kKbaNoImageData;
    Directories directories;
    while (offset != 0) {
      if (directories.size() >= kMostDirectories) KimFail(kKbaReadError);
      directories.push_back(ReadDirectory(source, start, offset, offset));
    }
    if (const int32_t result = operation(directories); result != kKbaOk) return result;
    CodecStream target(*output);
    WriteContainer(target, directories);
    return kKbaOk;
  });
}

}  // namespace

int32_t KimHDPReplaceMetadata(tagSTREAMCB* input, tagSTREAMCB* output, HIMAGE image,
                              std::span<const uint16_t> dropped) {
  return Rewrite(input, output, [image, dropped](Directories& directories) -> int32_t {
    if (directories.empty()) return kKbaFailed;
    DirectoryRecord& first = directories.front();
    for (const uint16_t tag : dropped) RemoveTag(first, tag);
    RemoveTag(first, kJxrTagXmp);
    if (KimXMPData* packet = image ? KimGetImageXMPData(image) : nullptr) {
      std::vector<uint8_t> bytes;
      packet->Serialize(bytes, kJxrXmpLimit);
      if (!bytes.empty()) first.entries.push_back(DataEntry(kJxrTagXmp, kJxrTypeByte, bytes.data(), bytes.size()));
    }
    first.subDirectories.remove_if(
        [](const std::unique_ptr<CVirtualIFD>& sub) { return sub->entry.tag == kJxrTagExif; });
    RemoveTag(first, kJxrTagMake);
    RemoveTag(first, kJxrTagModel);
    if (!image) RemoveTag(first, kJxrTagPadding);
    CExifData* exif = image ? KbaExifGetDataPtr(image) : nullptr;
    if (!exif || !exif->HasExifIFD()) return kKbaOk;
    KimExifCompleteFromInfo(image);
    for (const uint16_t tag : {kJxrTagMake, kJxrTagModel}) {
      if (const ExifEntry* entry = exif->main().Find(tag)) {
        first.entries.push_back(DataEntry(tag, entry->type, entry->data.data(), entry->data.size()));
      }
    }
    if (const CVirtualIFD* sub = exif->main().Sub(kJxrTagExif)) {
      std::unique_ptr<CVirtualIFD> copy = sub->Clone();
      if (!copy) return kKbaOutOfMemory;
      // The container is little-endian, whatever order the EXIF block came in.
      copy->SetByteOrder(false);
      copy->entry = {kJxrTagExif, kJxrTypeLong, 1, 0};
      first.subDirectories.push_front(std::move(copy));
    }
    return kKbaOk;
  });
}

int32_t KimHDPSetICCProfile(tagSTREAMCB* input, tagSTREAMCB* output, const BYTE* profile, bool keep) {
  return Rewrite(input, output, [profile, keep](Directories& directories) -> int32_t {
    if (directories.empty()) return kKbaFailed;
    DirectoryRecord& first = directories.front();
    if (FindTag(first, kJxrTagIcc) && keep) return kKbaOk;
    RemoveTag(first, kJxrTagIcc);
    const DWORD size = profile ? KimICMGetProfileSize(profile) : 0;
    if (size > 0) first.entries.push_back(DataEntry(kJxrTagIcc, kJxrTypeUndefined, profile, size));
    return kKbaOk;
  });
}

int32_t KimTransformHDPLossless(tagSTREAMCB*, tagSTREAMCB*, int) { return kKbaUnsupported; }
