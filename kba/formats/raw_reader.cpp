// SPDX-License-Identifier: GPL-3.0-or-later
// The LibRaw-backed stream readers and the older information readers of every RAW format.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "kba/formats/older_forms.h"
#include "kba/formats/raw_codec.h"
#include "kba/formats/raw_decoder.h"
#include "kba/formats/tiff_quick_directory.h"
#include "kba/kim/codec_texts.h"
#include "kba/kim/image_object.h"
#include "kba/kim/load_context.h"
#include "kba/kim_formats.h"
#include "kba/kim_settings.h"
#include "kba/kim_streams.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/xmp_packet.h"
#include "kba/res/resource_ids.h"
#include "platform/win/buffer_copy.h"

namespace {

// Where the RAF header keeps the offset of the embedded JPEG and of the RAF directory.
constexpr int64_t kRafJpegOffsetField = 0x54;
constexpr int64_t kRafDirectoryOffsetField = 0x5C;
// The TIFF tag that holds an XMP packet.
constexpr uint16_t kTagXmp = 700;

int32_t FormatIdOf(RawKind kind) {
  switch (kind) {
    case RawKind::kDng: return kKimFormatDNG;
    case RawKind::kCrw: return kKimFormatCRW;
    case RawKind::kRaf: return kKimFormatRAF;
    default: return kKimFormatRAW;
  }
}

// Leaves the stream just after the four bytes read, so callers seek again before they read
// anything else.
uint32_t ReadBig32At(CodecStream& stream, int64_t position) {
  stream.SeekTo(position);
  return stream.ReadBE32();
}

// Size and depth: the developed picture's, or for a Fujifilm SuperCCD sensor what the RAF
// directory states. On other RAF sensors the directory's doubled height does not describe
// the picture, so LibRaw's size stands.
void ReportSize(RawDecoder& decoder, CodecStream& stream, int64_t start, tagKimLoadContext& context) {
  // The general report comes first because it fills in every field; for a rotated sensor the RAF
  // record is then read over it.
  RawReportSize(decoder.OutputWidth(), decoder.OutputHeight(), context);
  if (decoder.kind() == RawKind::kRaf && decoder.FujiRotated()) {
    // The directory offset counts from the start of the RAF data, so `start` is added to it as
    // well as to the field's own position. The inner read moves the stream, and the outer seek
    // then places it at the directory for RafReadImageSizeRecord.
    stream.SeekTo(start + ReadBig32At(stream, start + kRafDirectoryOffsetField));
    RafReadImageSizeRecord(&stream.raw(), &context);
  }
}

// Chooses the scale for a developed preview. The context must already hold the full picture size,
// and the wanted size comes in separately.
HIMAGE DevelopForPreview(RawDecoder& decoder, const tagKimLoadContext& context, int wanted_width,
                         int wanted_height, KimProgressCallback progress, void* user) {
  RawDevelopSettings settings;
  // For a 6000 by 4000 picture a wanted size of 1500 by 1000 just meets both limits and gives
  // scale 4; 1600 by 1000 fails on the width and gives scale 2. A wanted size of 0 in either
  // direction also gives 2.
  const bool small = wanted_width > 0 && wanted_height > 0 && wanted_width * 4 <= context.width &&
                     wanted_height * 4 <= context.height;
  settings.scale = small ? 4 : 2;
  return decoder.Develop(settings, (context.flags & KIMLOAD_PLAIN_MEMORY) != 0, progress, user);
}

HIMAGE LoadPixels(RawDecoder& decoder, const tagKimLoadContext& context, KimProgressCallback progress, void* user) {
  // With this setting on, the embedded preview stands in for the picture and the sensor data are
  // not developed. A file without a usable preview falls through to the normal development.
  if (KimRawGetUseLargeThumb()) {
    if (const HIMAGE preview = decoder.LoadEmbeddedPreview(false, 0, 0)) return preview;
  }
  RawDevelopSettings settings;
  settings.sixteenBit = (context.flags & KIMLOAD_16BIT) != 0;
  return decoder.Develop(settings, (context.flags & KIMLOAD_PLAIN_MEMORY) != 0, progress, user);
}

void ReadXmp(CodecStream& source, int64_t start, tagKimLoadContext& context) {
  const std::vector<uint8_t> xmp = RawReadXmp(source, start);
  // KimXMPData::Create is given a signed 32-bit length, so a larger packet is left out. An empty
  // or oversized packet leaves the context's record as it was.
  if (!xmp.empty() && xmp.size() <= 0x7FFFFFFF) {
    KimReplaceContextRecord(context.xmp, KimXMPData::Create(xmp.data(), static_cast<int32_t>(xmp.size())));
  }
}

void ReadMetadata(CodecStream& source, int64_t start, tagKimLoadContext& context, RawKind kind) {
  if (context.flags & KIMLOAD_EXIF) KimReplaceContextRecord(context.exif, RawReadExif(source, start, kind));
  if (context.flags & KIMLOAD_XMP) ReadXmp(source, start, context);
}

// Whether a file carries the mark of a camera's RAW file in TIFF form after its TIFF header:
// "CR" and the version 2 at bytes 8 to 10.
bool HasTiffRawMark(CodecStream& source, int64_t start) {
  // Eight bytes of TIFF header and the three bytes of the mark. A file too short to hold them is
  // simply not marked.
  uint8_t head[11] = {};
  source.SeekTo(start);
  if (source.ReadSome(head, sizeof head) != sizeof head) return false;
  const bool tiff = std::memcmp(head, "II*\0", 4) == 0 || std::memcmp(head, "MM\0*", 4) == 0;
  return tiff && std::memcmp(head + 8, "CR\x02", 3) == 0;
}

// A camera file whose sensor data LibRaw cannot read (a cut or damaged file) is still known by
// its mark and its EXIF block: a request without pixels or a preview gets that block and the
// XMP of its TIFF structure; its size stays unknown. Any other request fails as the decoder did.
int32_t ReadMetadataAlone(CodecStream& source, int64_t start, tagKimLoadContext& context, RawKind wanted,
                          int32_t failure) {
  // The exception is for the camera kind alone; the DNG, CRW and RAF loaders return the decoder's
  // failure unchanged.
  if (wanted != RawKind::kCamera || (context.flags & (KIMLOAD_PIXELS | KIMLOAD_PREVIEW))) return failure;
  if (!HasTiffRawMark(source, start)) return failure;
  // The EXIF block is read even when the caller did not ask for it, because finding it is part of
  // the proof that the file is a camera's. The context is not changed until that has succeeded.
  std::unique_ptr<CExifData> exif = RawReadExif(source, start, wanted);
  if (!exif) return failure;
  context.formatId = FormatIdOf(wanted);
  if (context.flags & KIMLOAD_EXIF) KimReplaceContextRecord(context.exif, std::move(exif));
  if (context.flags & KIMLOAD_XMP) ReadXmp(source, start, context);
  return kKbaOk;
}

// Does the work of every loader: opens the decoder, checks the kind, then fills in the context
// step by step as far as its flags ask. Only failures in opening the decoder are caught here; a
// KimCodecFailure thrown by a later step passes on to the caller.
int32_t ReadRaw(CodecStream& source, int64_t start, tagKimLoadContext& context, RawKind wanted,
                KimProgressCallback progress, void* user) {
  const uint32_t flags = context.flags;
  if (flags == 0) return kKbaBadArgument;
  std::optional<RawDecoder> decoder;
  try {
    decoder.emplace(source, start);
  } catch (const KimCodecFailure& failure) {
    return ReadMetadataAlone(source, start, context, wanted, failure.code);
  }
  // Each loader accepts its own kind only, so a DNG given to the camera RAW loader is reported as
  // a wrong format even though the decoder opened it.
  if (decoder->kind() != wanted) return kKbaWrongFormat;
  context.formatId = FormatIdOf(wanted);
  // An equality, not a bit test: a request for the format alone stops here, while one that adds
  // any other flag, such as KIMLOAD_SIZE, goes on.
  if (flags == KIMLOAD_FORMAT_INFO) return kKbaOk;
  // On entry the context's width and height are the wanted preview size, and on return the
  // picture's size. They have to be saved before ReportSize overwrites them.
  const int wanted_width = context.width;
  const int wanted_height = context.height;
  ReportSize(*decoder, source, start, context);
  ReadMetadata(source, start, context, wanted);
  // A request with both the preview and the pixel flag gets the preview. The embedded one is tried
  // first, since developing the sensor data is needed only when there is none.
  if (flags & KIMLOAD_PREVIEW) {
    context.image = decoder->LoadEmbeddedPreview(true, wanted_width, wanted_height);
    if (!context.image) context.image = DevelopForPreview(*decoder, context, wanted_width, wanted_height, progress, user);
    return kKbaOk;
  }
  if (flags & KIMLOAD_PIXELS) context.image = LoadPixels(*decoder, context, progress, user);
  return kKbaOk;
}

// KimReadImageStream supplies the codec stream and the position where the data start; ReadRaw
// counts its offsets from that position.
int32_t ReadKind(tagSTREAMCB* stream, tagKimLoadContext* context, RawKind kind, KimProgressCallback progress,
                 void* user) {
  return KimReadImageStream(stream, context, [&](CodecStream& source, int64_t start) {
    return ReadRaw(source, start, *context, kind, progress, user);
  });
}

// KimLoadRawFromStream has a fifth parameter and so does not fit KimStreamReader; this form does,
// and ReadInfo can take its address.
int32_t ReadCameraRaw(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress, void* user) {
  return ReadKind(stream, context, RawKind::kCamera, progress, user);
}

// The older information reader over a stream reader.
WORD ReadInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset, KimStreamReader reader) {
  if (!record || !path) return KIM_OLD_CANNOT_OPEN;
  tagSTREAMCB stream{};
  if (!KimOpenFileStream(path, L"rb", static_cast<int32_t>(offset), &stream, 0)) return KIM_OLD_CANNOT_OPEN;
  tagKimLoadContext context{};
  // The size flag is needed as well: with KIMLOAD_FORMAT_INFO alone ReadRaw would return before it
  // reports the size. No pixel, preview or metadata flag is set, so nothing is developed.
  context.flags = KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE;
  const int32_t result = reader(&stream, &context, nullptr, nullptr);
  // The stream and the context's data are released before the result is looked at, so the failure
  // return has nothing left to clean up.
  KimCloseFileStream(&stream, 0);
  KimFreeLoadContextData(&context);
  if (result < 0) return KimOlderCode(result);
  record->width = context.width;
  record->height = context.height;
  // The older record gets a fixed 24 bits and 72 dpi, whatever depth the stream reader put in the
  // context.
  record->bitsPerPixel = 24;
  record->variantBits = 0;
  KimOwnedFile file(KimFOpenW(path, L"rb"));
  // The size counts from `offset`: a file of 1000 bytes read from 200 gives 800, and an offset
  // past the end gives 0. A file that cannot be opened a second time also gives 0 and does not
  // fail the call.
  record->fileSize = file ? std::max<int32_t>(KimOlderFileLength(file.get()) - static_cast<int32_t>(offset), 0) : 0;
  record->dataSize = 0;
  record->xDpi = 72;
  record->yDpi = 72;
  std::memset(record->palette, 0, sizeof record->palette);
  kp::CopyTerminated(KimGetCodecText(IDS_COMPRESSION_UNKNOWN), record->description, std::size(record->description));
  return KIM_OLD_OK;
}

}  // namespace

// Sets every size field to one fixed description, a single 48-bit frame at 72 dpi, with only the
// dimensions taken from the caller.
void RawReportSize(int width, int height, tagKimLoadContext& context) {
  context.width = width;
  context.height = height;
  context.bitsPerPixel = 48;
  context.frameCount = 1;
  context.xResolution = 72;
  context.yResolution = 72;
  context.resolutionUnit = 0;
  context.infoBits |= 0x8;  // 16-bit samples
  // The format fields are written only on request; otherwise they keep what the context already
  // held.
  if (context.flags & KIMLOAD_FORMAT_INFO) {
    context.compression = KIM_COMPRESSION_UNKNOWN;
    context.quality = 0;
    context.colourKind = KIM_COLOUR_RGB;
    context.formatFlags = 0;
  }
}

// XMP is optional, so data whose TIFF directory cannot be read give an empty packet. Letting the
// failure out would make the whole load fail over a missing extra.
std::vector<uint8_t> RawReadXmp(CodecStream& stream, int64_t start) {
  try {
    const TiffQuickDirectory directory(stream, start);
    return directory.Bytes(kTagXmp);
  } catch (const KimCodecFailure&) {
    return {};
  }
}

std::unique_ptr<CExifData> RawReadExif(CodecStream& stream, int64_t start, RawKind kind) {
  int64_t at = start;
  // A RAF file keeps its EXIF block inside the embedded JPEG, so reading starts there; its offset
  // counts from the start of the RAF data. The other kinds are read from their own start.
  if (kind == RawKind::kRaf) at = start + ReadBig32At(stream, start + kRafJpegOffsetField);
  stream.SeekTo(at);
  CExifData* exif = nullptr;
  // A nonzero code means no EXIF could be loaded and gives null. On success the raw pointer passes
  // straight into a unique_ptr, which owns the block from then on.
  if (ExifLoadFromStream(&stream.raw(), &exif) != 0) return nullptr;
  return std::unique_ptr<CExifData>(exif);
}

// The last parameter is accepted and ignored.
int32_t KimLoadRawFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user, int /*reserved*/) {
  return ReadKind(stream, context, RawKind::kCamera, progress, user);
}

// This loader and the two after it differ from the camera RAW one only in the kind they accept; a
// file of another kind gives kKbaWrongFormat.
int32_t KimLoadDNGFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user) {
  return ReadKind(stream, context, RawKind::kDng, progress, user);
}

int32_t KimLoadCRWFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user) {
  return ReadKind(stream, context, RawKind::kCrw, progress, user);
}

int32_t KimLoadRAFFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user) {
  return ReadKind(stream, context, RawKind::kRaf, progress, user);
}

// The information readers below run a stream reader through ReadInfo, so they share its older
// result codes and the fixed fields of its record.
WORD KimGetRawFileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  return ReadInfo(record, path, offset, &ReadCameraRaw);
}
WORD KimGetRawFileInfoW(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  return KimGetRawFileInfo(record, path, offset);
}
WORD KimGetDNGFileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  return ReadInfo(record, path, offset, &KimLoadDNGFromStream);
}
WORD KimGetDNGFileInfoW(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  return KimGetDNGFileInfo(record, path, offset);
}
WORD KimGetCRWFileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  return ReadInfo(record, path, offset, &KimLoadCRWFromStream);
}
WORD KimGetRAFFileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  return ReadInfo(record, path, offset, &KimLoadRAFFromStream);
}
// X3F has a stream reader of its own but takes the same path through ReadInfo, so its record is
// filled in like the others.
WORD KimGetX3FFileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  return ReadInfo(record, path, offset, &KimLoadX3FFromStream);
}
