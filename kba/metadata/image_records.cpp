// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/image_records.h"

#include <new>

namespace {

// Copies an image's metadata records with the record type's copy constructor, through one template
// behind four typed functions. The caller owns the result.
template <typename Record>
std::unique_ptr<Record> CopyRecord(const Record* data) {
  if (!data) return nullptr;
  try {
    return std::make_unique<Record>(*data);
  } catch (const std::bad_alloc&) {
    // Also reached when memory runs out inside the record's copy constructor; other exceptions
    // pass through.
    return nullptr;
  }
}

}  // namespace

std::unique_ptr<CExifData> KimCopyExifData(const CExifData* data) { return CopyRecord(data); }
std::unique_ptr<PhotoInfo> KimCopyPhotoInfo(const PhotoInfo* data) { return CopyRecord(data); }
std::unique_ptr<CCacheImageDataSource> KimCopyCacheDataSource(const CCacheImageDataSource* data) {
  return CopyRecord(data);
}
std::unique_ptr<KimXMPData> KimCopyXMPData(const KimXMPData* data) { return CopyRecord(data); }
