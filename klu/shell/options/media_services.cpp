// SPDX-License-Identifier: GPL-3.0-or-later
// What the coordinator does with the media context: the notification object, the disk cache
// at its store path, the catalogue and its configuration, the thumbnail and folder-preview
// settings, and the shared OpenGL context that applying option changes keeps in step.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/cache_manager.h"
#include "kba/catalog.h"
#include "kba/media_context.h"
#include "kba/media_events.h"
#include "kba/media_formats.h"
#include "kba/opengl_support.h"
#include "klu/browser/archive/medium_request_dialog.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/options/registry_values.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/image_drawing.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

constexpr int32_t kMediumRequest = 402;
// ResetCache gives this code when the store is not writable or its file could not be deleted. A
// failure to get the manager or to reopen the store comes back under its own code.
constexpr HRESULT kCacheNotReset = static_cast<HRESULT>(0xE0000483);
constexpr UINT kCacheOpenFailedText = 30149;
// Places for pictures on a folder picture.
constexpr int kFolderPreviewPictures = 4;

// A request for an archived medium that is away asks the user for it over the main window,
// once per request; every other event is left to the other notification objects.
HRESULT OnMediaEvent(void*, tagKdaContext*, int32_t code, KdaOperation*, void* data) {
  if (code != kMediumRequest) return S_FALSE;
  const HWND main = GetMainWindowHandle();
  // Without a request object or a main window nothing is asked, yet the event still counts as
  // handled and S_OK goes back.
  if (data && main) RequestMedium(main, static_cast<IKdaMountMedium*>(data));
  return S_OK;
}

// A missing context and a result other than S_OK both come back as null, so callers need a single
// test before using the index.
kp::ComPtr<IKluIndex> CatalogueIndex(tagKdaContext* context) {
  kp::ComPtr<IKluIndex> index;
  if (!context || KdaContextGetIndex(context, index.Put()) != S_OK) return nullptr;
  return index;
}

// One maker serves the whole program. AttachMediaContext reads it, so a maker set later does not
// reach a context that is already attached.
CKluCoordinator::SharedPreviewMaker sharedPreviewMaker = nullptr;

}  // namespace

void CKluCoordinator::SetSharedPreviewMaker(SharedPreviewMaker maker) { sharedPreviewMaker = maker; }

CKluCoordinator::~CKluCoordinator() {
  DetachMediaContext();
  Kba::ReleaseOpenGLLock(openGLLock);
}

// The pointer is stored first because ApplyCacheFormat and ApplyThumbnailSettings reach the
// context through the member. Attaching has to come before Load if the cache is to open there:
// without a context OpenCache ends in E_INVALIDARG.
void CKluCoordinator::AttachMediaContext(tagKdaContext* context) {
  pMediaContext = context;
  if (!context) return;
  pNotify = KdaNotifyCreateFromCallback(context, OnMediaEvent, this);
  ApplyCacheFormat();
  ApplyThumbnailSettings();
  if (sharedPreviewMaker) sharedPreview = sharedPreviewMaker(*this, context);
  std::vector<std::wstring> names;
  const int count = KdaFormatGetCount();
  for (int index = 0; index < count; ++index) {
    // A format without a name is skipped, so the list can be shorter than the count.
    if (const wchar_t* name = KdaFormatGetInfoW(index, nullptr)) names.emplace_back(name);
  }
  SetFormatNames(names);
}

// The order matters: the shared preview and the listeners go while the context is still attached,
// and the pointer is cleared last.
void CKluCoordinator::DetachMediaContext() {
  sharedPreview.reset();
  listeners.Clear();
  formats.clear();
  formatsBuilt = false;
  // CloseCache finds the manager through pMediaContext. After the pointer is cleared it would find
  // none and leave the store open.
  CloseCache();
  DropFolderPreviewFrame(SIZE{});
  if (pNotify) KdaNotifyClose(pNotify);
  pNotify = nullptr;
  pMediaContext = nullptr;
}

// Folds a missing context and a failed call into null. OpenCache and ResetCache ask the context
// themselves, because they pass the failure code on.
kp::ComPtr<IKluCacheManager> CKluCoordinator::CacheManager() const {
  kp::ComPtr<IKluCacheManager> manager;
  if (!pMediaContext || FAILED(KdaContextGetCacheManager(pMediaContext, manager.Put()))) return nullptr;
  return manager;
}

// S_FALSE means that nothing was opened and nothing failed: caching is off or there is no store
// path. The method reads bCacheEnabled, strCachePathEx and nCacheSize, so the options must be
// loaded first. A failed open is reported to the user here, not by the callers.
HRESULT CKluCoordinator::OpenCache() {
  if (!bCacheEnabled) return S_FALSE;
  KdaContextEnableIndex(pMediaContext);
  GetCacheStorePath(cacheStorePath, MAX_PATH);
  if (!cacheStorePath[0]) return S_FALSE;
  kp::ComPtr<IKluCacheManager> manager;
  const HRESULT got = pMediaContext ? KdaContextGetCacheManager(pMediaContext, manager.Put()) : E_INVALIDARG;
  if (FAILED(got)) return got;
  const HRESULT opened = manager->Open(cacheStorePath, FALSE, nCacheSize);
  if (FAILED(opened)) AppMessageBoxId(GetMainWindowHandle(), kCacheOpenFailedText, MB_OK | MB_ICONERROR, -1);
  return opened;
}

HRESULT CKluCoordinator::ResetCache() {
  if (!pMediaContext) return E_UNEXPECTED;
  const WaitCursor wait;
  if (kp::ComPtr<IKluIndex> index = CatalogueIndex(pMediaContext)) index->ClearAll();
  kp::ComPtr<IKluCacheManager> manager;
  const HRESULT got = KdaContextGetCacheManager(pMediaContext, manager.Put());
  if (FAILED(got)) return got;
  if (manager->IsWritable() != 1) return kCacheNotReset;  // closed or read-only
  // CloseCache empties cacheStorePath, so the path is copied first; otherwise the delete below
  // would be given an empty one.
  const std::wstring store = cacheStorePath;
  CloseCache();
  const HRESULT deleted = manager->DeleteCacheFile(store.c_str());
  // The store is opened again even when the delete failed, so that the session keeps its cache;
  // the failed delete still decides the result.
  const HRESULT opened = OpenCache();
  return deleted == S_OK ? opened : kCacheNotReset;
}

void CKluCoordinator::CloseCache() {
  if (kp::ComPtr<IKluCacheManager> manager = CacheManager()) manager->Close();
  cacheStorePath[0] = L'\0';
}

bool CKluCoordinator::IsCacheOpen() const {
  const kp::ComPtr<IKluCacheManager> manager = CacheManager();
  return manager && manager->IsClosed() == S_OK;
}

int CKluCoordinator::GetCacheEntryCount() const {
  const kp::ComPtr<IKluCacheManager> manager = CacheManager();
  int capacity = 0, used = 0;
  if (!manager || FAILED(manager->GetCounts(&capacity, &used))) return 0;
  return used;
}

// Blocks as the file system gives them out, as du counts them.
double CKluCoordinator::GetCacheFolderMegabytes() const {
  namespace fs = std::filesystem;
  // With an error code at hand the directory iterator reports trouble through it instead of
  // throwing.
  std::error_code error;
  uintmax_t bytes = 0;
  const fs::path folder(kp::WideToUtf8(strCachePathEx));
  const auto blocks = [&bytes](const fs::path& path) {
    // lstat measures a symbolic link itself and not its target. st_blocks counts units of 512
    // bytes, so a one-byte file that occupies 8 blocks adds 4096.
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0) bytes += static_cast<uintmax_t>(status.st_blocks) * 512;
  };
  // The iterator below yields what is inside the folder but not the folder, which is therefore
  // counted here.
  blocks(folder);
  // The walk ends at the first error and the sum reached so far is returned. For a folder that
  // does not exist that is 0.
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    blocks(it->path());
  }
  return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// Having no manager counts as unusable, and so does any answer other than exactly 1, the same test
// that ResetCache makes.
bool CKluCoordinator::IsCacheUnusable() const {
  const kp::ComPtr<IKluCacheManager> manager = CacheManager();
  return !manager || manager->IsWritable() != 1;
}

void CKluCoordinator::ApplyCacheFormat() {
  if (kp::ComPtr<IKluCacheManager> manager = CacheManager()) {
    manager->SetThumbnailFormat(nCacheFormat, nCacheCompression);
  }
}

HRESULT CKluCoordinator::InvalidateCacheKind(const GUID& kind) {
  const kp::ComPtr<IKluCacheManager> manager = CacheManager();
  if (!manager) return E_UNEXPECTED;
  // Success codes other than S_OK are folded into S_OK, so callers see either S_OK or a failure.
  const HRESULT result = manager->RemoveKind(kind);
  return FAILED(result) ? result : S_OK;
}

void CKluCoordinator::ApplyThumbnailSettings() {
  if (!pMediaContext) return;
  KdaContextSetThumbnailSizes(pMediaContext, nSizeX, nSizeY);
  KdaFolderPreviewEnable(pMediaContext, bFolderPreviews, nFolderPreviewsMaxRecursion);
  KdaVideoPreviewEnable(pMediaContext, bVideoPreviews);
  // The folder pictures are drawn when first needed: the coordinator's own by the first browser
  // item that shows it, the media context's when it first composes a folder preview.
  DropFolderPreviewFrame(SIZE{nSizeX, nSizeY});
  KdaFolderPreviewSetMaker(pMediaContext, CreateFolderPreviewFrame, nSizeX, nSizeY, FALSE);
  // The second registration doubles each side: a setting of 120 by 90 gives 240 by 180.
  KdaFolderPreviewSetMaker(pMediaContext, CreateFolderPreviewFrame, 2 * nSizeX, 2 * nSizeY, TRUE);
}

// Deletes the picture and notes the size for the next one. An empty size, as DetachMediaContext
// passes, keeps GetFolderPreviewFrame from drawing a new one.
void CKluCoordinator::DropFolderPreviewFrame(SIZE size) {
  if (folderPreviewFrame) KIMDeleteImage(folderPreviewFrame);
  folderPreviewFrame = 0;
  folderPreviewFrameSize = size;
}

// Draws the picture on the first call and returns the same handle until DropFolderPreviewFrame.
// The coordinator keeps ownership, so callers must not delete it. If drawing gives no image, the
// next call tries again.
HIMAGE CKluCoordinator::GetFolderPreviewFrame() const {
  if (!folderPreviewFrame && folderPreviewFrameSize.cx > 0) {
    RECT places[kFolderPreviewPictures] = {};
    folderPreviewFrame = CreateFolderPreviewFrame(folderPreviewFrameSize.cx, folderPreviewFrameSize.cy, places, FALSE);
  }
  return folderPreviewFrame;
}

// Acts on the bits in ChangeMask, so it must run before they are cleared. Several bits may be set
// at once, and each is tested on its own.
void CKluCoordinator::ApplyServiceChanges() {
  if (ChangeMask & OC_INFO_REINDEX) {
    InvalidateCacheKind(KLU_CACHE_KIND_METADATA);
    if (kp::ComPtr<IKluIndex> index = CatalogueIndex(pMediaContext)) index->ClearAll();
  }
  if (ChangeMask & OC_THUMB_REBUILD) InvalidateCacheKind(KLU_CACHE_KIND_THUMBNAIL);
  if (ChangeMask & OC_CACHE_FORMAT) ApplyCacheFormat();
  if (ChangeMask & OC_FOLDER_PREVIEWS) ApplyThumbnailSettings();
  if (ChangeMask & OC_CACHE_SIZE) {
    const kp::ComPtr<IKluCacheManager> manager = CacheManager();
    if (manager && manager->IsClosed() == S_OK && manager->IsWritable() == 1) manager->Resize(nCacheSize);
  }
  if (ChangeMask & (OC_INDEX_EXCLUDE | OC_INDEX_INCLUDE | OC_INDEX_TOKENIZER)) ApplyIndexConfiguration();
  // Needs no bit of its own: it compares the options with the lock already held, so repeating it
  // without a change does nothing more.
  UpdateOpenGLLock();
}

// Sends just the settings whose bits are set. If the excluded folders are refused, for example,
// neither the included folders nor the tokenizer is sent.
void CKluCoordinator::ApplyIndexConfiguration() {
  const kp::ComPtr<IKluIndex> index = CatalogueIndex(pMediaContext);
  kp::ComPtr<IKluIndexConfig> config;
  if (!index || FAILED(index->GetConfig(config.Put())) || !config) return;
  // Each step after a refused one is skipped; nothing is committed then.
  HRESULT result = S_OK;
  // The joined text is a temporary that lives until the end of this statement, long enough for the
  // call but not for keeping its pointer.
  if (ChangeMask & OC_INDEX_EXCLUDE) result = config->SetExcludedFolders(JoinPathList(indexExclusionList).c_str());
  if (SUCCEEDED(result) && (ChangeMask & OC_INDEX_INCLUDE)) {
    result = config->SetIncludedFolders(JoinPathList(indexInclusionList).c_str());
  }
  if (SUCCEEDED(result) && (ChangeMask & OC_INDEX_TOKENIZER)) result = config->SetTokenizer(strCacheTokenizer.c_str());
  if (SUCCEEDED(result)) config->Commit();
}

BOOL CKluCoordinator::IsOpenGLAvailable() const { return Kba::IsOpenGLSupportAvailable(); }

BOOL CKluCoordinator::Is10BitColorAvailable() const { return Kba::Is10BitColorSupportAvailable(); }

// Both options must be on for a lock to be held; turning either off releases it. A lock already
// held is kept, so repeated calls do not allocate a second one.
void CKluCoordinator::UpdateOpenGLLock() {
  if (bOpenGlSupport && bOpenGl10BitColorSupport) {
    if (!openGLLock) openGLLock = Kba::AllocateOpenGLLock(true);
    return;
  }
  Kba::ReleaseOpenGLLock(openGLLock);
  openGLLock = nullptr;
}

// Prefers the list that the catalogue's configuration holds and falls back on the record's own
// when the catalogue, its configuration or the list cannot be had. Save therefore still has lists
// to write after the context is detached.
std::vector<std::wstring> CKluCoordinator::StoredIndexList(bool excluded) const {
  const kp::ComPtr<IKluIndex> index = CatalogueIndex(pMediaContext);
  kp::ComPtr<IKluIndexConfig> config;
  if (index && SUCCEEDED(index->GetConfig(config.Put())) && config) {
    const wchar_t* list = excluded ? config->GetExcludedFolders() : config->GetIncludedFolders();
    if (list) return SplitPathList(list);
  }
  return excluded ? indexExclusionList : indexInclusionList;
}
