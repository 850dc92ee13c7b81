// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/media_loader.h"

#include <omp.h>

#include <cwctype>
#include <string>

#include "kba/foreign_previews.h"
#include "kba/kba_error.h"
#include "kba/kim_formats.h"
#include "kba/kim_loading.h"
#include "kba/kim_effects.h"
#include "kba/kim_flic.h"
#include "kba/kim_settings.h"
#include "kba/media/file_sync_lock.h"
#include "kba/media/folder_previews.h"
#include "kba/media/media_context.h"
#include "kba/media/media_files.h"
#include "kba/media/media_formats.h"
#include "kba/media/preview_settings.h"
#include "kba/media/runtime_bindings.h"
#include "kba/media/media_worker.h"
#include "kba/media/util.h"
#include "kba/runtime/last_error.h"
#include "kba/vector_formats.h"
#include "platform/win/files.h"
#include "platform/win/process.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kLargePreviewFlags = 0x4000008;
constexpr UINT kScreenPreviewFlags = 0xC000008;
constexpr wchar_t kVideoExtensions[] = L".avi;.qt;.mov;.mpg;.mpeg;.mpe;.m1v;.asf;.wmv;.mp4;";
constexpr wchar_t kAudioExtensions[] = L".wav;.mpa;.mp2;.mp3;.au;.aif;.aiff;.snd;.wma;.mid;.midi;.rmi;";

// Thumbnails are made many at a time, each on a thread of its own (the worker's pool, a
// caller's threads): the parallel regions of one thumbnail's small reductions run on its own
// thread for as long as this lives, instead of every thread starting a team of its own whose
// threads then wait for the cores the other thumbnails keep busy.
class OwnThreadRegions {
 public:
  OwnThreadRegions() : saved_(omp_get_max_threads()) { omp_set_num_threads(1); }
  ~OwnThreadRegions() { omp_set_num_threads(saved_); }
  OwnThreadRegions(const OwnThreadRegions&) = delete;
  OwnThreadRegions& operator=(const OwnThreadRegions&) = delete;

 private:
  const int saved_;
};

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// Whether the extension, with a semicolon appended, stands in the list, whatever their case.
bool ListHolds(const wchar_t* list, const std::wstring& extension) {
  return !extension.empty() && Lower(list).find(Lower(extension) + L";") != std::wstring::npos;
}

// The progress callback of worker loads: a cancelled request stops its load.
int CancelProgress(int, int, void*) { return KdaThreadCheckCancel() ? -1 : 0; }

HIMAGE LoadRaster(const wchar_t* path, int32_t loadKind) {
  UINT flags = 0;
  switch (loadKind) {
    case KDA_LOAD_FULL:
    case KDA_LOAD_IMAGE:
    case KDA_LOAD_FULL_NO_RAW_THUMB:
      break;
    case KDA_LOAD_LARGE_PREVIEW:
      flags = kLargePreviewFlags;
      break;
    case KDA_LOAD_SCREEN_PREVIEW:
      flags = kScreenPreviewFlags;
      break;
    default:
      return 0;
  }
  const int useLargeThumb = KimRawGetUseLargeThumb();
  if (loadKind == KDA_LOAD_FULL_NO_RAW_THUMB) KimRawSetUseLargeThumb(0);
  const HIMAGE image = KdaLoadImageW(path, nullptr, 0, 0, flags, CancelProgress, nullptr);
  if (loadKind == KDA_LOAD_FULL_NO_RAW_THUMB) KimRawSetUseLargeThumb(useLargeThumb);
  return image;
}

// Loads by class; the error is the bitmap core's for raster loads.
void* LoadByClass(KdaMediaClass mediaClass, const wchar_t* path, int32_t loadKind, int* error) {
  switch (mediaClass) {
    case KdaMediaClass::kRaster: {
      const HIMAGE image = LoadRaster(path, loadKind);
      *error = image ? 0 : KbaGetLastError();
      return reinterpret_cast<void*>(image);
    }
    case KdaMediaClass::kFrames: {
      const HIMAGE image = KIMLoadImageW(nullptr, path, nullptr, 0, 0);
      *error = image ? 0 : KbaGetLastError();
      return reinterpret_cast<void*>(image);
    }
    case KdaMediaClass::kAudio:
    case KdaMediaClass::kVideo: {
      IKdaMediaFile* media = KdaOpenMediaFileW(path, static_cast<uint32_t>(mediaClass));
      *error = media ? 0 : -1;
      return media;
    }
    case KdaMediaClass::kAnimation: {
      FLICFile* flic = nullptr;
      *error = FLICFileOpen(&flic, kp::WideToUtf8(path).c_str()) == 0 ? 0 : -1;
      return flic;
    }
    case KdaMediaClass::kVector: {
      IUnknown* document = KdaLoadVectorDocumentW(path);
      *error = document ? 0 : -1;
      return document;
    }
    default:
      return nullptr;
  }
}

}  // namespace

// A volume root ("/", or a drive letter with a colon and one separator) is no file.
static bool IsRoot(const wchar_t* path) {
  const std::wstring text = path;
  if (text == L"/" || text == L"\\") return true;
  return text.size() == 3 && std::iswalpha(text[0]) && text[1] == L':' && (text[2] == L'\\' || text[2] == L'/');
}

bool KdaPathIsFile(const wchar_t* path, DWORD* attributes, bool* isFolder) {
  *isFolder = false;
  if (IsRoot(path)) return false;
  DWORD known = attributes ? *attributes : INVALID_FILE_ATTRIBUTES;
  if (known == INVALID_FILE_ATTRIBUTES) {
    known = GetFileAttributesW(path);
    if (attributes) *attributes = known;
    if (known == INVALID_FILE_ATTRIBUTES) return false;
  }
  *isFolder = (known & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return !*isFolder;
}

KdaMediaClass KdaClassifyMediaFileW(const wchar_t* path) {
  if (!path) return KdaMediaClass::kNone;
  if (const UINT format = KIMGetFormatFileNDAW(path) & 0xFFFF; format != 0) {
    tagKimFileInfo info{};
    if (format == kKimFormatGIF && KIMGetInfoFileOffsetW(path, 0, &info) && info.page_count > 1) {
      return KdaMediaClass::kFrames;
    }
    return KdaMediaClass::kRaster;
  }
  const wchar_t* dot = KdaUtilFindExtension(path);
  const std::wstring extension = dot ? Lower(dot) : L"";
  if (extension == L".fli" || extension == L".flc") return KdaMediaClass::kAnimation;
  if (ListHolds(kVideoExtensions, extension)) return KdaMediaClass::kVideo;
  if (ListHolds(kAudioExtensions, extension)) return KdaMediaClass::kAudio;
  if (ListHolds(KdaGetVectorExtensions(), extension)) return KdaMediaClass::kVector;
  return KVLGetFormatFileNDAW(path) != 0 ? KdaMediaClass::kVector : KdaMediaClass::kNone;
}

namespace {

// The preview of KdaLoadFilePreviewW; a raster picture keeps its transparency when asked.
HIMAGE LoadFilePreview(tagKdaContext* context, int width, int height, const wchar_t* path, DWORD* attributes,
                       int* error, bool keepAlpha) {
  int ignored = 0;
  int& result = error ? *error : ignored;
  result = -1;
  bool isFolder = false;
  if (!path || !path[0] || !KdaPathIsFile(path, attributes, &isFolder)) return 0;
  if (KIMGetFormatFileNDAW(path) != 0) {
    const HIMAGE image = keepAlpha ? KimLoadImagePreviewKeepingAlphaW(path, 0, width, height, 1)
                                   : KIMLoadImagePreviewOffsetW(nullptr, path, 0, width, height, 1, nullptr);
    result = image ? 0 : KbaGetLastError();
    return image;
  }
  HIMAGE image = 0;
  if (KVLGetFormatFileNDAW(path) != 0) {
    image = KVLLoadImagePreviewOffset(kp::WideToUtf8(path).c_str(), 0, width, height, 0);
  } else if (const int type = KdaGetImageTypeExW(path, FALSE, attributes, FALSE, nullptr); type == KDA_MEDIA_FLIC) {
    image = KdaLoadFlicFrameW(path, width, height);
  } else if (type == KDA_MEDIA_VIDEO) {
    // A video gives a frame only when the context's preview settings ask for one.
    const PreviewSettings* settings = KdaContextPreviewSettings(context);
    if (settings && settings->videoPreview) image = KdaLoadVideoFrameW(path, width, height);
  }
  result = image ? 0 : -1;
  return image;
}

}  // namespace

HIMAGE KdaLoadFilePreviewW(tagKdaContext* context, int width, int height, const wchar_t* path, DWORD* attributes,
                           int* error) {
  return LoadFilePreview(context, width, height, path, attributes, error, false);
}

int KdaLoadMediaFileW(tagKdaContext* context, const wchar_t* path, int32_t loadKind, KdaLoadedImage* record,
                      DWORD* attributes, int* error, const uint64_t* fileSize) {
  int ignored = 0;
  int& result = error ? *error : ignored;
  if (record) *record = KdaLoadedImage{KDA_LOADED_NONE, nullptr, GetCurrentThreadId()};
  result = -1;
  const bool thumbnail = loadKind == KDA_LOAD_THUMBNAIL || loadKind == KDA_LOAD_CACHED_THUMBNAIL ||
                         loadKind == KDA_LOAD_BACKGROUND_THUMBNAIL;
  if (!record || !path || (!context && thumbnail)) return 0;
  bool isFolder = false;
  if (!KdaPathIsFile(path, attributes, &isFolder)) {
    const PreviewSettings* settings = KdaContextPreviewSettings(context);
    if (!isFolder || !settings || settings->folderPreview.load() == 0) return 0;
    return KdaLoadFolderPreview(context, path, loadKind, record);
  }
  if (fileSize && *fileSize == 0) return 0;
  KdaSyncLockFile(1);
  if (thumbnail) {
    int width = 0;
    int height = 0;
    KdaContextGetThumbnailSize(context, &width, &height);
    const OwnThreadRegions ownThread;
    // Thumbnails are drawn over the cell's background through their transparency.
    record->object = reinterpret_cast<void*>(LoadFilePreview(context, width, height, path, attributes, &result, true));
    record->kind = KDA_LOADED_IMAGE;
  } else {
    const KdaMediaClass mediaClass = KdaClassifyMediaFileW(path);
    record->kind = static_cast<uint32_t>(mediaClass);
    record->object = LoadByClass(mediaClass, path, loadKind, &result);
  }
  KdaSyncUnlockFile();
  if (!record->object) record->kind = KDA_LOADED_NONE;
  return record->object ? 1 : 0;
}

extern "C" KBA_API int KdaGetFileImageW(void*, const wchar_t* path, KdaLoadedImage* record) {
  return KdaLoadMediaFileW(nullptr, path, KDA_LOAD_FULL, record, nullptr, nullptr, nullptr);
}
