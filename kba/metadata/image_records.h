// SPDX-License-Identifier: GPL-3.0-or-later
// The metadata records that an image owns: EXIF data, the IPTC record, XMP data and the
// metadata restored from the disk cache. Each is created empty, copied for image copies and
// destroyed with its image.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win/types.h"

class CExifData {};

class PhotoInfo {};

class CCacheImageDataSource {};

// An XMP packet as the file held it.
struct KimXMPData {
  // A new record keeping a copy of `length` bytes; null when memory fails or the length is
  // negative.
  static std::unique_ptr<KimXMPData> Create(const BYTE* bytes, int32_t length);

  std::vector<BYTE> packet;
};

// A copy of a record on the heap, or null when memory fails (or there is nothing to copy).
std::unique_ptr<CExifData> KimCopyExifData(const CExifData* data);
std::unique_ptr<PhotoInfo> KimCopyPhotoInfo(const PhotoInfo* data);
std::unique_ptr<CCacheImageDataSource> KimCopyCacheDataSource(const CCacheImageDataSource* data);
std::unique_ptr<KimXMPData> KimCopyXMPData(const KimXMPData* data);
