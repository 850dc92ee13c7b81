// SPDX-License-Identifier: GPL-3.0-or-later
// The media layer's start and stop, and the media contexts.
#include "kba/media/media_context.h"

#include <algorithm>
#include <cwchar>
#include <mutex>
#include <new>

#include "kba/cache_manager.h"
#include "kba/catalog/catalogue_index.h"
#include "kba/kim_settings.h"
#include "kba/media/cache_manager.h"
#include "kba/media/folder_classes.h"
#include "kba/media/file_sync_lock.h"
#include "kba/media/media_formats.h"
#include "kba/media/media_strings.h"
#include "kba/media/media_worker.h"
#include "kba/media/pattern_library.h"
#include "kba/media/preview_settings.h"
#include "kba/media/util.h"
#include "kba/media/removable_media.h"
#include "kba/media/runtime_bindings.h"
#include "kba/media/template_controls.h"
#include "kba/thread_calls.h"
#include "platform/win/process.h"

namespace {

// Starts and stops the media layer and manages its contexts, the per-thread records that folders,
// caches and the index hang on. KdaInit and KdaDone are counted, and only the first and the last
// call do the work. A context belongs to the thread that created it, which alone may change its
// reference count; another thread gets its own through KdaContextCreate_ThreadTransfer, sharing
// the cache manager and preview settings. Contexts stand in one list under a single lock, where
// transfers find their origin by id to share its index.
constexpr DWORD kCloseWaitMs = 30000;

int g_startCount = 0;
DWORD g_mainThread = 0;
// Ids are incremented before use and so start at 1, which leaves originId 0 free to mean a context
// without an origin.
std::atomic<int32_t> g_contextIds{0};
std::atomic<uint32_t> g_generations{0};

// The context lock guards the context list, thumbnail sizes, keyword storage and index sharing.
std::recursive_mutex& ContextLock() {
  // Recursive because KdaContextWalk releases contexts while holding the lock, and the last
  // release enters FreeContext, which locks again.
  static std::recursive_mutex lock;
  return lock;
}

KdaWalkList<tagKdaContext*>& Contexts() {
  static KdaWalkList<tagKdaContext*> contexts;
  return contexts;
}

uint32_t NewGeneration() { return ++g_generations; }

// False for null as well, so callers use it as their null check.
bool OnOwningThread(const tagKdaContext* context) {
  return context && context->owningThread == GetCurrentThreadId();
}

void AddToContextList(tagKdaContext* context) {
  const std::lock_guard<std::recursive_mutex> hold(ContextLock());
  Contexts().Append(context);
}

// The caller holds the context lock and must keep it while using the result, since FreeContext
// unlinks and deletes under that lock.
tagKdaContext* FindContextLocked(int32_t id) {
  for (auto* node = Contexts().First(); node; node = Contexts().Next(node)) {
    if (node->value->id == id) return node->value;
  }
  return nullptr;
}

void FreeContext(tagKdaContext* context) {
  KluIndexingThread* indexing = nullptr;
  {
    const std::lock_guard<std::recursive_mutex> hold(ContextLock());
    auto* node = Contexts().First();
    while (node && node->value != context) node = Contexts().Next(node);
    Contexts().Remove(node);
    if (context->cacheManager) context->cacheManager->Release();
    if (context->previewSettings) context->previewSettings->Release();
    if (context->index) context->index->Release();
    indexing = std::exchange(context->indexingThread, nullptr);
    delete context;
  }
  if (indexing) KluIndexingThreadStop(indexing);
}

}  // namespace

DWORD KdaMainThreadId() { return g_mainThread; }

extern "C" KBA_API int KdaInit() {
  // Later calls only count: the second returns 2 and needs a KdaDone of its own. The first returns
  // 1, or 0 when the worker does not start; the count is 1 even then, so KdaDone still undoes the
  // steps below.
  if (g_startCount > 0) return ++g_startCount;
  g_startCount = 1;
  KdaLoadMediaStrings();
  KimSetFileSyncHandlers(KdaFileSyncReadStart, KdaFileSyncWriteStart, KdaFileSyncEnd);
  KdaBindVectorEngine();
  KdaRegisterFolderClasses(true);
  tcInit();
  tcAttachThread();
  g_mainThread = GetCurrentThreadId();
  KdaUnbindPatternLibrary();
  Kda::templates::ClearIncludeCache();
  KdaMediumMonitorStart();
  KdaFormatBuildTable();
  return KdaThreadStart() ? 1 : 0;
}

extern "C" KBA_API void KdaDone() {
  // After two KdaInit calls the first KdaDone leaves 1 and returns, and the second reaches 0 and
  // tears down. A call at 0 does nothing.
  if (g_startCount == 0 || --g_startCount > 0) return;
  // The worker stops first, while the strings, folder classes and thread calls set up by KdaInit
  // are still in place.
  KdaThreadStop();
  KdaMediumMonitorStop();
  KdaUnbindPatternLibrary();
  Kda::templates::ClearIncludeCache();
  tcDetachThread();
  tcDone();
  KdaRegisterFolderClasses(false);
  KdaUnbindVectorEngine();
  KimSetFileSyncHandlers(nullptr, nullptr, nullptr);
  KdaFreeMediaStrings();
  g_mainThread = 0;
}

HRESULT KdaContextCheckThread(const tagKdaContext* context) {
  if (!context) return E_INVALIDARG;
  return OnOwningThread(context) ? S_OK : KDA_E_CONTEXT_THREAD;
}

uint32_t KdaContextAddRef(tagKdaContext* context) { return OnOwningThread(context) ? ++context->references : 0; }

// Returns the references left. A null context or a call from another thread also gives 0, so 0
// alone does not prove that the context was freed.
uint32_t KdaContextRelease(tagKdaContext* context) {
  if (!OnOwningThread(context)) return 0;
  const uint32_t left = --context->references;
  if (left == 0) FreeContext(context);
  return left;
}

extern "C" KBA_API tagKdaContext* KdaContextCreate_V6W(int ignoreFileTimes, int keyByName) {
  auto* context = new (std::nothrow) tagKdaContext;
  auto* settings = context ? new (std::nothrow) PreviewSettings : nullptr;
  // Covers both failed allocations: settings is null too when the context could not be made, and
  // deleting null does nothing.
  if (!settings) {
    delete context;
    return nullptr;
  }
  settings->AddRef();
  context->id = ++g_contextIds;
  context->owningThread = GetCurrentThreadId();
  context->cacheManager = KdaCreateCacheManager(ignoreFileTimes != 0, keyByName != 0);
  context->settingsGeneration = NewGeneration();
  context->previewSettings = settings;
  context->references = 1;
  // Comes last because other threads can find the context by its id from here on, so its fields
  // must be filled in before.
  AddToContextList(context);
  return context;
}

// Call it on the thread that is to own the new context; the source must stay alive meanwhile. The
// index is not copied: KdaContextGetIndex shares it later through originId.
extern "C" KBA_API tagKdaContext* KdaContextCreate_ThreadTransfer(tagKdaContext* source) {
  if (!source) return nullptr;
  auto* context = new (std::nothrow) tagKdaContext;
  if (!context) return nullptr;
  const std::lock_guard<std::recursive_mutex> hold(ContextLock());
  context->id = ++g_contextIds;
  // Names the direct source, not the first of a chain: transferring context 3 may give 4 with
  // origin 3, and transferring 4 then gives 5 with origin 4.
  context->originId = static_cast<uint32_t>(source->id);
  context->owningThread = GetCurrentThreadId();
  context->cacheManager = source->cacheManager;
  if (context->cacheManager) context->cacheManager->AddRef();
  // The same number makes KdaContextSameGeneration true for the pair until one of them gets new
  // thumbnail sizes.
  context->settingsGeneration = source->settingsGeneration;
  context->thumbnailSizeSet = source->thumbnailSizeSet;
  context->thumbnailWidth = source->thumbnailWidth;
  context->thumbnailHeight = source->thumbnailHeight;
  std::wmemcpy(context->keywordStorage, source->keywordStorage, MAX_PATH);
  context->indexEnabled = source->indexEnabled;
  context->previewSettings = source->previewSettings;
  if (context->previewSettings) context->previewSettings->AddRef();
  context->references = 1;
  Contexts().Append(context);
  return context;
}

// Returns 1 only when the last reference went; 0 means that others still hold the context, or that
// the call came from the wrong thread.
extern "C" KBA_API int KdaContextClose(tagKdaContext* context) {
  if (!OnOwningThread(context)) return 0;
  if (g_mainThread != 0 && GetCurrentThreadId() == g_mainThread) KdaThreadWaitBetweenRequests(kCloseWaitMs);
  // Must precede the release, which may delete the context.
  KdaContextReleaseMasterTree(context);
  return KdaContextRelease(context) == 0 ? 1 : 0;
}

extern "C" KBA_API void KdaContextSetThumbnailSizes(tagKdaContext* context, int width, int height) {
  if (!context) return;
  const std::lock_guard<std::recursive_mutex> hold(ContextLock());
  context->thumbnailWidth = width;
  context->thumbnailHeight = height;
  context->thumbnailSizeSet = 1;
  // A fresh number sets this context apart from transfers made before the change, which keep the
  // old sizes.
  context->settingsGeneration = NewGeneration();
}

extern "C" KBA_API void KdaContextSetKeywordStorage(tagKdaContext* context, const wchar_t* path) {
  if (!context) return;
  const std::lock_guard<std::recursive_mutex> hold(ContextLock());
  // Null stores an empty string, which KdaContextGetKeywordStorage reports as null.
  KdaUtilWcsCopyN(context->keywordStorage, path ? path : L"", MAX_PATH);
}

extern "C" KBA_API HWND KdaContextSetParentWindow(tagKdaContext* context, HWND window) {
  if (!OnOwningThread(context)) return nullptr;
  // Hands back the previous window so that the caller can restore it.
  return std::exchange(context->parentWindow, window);
}

extern "C" KBA_API HRESULT KdaContextGetCacheManager(tagKdaContext* context, IKluCacheManager** manager) {
  if (manager) *manager = nullptr;
  if (!context || !manager) return E_INVALIDARG;
  if (!context->cacheManager) return E_FAIL;
  context->cacheManager->AddRef();
  *manager = context->cacheManager;
  return S_OK;
}

extern "C" KBA_API HRESULT KdaContextEnableIndex(tagKdaContext* context) {
  if (!context) return E_INVALIDARG;
  context->indexEnabled = 1;
  return S_OK;
}

// Gives the caller one reference to the index that the context shares with its origin. S_FALSE
// means that there is none to use: indexing is not enabled or the cache has no folder.
extern "C" KBA_API HRESULT KdaContextGetIndex(tagKdaContext* context, IKluIndex** index) {
  if (index) *index = nullptr;
  if (!context || !index) return E_INVALIDARG;
  if (!context->cacheManager) return E_UNEXPECTED;
  if (!context->indexEnabled) return S_FALSE;
  wchar_t folder[MAX_PATH] = {};
  if (context->cacheManager->GetFolder(folder, MAX_PATH) != S_OK || !folder[0]) return S_FALSE;
  const std::lock_guard<std::recursive_mutex> hold(ContextLock());
  // Looked up by id because the origin may have been freed since; then this is null and the
  // context keeps or opens an index of its own.
  tagKdaContext* origin = context->originId ? FindContextLocked(static_cast<int32_t>(context->originId)) : nullptr;
  // An index that differs from the origin's is dropped first, so that the steps below bring both
  // back to one object.
  if (origin && context->index && context->index != origin->index) {
    context->index->Release();
    context->index = nullptr;
  }
  if (origin && !context->index && origin->index) {
    context->index = origin->index;
    context->index->AddRef();
  }
  if (!context->index) {
    const HRESULT opened = KluCreateIndex(&context->index, folder);
    if (FAILED(opened)) return opened;
    // When the transfer asks first, the index it opens is handed to the origin as well, with a
    // reference of its own; a later call on the origin then finds it instead of opening a second
    // one.
    if (origin && !origin->index && context->index) {
      origin->index = context->index;
      origin->index->AddRef();
    }
  }
  if (!context->index) return S_FALSE;
  context->index->AddRef();
  *index = context->index;
  return S_OK;
}

// Suspensions nest: after two calls with resume 0 the counter is up by 2, and rescans stay
// suspended until two resuming calls bring it back to 0. Calls must therefore come in pairs.
extern "C" KBA_API void KdaContextFolderRescan(tagKdaContext* context, int resume) {
  if (!context) return;
  if (resume) {
    --context->rescanSuspension;
  } else {
    ++context->rescanSuspension;
  }
}

extern "C" KBA_API HRESULT KluContextStartIndexingThread(tagKdaContext* context) {
  if (!context) return E_INVALIDARG;
  if (context->indexingThread) return E_UNEXPECTED;
  if (!context->indexEnabled) return S_FALSE;
  return KluIndexingThreadStart(&context->indexingThread, context);
}

extern "C" KBA_API HRESULT KluContextMarkForIndexing(tagKdaContext* context, const wchar_t* path) {
  if (!context || !path || !path[0]) return E_INVALIDARG;
  return KluIndexingThreadMarkPath(path);
}

// File managers here show every name whole, extensions included.
extern "C" KBA_API int KdaHideFileExtensionInShell() { return 0; }

// A null context gets 160 by 120. The lock keeps width and height from one
// KdaContextSetThumbnailSizes call together.
void KdaContextGetThumbnailSize(tagKdaContext* context, int* width, int* height) {
  const std::lock_guard<std::recursive_mutex> hold(ContextLock());
  if (width) *width = context ? context->thumbnailWidth : 160;
  if (height) *height = context ? context->thumbnailHeight : 120;
}

HWND KdaContextGetParentWindow(const tagKdaContext* context) {
  return OnOwningThread(context) ? context->parentWindow : nullptr;
}

// The pointer leads into the context, so it is good only as long as the context lives.
const wchar_t* KdaContextGetKeywordStorage(const tagKdaContext* context) {
  return context && context->keywordStorage[0] ? context->keywordStorage : nullptr;
}

IKluCacheManager* KdaContextCacheManager(const tagKdaContext* context) {
  return context ? context->cacheManager : nullptr;
}

PreviewSettings* KdaContextPreviewSettings(const tagKdaContext* context) {
  return context ? context->previewSettings : nullptr;
}

KdaWalkList<IKdaFolder*>* KdaContextFolders(tagKdaContext* context) {
  return OnOwningThread(context) ? &context->folders : nullptr;
}

bool KdaContextRescansSuspended(const tagKdaContext* context) { return context && context->rescanSuspension != 0; }

// Compares ids and sees one step only: a transfer of a transfer does not match the first context.
bool KdaContextSameOrigin(const tagKdaContext* transfer, const tagKdaContext* origin) {
  return transfer && origin && transfer->originId == static_cast<uint32_t>(origin->id);
}

bool KdaContextSameGeneration(const tagKdaContext* a, const tagKdaContext* b) {
  return a && b && a->settingsGeneration == b->settingsGeneration;
}

KdaContextWalk::KdaContextWalk() = default;

KdaContextWalk::~KdaContextWalk() {
  // A walk that never called Next has no list walk to end. Destroy the walk on the thread that ran
  // it, because KdaContextRelease refuses others.
  if (!started_) return;
  const std::lock_guard<std::recursive_mutex> hold(ContextLock());
  if (current_) KdaContextRelease(current_);
  Contexts().EndWalk();
}

// Steps to the next context owned by the calling thread and holds a reference to it until the
// following call or the destructor, so the caller can use it without the lock. Contexts of other
// threads are skipped; KdaContextAddRef would not count for them.
bool KdaContextWalk::Next() {
  const std::lock_guard<std::recursive_mutex> hold(ContextLock());
  if (!started_) {
    started_ = true;
    Contexts().BeginWalk();
    node_ = Contexts().First();
  } else {
    // This may be the last reference and free the context, so node_ must still lead on after its
    // entry is removed; the list walk stays open between BeginWalk and EndWalk for that time.
    if (current_) KdaContextRelease(std::exchange(current_, nullptr));
    node_ = Contexts().Next(node_);
  }
  while (node_ && !OnOwningThread(node_->value)) node_ = Contexts().Next(node_);
  if (!node_) return false;
  current_ = node_->value;
  KdaContextAddRef(current_);
  return true;
}
