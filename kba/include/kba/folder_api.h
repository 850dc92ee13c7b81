// SPDX-License-Identifier: GPL-3.0-or-later
// The flat face of the folder model: opening folder objects on paths, on the desktop or on an
// item of another folder, the everyday folder operations on a folder handle, path string
// classes, and the files of items for drag and drop and the clipboard.
//
// A folder handle is the IUnknown of a folder object as the open functions return it (one
// reference, released by KdaFolderClose); nodes are the folder's item handles. A handle that
// is not a folder object makes a forwarding function answer its failure value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kba/export.h"
#include "kba/folder_items.h"
#include "platform/shell/idlist.h"
#include "platform/ui/image_list.h"
#include "platform/win/types.h"

struct IDataObject;
struct IShellFolder;

// ---- Opening and closing (null on any failure) ----
extern "C" KBA_API IUnknown* KdaFolderOpenFromPathW(tagKdaContext* context, const wchar_t* path);
extern "C" KBA_API IUnknown* KdaFolderOpenRoot(tagKdaContext* context);
extern "C" KBA_API IUnknown* KdaFolderOpenFromItem(IUnknown* folder, KDAITEM node, int copyState);
extern "C" KBA_API IUnknown* KdaFolderDuplicate(IUnknown* folder, int copyState);
extern "C" KBA_API void KdaFolderClose(IUnknown* folder);

// ---- Forwarding functions ----
extern "C" KBA_API BOOL KdaFolderForceRescan(IUnknown* folder);
// Adds a sink to the folder's sinks, each of which receives every folder event; null withdraws
// them all. The sink advised last before the call, while it lives (else null).
extern "C" KBA_API KdaNotify* KdaFolderAdvise(IUnknown* folder, KdaNotify* sink);
// Withdraws that one sink and no other; FALSE when it was not advised.
extern "C" KBA_API BOOL KdaFolderUnadvise(IUnknown* folder, KdaNotify* sink);
extern "C" KBA_API void KdaFolderSetItemVisible(IUnknown* folder, KDAITEM node, BOOL visible);
extern "C" KBA_API KDAITEM KdaFolderGetNextItem(IUnknown* folder, KDAITEM node);
extern "C" KBA_API KDAITEM KdaFolderGetPrevItem(IUnknown* folder, KDAITEM node);
extern "C" KBA_API BOOL KdaFolderSetChangeScanning(IUnknown* folder, int mode);
// -1 on failure.
extern "C" KBA_API int KdaFolderGetItemCount(IUnknown* folder);
extern "C" KBA_API int KdaFolderGetImageType(IUnknown* folder, KDAITEM node, uint32_t* previewFlags);
// Sets the filter's kind mask and answers the previous one; 0xFFFFFFFF on failure.
extern "C" KBA_API uint32_t KdaFolderSetFilter(IUnknown* folder, uint32_t kindMask);
extern "C" KBA_API uint32_t KdaFolderGetFilter(IUnknown* folder);
extern "C" KBA_API void KdaFolderSortMoveItemsAfter(IUnknown* folder, KDAITEM* nodes, int count, KDAITEM after);
extern "C" KBA_API void KdaFolderResetSortIndex(IUnknown* folder);

// Owning thread of the context only (elsewhere nothing happens): every open folder lists
// again now, the removable drives are checked, and every thumbnail is asked for again.
extern "C" KBA_API void KdaFolderRefreshAll(tagKdaContext* context);

// ---- Path string classes (null answers FALSE) ----
// Exactly a drive root: a character, ':' and one separator.
extern "C" KBA_API BOOL KdaFolderIsPureDiskPathW(const wchar_t* path);
// Begins with two separators.
extern "C" KBA_API BOOL KdaFolderIsNetworkPathW(const wchar_t* path);
// A network path naming at most a server and a share, with at most one trailing separator.
extern "C" KBA_API BOOL KdaFolderIsPureNetworkPathW(const wchar_t* path);
// A network path with nothing after the server name.
extern "C" KBA_API BOOL KdaFolderIsPureNetworkServerPathW(const wchar_t* path);

// ---- Files of items ----
// Writes the file paths of the nodes as a double-zero-terminated list (cut at the buffer's
// end) and answers the characters used with the final terminator; without a buffer the size
// needed (0 when no node has a path). Drop effects: 7, or 4 when a path is a drive root.
extern "C" KBA_API size_t KdaFolderGenerateFileListW(IUnknown* folder, KDAITEM* nodes, int count, int* dropEffects,
                                                     wchar_t* buffer, size_t length);
// Puts the files into the data object as a file drop list and the first file's name (narrow
// and wide), else as a shell item list: S_OK when a format was set, S_FALSE when none.
extern "C" KBA_API HRESULT KdaFolderFillDataObject(IDataObject* target, IUnknown* folder, KDAITEM* nodes, int count,
                                                   int* dropEffects);
// The shell item list alone: S_FALSE when the nodes do not share one parent folder.
extern "C" KBA_API HRESULT KdaFolderFillDataObjectWith_CFSTR_SHELLIDLIST(IDataObject* target, IUnknown* folder,
                                                                        KDAITEM* nodes, int count, int* dropEffects);

// ---- Shell helpers ----
// The shell folder of a list, bound from the desktop one item at a time (the desktop for an
// empty or null list); null when a step fails. The caller releases it.
extern "C" KBA_API IShellFolder* KdaFloderGetShellFolderFromPIDL(PCIDLIST_ABSOLUTE list);
// TRUE when the list's shell folder can be listed.
extern "C" KBA_API BOOL KdaFolderIsEnumerable(tagKdaContext* context, PCIDLIST_ABSOLUTE list);
// TRUE for a path whose folder can be listed now (an offline-archive medium or a path of
// another kind always); FALSE for null.
extern "C" KBA_API BOOL KdaFolderIsPathMounted(tagKdaContext* context, IKluPath* path);

// ---- System image lists (kept for the process; callers never destroy them) ----
// The list of the shell's size code (SHIL_*), or null.
extern "C" KBA_API HIMAGELIST KdaFolderGetSystemImageList(int which);
extern "C" KBA_API HIMAGELIST KdaFolderGetSmallImageList();        // 16 pixels
extern "C" KBA_API HIMAGELIST KdaFolderGetMediumImageList();       // 32 pixels
extern "C" KBA_API HIMAGELIST KdaFolderGetLargeImageList();        // 48 pixels, else the medium list
extern "C" KBA_API HIMAGELIST KdaFolderGetExtraLargeImageList();   // 256 pixels
// The medium list for nonzero `medium`, else the small list.
extern "C" KBA_API HIMAGELIST KdaFolderGetImageList(int medium);
