// SPDX-License-Identifier: GPL-3.0-or-later
// The older entry point by path: the stream reader of the extension's format with the older
// progress function, then the older file readers, which keep their row state in process-wide
// variables and therefore run one at a time across all processes under the named mutex
// "KIMLoadImageMutex".
#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>

#include "kba/formats/bmi_codec.h"
#include "kba/formats/gif_data.h"
#include "kba/formats/pcd_codec.h"
#include "kba/imageops/transparency.h"
#include "kba/kba_error.h"
#include "kba/kim/current_stream.h"
#include "kba/kim/file_access_scopes.h"
#include "kba/kim/format_data.h"
#include "kba/kim/format_recognition.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim/load_context.h"
#include "kba/kim/older_loader.h"
#include "kba/kim_formats.h"
#include "kba/kim_loading.h"
#include "kba/kim_settings.h"
#include "kba/kim_streams.h"
#include "kba/runtime/last_error.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

// How long an older load waits for another one to finish.
constexpr DWORD kLoadMutexTimeoutMs = 8000;

// GIF settings that the older entry point records after the GIF stream reader.
constexpr uint32_t kGifCompression = KIM_COMPRESSION_LZW;
constexpr int32_t kGifMode = 3;

HANDLE g_load_mutex = nullptr;
std::mutex g_load_mutex_guard;
int g_break_lock = 0;

// The named mutex, created on first use; null when it cannot be created.
HANDLE LoadMutex() {
  std::lock_guard lock(g_load_mutex_guard);
  if (!g_load_mutex) g_load_mutex = CreateMutexA(nullptr, FALSE, "KIMLoadImageMutex");
  return g_load_mutex;
}

// Holds the named mutex while an older reader runs. A mutex abandoned by a thread or process
// that ended while holding it is ours after the wait, like one released in order.
class LoadMutexHold {
 public:
  LoadMutexHold() {
    const HANDLE mutex = LoadMutex();
    if (!mutex) return;
    const DWORD wait = WaitForSingleObject(mutex, kLoadMutexTimeoutMs);
    if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) mutex_ = mutex;
  }
  ~LoadMutexHold() {
    if (mutex_) ReleaseMutex(mutex_);
  }
  LoadMutexHold(const LoadMutexHold&) = delete;
  LoadMutexHold& operator=(const LoadMutexHold&) = delete;
  explicit operator bool() const { return mutex_ != nullptr; }

 private:
  HANDLE mutex_ = nullptr;
};

// The older progress function of the row-by-row read that runs on this thread, with the rows
// done and in total; the readers' per-row callback takes no arguments.
struct RowProgress {
  KimOldProgressFunction function = nullptr;
  int done = 0;
  int total = 0;
};
thread_local RowProgress t_row_progress;

void ReportRow() {
  RowProgress& progress = t_row_progress;
  if (progress.function) progress.function(progress.done++, progress.total);
}

// Where rowSink puts the rows of a row-by-row read: the image's rows, bottom-up.
struct RowWriter {
  BYTE* bits;
  int64_t stride;
  int32_t rows;
  size_t row_bytes;
};

WORD WriteRecordRow(tagKimFileRecord* record, const BYTE* row, int32_t row_from_top) {
  const RowWriter* writer = static_cast<const RowWriter*>(record->rowUser);
  if (!writer || row_from_top < 0 || row_from_top >= writer->rows) return KIM_OLD_OK;
  std::memcpy(writer->bits + (writer->rows - 1 - row_from_top) * writer->stride, row, writer->row_bytes);
  return KIM_OLD_OK;
}

void CopyRecordPalette(const tagKimFileRecord& record, HIMAGE image) {
  if (KIMbpp(image) > 8) return;
  KimRecordPaletteToTable(record, KimColorTable(KIMGetBitmapInfoHeader(image)), 1 << KIMbpp(image));
}

// A 24-bit copy of a 32-bit image (blue, green, red kept).
HIMAGE To24Bits(HIMAGE image) {
  const int32_t width = KIMWidth(image);
  const int32_t height = KIMHeight(image);
  const HIMAGE converted = KIMCreateImageFast(width, height, 24, 0, nullptr);
  if (!converted) return 0;
  for (int32_t y = 0; y < height; ++y) {
    const BYTE* source = KIMGetBits(image) + y * static_cast<int64_t>(KIMGetScanBytes(image));
    BYTE* target = KIMGetBits(converted) + y * static_cast<int64_t>(KIMGetScanBytes(converted));
    for (int32_t x = 0; x < width; ++x) std::memcpy(target + 3 * x, source + 4 * x, 3);
  }
  return converted;
}

// The frame data that an older reader left in the record: a copy goes to the image, replacing
// its own; the record's is released when the caller is done with it.
void TakeReaderGifData(HIMAGE image, const CGifData& produced) {
  auto copy = std::make_unique<CGifData>();
  *copy = produced;
  KimImageLock object(image, kKimLockWrite);
  if (object) KimReplaceGifData(*object.Get(), std::move(copy));
}

void ReleaseReaderGifData(tagKimFileRecord& record) {
  delete record.gifData;
  record.gifData = nullptr;
}

// After an older reader ran: the image it read gets a copy of the frame data it left in the
// record; without an image the record's is released at once.
void KeepReaderFrameData(HIMAGE image, tagKimFileRecord& record) {
  if (!image) ReleaseReaderGifData(record);
  if (image && record.gifData) TakeReaderGifData(image, *record.gifData);
}

// The transparent palette index that the older GIF reader reported becomes the image's only
// colour key.
void SetReaderTransparency(HIMAGE image, const CGifData& produced) {
  if (!GifHasTransparentIndex(produced.transparency)) return;
  tagKimTransparentKey key{};
  key.kind = 1;
  key.blue = GifTransparentIndex(produced.transparency);
  KIMSetImageTransparent(image, &key, 1);
}

// Creates the image that the record describes and fills it through `read_rows`, which runs
// the format's row-by-row reader with the row writer installed; 0 when the record describes
// no image or the reader fails.
// No image either for a size beyond the readers' limit for `source_bytes` of file.
template <typename ReadRows>
HIMAGE ReadRecordImage(tagKimFileRecord* record, int64_t source_bytes, KimOldProgressFunction progress,
                       ReadRows&& read_rows) {
  if (record->width <= 0 || record->height <= 0 || record->bitsPerPixel <= 0) return 0;
  const int32_t depth = KimFileRecordImageDepth(record->bitsPerPixel);
  if (KimCheckImageLimit(record->width, record->height, depth, source_bytes) != kKbaOk) return 0;
  KimImageRef image(KIMCreateImageFast(record->width, record->height, static_cast<WORD>(depth), 1, nullptr));
  if (!image) return 0;
  CopyRecordPalette(*record, image.Get());
  const size_t row_bytes = std::min<size_t>(KimFileRecordRowLength(record->width, record->bitsPerPixel),
                                            static_cast<size_t>(KIMGetScanBytes(image.Get())));
  RowWriter writer{KIMGetBits(image.Get()), KIMGetScanBytes(image.Get()), record->height, row_bytes};
  record->rowSink = &WriteRecordRow;
  record->rowUser = &writer;
  t_row_progress = RowProgress{progress, 0, record->height};
  const WORD result = read_rows(progress ? &ReportRow : nullptr);
  t_row_progress = RowProgress{};
  record->rowSink = nullptr;
  record->rowUser = nullptr;
  if (result != KIM_OLD_OK) return 0;
  if (record->variantBits == kKimPaletteChangedWhileLoading) CopyRecordPalette(*record, image.Get());
  KIMFillDIBColorTable(image.Get());
  if (depth > 24) return To24Bits(image.Get());
  return image.Detach();
}

// The format that the bytes at the current stream's position announce: the suite's own
// bitmap format, BMP, or 0. The position is kept.
UINT SniffCurrentStream() {
  static constexpr char kBmiSignature[] = "KelvoBMI";
  char bytes[10] = {};
  const int32_t start = KimCurStreamTell(nullptr);
  const size_t read = KimCurStreamRead(bytes, 1, sizeof bytes, nullptr);
  KimCurStreamSeek(nullptr, start, SEEK_SET);
  if (read >= 8 && std::memcmp(bytes, kBmiSignature, 8) == 0) return kKimFormatBMI;
  if (read >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return kKimFormatBMP;
  return 0;
}

// Sniffs a stream through the current-stream slot that `set_stream` fills; the slots are
// cleared again and the id is left alone when the bytes announce no older format.
template <typename Stream, typename SetStream>
void SniffStream(WORD* format, Stream* stream, SetStream set_stream) {
  if (!format || !stream) return;
  set_stream(stream);
  try {
    if (const UINT sniffed = SniffCurrentStream()) *format = static_cast<WORD>(sniffed);
  } catch (...) {
  }
  KimClearCurrentStreams();
}

// The bytes from the current stream's position to its end; the position is kept.
int64_t CurrentStreamBytes() {
  const int32_t start = KimCurStreamTell(nullptr);
  KimCurStreamSeek(nullptr, 0, SEEK_END);
  const int32_t end = KimCurStreamTell(nullptr);
  KimCurStreamSeek(nullptr, start, SEEK_SET);
  return start >= 0 && end >= start ? end - start : -1;
}

// The bytes of a file after `offset`, or -1 when its size cannot be read.
int64_t FileBytesAfter(const std::string& path, int32_t offset) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return -1;
  return std::max<int64_t>(static_cast<int64_t>(size) - offset, 0);
}

// A BMI at the current stream's position `start` gives the image its colour keys and, when it
// holds a second image, that image as the transparency mask.
void AddBmiTransparency(HIMAGE image, int32_t start, KimOldProgressFunction progress) {
  tagKimFileRecord record{};
  record.imageIndex = 1;
  tagKimTransparentKey keys[kKimMaxColorKeys] = {};
  int key_count = 0;
  if (KimGetInfoBMI(&record, nullptr, static_cast<DWORD>(start), keys, &key_count) != KIM_OLD_OK) return;
  if (key_count > 0) KIMSetImageTransparent(image, keys, key_count);
  if (record.frameCount < 2) return;
  HIMAGE mask = ReadRecordImage(&record, CurrentStreamBytes(), progress, [&](KimRowCallback per_row) {
    return KimLoadBMIFromFile(&record, nullptr, static_cast<DWORD>(start), per_row, nullptr, nullptr);
  });
  if (mask && !KIMSetImageTransparentEx(image, mask)) KIMDeleteImage(mask);
}

// Loads the image at the current stream's position through the older reader of the format
// (BMP or BMI: their readers leave no frame data in the record, unlike the GIF reader's).
HIMAGE LoadCurrentStream(WORD format, KimOldProgressFunction progress) {
  const KimCodecEntries* entries = KimFindCodecEntries(format);
  if (!entries || !entries->info || !entries->load) return 0;
  tagKimFileRecord record{};
  record.frameCount = 1;
  const int32_t start = KimCurStreamTell(nullptr);
  if (entries->info(&record, nullptr, 0) != KIM_OLD_OK) return 0;
  const HIMAGE image = ReadRecordImage(&record, CurrentStreamBytes(), progress, [&](KimRowCallback per_row) {
    return entries->load(&record, nullptr, 0, per_row);
  });
  if (image && format == kKimFormatBMI) AddBmiTransparency(image, start, progress);
  return image;
}

template <typename Stream, typename SetStream, typename Sniff>
HIMAGE LoadFromStream(Stream* stream, KimOldProgressFunction progress, SetStream set_stream, Sniff sniff) {
  WORD format = 0;
  sniff(&format, stream);
  if (format == 0) return 0;
  set_stream(stream);
  HIMAGE image = 0;
  try {
    image = LoadCurrentStream(format, progress);
  } catch (...) {
    image = 0;
  }
  KimClearCurrentStreams();
  return image;
}

int OldProgressAdapter(int done, int total, void* user) {
  if (user) reinterpret_cast<KimOldProgressFunction>(user)(done, total);
  return 0;
}

// Runs the stream reader of the format over the file and answers its result; kKbaWrongFormat
// for a format without one, kKbaCannotOpen when the file cannot be opened.
int32_t ReadWithStreamReader(const wchar_t* path, int32_t offset, UINT format_id, KimOldProgressFunction progress,
                             tagKimLoadContext* context) {
  const KimCodecEntries* entries = KimFindCodecEntries(static_cast<int32_t>(format_id));
  if (!entries || !entries->read) return kKbaWrongFormat;
  tagSTREAMCB stream{};
  if (!KimOpenFileStream(path, L"rb", offset, &stream, 0)) return kKbaCannotOpen;
  const int32_t result = entries->read(&stream, context, &OldProgressAdapter, reinterpret_cast<void*>(progress));
  KimCloseFileStream(&stream, 0);
  if (format_id == kKimFormatGIF) {
    context->compression = kGifCompression;
    context->colourKind = kGifMode;
    context->formatFlags |= KIM_FORMATFLAG_GIF_ICO_PNG_ALPHA;
  }
  return result;
}

// The image that the older stream path delivered, with the context's data moved into it. A
// JPEG file with a wanted size is decoded at the coarsest scale of its reader that still gives
// more pixels than wanted in both directions; its EXIF thumbnail is never taken for it.
HIMAGE LoadThroughStreamReader(const wchar_t* path, int32_t offset, KimOldProgressFunction progress, UINT flags,
                               UINT format_id, SIZE wanted, int32_t* result) {
  tagKimLoadContext context{};
  context.flags = flags;
  if (format_id == kKimFormatJPEG && wanted.cx > 0 && wanted.cy > 0) {
    context.flags |= KIMLOAD_PREVIEW | KIMLOAD_NO_EXIF_THUMB;
    context.width = wanted.cx;
    context.height = wanted.cy;
  }
  *result = ReadWithStreamReader(path, offset, format_id, progress, &context);
  if (context.frameCount > 1) context.formatFlags |= KIM_FORMATFLAG_MULTI_FRAME;
  KimLoadSideFiles(path, format_id, &context);
  if (context.image) KimMoveContextToImage(&context, context.image, format_id);
  // The reader's extra object stays with whoever the reader gave it to.
  context.codecData = nullptr;
  KimFreeLoadContextData(&context);
  return context.image;
}

void ClearFormatSettings(HIMAGE image, UINT format_id) {
  KimImageLock object(image, kKimLockWrite);
  if (!object) return;
  object->format = KimFormatSettings{};
  object->format.format_id = format_id;
}

HIMAGE LoadOffset(const wchar_t* path, int32_t offset, KimOldProgressFunction progress, int mask, int extra,
                  SIZE wanted = {}) {
  UINT flags = (~static_cast<UINT>(mask) & 0xFFFF) | static_cast<UINT>(extra);
  if (KimGetAutoRotateImage()) flags |= KIMLOAD_METADATA;
  const UINT format_id = KIMGetFormatFileNDAW(path);
  int32_t result = kKbaWrongFormat;
  const HIMAGE image = LoadThroughStreamReader(path, offset, progress, flags, format_id, wanted, &result);
  if (image) return image;
  // An empty file, one refused for its size, or one that cannot be opened is not given to the
  // older readers.
  if (!KimOlderReadersMayRetry(result) || result == kKbaCannotOpen) return 0;

  tagKimFileRecord record{};
  KimImageRef older(KimLoadImageFileOld(nullptr, kp::WideToUtf8(path).c_str(), offset, 0, &record, -3, progress));
  if (older && record.gifData) SetReaderTransparency(older.Get(), *record.gifData);
  ReleaseReaderGifData(record);
  if (older) ClearFormatSettings(older.Get(), format_id);
  return older.Detach();
}

// A Photo CD pack that offers more than one resolution asks the user which one to load and
// in what form; none offered means resolution 8. The grey form is read as 8 bits with the
// grey variant.
void ChoosePhotoCdResolution(HWND parent, tagKimFileRecord& record) {
  const uint32_t offered = static_cast<uint16_t>(record.resolutionSelection) & 0xFFU;
  if (offered == 0) {
    record.resolutionSelection = 8;
    return;
  }
  if (std::popcount(offered) < 2) return;
  uint32_t levels = offered;
  int depth = record.bitsPerPixel;
  int width = record.width;
  int height = record.height;
  KimPhotoCdOptions(parent, &levels, &depth, &width, &height);
  record.resolutionSelection = static_cast<int16_t>(levels);
  record.width = width;
  record.height = height;
  if (depth == kPcdDepthGrey) {
    depth = 8;
    record.variantBits = kPcdVariantGrey;
  }
  record.bitsPerPixel = static_cast<int16_t>(depth);
}

}  // namespace

HIMAGE KimLoadImageFileOld(HWND parent, const char* path, int32_t offset, uint32_t option, tagKimFileRecord* record,
                           int photo_cd_choice, KimOldProgressFunction progress) {
  if (!path || !record) return 0;
  LoadMutexHold hold;
  if (!hold) return 0;
  record->frameCount = 1;
  record->rotation = 0;
  record->gifData = nullptr;
  const std::wstring wide_path = kp::Utf8ToWide(path);
  UINT format_id = KIMGetFormatFileNDAW(wide_path.c_str());
  if (format_id != 0 || offset != 0) KimCheckFormatSignature(&format_id, wide_path.c_str(), offset);
  if (format_id == 0) return 0;
  record->saveOption = option;
  if (format_id == kKimFormatPCD) record->resolutionSelection = static_cast<int16_t>(photo_cd_choice);
  if (KimGetFileInfoByFormat(record, wide_path.c_str(), offset, format_id) != KIM_OLD_OK) return 0;
  if (format_id == kKimFormatPCD) ChoosePhotoCdResolution(parent, *record);
  const HIMAGE image = ReadRecordImage(record, FileBytesAfter(path, offset), progress, [&](KimRowCallback per_row) {
    return KimLoadFileByFormat(record, path, offset, format_id, per_row);
  });
  KeepReaderFrameData(image, *record);
  return image;
}

WORD KimLoadFileByFormat(tagKimFileRecord* record, const char* path, int32_t offset, UINT format_id,
                         KimRowCallback per_row) {
  KimFileSyncReadScope sync;
  KimClearCurrentStreams();
  const KimCodecEntries* entries = KimFindCodecEntries(static_cast<int32_t>(format_id));
  if (!record || !entries || !entries->load) return KIM_OLD_WRONG_FORMAT;
  try {
    return entries->load(record, path, static_cast<DWORD>(offset), per_row);
  } catch (...) {
    return KIM_OLD_WRONG_FORMAT;
  }
}

void KimSniffOleStreamFormat(WORD* format, IStream* stream) {
  SniffStream(format, stream, &KimSetCurrentOleStream);
}

void KimSniffCallbackStreamFormat(WORD* format, tagSTREAMCB* stream) {
  SniffStream(format, stream, &KimSetCurrentCallbackStream);
}

HIMAGE KIMLoadImageOleStream(HWND, IStream* stream, KimOldProgressFunction progress) {
  return LoadFromStream(stream, progress, &KimSetCurrentOleStream, &KimSniffOleStreamFormat);
}

HIMAGE KIMLoadImageStreamCB(tagSTREAMCB* stream, KimOldProgressFunction progress) {
  return LoadFromStream(stream, progress, &KimSetCurrentCallbackStream, &KimSniffCallbackStreamFormat);
}

void KimCloseLoadImageMutex() {
  std::lock_guard lock(g_load_mutex_guard);
  if (g_load_mutex) CloseHandle(g_load_mutex);
  g_load_mutex = nullptr;
}

HIMAGE KIMLoadImageOffsetW(HWND, const wchar_t* path, int32_t offset, KimOldProgressFunction progress, int mask,
                           int extra) {
  if (!path) return 0;
  try {
    return LoadOffset(path, offset, progress, mask, extra);
  } catch (...) {
    return 0;
  }
}

HIMAGE KIMLoadImageOffsetA(HWND parent, const char* path, int32_t offset, KimOldProgressFunction progress, int mask,
                           int extra) {
  if (!path) return 0;
  try {
    return KIMLoadImageOffsetW(parent, kp::Utf8ToWide(path).c_str(), offset, progress, mask, extra);
  } catch (...) {
    return 0;
  }
}

HIMAGE KimLoadImageAtLeastW(const wchar_t* path, SIZE wanted) {
  if (!path) return 0;
  try {
    return LoadOffset(path, 0, nullptr, 0, 0, wanted);
  } catch (...) {
    return 0;
  }
}

HIMAGE KIMLoadImageW(HWND parent, const wchar_t* path, KimOldProgressFunction progress, int mask, int extra) {
  return KIMLoadImageOffsetW(parent, path, 0, progress, mask, extra);
}

HIMAGE KIMLoadImageA(HWND parent, const char* path, KimOldProgressFunction progress, int mask, int extra) {
  return KIMLoadImageOffsetA(parent, path, 0, progress, mask, extra);
}

bool KimOlderReadersMayRetry(int32_t stream_result) {
  return stream_result != kKbaCancelled && stream_result != kKbaNoImageData && stream_result != kKbaOutOfMemory;
}

int KIMLockBreakLoad(int value) {
  g_break_lock = value;
  return 1;
}
