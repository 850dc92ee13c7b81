// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/load_context.h"

#include <algorithm>
#include <memory>

#include "kba/kim/image_object.h"
#include "kba/kim/maker_notes.h"
#include "kba/metadata/canon_maker_note.h"
#include "kba/metadata/image_records.h"
#include "kba/metadata/info_container.h"

namespace {

// Takes ownership of a context pointer and clears it.
template <typename T>
std::unique_ptr<T> Take(T*& field) {
  std::unique_ptr<T> owned(field);
  field = nullptr;
  return owned;
}

// Replaces an image field by a record taken from the context; the image's earlier record is
// destroyed.
template <typename T>
void MoveRecord(T*& target, T*& source) {
  std::unique_ptr<T> previous(target);
  target = Take(source).release();
}

void MoveFormatSettings(const tagKimLoadContext& context, tagKimImage& object, UINT format_id) {
  object.format.compression = context.compression;
  object.format.quality = context.quality;
  object.format.mode = static_cast<uint32_t>(context.colourKind);
  object.format.format_id = format_id;
  object.format.flags = context.formatFlags;
  object.format.chroma_subsampling = static_cast<uint32_t>(context.subsampling);
}

void MoveResolution(const tagKimLoadContext& context, tagKimImage& object) {
  object.resolution_unit = static_cast<uint32_t>(context.resolutionUnit);
  object.x_resolution = context.xResolution;
  object.y_resolution = context.yResolution;
}

// A container over the image's records; when it cannot be made the image keeps none. An
// image without pixels answers the size items with the size the reader found, when it was
// asked for: the picture of a camera RAW file is not what its EXIF block describes.
void BuildMetadataContainer(const tagKimLoadContext& context, tagKimImage& object) {
  InfoDataAccessContainer* container = InfoDataAccessContainerCreate();
  if (container) {
    InfoDataAccessContainerAddRecords(container, object);
    container->file_marks = context.infoBits & kInfoFileMarks;
    if (!object.header && (context.flags & KIMLOAD_SIZE) && context.width > 0 && context.height > 0) {
      InfoDataAccessContainerSetImageSize(container, context.width, context.height, context.bitsPerPixel,
                                          std::max(context.frameCount, 1));
    }
  }
  InfoDataAccessContainerFree(object.metadata_container);
  object.metadata_container = container;
}

}  // namespace

void KimReadContextMakerNotes(tagKimLoadContext& context) {
  if (context.makerNotes || !context.exif) return;
  context.makerNotes = KimReadMakerNotes(*context.exif).release();
}

void KimMoveContextToImage(tagKimLoadContext* context, HIMAGE image, UINT format_id) {
  KimImageLock object(image, kKimLockWrite);
  if (!object) return;
  const uint32_t flags = context->flags;
  if (flags & KIMLOAD_FORMAT_INFO) MoveFormatSettings(*context, *object.Get(), format_id);
  if (flags & KIMLOAD_SIZE) MoveResolution(*context, *object.Get());
  if (flags & KIMLOAD_EXIF) {
    KimReadContextMakerNotes(*context);
    MoveRecord(object->exif_data, context->exif);
    MoveRecord(object->maker_notes, context->makerNotes);
  }
  if (flags & KIMLOAD_IPTC) MoveRecord(object->iptc_data, context->iptc);
  if (flags & KIMLOAD_XMP) MoveRecord(object->xmp_data, context->xmp);
  if (KimHasAllFlags(flags, KIMLOAD_METADATA)) BuildMetadataContainer(*context, *object.Get());
}

void KimFreeLoadContextData(tagKimLoadContext* context) {
  if (!context) return;
  Take(context->exif);
  Take(context->iptc);
  Take(context->makerNotes);
  Take(context->xmp);
  Take(context->codecData);
  delete[] context->iccProfileName;
  context->iccProfileName = nullptr;
}
