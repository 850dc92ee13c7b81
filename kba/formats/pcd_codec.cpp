// SPDX-License-Identifier: GPL-3.0-or-later
// The Photo CD entry points: thin front ends that open the pack through the access engine,
// choose a level and an output format, and hand the engine's bitmap on.
#include "kba/formats/pcd_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "kba/formats/older_forms.h"
#include "kba/formats/pcd_engine.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_streams.h"
#include "platform/gdi/bitmap.h"
#include "platform/win/buffer_copy.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"

namespace {

constexpr int kBaseLevel = 3;
constexpr uint32_t kLevelBits = 0x7F;
constexpr wchar_t kDescription[] = L"Photo YCC format";
constexpr size_t kHeaderBytes = sizeof(BITMAPINFOHEADER);
constexpr size_t kColourTableBytes = 256 * sizeof(RGBQUAD);

struct PackCloser {
  void operator()(PcdPackReader* reader) const { PcdClose(reader); }
};
using Pack = std::unique_ptr<PcdPackReader, PackCloser>;

struct PaletteRelease {
  void operator()(PcdPalette* palette) const { PcdFreePalette(palette); }
};
struct DibRelease {
  void operator()(void* block) const { PcdFreeDib(static_cast<HGLOBAL>(block)); }
};
using Dib = std::unique_ptr<void, DibRelease>;

Pack OpenPack(const std::string& path) {
  PcdPackReader* reader = nullptr;
  if (PcdOpen(path.c_str(), &reader) != kPcdOk) return nullptr;
  PcdPackInfo info{};
  Pack pack(reader);
  if (PcdGetPackInfo(reader, &info) != kPcdOk) return nullptr;
  return pack;
}

// Orientation of the pack applied, its level set read, the extension asked; false on failure.
bool PrepareLevels(PcdPackReader* pack, uint32_t& levels) {
  int orientation = 0;
  int count = 0;
  uint32_t extension = 0;
  return PcdGetTransform(pack, &orientation) == kPcdOk && PcdSetTransform(pack, orientation) == kPcdOk &&
         PcdGetResolutions(pack, &levels, &count) == kPcdOk &&
         PcdGetExtensionInfo(pack, &extension, &count) == kPcdOk;
}

int HighestLevel(uint32_t levels) { return std::bit_width(levels & kLevelBits) - 1; }

int LowestLevel(uint32_t levels) {
  const uint32_t bits = levels & kLevelBits;
  return bits ? std::countr_zero(bits) : kBaseLevel;
}

bool LevelRect(PcdPackReader* pack, int level, PcdRect& rect) {
  return PcdSetResolution(pack, level) == kPcdOk && PcdGetImageRect(pack, &rect) == kPcdOk;
}

const BITMAPINFOHEADER& HeaderOf(const BYTE* dib) { return *reinterpret_cast<const BITMAPINFOHEADER*>(dib); }

// The rows of an engine bitmap: behind the header and, except for raw Photo YCC, a colour table.
const BYTE* RowsOf(const BYTE* dib) { return dib + kHeaderBytes + kColourTableBytes; }

WORD InfoOfPack(tagKimFileRecord& record, const std::string& path) {
  const Pack pack = OpenPack(path);
  if (!pack) return KIM_OLD_CANNOT_OPEN;
  record.variantBits = 0;
  record.frameCount = 1;
  record.palette[0] = {0, 0, 0};
  record.palette[1] = {255, 255, 255};
  uint32_t levels = 0;
  if (PcdSetFormat(pack.get(), kPcdFormatRgb) != kPcdOk || !PrepareLevels(pack.get(), levels)) {
    return KIM_OLD_WRONG_FORMAT;
  }
  int level = kBaseLevel;
  if (record.resolutionSelection == kPcdSelectAll) {
    // Only the levels the file holds are offered: none for a pack cut before its images.
    uint32_t held = 0;
    if (PcdGetHeldLevels(pack.get(), &held) != kPcdOk) return KIM_OLD_WRONG_FORMAT;
    record.resolutionSelection = static_cast<int16_t>(held);
  } else if (record.resolutionSelection == kPcdSelectLowest) {
    level = LowestLevel(levels);
    record.resolutionSelection = static_cast<int16_t>(1 << level);
  } else if (record.resolutionSelection == kPcdSelectBase) {
    record.resolutionSelection = 1 << kBaseLevel;
  }
  PcdRect rect{};
  if (!LevelRect(pack.get(), level, rect)) return KIM_OLD_WRONG_FORMAT;
  record.width = rect.right - rect.left;
  record.height = rect.bottom - rect.top;
  record.bitsPerPixel = 24;
  kp::CopyTerminated(kDescription, record.description, std::size(record.description));
  record.dataSize = KimOlderDataSize(record.width, 24, record.height);
  return KIM_OLD_OK;
}

// Chooses the output format of an older load; the palette object goes to the pack.
bool ChooseOlderFormat(tagKimFileRecord& record, PcdPackReader* pack) {
  if (record.bitsPerPixel != 8) return PcdSetFormat(pack, kPcdFormatRgb) == kPcdOk;
  PcdPalette* made = nullptr;
  if (PcdCreatePalette(nullptr, 256, 3, 3, 2, true, true, &made) != kPcdOk) return false;
  const std::unique_ptr<PcdPalette, PaletteRelease> palette(made);
  const int format = record.variantBits == kPcdVariantGrey ? kPcdFormatGrey : kPcdFormatPalette;
  if (PcdSetPalette(pack, made) != kPcdOk || PcdSetFormat(pack, format) != kPcdOk) return false;
  record.variantBits = kKimPaletteChangedWhileLoading;
  return true;
}

// Hands the bitmap's rows to rowSink from the bottom row up; 8-bit bitmaps give the record
// their colour table.
WORD DeliverDib(tagKimFileRecord& record, const BYTE* dib, KimRowCallback per_row) {
  const BITMAPINFOHEADER& header = HeaderOf(dib);
  if (header.biWidth != record.width || header.biHeight != record.height) return KIM_OLD_WRONG_FORMAT;
  const int64_t stride = CalcDibScanBytes(header.biWidth, header.biBitCount);
  const BYTE* rows = RowsOf(dib);
  for (int32_t i = 0; i < header.biHeight; ++i) {
    if (record.rowSink(&record, rows + i * stride, header.biHeight - 1 - i) != KIM_OLD_OK) {
      return KIM_OLD_WRONG_FORMAT;
    }
    if (per_row) per_row();
  }
  if (header.biBitCount == 8) {
    const auto* table = reinterpret_cast<const RGBQUAD*>(dib + kHeaderBytes);
    for (int i = 0; i < 256; ++i) record.palette[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue};
  }
  return KIM_OLD_OK;
}

WORD LoadPack(tagKimFileRecord& record, const char* path, KimRowCallback per_row) {
  const Pack pack = OpenPack(path);
  uint32_t levels = 0;
  if (!pack || !ChooseOlderFormat(record, pack.get()) || !PrepareLevels(pack.get(), levels)) {
    return KIM_OLD_WRONG_FORMAT;
  }
  HGLOBAL block = nullptr;
  if (PcdSetResolution(pack.get(), LowestLevel(static_cast<uint16_t>(record.resolutionSelection))) != kPcdOk ||
      PcdLoadImage(pack.get(), nullptr, &block) != kPcdOk) {
    return KIM_OLD_WRONG_FORMAT;
  }
  const Dib dib(block);
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
  if (!bytes) return KIM_OLD_WRONG_FORMAT;
  const WORD result = DeliverDib(record, bytes, per_row);
  GlobalUnlock(block);
  return result;
}

// Decodes the highest of `levels` or, when its residuals do not decode, the highest below it
// down to Base that does: a pack with damaged residuals still gives the image its file holds whole.
uint16_t LoadDecodable(PcdPackReader* pack, uint32_t levels, HGLOBAL& block) {
  uint16_t result = kPcdBadArgument;
  for (int level = HighestLevel(levels); level >= 0; --level) {
    if (!(levels >> level & 1)) continue;
    result = PcdSetResolution(pack, level) == kPcdOk ? PcdLoadImage(pack, nullptr, &block) : kPcdBadArgument;
    if (result == kPcdOk || result == kPcdNoMemory || level <= kBaseLevel) break;
  }
  return result;
}

// Decodes the highest level that the file holds (the highest of the pack when it holds none,
// which then fails to decode) into the context's image; its size is the size of the level
// decoded.
int32_t DecodeHighest(PcdPackReader* pack, tagKimLoadContext& context) {
  uint32_t levels = 0;
  uint32_t held = 0;
  PcdRect rect{};
  if (PcdSetFormat(pack, kPcdFormatRgb) != kPcdOk || !PrepareLevels(pack, levels) ||
      PcdGetHeldLevels(pack, &held) != kPcdOk || !LevelRect(pack, kBaseLevel, rect)) {
    return kKbaFailed;
  }
  const uint32_t offered = held ? held : levels;
  if (!LevelRect(pack, HighestLevel(offered), rect)) return kKbaFailed;
  HGLOBAL block = nullptr;
  if ((context.flags & KIMLOAD_PIXELS) &&
      (LoadDecodable(pack, offered, block) != kPcdOk || PcdGetImageRect(pack, &rect) != kPcdOk)) {
    if (block) PcdFreeDib(block);
    return kKbaFailed;
  }
  if (context.flags & KIMLOAD_SIZE) {
    context.bitsPerPixel = 24;
    context.width = rect.right - rect.left;
    context.height = rect.bottom - rect.top;
  }
  if (!(context.flags & KIMLOAD_PIXELS)) return kKbaOk;
  const Dib dib(block);
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
  if (!bytes) return kKbaFailed;
  const BITMAPINFOHEADER& header = HeaderOf(bytes);
  KimImageRef image(KIMCreateImage(header.biWidth, header.biHeight, 24));
  if (!image) {
    GlobalUnlock(block);
    return kKbaOutOfMemory;
  }
  const int64_t source_stride = CalcDibScanBytes(header.biWidth, 24);
  const int64_t target_stride = KIMGetScanBytes(image.Get());
  for (int32_t y = 0; y < header.biHeight; ++y) {
    std::memcpy(KIMGetBits(image.Get()) + y * target_stride, RowsOf(bytes) + y * source_stride,
                static_cast<size_t>(std::min(source_stride, target_stride)));
  }
  GlobalUnlock(block);
  context.image = image.Detach();
  return kKbaOk;
}

int32_t ReadStream(tagSTREAMCB* stream, tagKimLoadContext* context) {
  if (!stream || !context || !stream->name || !stream->name[0]) return kKbaBadArgument;
  const uint32_t flags = context->flags;
  *context = tagKimLoadContext{};
  context->flags = flags;
  const Pack pack = OpenPack(kp::WideToUtf8(stream->name));
  if (!pack) return kKbaReadError;
  if (flags & KIMLOAD_FORMAT_INFO) {
    context->formatId = kKimFormatPCD;
    context->compression = KIM_COMPRESSION_PHOTOCD;
    context->colourKind = KIM_COLOUR_YCBCR;
  }
  try {
    return DecodeHighest(pack.get(), *context);
  } catch (...) {
    return kKbaFailed;
  }
}

}  // namespace

WORD KimGetInfoPCD(tagKimFileRecord* record, const wchar_t* path, DWORD) {
  if (!record || !path) return KIM_OLD_CANNOT_OPEN;
  KimOwnedFile file(KimFOpenW(path, L"rb"));
  if (!file) return KIM_OLD_CANNOT_OPEN;
  record->fileSize = KimOlderFileLength(file.get());
  file.reset();
  return KimRunOlderForm(KIM_OLD_WRONG_FORMAT, [&] { return InfoOfPack(*record, kp::WideToUtf8(path)); });
}

WORD KimLoadPCDFromFile(tagKimFileRecord* record, const char* path, DWORD, KimRowCallback per_row) {
  if (!record || !path || !record->rowSink) return KIM_OLD_WRONG_FORMAT;
  return KimRunOlderForm(KIM_OLD_WRONG_FORMAT, [&] { return LoadPack(*record, path, per_row); });
}

int32_t KimLoadPCDFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback, void*) {
  return KimRunStreamCodec([&] { return ReadStream(stream, context); });
}
