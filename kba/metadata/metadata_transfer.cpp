// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/metadata_transfer.h"

#include <memory>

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

void RebuildContainer(tagKimImage& image) {
  InfoDataAccessContainerFree(image.metadata_container);
  image.metadata_container = nullptr;
  if (!image.exif_data && !image.iptc_data && !image.xmp_data) return;
  image.metadata_container = InfoDataAccessContainerCreate();
  InfoDataAccessContainerAddExif(image.metadata_container, image.exif_data);
  InfoDataAccessContainerAddIPTC(image.metadata_container, image.iptc_data);
  InfoDataAccessContainerAddXMP(image.metadata_container, image.xmp_data);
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
  RebuildContainer(*to);
  return ok ? 1 : 0;
}
