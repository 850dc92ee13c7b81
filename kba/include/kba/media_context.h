// SPDX-License-Identifier: GPL-3.0-or-later
// The media layer and its contexts. KdaInit starts the layer on the program's main
// user-interface thread (after KbaInit) and KdaDone stops it (before KbaDone). A media context
// is the state one user-interface thread keeps for its work with the layer: the disk cache,
// the thumbnail size, the keyword storage folder, the parent window, the preview settings and
// the catalogue index. Calls tied to the context's owning thread refuse other threads
// (0xE0000488, or null and 0 where a pointer or count is returned); other threads work through
// transfer contexts that share the owner's settings and objects.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

struct tagKdaContext;
struct IKluCacheManager;
struct IKluIndex;

// Starts the layer: the new start count when it ran already, else 1 when the media worker
// runs and 0 when it could not start.
extern "C" KBA_API int KdaInit();
// Lowers the start count; the last call stops the layer. Nothing when it is not started.
extern "C" KBA_API void KdaDone();

// The calling thread's main context; the integers are the disk cache's key flags (ignore file
// times, key by file name; the suite passes 0 and 0). One reference; null without memory.
extern "C" KBA_API tagKdaContext* KdaContextCreate_V6W(int ignoreFileTimes, int keyByName);
// A context of the calling thread sharing the source's cache, preview settings, sizes and
// keyword storage; one reference; null for null or without memory.
extern "C" KBA_API tagKdaContext* KdaContextCreate_ThreadTransfer(tagKdaContext* source);
// Owning thread only: waits (at most 30 s) for the media worker to be between requests when
// called on the layer's main thread, then drops the context's reference. 1 when freed.
extern "C" KBA_API int KdaContextClose(tagKdaContext* context);
// Any thread: the thumbnail size, marked as set, under a new settings generation.
extern "C" KBA_API void KdaContextSetThumbnailSizes(tagKdaContext* context, int width, int height);
// The keyword storage folder (at most 259 characters kept; null empties it).
extern "C" KBA_API void KdaContextSetKeywordStorage(tagKdaContext* context, const wchar_t* path);
// Owning thread only: stores the window and returns the previous one (null elsewhere).
extern "C" KBA_API HWND KdaContextSetParentWindow(tagKdaContext* context, HWND window);
// The disk cache with a new reference: E_INVALIDARG, E_FAIL when the context has none.
extern "C" KBA_API HRESULT KdaContextGetCacheManager(tagKdaContext* context, IKluCacheManager** manager);
extern "C" KBA_API HRESULT KdaContextEnableIndex(tagKdaContext* context);
// The catalogue index of the cache folder, opened once and shared with the origin context:
// E_INVALIDARG, E_UNEXPECTED without a cache, S_FALSE when not enabled or without a cache
// folder, the opening's error, or S_OK with a new reference.
extern "C" KBA_API HRESULT KdaContextGetIndex(tagKdaContext* context, IKluIndex** index);
// 0 suspends folder rescans of the context, any other value resumes them; calls nest.
extern "C" KBA_API void KdaContextFolderRescan(tagKdaContext* context, int resume);
extern "C" KBA_API HRESULT KluContextStartIndexingThread(tagKdaContext* context);
extern "C" KBA_API HRESULT KluContextMarkForIndexing(tagKdaContext* context, const wchar_t* path);
// 1 when the desktop hides known file extensions; file names keep theirs here: 0.
extern "C" KBA_API int KdaHideFileExtensionInShell();

// Preview settings (E_INVALIDARG for a null context, E_FAIL without settings, else S_OK).
// The folder depth is stored, then the switch set.
extern "C" KBA_API HRESULT KdaFolderPreviewEnable(tagKdaContext* context, BOOL enable, int depth);
extern "C" KBA_API HRESULT KdaVideoPreviewEnable(tagKdaContext* context, BOOL enable);
// Replaces the frame (taken over: deleted with the settings) and the placements (copied) of
// composed folder previews, for normal or large thumbnails; E_OUTOFMEMORY leaves the old ones.
extern "C" KBA_API HRESULT KdaFolderPreviewSetParams(tagKdaContext* context, HIMAGE frame, const RECT* placements,
                                                     int count);
extern "C" KBA_API HRESULT KdaFolderPreviewSetParamsLarge(tagKdaContext* context, HIMAGE frame,
                                                          const RECT* placements, int count);
// Draws a folder picture of width by height (large: the variant for twice the thumbnail size)
// and fills its four placements; null when it cannot be drawn.
typedef HIMAGE (*KdaFolderPictureMaker)(int width, int height, RECT placements[4], BOOL large);
// Replaces the normal or the large settings of composed folder previews, as the two calls above
// do, by a frame and four placements that `maker` draws at width by height the first time a
// folder preview is composed with them, on the thread that composes it, once.
extern "C" KBA_API HRESULT KdaFolderPreviewSetMaker(tagKdaContext* context, KdaFolderPictureMaker maker, int width,
                                                    int height, BOOL large);
