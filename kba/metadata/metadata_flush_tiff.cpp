// SPDX-License-Identifier: GPL-3.0-or-later
// The metadata of a TIFF file rewritten by appending: the file's bytes stay where they are,
// changed values, sub-directories and a new first directory go after them, and the header's
// first-directory offset is the only byte that changes in place.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "kba/formats/codec_stream.h"
#include "kba/kba_error.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/exif_io.h"
#include "kba/metadata/iptc_record.h"
#include "kba/metadata/metadata_flush.h"
#include "kba/metadata/xmp_packet.h"

namespace {

constexpr uint16_t kTagXmp = 700;
constexpr uint16_t kTagIptc = 33723;
constexpr uint16_t kTagPhotoshop = 34377;
constexpr uint32_t kEntrySize = 12;
// Stream offsets are signed 32-bit numbers.
constexpr int64_t kLargestFile = INT32_MAX;
constexpr size_t kCopyBlock = size_t{1} << 16;

using RawEntry = std::array<BYTE, kEntrySize>;

// Tags that describe the image data or blocks of their own; the flush never changes them.
bool IsImageStructureTag(uint16_t tag) {
  static constexpr std::initializer_list<uint16_t> kTags = {
      254, 255, 256, 257, 258, 259, 262, 263, 266, 273, 277, 278, 279, 284, 292, 293, 317, 320, 322, 323, 324,
      325, 330, 338, 339, 347, 513, 514, 529, 530, 531, 532, 34377, 34675, 50776};
  return std::find(kTags.begin(), kTags.end(), tag) != kTags.end();
}

// An entry whose value holds `bytes` as they stand in the file, whatever the type's byte order.
ExifEntry BytesEntry(uint16_t tag, uint16_t type, std::vector<BYTE> bytes, bool big) {
  ExifEntry entry;
  entry.tag = tag;
  entry.type = type;
  entry.count = static_cast<uint32_t>(bytes.size() / ExifGetTypeSize(type));
  ExifSwapValue(bytes, type, big);
  entry.data = std::move(bytes);
  return entry;
}

// The first directory as it stands in the file: its raw entries by tag, the offset of the
// directory after it and its values read.
struct FileDirectory {
  bool big = false;
  uint32_t next = 0;
  std::map<uint16_t, RawEntry> raw;
  std::unique_ptr<CVirtualIFD> values;

  const ExifEntry* Value(uint16_t tag) const { return values ? values->Find(tag) : nullptr; }
};

FileDirectory ReadFirstDirectory(CodecStream& in, int64_t size) {
  BYTE header[8];
  in.SeekTo(0);
  in.Read(header, 8);
  if (header[0] != header[1] || (header[0] != 'I' && header[0] != 'M')) KimFail(kKbaWrongFormat);
  FileDirectory directory;
  directory.big = header[0] == 'M';
  const uint16_t magic = ExifGet16(header + 2, directory.big);
  if (magic == 43) KimFail(kKbaUnsupported);
  if (magic != 42) KimFail(kKbaWrongFormat);
  const uint32_t first = ExifGet32(header + 4, directory.big);
  if (first < 8 || first > size - 2) KimFail(kKbaWrongFormat);
  in.SeekTo(first);
  BYTE count[2];
  in.Read(count, 2);
  const uint16_t entries = ExifGet16(count, directory.big);
  if (first + 2 + entries * int64_t{kEntrySize} + 4 > size) KimFail(kKbaWrongFormat);
  for (uint32_t i = 0; i < entries; ++i) {
    RawEntry raw;
    in.Read(raw.data(), kEntrySize);
    directory.raw.emplace(ExifGet16(raw.data(), directory.big), raw);
  }
  BYTE next[4];
  in.Read(next, 4);
  directory.next = ExifGet32(next, directory.big);
  in.SeekTo(0);
  directory.values = ExifReadIFD(&in.raw(), first, directory.big, 0);
  return directory;
}

// What the new first directory holds: raw entries kept as they are and new values.
class DirectoryPlan {
 public:
  explicit DirectoryPlan(const FileDirectory& file) : file_(file), kept_(file.raw) {}

  // Takes a value for a tag: an unchanged value keeps its raw entry.
  void Set(ExifEntry value) {
    const ExifEntry* old = file_.Value(value.tag);
    if (old && kept_.contains(value.tag) && ExifSameEntry(*old, value)) return;
    kept_.erase(value.tag);
    values_.insert_or_assign(value.tag, std::move(value));
  }
  void Remove(uint16_t tag) {
    kept_.erase(tag);
    values_.erase(tag);
  }

  // The EXIF block's first directory: its values, and the file's values that it no longer has
  // removed; tags of the image structure and of blocks of their own stay.
  void TakeExif(const CExifData& exif) {
    const CVirtualIFD& main = exif.main();
    std::vector<uint16_t> gone;
    for (const auto& [tag, raw] : kept_)
      if (!main.Find(tag) && !IsImageStructureTag(tag) && tag != kTagXmp && tag != kTagIptc) gone.push_back(tag);
    for (const uint16_t tag : gone) Remove(tag);
    for (const ExifEntry& entry : main.entries) {
      if (IsImageStructureTag(entry.tag) || entry.tag == kTagXmp || entry.tag == kTagIptc) continue;
      ExifEntry copy = entry;
      if (copy.sub) copy.sub->SetByteOrder(file_.big);
      Set(std::move(copy));
    }
  }

  void TakeXmp(const KimXMPData& xmp) {
    std::vector<BYTE> packet;
    if (!xmp.Serialize(packet, INT32_MAX)) KimFail(kKbaFailed);
    if (packet.empty()) return Remove(kTagXmp);
    Set(BytesEntry(kTagXmp, kExifTypeByte, std::move(packet), file_.big));
  }

  void TakeIptc(const PhotoInfo& iptc) {
    TakeIptcResource(iptc);
    std::vector<BYTE> block;
    if (iptc.datasets.empty()) return Remove(kTagIptc);
    if (!iptc.Serialize(block, true)) KimFail(kKbaOutOfMemory);
    // Kept in the type the file used; LONG (padded to whole numbers) as image editors write it.
    const ExifEntry* old = file_.Value(kTagIptc);
    const uint16_t type = old && (old->type == kExifTypeByte || old->type == kExifTypeUndefined) ? old->type
                                                                                                   : kExifTypeLong;
    if (type == kExifTypeLong) block.resize((block.size() + 3) / 4 * 4);
    Set(BytesEntry(kTagIptc, type, std::move(block), file_.big));
  }

  // The IPTC resource of the file's Photoshop resources follows the record, so that readers of
  // either copy see the same; every other resource stays byte for byte. A file without them
  // gets none.
  void TakeIptcResource(const PhotoInfo& iptc) {
    const ExifEntry* old = file_.Value(kTagPhotoshop);
    const uint32_t unit = old ? ExifGetTypeSize(old->type) : 0;
    if (!old || old->sub || old->data.empty() || unit == 0) return;
    std::vector<BYTE> resources = old->data;
    ExifSwapValue(resources, old->type, file_.big);  // as the file holds them
    std::vector<BYTE> updated;
    if (!KimUpdateIptcResource(resources.data(), static_cast<uint32_t>(resources.size()), iptc, updated))
      KimFail(kKbaOutOfMemory);
    if (updated.empty()) return Remove(kTagPhotoshop);
    updated.resize((updated.size() + unit - 1) / unit * unit);
    Set(BytesEntry(kTagPhotoshop, old->type, std::move(updated), file_.big));
  }

  const std::map<uint16_t, RawEntry>& kept() const { return kept_; }
  const std::map<uint16_t, ExifEntry>& values() const { return values_; }

 private:
  const FileDirectory& file_;
  std::map<uint16_t, RawEntry> kept_;
  std::map<uint16_t, ExifEntry> values_;
};

// Appends blocks after the copied file, each at an even offset.
class Appender {
 public:
  Appender(CodecStream& out, int64_t end) : out_(out), end_(end) {}

  uint32_t Append(const std::vector<BYTE>& bytes) {
    static constexpr BYTE kZero = 0;
    if (end_ % 2) {
      out_.Write(&kZero, 1);
      ++end_;
    }
    if (end_ + static_cast<int64_t>(bytes.size()) > kLargestFile) KimFail(kKbaUnsupported);
    const auto at = static_cast<uint32_t>(end_);
    out_.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    end_ += static_cast<int64_t>(bytes.size());
    return at;
  }

  // The offset at which the next block starts.
  uint32_t Next() const { return static_cast<uint32_t>(end_ + end_ % 2); }

 private:
  CodecStream& out_;
  int64_t end_;
};

// The raw entry of a new value; its long value, or its sub-directory, is appended.
RawEntry WriteValue(const ExifEntry& value, bool big, Appender& appender, const ExifLayout& layout) {
  RawEntry raw{};
  ExifPut16(raw.data(), value.tag, big);
  ExifPut16(raw.data() + 2, value.type, big);
  ExifPut32(raw.data() + 4, value.count, big);
  if (value.sub) {
    std::vector<BYTE> tree;
    if (!value.sub->Serialize(tree, appender.Next(), layout)) KimFail(kKbaOutOfMemory);
    ExifPut32(raw.data() + 8, appender.Append(tree), big);
    return raw;
  }
  std::vector<BYTE> data = value.data;
  ExifSwapValue(data, value.type, big);
  if (data.size() > 4)
    ExifPut32(raw.data() + 8, appender.Append(data), big);
  else
    std::copy(data.begin(), data.end(), raw.begin() + 8);
  return raw;
}

void CopyAll(CodecStream& in, CodecStream& out, int64_t size) {
  in.SeekTo(0);
  std::vector<BYTE> block(kCopyBlock);
  for (int64_t left = size; left > 0;) {
    const int64_t count = std::min<int64_t>(left, static_cast<int64_t>(block.size()));
    in.Read(block.data(), count);
    out.Write(block.data(), count);
    left -= count;
  }
}

// A maker note is pointed at where it stands when the file holds its bytes there.
ExifLayout InPlaceLayout(CodecStream& in, int64_t size) {
  ExifLayout layout;
  layout.already_at = [&in, size](uint32_t offset, const std::vector<BYTE>& data) {
    if (offset + static_cast<int64_t>(data.size()) > size) return false;
    std::vector<BYTE> bytes(data.size());
    in.SeekTo(offset);
    in.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
    return bytes == data;
  };
  return layout;
}

int32_t Flush(tagSTREAMCB& source, tagSTREAMCB& destination, const MetadataRecords& records) {
  CodecStream in(source);
  CodecStream out(destination);
  const int64_t size = in.BytesAfter(0);
  if (size < 8) return kKbaWrongFormat;
  if (size > kLargestFile) return kKbaUnsupported;
  const FileDirectory file = ReadFirstDirectory(in, size);
  DirectoryPlan plan(file);
  if (records.exif) plan.TakeExif(*records.exif);
  if (records.xmp) plan.TakeXmp(*records.xmp);
  if (records.iptc) plan.TakeIptc(*records.iptc);
  const ExifLayout layout = InPlaceLayout(in, size);

  CopyAll(in, out, size);
  // A file that already holds the records stays as it is.
  if (plan.values().empty() && plan.kept().size() == file.raw.size()) return kKbaOk;
  Appender appender(out, size);
  std::map<uint16_t, RawEntry> entries = plan.kept();
  for (const auto& [tag, value] : plan.values()) entries[tag] = WriteValue(value, file.big, appender, layout);
  if (entries.size() > 0xFFFF) return kKbaFailed;
  std::vector<BYTE> directory(2 + entries.size() * kEntrySize + 4);
  ExifPut16(directory.data(), static_cast<uint16_t>(entries.size()), file.big);
  size_t at = 2;
  for (const auto& [tag, raw] : entries) {
    std::copy(raw.begin(), raw.end(), directory.begin() + static_cast<ptrdiff_t>(at));
    at += kEntrySize;
  }
  ExifPut32(directory.data() + at, file.next, file.big);
  BYTE first[4];
  ExifPut32(first, appender.Append(directory), file.big);
  out.SeekTo(4);
  out.Write(first, 4);
  return kKbaOk;
}

}  // namespace

int FlushTiffMetadata(tagSTREAMCB* source, tagSTREAMCB* destination, const MetadataRecords& records) {
  return KimRunStreamCodec([&]() -> int32_t {
    if (!source || !destination) return kKbaBadArgument;
    return Flush(*source, *destination, records);
  });
}
