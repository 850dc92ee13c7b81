// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/older_saving.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <string>

#include "kba/formats/codec_contract.h"
#include "kba/formats/gif_data.h"
#include "kba/imageops/transparency.h"
#include "kba/kim/current_stream.h"
#include "kba/kim/image_layout.h"
#include "kba/kim_depth.h"
#include "kba/kim_settings.h"
#include "platform/win/text.h"

namespace {

// Writes images through the older row-by-row writers and fits images to a format's depth range. A
// save finds the format's codec entry, turns 16- and 48-bit images into 24-bit copies, locks the
// pixels, fills a file record and runs the writer under one process-wide mutex. The writer pulls
// its rows through the record's rowSource callback, so KimWriteOlderRecord keeps the record and
// all it points to alive until the writer returns. The depth table is not applied on this path: a
// caller that needs it runs KimConvertForFormat first.
struct DepthLimits {
  int32_t formatId;
  int32_t upper;
  int32_t lower;
};

constexpr DepthLimits kDepthLimits[] = {
    {kKimFormatPCX, 24, 1},  {kKimFormatGIF, 8, 1},     {kKimFormatTIFF, 48, 1},    {kKimFormatBMP, 24, 1},
    {kKimFormatWPG, 8, 1},   {kKimFormatICO, 24, 4},    {kKimFormatTGA, 24, 1},     {kKimFormatJPEG, 24, 24},
    {kKimFormatPNG, 48, 1},  {kKimFormatBMI, 24, 1},    {kKimFormatHDP, 48, 24}, {kKimFormatJXR, 48, 24},
};

const DepthLimits* FindDepthLimits(int32_t format_id) {
  const auto found = std::find_if(std::begin(kDepthLimits), std::end(kDepthLimits),
                                  [format_id](const DepthLimits& limits) { return limits.formatId == format_id; });
  return found == std::end(kDepthLimits) ? nullptr : found;
}

}  // namespace

// Recurses at most once: 48 bits to 8 first makes a 24-bit copy, whose depth then takes the
// popularity branch.
HIMAGE KimReduceDepth(HIMAGE image, int32_t bits) {
  if (bits > 8) return KIMColorConvert(image, static_cast<WORD>(bits), KIM_DITHER_NONE, KIM_PALETTE_FIXED, 0, nullptr,
                                       nullptr);
  if (KIMbpp(image) <= 24) {
    return KIMColorConvert(image, static_cast<WORD>(bits), KIM_DITHER_FLOYD_STEINBERG, KIM_PALETTE_POPULARITY, 0,
                           nullptr, nullptr);
  }
  const KimImageRef direct(KIMColorConvert(image, 24, KIM_DITHER_NONE, KIM_PALETTE_FIXED, 0, nullptr, nullptr));
  return direct ? KimReduceDepth(direct.Get(), bits) : 0;
}

namespace {

// The palette index closest to white, the background of the older writers.
int16_t IndexNearestWhite(const RGBQUAD* table, int entries) {
  int16_t best = 0;
  // One more than the largest possible distance, 195075 for black, so the first entry is taken
  // whatever its colour. Later ties keep the lower index, and an empty table gives 0.
  int best_distance = 3 * 255 * 255 + 1;
  for (int i = 0; i < entries; ++i) {
    const int red = 255 - table[i].rgbRed;
    const int green = 255 - table[i].rgbGreen;
    const int blue = 255 - table[i].rgbBlue;
    const int distance = red * red + green * green + blue * blue;
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<int16_t>(i);
    }
  }
  return best;
}

// What the row source reads: the image's rows, bottom-up.
struct ImageRows {
  const BYTE* bits;
  int64_t stride;
  int32_t height;
  size_t length;
};

// The writer counts rows from the top while the pixels lie bottom-up: with a height of 10, row 0
// is copied from offset 9 * stride and row 9 from offset 0.
WORD CopyRowFromTop(tagKimFileRecord* record, BYTE* row, int32_t row_from_top) {
  const auto* rows = static_cast<const ImageRows*>(record->rowUser);
  if (row_from_top < 0 || row_from_top >= rows->height) return KIM_OLD_WRITE_ERROR;
  std::memcpy(row, rows->bits + (rows->height - 1 - row_from_top) * rows->stride, rows->length);
  return KIM_OLD_OK;
}

// Hands the pixel rows to the older writer: the image's rows, `bits` bottom-up, are read in the
// layout of the record's width and depth (1, 4, 8, 24 or 32 bits, rows padded to 4 bytes).
void KimPrepareOlderHeaderRows(tagKimFileRecord* record, const BYTE* bits, ImageRows& rows) {
  const int64_t stride = CalcDibScanBytes(record->width, record->bitsPerPixel);
  const int64_t length = KimFileRecordRowLength(record->width, record->bitsPerPixel);
  // The copy length is the smaller of the two, so CopyRowFromTop neither reads past an image row
  // nor writes more than the record's row length.
  rows = ImageRows{bits, stride, record->height, static_cast<size_t>(std::min(stride, length))};
  record->rowSource = &CopyRowFromTop;
  // Only the address is kept, so `rows` must outlive the writer's run.
  record->rowUser = &rows;
}

int PaletteEntries(int32_t bits) {
  if (bits > 8) return 0;
  return bits == 1 ? 2 : bits <= 4 ? 16 : 256;
}

void FillRecord(const tagKimImage& object, UINT option, WORD quality, ImageRows& rows, tagKimFileRecord& record) {
  const BITMAPINFOHEADER& header = *object.header;
  const int32_t bits = header.biBitCount;
  record.width = header.biWidth;
  record.height = std::abs(header.biHeight);
  record.bitsPerPixel = static_cast<int16_t>(bits);
  record.sourceBitsPerPixel = static_cast<int16_t>(bits);
  record.saveOption = option;
  record.saveQuality = static_cast<int16_t>(quality);
  record.frameCount = 1;
  record.exif = object.exif_data;
  // Reads no more entries than the image's table has room for. Above 8 bits the count is 0, which
  // leaves the record's palette untouched and the background index 0.
  const int entries = std::min(PaletteEntries(bits), KimColorTableRoom(object));
  const RGBQUAD* table = KimColorTable(object.header);
  for (int i = 0; i < entries; ++i) record.palette[i] = KimPaletteEntry{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue};
  record.backgroundIndex = IndexNearestWhite(table, entries);
  // Comes after width, height and depth are set, since the stride and row length are worked out
  // from the record.
  KimPrepareOlderHeaderRows(&record, object.bits, rows);
}

// The image's frame data prepared for writing the image alone, without the renderer's state
// (the frame drawn last and the pixels saved under it). GIF always gets a record, which its
// writer needs, with the logical screen defaulting to the image's size and the transparency
// code taken from the image's first colour key when that is a palette index.
std::unique_ptr<CGifData> GifDataForWriting(const tagKimImage& object, const tagKimFileRecord& record,
                                            int32_t format_id) {
  const bool gif = format_id == kKimFormatGIF;
  if (!object.gif_data && !gif) return nullptr;
  auto copy = std::make_unique<CGifData>();
  if (object.gif_data) {
    *copy = *object.gif_data;
    if (copy->background) KIMDeleteImage(copy->background);
    copy->background = 0;
    copy->disposal_state = 0;
    copy->drawn_rect = {};
  }
  if (!gif) return copy;
  // Needs the record's size, so FillRecord must have run; a screen size that the frame data
  // already gives is kept.
  if (copy->screen_width == 0) copy->screen_width = static_cast<uint32_t>(record.width);
  if (copy->screen_height == 0) copy->screen_height = static_cast<uint32_t>(record.height);
  // Only the first key counts. Kind 1 carries the palette index in the blue member, so blue 5
  // gives the code for index 5; other kinds leave the GIF without transparency.
  const tagKimTransparentKey* key = object.color_key_count > 0 ? object.color_keys : nullptr;
  copy->transparency =
      key && key->kind == 1 ? GifTransparencyCode(static_cast<uint8_t>(key->blue)) : kGifNoTransparency;
  return copy;
}

// Calls the file-sync write-start hook now and the access-end hook when it ends.
class WriteSyncScope {
 public:
  WriteSyncScope() { KimFileSyncWriteStart(); }
  ~WriteSyncScope() { KimFileSyncAccessEnd(); }
  WriteSyncScope(const WriteSyncScope&) = delete;
  WriteSyncScope& operator=(const WriteSyncScope&) = delete;
};

// Built on the first call and shared by all older writes. It is not recursive, so a `write`
// callback must not start another older write on its own thread.
std::mutex& OlderWriterMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

HIMAGE KimConvertForFormat(HIMAGE image, int32_t format_id, bool* failed) {
  *failed = false;
  const DepthLimits* limits = FindDepthLimits(format_id);
  const int32_t bits = KIMbpp(image);
  HIMAGE copy = 0;
  // A format without limits counts as fitting: 0 with `failed` still false.
  if (!limits) return 0;
  // A 48-bit image for GIF is cut to 8 bits and a 1-bit image for ICO raised to 4; a 32-bit image
  // for PNG lies within 1 to 48 and gets no copy.
  if (bits > limits->upper) copy = KimReduceDepth(image, limits->upper);
  else if (bits < limits->lower) copy = KIMColorConvert(image, static_cast<WORD>(limits->lower), KIM_DITHER_NONE,
                                                        KIM_PALETTE_FIXED, 0, nullptr, nullptr);
  else return 0;
  *failed = !copy;
  return copy;
}

WORD KimWriteOlderRecord(HIMAGE image, int32_t format_id, UINT option, WORD quality, int16_t image_index,
                         const std::function<WORD(tagKimFileRecord*)>& write) {
  try {
    // The row-by-row writers take rows of 1, 4, 8, 24 or 32 bits; 16- and 48-bit images go as 24.
    const int32_t bits = KIMbpp(image);
    const KimImageRef direct(KimFileRecordImageDepth(bits) == bits ? 0 : KimReduceDepth(image, 24));
    // An empty `direct` also means that no conversion was needed, so the depth is compared again
    // to tell that from a failed one.
    if (KimFileRecordImageDepth(bits) != bits && !direct) return KIM_OLD_NO_MEMORY;
    const KimImageLock object(direct ? direct.Get() : image, kKimLockRead);
    if (!object || !object->header || !object->bits) return KIM_OLD_WRITE_ERROR;
    tagKimFileRecord record{};
    ImageRows rows{};
    FillRecord(*object.Get(), option, quality, rows, record);
    record.imageIndex = image_index;
    const std::unique_ptr<CGifData> gif_data = GifDataForWriting(*object.Get(), record, format_id);
    record.gifData = gif_data.get();
    // Taken only now, so that other threads can convert images and fill records while a writer
    // runs.
    const std::lock_guard<std::mutex> serialised(OlderWriterMutex());
    return write(&record);
  } catch (const std::bad_alloc&) {
    return KIM_OLD_NO_MEMORY;
  } catch (...) {
    return KIM_OLD_WRITE_ERROR;
  }
}

WORD KimSaveThroughOlderWriter(HIMAGE image, const wchar_t* path, int32_t format_id, UINT option, WORD quality) {
  const KimCodecEntries* entries = KimFindCodecEntries(format_id);
  if (!entries || !entries->save) return KIM_OLD_WRITE_ERROR;
  try {
    const std::string narrow_path = kp::WideToUtf8(path);
    return KimWriteOlderRecord(image, format_id, option, quality, 0, [&](tagKimFileRecord* record) {
      // Runs under the writer mutex, so clearing the process-wide slots cannot disturb another
      // older write.
      KimClearCurrentStreams();
      const WriteSyncScope sync;
      return entries->save(record, narrow_path.c_str(), nullptr);
    });
  } catch (const std::bad_alloc&) {
    return KIM_OLD_NO_MEMORY;
  }
}
