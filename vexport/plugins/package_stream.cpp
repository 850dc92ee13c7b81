// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/plugins/package_stream.h"

#include <cstring>
#include <memory>
#include <utility>

#include "vexport/plugins/record_translation.h"

namespace vexport {
namespace {

// Turns run-time records into a packet stream and back. The writer lays down header and page table
// first, appends each translated record with its image data directly behind it, and fills in count
// and length at the end. The reader checks the header, then takes one packet per call and moves
// its position past the packet and its image. Both sides use the same field table to find the
// image handle, whose place and width differ between the stored and the run-time form.
constexpr size_t kStoredHeaderSize = 28;
constexpr size_t kPageEntrySize = 12;
// The low half of the word at offset 4 is the type; the high half is ignored.
constexpr uint32_t kTypeMask = 0xFFFF;

// Header fields, by offset.
constexpr size_t kFlagsField = 16;
constexpr size_t kPageCountField = 24;
constexpr size_t kPacketCountField = 28;
constexpr size_t kFirstPacketField = 32;
constexpr size_t kPreviewField = 36;
constexpr size_t kOptionValueField = 44;
constexpr size_t kLengthField = 56;

uint32_t Get32(const uint8_t* bytes, size_t at) {
  uint32_t value;
  std::memcpy(&value, bytes + at, 4);
  return value;
}

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

void Append32(std::vector<uint8_t>& bytes, uint32_t value) {
  bytes.resize(bytes.size() + 4);
  Put32(bytes, bytes.size() - 4, value);
}

// Where a record of the form keeps its image handle: the field's place and width; place 0 for
// a type that carries no image.
struct ImageField {
  size_t place;
  size_t width;
};

ImageField ImageFieldOf(uint32_t type, RecordForm form) {
  const bool run_time = form == RecordForm::kRunTime;
  if (type == kBitmapRecordType) return {run_time ? 44u : 32u, run_time ? 8u : 4u};
  if (type == kPreviewRecordType) return {run_time ? 36u : 28u, run_time ? 8u : 4u};
  return {0, 0};
}

uint32_t TypeOf(const uint8_t* record) { return Get32(record, 4) & kTypeMask; }

// Whether image data follows the record's packet: a bitmap whose flag word is 0 or 1 and whose
// image field is set, or a preview whose image field is set.
bool HoldsImage(const uint8_t* record, size_t size, RecordForm form) {
  const uint32_t type = TypeOf(record);
  const ImageField field = ImageFieldOf(type, form);
  // Both callers have already made sure of the 28 header bytes, so the flag word at offset 8 can
  // be read before the size is compared.
  if (field.place == 0 || (type == kBitmapRecordType && Get32(record, 8) > 1) || size < field.place + field.width) {
    return false;
  }
  // At run time all eight bytes count, so a handle whose low half is 0 is still seen.
  for (size_t i = 0; i < field.width; ++i) {
    if (record[field.place + i] != 0) return true;
  }
  return false;
}

}  // namespace

uint64_t RecordImage(const uint8_t* record, size_t size) {
  if (size < kStoredHeaderSize || !HoldsImage(record, size, RecordForm::kRunTime)) return 0;
  uint64_t image;
  std::memcpy(&image, record + ImageFieldOf(TypeOf(record), RecordForm::kRunTime).place, sizeof image);
  return image;
}

PackageStreamWriter::PackageStreamWriter(std::vector<PackagePage> pages) : bytes_(kPackageHeaderSize, 0) {
  Put32(bytes_, 0, kPackageHeaderSize);
  Put32(bytes_, 4, kPackageMagic);
  Put32(bytes_, 8, kPackageByteOrder);
  Put32(bytes_, 12, kPackageVersion);
  Put32(bytes_, kFlagsField, kPackageMultiPage);
  Put32(bytes_, 20, kPackageUnitsPerInch);
  Put32(bytes_, kPageCountField, static_cast<uint32_t>(pages.size()));
  for (const PackagePage& page : pages) {
    Append32(bytes_, page.width);
    Append32(bytes_, page.height);
    // The third word of an entry is written as 0 and skipped by the reader.
    Append32(bytes_, 0);
  }
  // With two pages the table takes 24 bytes, so the first packet starts at 92 + 24 = 116.
  Put32(bytes_, kFirstPacketField, static_cast<uint32_t>(bytes_.size()));
}

HRESULT PackageStreamWriter::PutRecord(uint8_t* record, size_t size, PacketImages* images) {
  if (size < kStoredHeaderSize) return S_FALSE;
  const uint64_t image = RecordImage(record, size);
  // Tested before anything is appended, so a refused record leaves the stream unchanged.
  if (image && !images) return E_NOTIMPL;
  std::unique_ptr<uint8_t, void (*)(void*)> stored(TranslateRecord(record, size, RecordForm::kRunTime),
                                                   FreeTranslatedRecord);
  if (!stored) return S_FALSE;
  const size_t packet = bytes_.size();
  bytes_.insert(bytes_.end(), stored.get(), stored.get() + Get32(stored.get(), 0));
  ++packets_;
  if (!image) return S_OK;
  // The stored field keeps the handle's low half; it must say that an image follows even when
  // that half is 0.
  const uint32_t type = TypeOf(record);
  const size_t field = packet + ImageFieldOf(type, RecordForm::kStored).place;
  // Handle 0x500000000, for example, would be stored as 0, and the reader would take the image
  // bytes behind it for the next packet.
  if (Get32(bytes_.data(), field) == 0) Put32(bytes_, field, 1);
  const size_t data = bytes_.size();
  if (images->Save(image, type, &bytes_) == S_OK) {
    // This is the offset of the image data, not of its packet; a later preview replaces the offset
    // of an earlier one.
    if (type == kPreviewRecordType) Put32(bytes_, kPreviewField, static_cast<uint32_t>(data));
    return S_OK;
  }
  bytes_.resize(data);
  // A preview that cannot be written is left out: its packet then announces no image.
  if (type != kPreviewRecordType) return E_FAIL;
  Put32(bytes_, field, 0);
  return S_OK;
}

// Goes straight into the header bytes, so it has to come before Finish.
void PackageStreamWriter::SetOptionValue(uint32_t value) { Put32(bytes_, kOptionValueField, value); }
void PackageStreamWriter::SetFlags(uint32_t flags) { Put32(bytes_, kFlagsField, flags); }
uint32_t PackageStreamWriter::Flags() const { return Get32(bytes_.data(), kFlagsField); }

std::vector<uint8_t> PackageStreamWriter::Finish() {
  Put32(bytes_, kPacketCountField, packets_);
  Put32(bytes_, kLengthField, static_cast<uint32_t>(bytes_.size()));
  // The buffer is moved out, header included, so the writer is used up after this call.
  return std::move(bytes_);
}

HRESULT PackageStreamReader::Open(const uint8_t* bytes, size_t size) {
  if (size < kPackageHeaderSize) return E_FAIL;
  uint8_t header[kPackageHeaderSize];
  std::memcpy(header, bytes, kPackageHeaderSize);
  if (!IsPackageHeader(header)) return E_FAIL;
  // Widened to 64 bits so that a huge count times 12 cannot wrap and slip under the limit.
  const uint64_t page_count = Get32(bytes, kPageCountField);
  if (page_count * kPageEntrySize > size - kPackageHeaderSize) return E_FAIL;
  const uint32_t first_packet = Get32(bytes, kFirstPacketField);
  if (first_packet > size) return E_FAIL;
  // State changes only from here on, so a failed check leaves the reader as it was.
  bytes_ = bytes;
  size_ = size;
  position_ = first_packet;
  flags_ = Get32(bytes, kFlagsField);
  packet_count_ = Get32(bytes, kPacketCountField);
  packets_read_ = 0;
  pages_.resize(page_count);
  for (size_t i = 0; i < page_count; ++i) {
    const size_t entry = kPackageHeaderSize + i * kPageEntrySize;
    pages_[i] = {Get32(bytes, entry), Get32(bytes, entry + 4)};
  }
  return S_OK;
}

HRESULT PackageStreamReader::Next(RunTimeRecord* record, PacketImages* images) {
  if (packets_read_ == packet_count_) return S_FALSE;
  // The subtraction relies on the position not passing the end: Open bounds the first packet, the
  // next check bounds the packet itself, and Load must report no more bytes than it was given.
  if (size_ - position_ < 4) return E_FAIL;
  const uint32_t size = Get32(bytes_, position_);
  if (size < kStoredHeaderSize || size > size_ - position_) return E_FAIL;
  packet_.assign(bytes_ + position_, bytes_ + position_ + size);
  const bool image_follows = HoldsImage(packet_.data(), size, RecordForm::kStored);
  if (image_follows && !images) return E_NOTIMPL;
  std::unique_ptr<uint8_t, void (*)(void*)> translated(TranslateRecord(packet_.data(), size, RecordForm::kStored),
                                                       FreeTranslatedRecord);
  if (!translated) return E_OUTOFMEMORY;
  record->assign(translated.get(), translated.get() + Get32(translated.get(), 0));
  position_ += size;
  // The field holds the image loaded from behind the packet, or nothing: a value from the file
  // is never a handle.
  const ImageField field = ImageFieldOf(TypeOf(packet_.data()), RecordForm::kRunTime);
  // The record is already translated, so the run-time place applies: eight bytes at 44 for a
  // bitmap, at 36 for a preview.
  if (field.place != 0 && record->size() >= field.place + field.width) {
    uint64_t image = 0;
    if (image_follows) {
      size_t consumed = 0;
      if (images->Load(bytes_ + position_, size_ - position_, &image, &consumed) != S_OK) return E_FAIL;
      position_ += consumed;
    }
    std::memcpy(record->data() + field.place, &image, sizeof image);
  }
  ++packets_read_;
  return S_OK;
}

}  // namespace vexport
