// SPDX-License-Identifier: GPL-3.0-or-later
// The media context as the other parts of the media layer see it.
#pragma once

#include <atomic>
#include <cstdint>

#include "kba/folder_items.h"
#include "kba/media/walk_list.h"
#include "kba/media_context.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

class PreviewSettings;
struct IKdaTree;
struct KluIndexingThread;

// Answered when a context is used off its owning thread.
constexpr HRESULT KDA_E_CONTEXT_THREAD = static_cast<HRESULT>(0xE0000488);

struct tagKdaContext {
  uint32_t references = 0;  // changed only on the owning thread
  int32_t id = 0;
  uint32_t originId = 0;  // the context a transfer context was made from
  DWORD owningThread = 0;
  IKluCacheManager* cacheManager = nullptr;
  HWND parentWindow = nullptr;
  std::atomic<int32_t> rescanSuspension{0};
  uint32_t settingsGeneration = 0;
  uint32_t thumbnailSizeSet = 0;
  int32_t thumbnailWidth = 160;
  int32_t thumbnailHeight = 120;
  KdaWalkList<IKdaFolder*> folders;  // the folder objects open in the context (no reference)
  wchar_t keywordStorage[MAX_PATH] = {};
  PreviewSettings* previewSettings = nullptr;
  uint32_t indexEnabled = 0;
  IKluIndex* index = nullptr;
  KluIndexingThread* indexingThread = nullptr;
  IKdaTree* masterTree = nullptr;  // one reference, made on first request
};

// S_OK on the owning thread, 0xE0000488 elsewhere, E_INVALIDARG for null.
HRESULT KdaContextCheckThread(const tagKdaContext* context);
// Owning thread only: the new count, or 0 for null or another thread.
uint32_t KdaContextAddRef(tagKdaContext* context);
// Owning thread only: the new count; the release that reaches 0 frees the context.
uint32_t KdaContextRelease(tagKdaContext* context);
// 160 by 120 for a null context.
void KdaContextGetThumbnailSize(tagKdaContext* context, int* width, int* height);
// Owning thread only, else null.
HWND KdaContextGetParentWindow(const tagKdaContext* context);
// The stored path, or null when empty or for a null context.
const wchar_t* KdaContextGetKeywordStorage(const tagKdaContext* context);
// Borrowed pointers (null for a null context).
IKluCacheManager* KdaContextCacheManager(const tagKdaContext* context);
PreviewSettings* KdaContextPreviewSettings(const tagKdaContext* context);
// Owning thread only, else null.
KdaWalkList<IKdaFolder*>* KdaContextFolders(tagKdaContext* context);
bool KdaContextRescansSuspended(const tagKdaContext* context);
// Whether `transfer` was made from `origin`, and whether two contexts share a generation.
bool KdaContextSameOrigin(const tagKdaContext* transfer, const tagKdaContext* origin);
bool KdaContextSameGeneration(const tagKdaContext* a, const tagKdaContext* b);
// Releases the context's master folder tree, and lets it drop the nodes of deleted folders.
void KdaContextReleaseMasterTree(tagKdaContext* context);
void KdaContextCheckMasterTree(tagKdaContext* context);
// The layer's main thread (the thread of KdaInit), 0 while stopped.
DWORD KdaMainThreadId();

// Walks the contexts owned by the calling thread, holding a reference on the current one.
class KdaContextWalk {
 public:
  KdaContextWalk();
  ~KdaContextWalk();
  KdaContextWalk(const KdaContextWalk&) = delete;
  KdaContextWalk& operator=(const KdaContextWalk&) = delete;
  tagKdaContext* Current() const { return current_; }
  // Moves to the next context of the thread; false at the end.
  bool Next();

 private:
  tagKdaContext* current_ = nullptr;
  KdaWalkList<tagKdaContext*>::Node* node_ = nullptr;
  bool started_ = false;
};
