// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/older_forms.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "kba/change_journal.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"

int32_t KimOlderFileLength(FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long length = std::ftell(file);
  if (length < 0) return 0;
  return static_cast<int32_t>(std::min<long>(length, std::numeric_limits<int32_t>::max()));
}

int32_t KimOlderDataSize(int64_t width, int64_t bits_per_pixel, int64_t height) {
  const int64_t size = (width + 7) / 8 * bits_per_pixel * height;
  return static_cast<int32_t>(std::min<int64_t>(size, std::numeric_limits<int32_t>::max()));
}

size_t KimBytesLeft(FILE* file, size_t wanted) {
  const long at = std::ftell(file);
  if (at < 0 || std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long end = std::ftell(file);
  if (std::fseek(file, at, SEEK_SET) != 0 || end < at) return 0;
  return static_cast<size_t>(std::min<uint64_t>(wanted, static_cast<uint64_t>(end - at)));
}

WORD KimOlderCode(int32_t code) {
  switch (code) {
    case kKbaOk: return KIM_OLD_OK;
    case kKbaReadError: return KIM_OLD_READ_ERROR;
    case kKbaOutOfMemory: return KIM_OLD_NO_MEMORY;
    case kKbaWriteError: return KIM_OLD_WRITE_ERROR;
    case kKbaCancelled: return KIM_OLD_CANCELLED;
    default: return KIM_OLD_WRONG_FORMAT;
  }
}

namespace {

FILE* SourceFile(tagSTREAMCB* stream) { return static_cast<FILE*>(stream->handle); }
int32_t SourceRead(tagSTREAMCB* stream, void* buffer, int32_t count) {
  return count > 0 ? static_cast<int32_t>(KimCurStreamRead(buffer, 1, static_cast<size_t>(count), SourceFile(stream)))
                   : 0;
}
int32_t SourceWrite(tagSTREAMCB* stream, const void* buffer, int32_t count) {
  return count > 0 ? static_cast<int32_t>(KimCurStreamWrite(buffer, 1, static_cast<size_t>(count), SourceFile(stream)))
                   : 0;
}
int32_t SourceSeek(tagSTREAMCB* stream, int32_t offset, int32_t origin) {
  return KimCurStreamSeek(SourceFile(stream), offset, origin);
}
uint32_t SourceTell(tagSTREAMCB* stream) { return static_cast<uint32_t>(KimCurStreamTell(SourceFile(stream))); }

}  // namespace

tagSTREAMCB KimOlderSourceStream(FILE* file) {
  return tagSTREAMCB{&SourceRead, &SourceWrite, &SourceSeek, &SourceTell, file, nullptr, 0};
}

namespace {

bool PathExists(const char* path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::u8path(path), error);
}

}  // namespace

WORD KimDeliverImageRows(tagKimFileRecord& record, HIMAGE image, KimRowCallback per_row, bool top_first) {
  const int32_t rows = KIMHeight(image);
  const int32_t width = KIMWidth(image);
  const int64_t stride = KIMGetScanBytes(image);
  const BYTE* bits = KIMGetBits(image);
  const bool widen = KimFileRecordImageDepth(record.bitsPerPixel) == 32 && KIMbpp(image) != 32;
  std::vector<BYTE> row(static_cast<size_t>(KimFileRecordRowLength(width, record.bitsPerPixel)), 0);
  const size_t copy = std::min<size_t>(row.size(), static_cast<size_t>(stride));
  for (int32_t i = 0; i < rows; ++i) {
    const int32_t from_top = top_first ? i : rows - 1 - i;
    const BYTE* source = bits + (rows - 1 - from_top) * stride;
    if (widen) {
      for (int32_t x = 0; x < width; ++x) std::memcpy(row.data() + 4 * x, source + 3 * x, 3);
    } else {
      std::memcpy(row.data(), source, copy);
    }
    if (per_row) per_row();
    if (record.rowSink(&record, row.data(), from_top) != KIM_OLD_OK) return KIM_OLD_CANCELLED;
  }
  return KIM_OLD_OK;
}

WORD KimFillImageFromRecord(tagKimFileRecord& record, HIMAGE image, KimRowCallback per_row, bool top_first) {
  const int32_t depth = KIMbpp(image);
  if (depth <= 8) KimRecordPaletteToTable(record, KimColorTable(KIMGetBitmapInfoHeader(image)), 1 << depth);
  const int64_t stride = KIMGetScanBytes(image);
  BYTE* bits = KIMGetBits(image);
  std::vector<BYTE> row(static_cast<size_t>(KimFileRecordRowLength(record.width, record.bitsPerPixel)), 0);
  const size_t copy = std::min<size_t>(row.size(), static_cast<size_t>(stride));
  for (int32_t i = 0; i < record.height; ++i) {
    const int32_t from_top = top_first ? i : record.height - 1 - i;
    if (per_row) per_row();
    if (record.rowSource(&record, row.data(), from_top) != KIM_OLD_OK) return KIM_OLD_CANCELLED;
    std::memcpy(bits + (record.height - 1 - from_top) * stride, row.data(), copy);
  }
  return KIM_OLD_OK;
}

bool KimSavableRecord(const tagKimFileRecord* record) {
  return record && record->rowSource && record->width > 0 && record->height > 0 && record->bitsPerPixel > 0;
}

WORD KimSaveOlderFileWith(const char* path, WORD (*body)(FILE* file, void* user), void* user) {
  if (!path) return KIM_OLD_CANNOT_CREATE;
  const bool existed = PathExists(path);
  KimOwnedFile file(KimFOpen(path, "w+b"));
  if (!file) return KIM_OLD_CANNOT_CREATE;
  WORD result = body(file.get(), user);
  if (std::fclose(file.release()) != 0 && result == KIM_OLD_OK) result = KIM_OLD_WRITE_ERROR;
  if (result == KIM_OLD_OK) {
    KluJournalNotifyChangeOrAddFileOrFolderA(path);
    return result;
  }
  std::remove(path);
  if (existed && !PathExists(path)) KluJournalNotifyRemoveFileOrFolderA(path);
  return result;
}
