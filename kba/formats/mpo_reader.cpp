// SPDX-License-Identifier: GPL-3.0-or-later
// The multi-picture reader: the index (an "MPF" APP2 segment with a TIFF-like header and one
// IFD whose MP entries give each image's offset) and the JPEG images it names. Offsets and
// counts from the index are checked against the bytes the stream holds.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "kba/formats/codec_file_info.h"
#include "kba/formats/codec_stream.h"
#include "kba/formats/jpeg_codec.h"
#include "kba/formats/mpo_codec.h"
#include "kba/kim/load_context.h"
#include "kba/kim_pages.h"
#include "kba/res/resource_ids.h"

namespace {

constexpr uint16_t kNumberOfImages = 0xB001;
constexpr uint16_t kMpEntry = 0xB002;
constexpr uint16_t kTypeLong = 4;
constexpr uint16_t kTypeUndefined = 7;
constexpr int64_t kRecordBytes = 16;
constexpr int64_t kIfdEntryBytes = 12;

// The index: where the MP header lies in the stream and the data offset of every image.
struct MpIndex {
  int64_t header = 0;
  int64_t images = 1;
  std::vector<uint32_t> offsets;
};

// The stream position of the MP header: the data of the first "MPF" APP2 segment among the
// application segments at the start, after its four-byte name; -1 when there is none.
int64_t ScanForMpHeader(CodecStream& stream, int64_t start) {
  stream.SeekTo(start + 2);
  for (;;) {
    uint8_t marker[4];
    if (stream.ReadSome(marker, 4) != 4 || marker[0] != 0xFF || marker[1] < 0xE0) return -1;
    const int64_t length = LoadBE16(marker + 2);
    if (length < 2) return -1;
    if (marker[1] == 0xE2 && length - 2 > 4) {
      uint8_t name[4];
      if (stream.ReadSome(name, 4) != 4) return -1;
      if (name[0] == 'M' && name[1] == 'P' && name[2] == 'F' && name[3] == 0) return stream.Tell();
      stream.Skip(length - 2 - 4);
    } else {
      stream.Skip(length - 2);
    }
  }
}

// The same, where a failing read or seek only means that there is no index.
int64_t FindMpHeader(CodecStream& stream, int64_t start) {
  try {
    return ScanForMpHeader(stream, start);
  } catch (const KimCodecFailure&) {
    return -1;
  }
}

// Reads the index IFD at the MP header; no index (one image) when the header is not one.
MpIndex ReadIndex(CodecStream& stream, int64_t header, int64_t stream_bytes) {
  MpIndex index;
  index.header = header;
  uint8_t bytes[8];
  stream.Read(bytes, 8);
  const bool big = bytes[0] == 'M' && bytes[1] == 'M';
  if (!(big || (bytes[0] == 'I' && bytes[1] == 'I')) || LoadU16(bytes + 2, big) != 42) return index;
  stream.SeekTo(header + LoadU32(bytes + 4, big));
  uint8_t count_bytes[2];
  stream.Read(count_bytes, 2);
  const uint16_t count = LoadU16(count_bytes, big);
  bool records_read = false;
  for (uint16_t k = 0; k < count; ++k) {
    uint8_t entry[kIfdEntryBytes];
    stream.Read(entry, kIfdEntryBytes);
    const uint16_t tag = LoadU16(entry, big);
    const uint16_t type = LoadU16(entry + 2, big);
    const uint32_t entry_count = LoadU32(entry + 4, big);
    const uint32_t value = LoadU32(entry + 8, big);
    if (tag == kNumberOfImages && type == kTypeLong && entry_count == 1) index.images = value;
    if (tag != kMpEntry || type != kTypeUndefined || entry_count == 0 || entry_count % kRecordBytes != 0) continue;
    index.images = entry_count / kRecordBytes;
    if (records_read) continue;
    records_read = true;
    // Records that the stream cannot hold are not there.
    if (stream_bytes >= 0 && (header + value + static_cast<int64_t>(entry_count) > stream_bytes)) continue;
    const int64_t back = stream.Tell();
    std::vector<uint8_t> records(entry_count);
    stream.SeekTo(header + value);
    stream.Read(records.data(), entry_count);
    for (uint32_t r = 0; r < entry_count / kRecordBytes; ++r) index.offsets.push_back(LoadU32(&records[r * kRecordBytes + 8], big));
    stream.SeekTo(back);
  }
  return index;
}

// Flags of the load of a further image: pixels, and what the caller asked of their kind.
uint32_t FurtherImageFlags(uint32_t flags) {
  uint32_t further = KIMLOAD_PIXELS | (flags & (KIMLOAD_NO_ICM | KIMLOAD_PLAIN_MEMORY));
  if ((flags & KIMLOAD_SCREEN_PREVIEW) && (flags & KIMLOAD_PIXELS)) {
    further |= KIMLOAD_SCREEN_PREVIEW;
    if (flags & KIMLOAD_VGA_PREVIEW) further |= KIMLOAD_VGA_PREVIEW;
  }
  return further;
}

// Appends the further images of the index as pages of the first; the result of the last load.
int32_t AddFurtherImages(CodecStream& stream, const MpIndex& index, tagKimLoadContext& context,
                         KimProgressCallback progress, void* user) {
  int32_t result = kKbaOk;
  for (size_t i = 1; result == kKbaOk && static_cast<int64_t>(i) < index.images && i < index.offsets.size(); ++i) {
    stream.SeekTo(index.header + index.offsets[i]);
    tagKimLoadContext further{};
    further.flags = FurtherImageFlags(context.flags);
    result = KimLoadJPEGFromStream(&stream.raw(), &further, progress, user);
    if (further.image && !KimAddPage(context.image, further.image, KimGetPageCount(context.image))) {
      KIMDeleteImage(further.image);
    }
    further.image = 0;
    KimFreeLoadContextData(&further);
  }
  return result;
}

}  // namespace

int32_t KimLoadMPOFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user) {
  return KimReadImageStream(stream, context, [&](CodecStream& source, int64_t start) -> int32_t {
    const uint32_t flags = context->flags;
    if (flags == 0) return kKbaBadArgument;
    *context = tagKimLoadContext{};
    context->flags = flags;
    uint8_t soi[2];
    source.Read(soi, 2);
    if (soi[0] != 0xFF || soi[1] != 0xD8) return kKbaWrongFormat;
    if (flags == KIMLOAD_FORMAT_INFO) {
      context->formatId = kKimFormatMPO;
      return kKbaOk;
    }
    const int64_t stream_bytes = source.BytesAfter(0);
    const int64_t header = FindMpHeader(source, start);
    const MpIndex index = header >= 0 ? ReadIndex(source, header, stream_bytes) : MpIndex{};
    source.SeekTo(start);
    int32_t result = KimLoadJPEGFromStream(&source.raw(), context, progress, user);
    if (result == kKbaOk && context->image && index.images >= 2 && (flags & KIMLOAD_ALL_FRAMES)) {
      result = AddFurtherImages(source, index, *context, progress, user);
    }
    if (context->formatId == static_cast<int32_t>(kKimFormatJPEG)) context->formatId = kKimFormatMPO;
    if (flags & KIMLOAD_FRAME_COUNT) context->frameCount = static_cast<int32_t>(std::min<int64_t>(index.images, INT32_MAX));
    if (result < 0) KimFail(result);
    return result;
  });
}

WORD KimGetMPOFileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  return KimStreamReaderFileInfo(record, path, offset, &KimLoadMPOFromStream, IDS_CODEC_JPEG_RGB);
}
