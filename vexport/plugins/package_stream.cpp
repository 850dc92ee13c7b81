// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/plugins/package_stream.h"

#include <cstring>
#include <memory>
#include <utility>

#include "vexport/plugins/record_translation.h"

namespace vexport {
namespace {

constexpr size_t kStoredHeaderSize = 28;
constexpr size_t kPageEntrySize = 12;
constexpr uint32_t kTypeMask = 0xFFFF;
constexpr uint32_t kBitmapType = 14;
constexpr uint32_t kPreviewType = 30;

// Header fields, by offset.
constexpr size_t kFlagsField = 16;
constexpr size_t kPageCountField = 24;
constexpr size_t kPacketCountField = 28;
constexpr size_t kFirstPacketField = 32;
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

// Whether a record of its type carries an image: a bitmap whose flag word is 0 or 1 and whose
// image field is set, or a preview whose image field is set. `bitmap_image` and
// `preview_image` are the image fields' places in the record's form.
bool HoldsImage(const uint8_t* record, size_t size, size_t bitmap_image, size_t preview_image, size_t width) {
  const uint32_t type = Get32(record, 4) & kTypeMask;
  const size_t field = type == kBitmapType ? bitmap_image : type == kPreviewType ? preview_image : 0;
  if (field == 0 || (type == kBitmapType && Get32(record, 8) > 1) || size < field + width) return false;
  for (size_t i = 0; i < width; ++i) {
    if (record[field + i] != 0) return true;
  }
  return false;
}

}  // namespace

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
    Append32(bytes_, 0);
  }
  Put32(bytes_, kFirstPacketField, static_cast<uint32_t>(bytes_.size()));
}

HRESULT PackageStreamWriter::PutRecord(uint8_t* record, size_t size) {
  if (size < kStoredHeaderSize) return S_FALSE;
  if (HoldsImage(record, size, 44, 36, 8)) return E_NOTIMPL;
  std::unique_ptr<uint8_t, void (*)(void*)> stored(TranslateRecord(record, size, RecordForm::kRunTime),
                                                   FreeTranslatedRecord);
  if (!stored) return S_FALSE;
  bytes_.insert(bytes_.end(), stored.get(), stored.get() + Get32(stored.get(), 0));
  ++packets_;
  return S_OK;
}

std::vector<uint8_t> PackageStreamWriter::Finish() {
  Put32(bytes_, kPacketCountField, packets_);
  Put32(bytes_, kLengthField, static_cast<uint32_t>(bytes_.size()));
  return std::move(bytes_);
}

HRESULT PackageStreamReader::Open(const uint8_t* bytes, size_t size) {
  if (size < kPackageHeaderSize) return E_FAIL;
  uint8_t header[kPackageHeaderSize];
  std::memcpy(header, bytes, kPackageHeaderSize);
  if (!IsPackageHeader(header)) return E_FAIL;
  const uint64_t page_count = Get32(bytes, kPageCountField);
  if (page_count * kPageEntrySize > size - kPackageHeaderSize) return E_FAIL;
  const uint32_t first_packet = Get32(bytes, kFirstPacketField);
  if (first_packet > size) return E_FAIL;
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

HRESULT PackageStreamReader::Next(RunTimeRecord* record) {
  if (packets_read_ == packet_count_) return S_FALSE;
  if (size_ - position_ < 4) return E_FAIL;
  const uint32_t size = Get32(bytes_, position_);
  if (size < kStoredHeaderSize || size > size_ - position_) return E_FAIL;
  packet_.assign(bytes_ + position_, bytes_ + position_ + size);
  if (HoldsImage(packet_.data(), size, 32, 28, 4)) return E_NOTIMPL;
  std::unique_ptr<uint8_t, void (*)(void*)> translated(TranslateRecord(packet_.data(), size, RecordForm::kStored),
                                                       FreeTranslatedRecord);
  if (!translated) return E_OUTOFMEMORY;
  record->assign(translated.get(), translated.get() + Get32(translated.get(), 0));
  position_ += size;
  ++packets_read_;
  return S_OK;
}

}  // namespace vexport
