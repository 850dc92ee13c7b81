// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/metadata_transfer.h"

#include <memory>
#include <new>

#include "kba/kim/image_object.h"
#include "kba/kim/maker_notes.h"
#include "kba/metadata/image_records.h"
#include "kba/metadata/info_container.h"

namespace {

// Deletes the record in `field` and stores a copy of `source` there; false when the copy failed.
template <typename Record, typename Copy>
bool ReplaceRecord(Record*& field, const Record* source, Copy copy) {
  delete field;
  field = nullptr;
  if (!source) return true;
  field = copy(source).release();
  return field != nullptr;
}

// Points the target's container at its new records, keeping what the container holds of the
// target itself (size, path, settings) and taking the values the source's container restored
// from the disk cache, which go with the cache data source copied above, and the marks its
// reader found in the source's file (a signature among them). Without a container and without
// metadata the target stays without one. False when memory fails.
bool RebuildContainer(tagKimImage& target, const tagKimImage& source) {
  const InfoDataAccessContainer* old = target.metadata_container;
  auto cached = source.metadata_container ? source.metadata_container->cached : nullptr;
  const uint32_t marks = source.metadata_container ? source.metadata_container->file_marks : 0;
  if (!old && !cached && marks == 0 && !target.exif_data && !target.iptc_data && !target.xmp_data) return true;
  try {
    auto container = old ? std::make_unique<InfoDataAccessContainer>(*old) : std::make_unique<InfoDataAccessContainer>();
    InfoDataAccessContainerAddRecords(container.get(), target);
    container->prefetched_orientation.reset();
    container->cached = std::move(cached);
    container->file_marks = marks;
    InfoDataAccessContainerFree(target.metadata_container);
    target.metadata_container = container.release();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

int KimTransferMetadata(HIMAGE source, HIMAGE target) {
  KimTransferLock images(source, target);
  if (!images) return 0;
  const tagKimImage* from = images.source();
  tagKimImage* to = images.target();
  bool ok = ReplaceRecord(to->exif_data, from->exif_data, KimCopyExifData);
  ok = ReplaceRecord(to->iptc_data, from->iptc_data, KimCopyPhotoInfo) && ok;
  ok = ReplaceRecord(to->xmp_data, from->xmp_data, KimCopyXMPData) && ok;
  ok = ReplaceRecord(to->maker_notes, from->maker_notes,
                     [](const KimMakerNoteList* list) { return list->Clone(); }) &&
       ok;
  ok = ReplaceRecord(to->cache_data_source, from->cache_data_source, KimCopyCacheDataSource) && ok;
  ok = RebuildContainer(*to, *from) && ok;
  return ok ? 1 : 0;
}
