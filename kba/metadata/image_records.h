// SPDX-License-Identifier: GPL-3.0-or-later
// The metadata records that an image owns: EXIF data, the IPTC record, XMP data and the
// metadata restored from the disk cache. Each is created empty, copied for image copies and
// destroyed with its image.
#pragma once

#include <memory>

#include "kba/metadata/exif_data.h"
#include "kba/metadata/iptc_record.h"
#include "kba/metadata/xmp_packet.h"

class CCacheImageDataSource {};

// A copy of a record on the heap, or null when memory fails (or there is nothing to copy).
std::unique_ptr<CExifData> KimCopyExifData(const CExifData* data);
std::unique_ptr<PhotoInfo> KimCopyPhotoInfo(const PhotoInfo* data);
std::unique_ptr<CCacheImageDataSource> KimCopyCacheDataSource(const CCacheImageDataSource* data);
std::unique_ptr<KimXMPData> KimCopyXMPData(const KimXMPData* data);
