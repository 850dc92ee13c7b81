// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/cache_node.h"

#include <cstring>

#include "kba/media/util.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"

namespace {

bool SameVersion(const CacheDiskKeyRecord& a, const CacheDiskKeyRecord& b) {
  return a.fileSize == b.fileSize && a.lastWrite.dwLowDateTime == b.lastWrite.dwLowDateTime &&
         a.lastWrite.dwHighDateTime == b.lastWrite.dwHighDateTime;
}

bool SameName(const CacheDiskKeyRecord& a, const CacheDiskKeyRecord& b) {
  for (size_t i = 0; i < kCacheNameUnits; ++i) {
    if (a.name[i] != b.name[i]) return false;
    if (a.name[i] == 0) return true;
  }
  return true;
}

}  // namespace

uint32_t KdaCacheNameHash(const char16_t* name) {
  if (!name || !name[0]) return kCacheNoHash;
  uint32_t sum = 0;
  for (size_t i = 0; i < kCacheNameUnits && name[i]; ++i) {
    const uint32_t unit = name[i];
    sum += ((unit & 0xFF) + (unit >> 8)) << (8 * (i % 4));
  }
  return sum & 0x7FFFFFFF;
}

CCacheNodeDisk::CCacheNodeDisk(const wchar_t* path, const FILETIME* lastWrite, uint64_t fileSize, bool ignoreTime,
                               bool byName) {
  Reset();
  record_.fileSize = fileSize;
  if (lastWrite && !ignoreTime) record_.lastWrite = *lastWrite;
  SetName(path, byName);
}

bool CCacheNodeDisk::SetFromFile(const wchar_t* path, bool ignoreTime, bool byName) {
  Reset();
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!path || !GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return false;
  record_.fileSize = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  if (!ignoreTime) record_.lastWrite = data.ftLastWriteTime;
  SetName(path, byName);
  return true;
}

void CCacheNodeDisk::SetName(const wchar_t* path, bool byName) {
  if (!path) return;
  const wchar_t* slash = byName ? KdaUtilFindLastSlash(path) : nullptr;
  nameOnly_ = byName;
  const std::u16string name = kp::WideToUtf16(slash ? slash + 1 : path);
  // A name the record cannot hold whole leaves the key without a name: a cut name could match
  // another file's, whose thumbnail would then be served.
  if (name.size() > kCacheNameUnits - 1) return;
  std::memcpy(record_.name, name.data(), name.size() * sizeof(char16_t));
  hash_ = KdaCacheNameHash(record_.name);
}

std::unique_ptr<CCacheNodeBase> CCacheNodeDisk::Clone() const { return std::make_unique<CCacheNodeDisk>(*this); }

void CCacheNodeDisk::Reset() {
  record_ = CacheDiskKeyRecord{};
  hash_ = kCacheNoHash;
  nameOnly_ = false;
}

bool CCacheNodeDisk::SetRecord(const void* record, size_t size) {
  if (!record || size != sizeof(record_)) return false;
  std::memcpy(&record_, record, sizeof(record_));
  record_.name[kCacheNameUnits - 1] = 0;
  hash_ = KdaCacheNameHash(record_.name);
  return true;
}

bool CCacheNodeDisk::Match(const void* record, size_t size, bool exact, bool* sameVersion) const {
  if (sameVersion) *sameVersion = false;
  if (!record) return !IsValid();
  if (size != sizeof(record_)) return false;
  CacheDiskKeyRecord stored;
  std::memcpy(&stored, record, sizeof(stored));
  const bool version = SameVersion(stored, record_);
  if (!SameName(stored, record_) || (exact && !version)) return false;
  if (sameVersion) *sameVersion = version;
  return true;
}

std::wstring CCacheNodeDisk::GetFullPath() const {
  if (!IsValid() || nameOnly_) return {};
  return kp::Utf16ToWide(record_.name);
}
