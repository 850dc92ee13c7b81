// SPDX-License-Identifier: GPL-3.0-or-later
// The older GIF forms by path: the information reader and the row-by-row reader of one frame.
// Each call keeps its collector to itself, so calls on several threads need no lock.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kba/formats/codec_stream.h"
#include "kba/formats/gif_codec.h"
#include "kba/formats/gif_extensions.h"
#include "kba/formats/gif_lzw.h"
#include "kba/formats/older_forms.h"
#include "kba/kim/codec_texts.h"
#include "kba/kim_streams.h"
#include "kba/res/resource_ids.h"
#include "platform/win/buffer_copy.h"

namespace {

// Fills a file record from one frame of a GIF file. ReadInfo stores sizes, palette, description
// and frame count, while LoadRows decodes the frame that imageIndex names and sends its packed
// rows to rowSink. Both take the header and the global table, then let WalkBlocks go through the
// blocks and call back at each image descriptor. One collector lives through the whole walk, since
// the extensions ahead of an image describe that image. Each callback has to leave the stream
// behind its image's data, because the walk reads its next introducer there.
void CopyPalette(const GifPalette& palette, tagKimFileRecord& record) {
  std::memcpy(record.palette, palette.entries, sizeof record.palette);
}

// Walks the blocks of the file after its header and global table, handing each image
// descriptor (the stream standing after it) to `on_image` with the image's number; ends at
// a byte that starts no block, at the stream's end or when an extension cannot be read.
template <typename OnImage>
WORD WalkBlocks(tagSTREAMCB& stream, CGifData& collector, const GifExtensionOptions& options, OnImage on_image) {
  for (int16_t index = 0;; ++index) {
    // Starts at 0 for each image; a leftover image introducer would make the stream's end look
    // like one more image.
    uint8_t introducer = 0;
    while (stream.read(&stream, &introducer, 1) == 1 && introducer != kGifImageIntroducer) {
      if (introducer == kGifFillByte) continue;
      if (introducer != kGifExtensionIntroducer) return KIM_OLD_OK;
      try {
        GifReadExtension(stream, collector, options);
      } catch (const KimCodecFailure&) {
        // What was gathered so far still counts, so an unreadable extension ends the walk without
        // an error, whereas a short descriptor is reported as one.
        return KIM_OLD_OK;
      }
    }
    if (introducer != kGifImageIntroducer) return KIM_OLD_OK;
    GifDescriptor descriptor;
    try {
      descriptor = GifReadDescriptor(stream);
    } catch (const KimCodecFailure&) {
      return KIM_OLD_READ_ERROR;
    }
    const WORD result = on_image(index, descriptor);
    if (result != KIM_OLD_OK) return result;
  }
}

// Reads the header at `offset` and the global table; false when it is not a GIF file.
bool ReadStart(tagSTREAMCB& stream, DWORD offset, GifHeader& header) {
  return stream.seek(&stream, static_cast<int32_t>(offset), SEEK_SET) == 0 && GifReadHeader(stream, header);
}

// The local table of the described image into the palette, or passed over; false when short.
bool TakeLocalTable(tagSTREAMCB& stream, const GifDescriptor& descriptor, GifPalette* palette) {
  if (!descriptor.hasLocalTable()) return true;
  try {
    if (palette) {
      GifReadColourTable(stream, descriptor.bitsPerPixel(), *palette);
    } else {
      GifSkipColourTable(stream, descriptor.bitsPerPixel());
    }
  } catch (const KimCodecFailure&) {
    return false;
  }
  return true;
}

bool ReadCodeSize(tagSTREAMCB& stream, uint8_t& code_size) { return stream.read(&stream, &code_size, 1) == 1; }

// Needs a description that is already terminated; ReadInfo puts the version there first.
void AppendText(tagKimFileRecord& record, UINT id) {
  std::wstring description(record.description);
  description += KimGetCodecText(id);
  kp::CopyTerminated(description, record.description, std::size(record.description));
}

WORD ReadInfo(tagKimFileRecord& record, tagSTREAMCB& stream, DWORD offset) {
  GifHeader header;
  if (!ReadStart(stream, offset, header)) return KIM_OLD_WRONG_FORMAT;
  const std::wstring version(header.version, header.version + sizeof header.version);
  kp::CopyTerminated(version, record.description, std::size(record.description));
  auto collector = std::make_unique<CGifData>();
  collector->screen_width = header.screenWidth;
  collector->screen_height = header.screenHeight;
  // The screen's values stand in until the callback meets the wanted image. When imageIndex lies
  // past the last image they stay, and the call can still answer KIM_OLD_OK; the caller can tell
  // from frameCount.
  record.width = header.screenWidth;
  record.height = header.screenHeight;
  record.bitsPerPixel = static_cast<int16_t>(header.bitsPerPixel());
  record.backgroundIndex = header.backgroundIndex;
  record.variantBits = 0;
  GifPalette palette;
  // The header's packed byte keeps its table flag and table size in the same bits as a
  // descriptor's, so a made-up descriptor lets TakeLocalTable read the global table.
  if (header.hasGlobalTable() && !TakeLocalTable(stream, GifDescriptor{0, 0, 0, 0, header.packed}, &palette)) {
    return KIM_OLD_READ_ERROR;
  }
  CopyPalette(palette, record);
  int16_t images = 0;
  const WORD result = WalkBlocks(stream, *collector, GifExtensionOptions{GifTextMode::kSkip, false, false},
                                 [&](int16_t index, const GifDescriptor& descriptor) -> WORD {
    const bool wanted = index == record.imageIndex;
    images = static_cast<int16_t>(index + 1);
    if (!TakeLocalTable(stream, descriptor, wanted ? &palette : nullptr)) return KIM_OLD_READ_ERROR;
    if (wanted) {
      record.width = descriptor.width;
      record.height = descriptor.height;
      record.variantBits = descriptor.packed;
      if (descriptor.hasLocalTable()) {
        CopyPalette(palette, record);
        record.bitsPerPixel = static_cast<int16_t>(descriptor.bitsPerPixel());
      }
      // The width is rounded up to a multiple of 8 pixels: width 100 at 4 bits and height 50 gives
      // 107 / 8 = 13, and 13 * 4 * 50 = 2600. The product is formed in 64 bits so that the cap
      // below works.
      const int64_t data_size = (int64_t{record.width} + 7) / 8 * record.bitsPerPixel * record.height;
      record.dataSize = static_cast<int32_t>(std::min<int64_t>(data_size, INT32_MAX));
    }
    uint8_t code_size = 0;
    if (!ReadCodeSize(stream, code_size)) return KIM_OLD_WRONG_FORMAT;
    // The suffixes describe the first image only; transparency comes from a graphic control block
    // read ahead of it.
    if (wanted && index == 0) {
      AppendText(record, descriptor.interlaced() ? IDS_CODEC_SUFFIX_INTERLACED : IDS_CODEC_SUFFIX_NOT_INTERLACED);
      if (GifHasTransparentIndex(collector->transparency)) AppendText(record, IDS_CODEC_SUFFIX_TRANSPARENT);
    }
    // The result is ignored on purpose of the count: when the data are cut short, the walk next
    // finds the stream's end and the frame stays counted.
    GifSkipSubBlocks(stream);
    return KIM_OLD_OK;
  });
  record.frameCount = images;
  return result;
}

WORD DecodeRows(tagKimFileRecord& record, tagSTREAMCB& stream, int code_size, bool interlaced,
                KimRowCallback per_row) {
  // Sized from the record, so the frame's own width and depth have to be there before the call.
  std::vector<uint8_t> row(static_cast<size_t>(KimFileRecordRowLength(record.width, record.bitsPerPixel)) + 1);
  GifSubBlockReader blocks(stream);
  const uint8_t background = static_cast<uint8_t>(record.backgroundIndex);
  const WORD status = GifDecodeLZW(blocks, code_size, record.width, record.height, interlaced,
                                   [&](const uint8_t* pixels, int32_t row_from_top) {
    GifPackRow(pixels, record.width, record.bitsPerPixel, background, row.data());
    if (per_row) per_row();
    // Any answer but KIM_OLD_OK stops the decoding. Interlaced rows come in stored order, at
    // height 10 as 0, 8, 4, 2, 6 and so on, so the sink has to place them by row_from_top.
    return record.rowSink(&record, row.data(), row_from_top) == KIM_OLD_OK;
  });
  // Only a stop by the sink is reported. Damaged data answer KIM_OLD_OK, and the rows already
  // handed over stand.
  return status == kGifLzwStopped ? KIM_OLD_CANCELLED : KIM_OLD_OK;
}

// Hands the collected frame data to the record's gifData.
void TakeFrameData(CGifData& target, const CGifData& collector, const GifDescriptor& descriptor) {
  target.frame_left = descriptor.left;
  target.frame_top = descriptor.top;
  target.frame_delay = collector.frame_delay;
  target.transparency = collector.transparency;
  target.disposal = collector.disposal;
  target.frame_note = GifCopyText(collector.frame_note.get());
  GifCopySuiteBlocks(collector, target);
}

WORD LoadRows(tagKimFileRecord& record, tagSTREAMCB& stream, DWORD offset, KimRowCallback per_row) {
  GifHeader header;
  if (!ReadStart(stream, offset, header)) return KIM_OLD_WRONG_FORMAT;
  CGifData& data = *record.gifData;
  data.screen_width = header.screenWidth;
  data.screen_height = header.screenHeight;
  record.width = header.screenWidth;
  record.height = header.screenHeight;
  record.bitsPerPixel = static_cast<int16_t>(header.bitsPerPixel());
  record.backgroundIndex = header.backgroundIndex;
  if (header.hasGlobalTable() && !TakeLocalTable(stream, GifDescriptor{0, 0, 0, 0, header.packed}, nullptr)) {
    return KIM_OLD_READ_ERROR;
  }
  CGifData collector;
  const bool blocks = record.gifBlocks != 0;
  const GifExtensionOptions options{blocks ? GifTextMode::kReplace : GifTextMode::kSkip, blocks, false};
  const WORD result = WalkBlocks(stream, collector, options, [&](int16_t index, const GifDescriptor& descriptor) {
    const bool wanted = index == record.imageIndex;
    if (wanted) {
      // Has to come before GifDropFrameTexts, which takes the comment and the block records out of
      // the collector.
      TakeFrameData(data, collector, descriptor);
      record.width = descriptor.width;
      record.height = descriptor.height;
      if (descriptor.hasLocalTable()) record.bitsPerPixel = static_cast<int16_t>(descriptor.bitsPerPixel());
    }
    // Done for unwanted images too, or their texts would pass to the next frame.
    GifDropFrameTexts(collector);
    if (!TakeLocalTable(stream, descriptor, nullptr)) return KIM_OLD_READ_ERROR;
    record.variantBits = descriptor.packed;
    uint8_t code_size = 0;
    if (!ReadCodeSize(stream, code_size)) return KIM_OLD_WRONG_FORMAT;
    // Unlike in ReadInfo, an unwanted image whose data are cut short fails the call.
    if (!wanted) return GifSkipSubBlocks(stream) ? KIM_OLD_OK : KIM_OLD_WRONG_FORMAT;
    const WORD rows = DecodeRows(record, stream, code_size, descriptor.interlaced(), per_row);
    // After the end code the reader stands behind the sub-block that held it; the rest, up to the
    // terminator, has to go before the next introducer can be read.
    GifSkipSubBlocks(stream);
    return rows;
  });
  if (result != KIM_OLD_OK) return result;
  // The drop after each image leaves only the texts that follow the last one. They are stored with
  // frame 0 alone.
  if (record.imageIndex == 0) {
    data.comment = GifCopyText(collector.frame_note.get());
    data.frame_title = GifCopyText(collector.frame_title.get());
  }
  return KIM_OLD_OK;
}

}  // namespace

// Deletes the record's old gifData, which must therefore be null or come from new. When the file
// cannot be opened, it is left untouched.
WORD KimGetInfoGIF(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  if (!record || !path) return KIM_OLD_CANNOT_OPEN;
  KimOwnedFile file(KimFOpenW(path, L"rb"));
  if (!file) return KIM_OLD_CANNOT_OPEN;
  record->fileSize = fseek(file.get(), static_cast<long>(offset), SEEK_END) == 0 ? static_cast<int32_t>(ftell(file.get())) : 0;
  delete record->gifData;
  record->gifData = nullptr;
  return KimRunOlderForm(KIM_OLD_READ_ERROR, [&] {
    GifFileStream source(file.get());
    return ReadInfo(*record, source.get(), offset);
  });
}

// Here gifData is replaced before the file is opened, so a failed open leaves the record with a
// new, empty one.
WORD KimLoadGIFFromFile(tagKimFileRecord* record, const char* path, DWORD offset, KimRowCallback per_row) {
  if (!record || !path || !record->rowSink) return KIM_OLD_CANNOT_OPEN;
  return KimRunOlderForm(KIM_OLD_READ_ERROR, [&] {
    delete record->gifData;
    record->gifData = new CGifData;
    KimOwnedFile file(KimFOpen(path, "rb"));
    if (!file) return KIM_OLD_CANNOT_OPEN;
    // Declared after `file`, so the stream is closed before the file it reads from.
    GifFileStream source(file.get());
    return LoadRows(*record, source.get(), offset, per_row);
  });
}
