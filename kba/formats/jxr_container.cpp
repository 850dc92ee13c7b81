// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/jxr_container.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "kba/formats/codec_colour.h"
#include "kba/kim/load_context.h"
#include "kba/kim_icm.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/info_items.h"
#include "kba/metadata/xmp_packet.h"
#include "platform/win/debug_output.h"

namespace {

constexpr uint8_t kMagic = 0xBC;
// Directories walked at most by the preview search, so that a chain that loops ends.
constexpr int kMostDirectories = 64;
// Entries of a directory that the preview search still reads.
constexpr uint16_t kMostPreviewEntries = 256;

}  // namespace

uint16_t JxrContainerReader::U16(const uint8_t* bytes) const {
  return LoadU16(bytes, bigEndian_);
}

uint32_t JxrContainerReader::U32(const uint8_t* bytes) const {
  return LoadU32(bytes, bigEndian_);
}

uint32_t JxrContainerReader::ReadHeader() {
  start_ = stream_.Tell();
  uint8_t header[8];
  if (stream_.ReadSome(header, 8) != 8) KimFail(kKbaWrongFormat);
  if (header[0] == 'I' && header[1] == 'I') {
    bigEndian_ = false;
  } else if (header[0] == 'M' && header[1] == 'M') {
    bigEndian_ = true;
  } else {
    KimFail(kKbaWrongFormat);
  }
  const uint8_t magic = bigEndian_ ? header[3] : header[2];
  const uint8_t version = bigEndian_ ? header[2] : header[3];
  if (magic != kMagic) KimFail(kKbaWrongFormat);
  if (version > 1) KimFail(kKbaUnsupported);
  return U32(header + 4);
}

bool JxrContainerReader::ReadDirectory(std::vector<JxrEntry>& entries, uint32_t& next) {
  uint8_t count_bytes[2];
  stream_.Read(count_bytes, 2);
  const uint16_t count = U16(count_bytes);
  if (count == 0) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * 12 + 4);
  stream_.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
  entries.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = bytes.data() + 12 * i;
    entries[i].tag = U16(e);
    entries[i].type = U16(e + 2);
    entries[i].count = U32(e + 4);
    std::memcpy(entries[i].value, e + 8, 4);
  }
  next = U32(bytes.data() + 12 * count);
  return true;
}

bool JxrContainerReader::FindPreviewDirectory() {
  uint32_t image_type = 0;
  for (int walked = 0; walked < kMostDirectories; ++walked) {
    const int64_t position = stream_.Tell();
    uint8_t count_bytes[2];
    if (stream_.ReadSome(count_bytes, 2) != 2) return false;
    const uint16_t count = U16(count_bytes);
    // A directory without entries ends the search.
    if (count == 0 || count > kMostPreviewEntries) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * 12 + 4);
    if (stream_.ReadSome(bytes.data(), static_cast<int64_t>(bytes.size())) != static_cast<int64_t>(bytes.size())) {
      return false;
    }
    for (size_t i = 0; i < count; ++i) {
      JxrEntry entry;
      entry.tag = U16(bytes.data() + 12 * i);
      entry.type = U16(bytes.data() + 12 * i + 2);
      std::memcpy(entry.value, bytes.data() + 12 * i + 8, 4);
      if (entry.tag == kJxrTagImageType) image_type = Int(entry);
    }
    if (image_type == 1) {
      stream_.SeekTo(position);
      return true;
    }
    const uint32_t next = U32(bytes.data() + 12 * count);
    if (next == 0) return false;
    stream_.SeekTo(start_ + next);
  }
  return false;
}

uint32_t JxrContainerReader::Int(const JxrEntry& entry) const {
  switch (entry.type) {
    case kJxrTypeByte: return entry.value[0];
    case kJxrTypeShort: return U16(entry.value);
    case kJxrTypeLong: return U32(entry.value);
    default: return 0;
  }
}

float JxrContainerReader::Float(const JxrEntry& entry) const {
  return entry.type == kJxrTypeFloat ? std::bit_cast<float>(U32(entry.value)) : 0.0f;
}

bool JxrContainerReader::Guid(const JxrEntry& entry, uint8_t (&guid)[16]) {
  if (entry.type != kJxrTypeByte || entry.count != 16) return false;
  const int64_t back = stream_.Tell();
  stream_.SeekTo(start_ + U32(entry.value));
  uint8_t bytes[16];
  stream_.Read(bytes, 16);
  stream_.SeekTo(back);
  // The identifier's three leading numbers are kept in little-endian order.
  StoreLE32(guid, U32(bytes));
  StoreLE16(guid + 4, U16(bytes + 4));
  StoreLE16(guid + 6, U16(bytes + 6));
  std::memcpy(guid + 8, bytes + 8, 8);
  return true;
}

std::vector<uint8_t> JxrContainerReader::Data(const JxrEntry& entry) {
  const int64_t unit = entry.type == kJxrTypeShort ? 2 : entry.type == kJxrTypeLong ? 4 : 1;
  const int64_t length = unit * entry.count;
  if (length <= 4) return {};
  const int64_t back = stream_.Tell();
  const int64_t offset = start_ + U32(entry.value);
  const int64_t available = stream_.BytesAfter(offset);
  if (available >= 0 && length > available) KimFail(kKbaReadError);
  std::vector<uint8_t> data(static_cast<size_t>(length));
  stream_.SeekTo(offset);
  stream_.Read(data.data(), length);
  stream_.SeekTo(back);
  return data;
}

bool JxrReadImageDirectory(JxrContainerReader& reader, tagKimLoadContext& context, JxrImageDirectory& directory) {
  std::vector<JxrEntry> entries;
  uint32_t next = 0;
  if (!reader.ReadDirectory(entries, next)) return false;
  const uint32_t flags = context.flags;
  const bool want_profile =
      KimHasAllFlags(flags, KIMLOAD_METADATA) || (flags & KIMLOAD_PIXELS) || (flags & KIMLOAD_PREVIEW);
  context.xResolution = 0;
  context.yResolution = 0;
  for (const JxrEntry& entry : entries) {
    switch (entry.tag) {
      case kJxrTagXmp:
        if (flags & KIMLOAD_XMP) directory.xmp = reader.Data(entry);
        break;
      case kJxrTagIcc:
        if (want_profile) directory.icc = reader.Data(entry);
        break;
      case kJxrTagPixelFormat: directory.hasPixelFormat = reader.Guid(entry, directory.pixelFormat); break;
      case kJxrTagImageWidth: directory.width = reader.Int(entry); break;
      case kJxrTagImageHeight: directory.height = reader.Int(entry); break;
      case kJxrTagWidthResolution: context.xResolution = reader.Float(entry); break;
      case kJxrTagHeightResolution: context.yResolution = reader.Float(entry); break;
      case kJxrTagImageOffset: directory.imageOffset = reader.Int(entry); break;
      case kJxrTagAlphaOffset: directory.alphaOffset = reader.Int(entry); break;
      case kJxrTagImageDataDiscard: directory.imageDataDiscard = static_cast<int32_t>(reader.Int(entry)); break;
      case kJxrTagAlphaDataDiscard: directory.alphaDataDiscard = static_cast<int32_t>(reader.Int(entry)); break;
      default: break;
    }
  }
  return true;
}

void JxrFinishMetadata(tagKimLoadContext& context, const JxrImageDirectory& directory) {
  if ((context.flags & KIMLOAD_XMP) && !directory.xmp.empty()) {
    KimReplaceContextRecord(context.xmp,
                            CXMPPacket::Create(directory.xmp.data(), static_cast<int32_t>(directory.xmp.size())));
  }
  std::vector<uint8_t> profile = directory.icc;
  if (profile.empty()) profile = KimCodecExifProfile(context);
  if (KimHasAllFlags(context.flags, KIMLOAD_METADATA)) {
    context.iccState = profile.empty() ? 0 : 3;
    KimCodecNameProfile(context, profile);
  }
  if (KimICMGetUseICM()) KimCodecAttachProfile(context.image, profile);
}

int32_t JxrLoadContainer(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress, void* user,
                         int32_t format_id, JxrDirectoryDecoder decoder) {
  const std::clock_t started = std::clock();
  return KimReadImageStream(stream, context, [&](CodecStream& source, int64_t start) -> int32_t {
    if (context->flags == 0) return kKbaBadArgument;
    JxrContainerReader reader(source);
    const uint32_t first = reader.ReadHeader();
    context->formatId = format_id;
    if (context->flags == KIMLOAD_FORMAT_INFO) return kKbaOk;
    source.SeekTo(start + first);

    if (context->flags & KIMLOAD_PREVIEW) {
      const int64_t back = source.Tell();
      if (reader.FindPreviewDirectory()) {
        tagKimLoadContext scratch{};
        scratch.flags = KIMLOAD_PREVIEW | KIMLOAD_PIXELS;
        scratch.width = context->width;
        scratch.height = context->height;
        decoder(reader, scratch, nullptr, nullptr);
        const HIMAGE preview = scratch.image;
        scratch.image = 0;
        KimFreeLoadContextData(&scratch);
        const bool too_small = context->width > 0 && context->height > 0 && preview &&
                               KIMWidth(preview) < context->width && KIMHeight(preview) < context->height;
        if (too_small) {
          KIMDeleteImage(preview);
        } else {
          context->image = preview;
        }
      }
      source.SeekTo(back);
    }

    const int32_t result = decoder(reader, *context, progress, user);
    if (context->flags & KIMLOAD_EXIF) {
      const int64_t back = source.Tell();
      source.SeekTo(start);
      CExifData* exif = nullptr;
      if (ExifLoadFromStream(&source.raw(), &exif) == 0 && exif) {
        delete context->exif;
        context->exif = exif;
      }
      source.SeekTo(back);
    }
    KimAutoRotateByExif(context);
    if (context->image && KimHasAllFlags(context->flags, KIMLOAD_METADATA) && format_id == kKimFormatJXR) {
      char text[48];
      std::snprintf(text, sizeof text, "jxrread:%ld\n", static_cast<long>(std::clock() - started));
      OutputDebugStringA(text);
    }
    return result;
  });
}
