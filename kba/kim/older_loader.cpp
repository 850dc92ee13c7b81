// SPDX-License-Identifier: GPL-3.0-or-later
// The older entry point by path: the stream reader of the extension's format with the older
// progress function, then the older file readers, which keep their row state in process-wide
// variables and therefore run one at a time across all processes under the named mutex
// "KIMLoadImageMutex".
#include <mutex>

#include "kba/kba_error.h"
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

// Holds the named mutex while an older reader runs.
class LoadMutexHold {
 public:
  LoadMutexHold() {
    const HANDLE mutex = LoadMutex();
    if (mutex && WaitForSingleObject(mutex, kLoadMutexTimeoutMs) == WAIT_OBJECT_0) mutex_ = mutex;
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

// The image that the older stream path delivered, with the context's data moved into it.
HIMAGE LoadThroughStreamReader(const wchar_t* path, int32_t offset, KimOldProgressFunction progress, UINT flags,
                               UINT format_id, int32_t* result) {
  tagKimLoadContext context{};
  context.flags = flags;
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

HIMAGE LoadOffset(const wchar_t* path, int32_t offset, KimOldProgressFunction progress, int mask, int extra) {
  UINT flags = (~static_cast<UINT>(mask) & 0xFFFF) | static_cast<UINT>(extra);
  if (KimGetAutoRotateImage()) flags |= KIMLOAD_METADATA;
  const UINT format_id = KIMGetFormatFileNDAW(path);
  int32_t result = kKbaWrongFormat;
  const HIMAGE image = LoadThroughStreamReader(path, offset, progress, flags, format_id, &result);
  if (image) return image;
  // An empty file, or one that cannot be opened, is not given to the older readers.
  if (result == kKbaNoImageData || result == kKbaCannotOpen) return 0;

  tagKimFileRecord record{};
  KimImageRef older(KimLoadImageFileOld(nullptr, kp::WideToUtf8(path).c_str(), offset, 0, &record, -3, progress));
  if (older) ClearFormatSettings(older.Get(), format_id);
  return older.Detach();
}

}  // namespace

HIMAGE KimLoadImageFileOld(HWND, const char* path, int32_t offset, uint32_t option, tagKimFileRecord* record,
                           int photo_cd_choice, KimOldProgressFunction) {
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
  // No format has an older information and file reader yet: every identified file ends here
  // as a load without a reader.
  return 0;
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

HIMAGE KIMLoadImageW(HWND parent, const wchar_t* path, KimOldProgressFunction progress, int mask, int extra) {
  return KIMLoadImageOffsetW(parent, path, 0, progress, mask, extra);
}

HIMAGE KIMLoadImageA(HWND parent, const char* path, KimOldProgressFunction progress, int mask, int extra) {
  return KIMLoadImageOffsetA(parent, path, 0, progress, mask, extra);
}

int KIMLockBreakLoad(int value) {
  g_break_lock = value;
  return 1;
}
