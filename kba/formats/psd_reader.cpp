// SPDX-License-Identifier: GPL-3.0-or-later
// The layered-document reader: the 26-byte header, the colour mode data (the palette of
// indexed documents), the image resources (IPTC, XMP, ICC profile and JPEG thumbnails), the
// layer section, skipped whole, and the merged image, raw or PackBits, one plane a channel.
// All numbers in the file are big-endian.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kba/formats/codec_colour.h"
#include "kba/formats/codec_file_info.h"
#include "kba/formats/codec_palette.h"
#include "kba/formats/codec_stream.h"
#include "kba/formats/jpeg_codec.h"
#include "kba/formats/psd_codec.h"
#include "kba/formats/psd_composite.h"
#include "kba/kim/icm/profile_files.h"
#include "kba/kim/image_object.h"
#include "kba/kim/load_context.h"
#include "kba/kim_icm.h"
#include "kba/kim_metadata.h"
#include "kba/metadata/iptc_record.h"
#include "kba/metadata/xmp_packet.h"
#include "kba/res/resource_ids.h"

namespace {

constexpr uint16_t kResourceIptc = 0x0404;
constexpr uint16_t kResourceXmp = 0x0424;
constexpr uint16_t kResourceIcc = 0x040F;
constexpr uint16_t kResourceThumbnail = 0x040C;
constexpr uint16_t kResourceOldThumbnail = 0x0409;  // its pixels have red and blue exchanged
constexpr int64_t kThumbnailHeader = 28;
constexpr uint32_t kThumbnailJpeg = 1;
// Signature, id, an empty name and the data size: the smallest resource block.
constexpr int64_t kSmallestBlock = 12;
// An ICC profile header; a shorter resource is no profile.
constexpr uint32_t kProfileHeader = 128;
constexpr int32_t kIccStateKnown = 3;

constexpr int kHeaderBytes = 26;

// The preview size a caller asked for.
struct WantedPreview {
  int64_t width;
  int64_t height;
};

PsdHeader ReadHeader(CodecStream& stream) {
  uint8_t bytes[kHeaderBytes];
  stream.Read(bytes, sizeof bytes);
  PsdHeader header;
  header.version = LoadBE16(bytes + 4);
  if (std::memcmp(bytes, "8BPS", 4) != 0 || (header.version != 1 && header.version != 2)) {
    KimFail(kKbaWrongFormat);
  }
  header.channels = LoadBE16(bytes + 12);
  header.height = LoadBE32(bytes + 14);
  header.width = LoadBE32(bytes + 18);
  header.depth = LoadBE16(bytes + 22);
  header.mode = LoadBE16(bytes + 24);
  const uint16_t depth = header.depth;
  if (depth != 1 && depth != 8 && depth != 16 && depth != 24 && depth != 32) KimFail(kKbaNoImageData);
  return header;
}

// Raises kKbaReadError when the stream holds fewer than `count` bytes after `position`
// (`end` -1: the stream cannot tell).
void CheckHeld(int64_t end, int64_t position, uint64_t count) {
  if (end >= 0 && count > static_cast<uint64_t>(std::max<int64_t>(0, end - position))) KimFail(kKbaReadError);
}

std::vector<uint8_t> ReadBlock(CodecStream& stream, int64_t end, uint64_t count) {
  CheckHeld(end, stream.Tell(), count);
  std::vector<uint8_t> bytes(static_cast<size_t>(count));
  stream.Read(bytes.data(), static_cast<int64_t>(count));
  return bytes;
}

// An indexed document's 768 palette bytes; the section is then passed by its length.
void ReadColourModeData(CodecStream& stream, int64_t end, PsdDocument& document) {
  const uint32_t length = stream.ReadBE32();
  const int64_t start = stream.Tell();
  if (length != 0 && document.header.mode == kPsdModeIndexed) {
    document.palette = ReadBlock(stream, end, kPsdPaletteBytes);
  }
  stream.SeekTo(start + std::max<int64_t>(length, static_cast<int64_t>(document.palette.size())));
}

void ReadProfile(std::vector<uint8_t> bytes, PsdDocument& document, tagKimLoadContext& context) {
  if (bytes.size() < kProfileHeader || bytes.size() < KimICMGetProfileSize(bytes.data())) return;
  document.profile = std::move(bytes);
  if (KimHasAllFlags(context.flags, KIMLOAD_METADATA)) context.iccState = kIccStateKnown;
  KimCodecNameProfile(context, document.profile);
}

// A JPEG thumbnail at least as wide or as tall as the wanted preview becomes the image.
void ReadThumbnail(const std::vector<uint8_t>& bytes, uint16_t id, tagKimLoadContext& context, WantedPreview wanted) {
  if (LoadBE32(bytes.data()) != kThumbnailJpeg) return;
  if (LoadBE32(bytes.data() + 4) < wanted.width && LoadBE32(bytes.data() + 8) < wanted.height) return;
  std::vector<uint8_t> jpeg(bytes.begin() + kThumbnailHeader, bytes.end());
  tagSTREAMCB stream = {};
  if (!KimOpenMemoryStream(jpeg.data(), static_cast<uint32_t>(jpeg.size()), &stream, 0)) return;
  tagKimLoadContext thumbnail = {};
  thumbnail.flags = KIMLOAD_PIXELS;
  KimLoadJPEGFromStream(&stream, &thumbnail, nullptr, nullptr);
  KimCloseMemoryStream(&stream);
  KimImageRef image(thumbnail.image);
  thumbnail.image = 0;
  KimFreeLoadContextData(&thumbnail);
  if (!image) return;
  if (id == kResourceOldThumbnail && KIMbpp(image.Get()) == 24) {
    for (int y = 0; y < KIMHeight(image.Get()); ++y) {
      BYTE* row = KIMGetBits(image.Get()) + static_cast<int64_t>(y) * KIMGetScanBytes(image.Get());
      KimSwapRedBlue(row, row, static_cast<unsigned>(KIMWidth(image.Get())));
    }
  }
  context.image = image.Detach();
}

bool WantsResource(uint16_t id, uint32_t size, const tagKimLoadContext& context) {
  switch (id) {
    case kResourceIptc: return (context.flags & KIMLOAD_IPTC) != 0;
    case kResourceXmp: return (context.flags & KIMLOAD_XMP) != 0;
    case kResourceIcc: return true;
    case kResourceThumbnail:
    case kResourceOldThumbnail:
      return (context.flags & KIMLOAD_PREVIEW) && !context.image && size > kThumbnailHeader;
    default: return false;
  }
}

void ActOnResource(std::vector<uint8_t> bytes, uint16_t id, PsdDocument& document, tagKimLoadContext& context,
                   WantedPreview wanted) {
  const auto size = static_cast<uint32_t>(bytes.size());
  switch (id) {
    case kResourceIptc: KimReplaceContextRecord(context.iptc, IPTCParseBlock(bytes.data(), size)); break;
    case kResourceXmp:
      KimReplaceContextRecord(context.xmp, KimXMPData::Create(bytes.data(), static_cast<int32_t>(size)));
      break;
    case kResourceIcc: ReadProfile(std::move(bytes), document, context); break;
    default: ReadThumbnail(bytes, id, context, wanted); break;
  }
}

// The "8BIM" blocks of the section, up to its end or the first other signature; a block
// whose data would pass the section's end ends the walk.
void WalkResources(CodecStream& stream, int64_t end, int64_t section_end, PsdDocument& document,
                   tagKimLoadContext& context, WantedPreview wanted) {
  int64_t position = stream.Tell();
  while (position + kSmallestBlock <= section_end) {
    uint8_t head[7];
    stream.Read(head, sizeof head);
    if (std::memcmp(head, "8BIM", 4) != 0) return;
    const uint16_t id = LoadBE16(head + 4);
    // The name's length byte and text take an even number of bytes.
    const int64_t name_bytes = (head[6] + 2) / 2 * 2;
    stream.Skip(name_bytes - 1);
    const uint32_t size = stream.ReadBE32();
    const int64_t data = stream.Tell();
    if (data + size > section_end) return;
    if (WantsResource(id, size, context)) ActOnResource(ReadBlock(stream, end, size), id, document, context, wanted);
    position = data + size + (size & 1);
    stream.SeekTo(position);
  }
}

void ReadResources(CodecStream& stream, int64_t end, PsdDocument& document, tagKimLoadContext& context,
                   WantedPreview wanted) {
  const uint32_t length = stream.ReadBE32();
  const int64_t section_end = stream.Tell() + length;
  const uint32_t flags = context.flags;
  if (KimHasAllFlags(flags, KIMLOAD_METADATA) || (flags & (KIMLOAD_PREVIEW | KIMLOAD_PIXELS))) {
    WalkResources(stream, end, section_end, document, context, wanted);
  }
  stream.SeekTo(section_end);
}

// The layer and mask section is passed by its whole length (eight bytes in large documents).
void SkipLayers(CodecStream& stream, const PsdHeader& header) {
  uint64_t length = stream.ReadBE32();
  if (header.large()) length = length << 32 | stream.ReadBE32();
  if (length > static_cast<uint64_t>(INT32_MAX)) KimFail(kKbaReadError);
  stream.SeekTo(stream.Tell() + static_cast<int64_t>(length));
}

void FillContext(const PsdDocument& document, int32_t format_id, tagKimLoadContext& context) {
  const uint32_t flags = context.flags;
  const PsdHeader& header = document.header;
  if (flags & KIMLOAD_FORMAT_INFO) {
    context.formatId = format_id;
    context.compression = document.runLength ? KIM_COMPRESSION_RUN_LENGTH : KIM_COMPRESSION_NONE;
    context.colourKind = document.plan.colourKind;
  }
  if (flags & KIMLOAD_SIZE) {
    context.width = static_cast<int32_t>(std::min<uint32_t>(header.width, INT32_MAX));
    context.height = static_cast<int32_t>(std::min<uint32_t>(header.height, INT32_MAX));
    context.bitsPerPixel = header.channels * header.depth;
  }
  if (flags & KIMLOAD_FRAME_COUNT) context.frameCount = 1;
}

// The document's profile goes with the pixels that are still in its space; CMYK and Lab
// pixels were converted through it already.
void ManageColour(const PsdDocument& document, tagKimLoadContext& context) {
  const PsdLayout layout = document.plan.layout;
  if (KimICMGetUseICM() && layout != PsdLayout::kCmyk && layout != PsdLayout::kLab) {
    KimCodecAttachProfile(context.image, document.profile);
  }
  KimCodecConvertLoadedImage(context);
}

int32_t ReadDocument(CodecStream& stream, int64_t start, tagKimLoadContext& context, int32_t format_id) {
  if (context.flags == 0) return kKbaBadArgument;
  const WantedPreview wanted{context.width, context.height};
  const uint32_t flags = context.flags;
  context = tagKimLoadContext{};
  context.flags = flags;
  const int64_t held = stream.BytesAfter(start);
  const int64_t end = held < 0 ? -1 : start + held;

  PsdDocument document;
  document.header = ReadHeader(stream);
  document.plan = PlanPsdComposite(document.header, (flags & KIMLOAD_16BIT) != 0);
  if (document.header.width == 0 || document.header.height == 0) KimFail(kKbaNoImageData);
  ReadColourModeData(stream, end, document);
  ReadResources(stream, end, document, context, wanted);
  SkipLayers(stream, document.header);
  const uint16_t compression = stream.ReadBE16();
  if (compression > 1) KimFail(kKbaUnsupported);
  document.runLength = compression == 1;
  FillContext(document, format_id, context);
  if (!(flags & KIMLOAD_PIXELS) || ((flags & KIMLOAD_PREVIEW) && context.image)) return kKbaOk;

  context.image = DecodePsdComposite(stream, end, document, flags);
  ManageColour(document, context);
  return kKbaOk;
}

int32_t LoadLayout(tagSTREAMCB* stream, tagKimLoadContext* context, int32_t format_id) {
  return KimReadImageStream(stream, context, [&](CodecStream& source, int64_t start) {
    return ReadDocument(source, start, *context, format_id);
  });
}

UINT DescriptionOf(const tagKimLoadContext& context) {
  return context.compression == KIM_COMPRESSION_RUN_LENGTH ? IDS_COMPRESSION_RLE8 : IDS_COMPRESSION_NONE;
}

WORD GetInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset, KimStreamReader reader) {
  const WORD result = KimStreamReaderFileInfo(record, path, offset, reader, &DescriptionOf);
  if (result != KIM_OLD_OK) return result;
  KimSetGreyPalette(*record);
  return result;
}

}  // namespace

int32_t KimLoadPSDFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback, void*) {
  return LoadLayout(stream, context, kKimFormatPSD);
}

int32_t KimLoadCS1FromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback, void*) {
  return LoadLayout(stream, context, kKimFormatCS1);
}

WORD KimGetInfoPSD(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  return GetInfo(record, path, offset, &KimLoadPSDFromStream);
}

WORD KimGetInfoCS1(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  return GetInfo(record, path, offset, &KimLoadCS1FromStream);
}
