// SPDX-License-Identifier: GPL-3.0-or-later
// The folder model's objects: a persistent location (`IKluPath`), one thing shown by the
// browser (`IKdaItem`), the folder object that lists the items of a location (`IKdaFolder`)
// and its enumerator (`IKdaFolderEnum`), with the flat functions that make file-system paths
// and ask the change journal for rescans.
//
// Every interface keeps its operations in the order of its slot table; objects are handed
// out with one reference that the receiver releases.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim_info.h"
#include "kba/media_loader.h"
#include "platform/com/persist.h"
#include "platform/shell/idlist.h"
#include "platform/win/types.h"

struct tagKdaContext;
struct KdaNotify;
struct KdaOperation;
struct IKdaFilter;

inline constexpr IID IID_IKluPath = {0x7AF08EC4, 0x6193, 0x4BE7, {0x95, 0x28, 0x96, 0x62, 0x26, 0xF9, 0x38, 0xEC}};
inline constexpr IID IID_IKdaItem = {0x49AB0D42, 0xCB7D, 0x41CD, {0x9E, 0x87, 0x4A, 0xB5, 0x41, 0x95, 0xB7, 0x24}};
inline constexpr IID IID_IKdaFolder = {0xECB67387, 0x86E7, 0x43F4, {0xBF, 0x5C, 0x55, 0x0F, 0xD5, 0x93, 0x9A, 0xD7}};
inline constexpr IID IID_IKdaFolderEnum = {
    0x1CDFE944, 0x7E23, 0x44D9, {0xAB, 0xB6, 0xA3, 0x22, 0x06, 0x44, 0xBC, 0xF3}};
inline constexpr IID IID_IKluItemRuntimeInfoSource = {
    0x17175293, 0x2B48, 0x43DB, {0x9A, 0x25, 0x8C, 0xB0, 0xDA, 0xBC, 0xD3, 0xF6}};

// The kinds of location, as IKluPath::GetClassID answers them.
inline constexpr CLSID CLSID_KluPath_Shell = {
    0x6FE57907, 0x6495, 0x46DD, {0xB8, 0xD1, 0x77, 0xCE, 0xED, 0x95, 0x10, 0xE1}};
inline constexpr CLSID CLSID_KluPath_OfflineArchive = {
    0x1AD2A0F9, 0xC1CD, 0x4259, {0xA6, 0x91, 0x8E, 0xD5, 0xFF, 0xCF, 0x4C, 0x24}};
inline constexpr CLSID CLSID_KluPath_IndexQuery = {
    0x022255CA, 0x2614, 0x49E8, {0x9E, 0x6F, 0x9F, 0xA3, 0x41, 0x3E, 0xE8, 0xD4}};
inline constexpr CLSID CLSID_KluPath_Aggregator = {
    0x2C408587, 0xFA59, 0x4714, {0x92, 0xCD, 0x15, 0x2A, 0x79, 0xF6, 0x4E, 0x0C}};

// Status codes of the folder model.
constexpr HRESULT KDA_E_NO_REAL_FILE = static_cast<HRESULT>(0xE0000484);
constexpr HRESULT KDA_E_LOCATION_GONE = static_cast<HRESULT>(0xE0000489);
constexpr HRESULT KDA_E_CHANGES_LOST = static_cast<HRESULT>(0xE000048A);

// Item flags (IKdaItem::TestFlags).
constexpr uint32_t KDA_ITEM_LINK = 0x001;
constexpr uint32_t KDA_ITEM_FOLDER = 0x002;
constexpr uint32_t KDA_ITEM_NO_FILE_PATH = 0x010;
constexpr uint32_t KDA_ITEM_HIDDEN = 0x040;
constexpr uint32_t KDA_ITEM_ZOMBIE = 0x100;
// More flags of file-system items.
constexpr uint32_t KDA_ITEM_HAS_SUBFOLDERS = 0x004;
constexpr uint32_t KDA_ITEM_ALBUM = 0x008;
constexpr uint32_t KDA_ITEM_BACKUP_EXISTS = 0x020;          // the EXIF backup side file
constexpr uint32_t KDA_ITEM_METADATA_READABLE = 0x080;
constexpr uint32_t KDA_ITEM_ANSWERS_FLAGS = 0x200;          // always answered by file-system items
constexpr uint32_t KDA_ITEM_AUDIO_NOTE = 0x400;
constexpr uint32_t KDA_ITEM_CAMERA_DATA = 0x800;
constexpr uint32_t KDA_ITEM_TEXT_DESCRIPTION = 0x1000;
constexpr uint32_t KDA_ITEM_METADATA_89 = 0x2000;
constexpr uint32_t KDA_ITEM_METADATA_92 = 0x4000;
constexpr uint32_t KDA_ITEM_GPS = 0x8000;
constexpr uint32_t KDA_ITEM_METADATA_WRITABLE = 0x10000;
constexpr uint32_t KDA_ITEM_READ_ONLY_FILE = 0x20000;
// With this bit clear, asking for the audio, camera, text or item-89 flags loads the metadata.
constexpr uint32_t KDA_ITEM_NO_LOAD = 0x80000000;

// IKdaFolder::GetItem's flags that, with no item, ask for the folder's own item (the location it
// shows) and share it.
constexpr uint32_t kOwnItemFlags = 5;

// The item's own detail values (IKdaItem::GetDetailValue).
constexpr int32_t KDA_DETAIL_ITEM_DATE = 174;
constexpr int32_t KDA_DETAIL_MODIFIED = 175;
constexpr int32_t KDA_DETAIL_TAKEN = 176;

// Item kinds (IKdaItem::GetKind).
constexpr int32_t KDA_KIND_FILE = 1;
constexpr int32_t KDA_KIND_FOLDER = 2;

struct IKdaItem;

// Values that a query result attaches to the items made for it; items ask it before they
// answer a detail value themselves. GetInfo: S_OK with the value (its size alone when the
// buffer is null), S_FALSE when it has no value for the id, or an error. With `allowPending`
// a value that takes a lookup may answer E_PENDING and be ready when asked again.
struct IKluItemRuntimeInfoSource : IUnknown {
  virtual HRESULT GetInfo(void* buffer, InfoItemDetails* details, int32_t allowPending) = 0;

 protected:
  ~IKluItemRuntimeInfoSource() = default;
};

// A persistent location. Persistence: GetClassID, IsDirty, Load, Save, GetSizeMax.
struct IKluPath : IPersistStream {
  // A 64-bit key: equal locations give equal keys; kinds without one answer 0 and S_FALSE.
  virtual HRESULT GetHash(uint64_t* hash) = 0;
  // S_OK for the same location, S_FALSE for another, an error when it cannot tell.
  virtual HRESULT IsEqual(IKluPath* other) = 0;
  // The containing location; null and S_FALSE when there is none.
  virtual HRESULT GetParent(IKluPath** parent) = 0;
  // Makes the item that stands for the location (context and parent may be null).
  virtual HRESULT CreateItem(tagKdaContext* context, IKdaItem** item, int32_t creationFlags, IKdaItem* parent) = 0;
  // IKdaFolder: a folder object on this path; IKluFolderSource: the source of its content.
  virtual HRESULT BindToObject(tagKdaContext* context, REFIID iid, void** object) = 0;

 protected:
  ~IKluPath() = default;
};

// One file, folder or other object shown by the browser.
struct IKdaItem : IUnknown {
  virtual HRESULT Clone(IKdaItem** clone) = 0;
  virtual HRESULT AttachContext(tagKdaContext* context) = 0;
  virtual HRESULT DetachContext() = 0;
  virtual HRESULT GetPath(IKluPath** path) = 0;
  virtual HRESULT GetKind(int32_t* kind) = 0;
  virtual HRESULT TestFlags(uint32_t mask, uint32_t* flags) = 0;
  virtual HRESULT GetFilePath(wchar_t* buffer, size_t length) = 0;
  virtual HRESULT GetTargetPath(wchar_t* buffer, size_t length, BOOL* isFile) = 0;
  virtual HRESULT GetDisplayName(wchar_t* buffer, size_t length) = 0;
  virtual HRESULT GetTypeName(wchar_t* buffer, size_t length) = 0;
  // When high is null, low receives the size if it fits in 32 bits and 0xFFFFFFFF otherwise.
  virtual HRESULT GetFileSize(uint32_t* low, uint32_t* high) = 0;
  virtual HRESULT GetFileTimes(FILETIME* date, FILETIME* modified) = 0;
  virtual HRESULT GetImageInfo(int32_t* imageType, int32_t* width, int32_t* height, int32_t* bitsPerPixel,
                               uint32_t* previewFlags) = 0;
  virtual HRESULT GetIconInfo(int32_t* icon, int32_t* openIcon, int32_t* overlayIcon, int32_t* overlayIndex) = 0;
  virtual HRESULT GetDetailValue(void* buffer, InfoItemDetails* details) = 0;
  virtual HRESULT SetDetailValue(const void* value, InfoItemDetails* details) = 0;
  virtual HRESULT CommitChanges() = 0;
  virtual HRESULT DiscardChanges() = 0;
  // Loads in the background; the result arrives at the notification object as code 100
  // (thumbnails) or 101. S_FALSE when the item has nothing to load.
  virtual HRESULT RequestImage(tagKdaContext* context, int32_t loadKind, KdaNotify* notify,
                               KdaOperation** operation) = 0;
  virtual HRESULT LoadImage(tagKdaContext* context, int32_t loadKind, KdaLoadedImage* image) = 0;
  virtual HRESULT GetRating(int32_t* rating, BOOL noRefresh) = 0;
  virtual HRESULT GetLabel(wchar_t* buffer, size_t length, BOOL noRefresh) = 0;
  virtual HRESULT Reconcile(IKluPath* path, IKdaItem** replacement, IKdaItem* parent, uint32_t* changes) = 0;
  virtual HRESULT GetDriveType(int32_t* driveType) = 0;
  virtual HRESULT RefreshInfo() = 0;
  virtual HRESULT Rename(const wchar_t* newName, BOOL checkOnly) = 0;
  virtual HRESULT CheckValid(uintptr_t reason) = 0;
  // The new path is allocated with the COM task allocator (CoTaskMemFree frees it).
  virtual HRESULT CopyToFolder(uintptr_t reason, const wchar_t* folder, wchar_t** newPath) = 0;
  virtual HRESULT GetOwnDetailValue(void* buffer, InfoItemDetails* details, int32_t reserved) = 0;
  virtual HRESULT GetRuntimeText(wchar_t* buffer, size_t length) = 0;
  // An item object that reflects the file's present state: this one (one more reference,
  // S_FALSE) while nothing changed or the item cannot tell, else a new one (S_OK).
  virtual HRESULT Rebind(IKdaItem** out) = 0;

 protected:
  ~IKdaItem() = default;
};

// Item handles of a folder (the address of its item record), list positions and data slots.
typedef struct KdaFolderItemRecord* KDAITEM;
typedef struct KdaFolderListEntry* KDAPOSITION;
struct KdaDataSlot;

struct IKdaFolderEnum;

// Lists of IKdaFolder: listed items, selection (latest first), selection in display order,
// items with caller data, selection-changed items.
constexpr int32_t KDA_LIST_ITEMS = 0;
constexpr int32_t KDA_LIST_SELECTION = 1;
constexpr int32_t KDA_LIST_SELECTION_ORDERED = 2;
constexpr int32_t KDA_LIST_ITEM_DATA = 3;
constexpr int32_t KDA_LIST_SELECTION_CHANGED = 4;

// The folder object: the items of a location, filtered, sorted, with selection, thumbnails
// and caller data. Every operation runs on the thread of the folder's media context.
struct IKdaFolder : IUnknown {
  virtual HRESULT GetTotalSize(int32_t which, uintptr_t reserved, uint64_t* total) = 0;
  virtual BOOL IsComplete() = 0;
  virtual BOOL IsSourceComplete() = 0;
  virtual HRESULT BindItemToObject(KDAITEM item, REFIID iid, void** object, BOOL copyState) = 0;
  virtual HRESULT Refresh() = 0;
  virtual HRESULT CheckForEvents() = 0;
  virtual HRESULT SetChangeScanning(int32_t mode) = 0;
  // Adds a sink, which every folder event then reaches after the sinks added before it (a sink
  // advised twice is kept once); null withdraws every sink. *oldSink: the sink advised last
  // before the call, when it still lives.
  virtual HRESULT Advise(KdaNotify* sink, KdaNotify** oldSink) = 0;
  virtual HRESULT SetItemVisible(KDAITEM item, BOOL visible, BOOL cacheOnly) = 0;
  virtual HRESULT GetItemThumbnail(KDAITEM item, HIMAGE* thumbnail) = 0;
  virtual HRESULT RefreshItemThumbnail(KDAITEM item) = 0;
  virtual HRESULT RefreshAllThumbnails() = 0;
  virtual HRESULT GetItemCount(int32_t* count, int32_t list) = 0;
  virtual HRESULT GetNextItem(KDAITEM* item, KDAPOSITION* position, int32_t list) = 0;
  virtual HRESULT GetPrevItem(KDAITEM* item, KDAPOSITION* position, int32_t list) = 0;
  virtual HRESULT EnumItems(int32_t list, BOOL forward, IKdaFolderEnum** enumerator) = 0;
  virtual HRESULT GetItem(KDAITEM item, IKdaItem** object, uint32_t flags) = 0;
  virtual HRESULT GetImageType(KDAITEM item, int32_t* imageType, uint32_t* previewFlags) = 0;
  virtual HRESULT SetSortMode(int32_t mode) = 0;
  virtual HRESULT GetSortMode(int32_t* mode) = 0;
  virtual HRESULT CheckSortMode(int32_t mode) = 0;
  virtual HRESULT SortMoveItemsAfter(KDAITEM* items, int32_t count, KDAITEM after) = 0;
  virtual HRESULT ResetSortIndex() = 0;
  virtual HRESULT FindItem(IKluPath* path, KDAITEM* item) = 0;
  virtual HRESULT IsItemSelected(KDAITEM item) = 0;
  virtual HRESULT CheckSelection(BOOL single) = 0;
  virtual HRESULT SelectItem(KDAITEM item) = 0;
  virtual HRESULT DeselectItem(KDAITEM item) = 0;
  virtual HRESULT SelectAll() = 0;
  virtual HRESULT DeselectAll() = 0;
  virtual HRESULT InvertSelection() = 0;
  virtual HRESULT ToggleSelection(KDAITEM item) = 0;
  virtual HRESULT SelectRange(KDAITEM from, KDAITEM to) = 0;
  virtual HRESULT SelectByPatternSimple(int32_t mode, const wchar_t* wildcard) = 0;
  // Labels: zero-terminated names ended by an empty name, or null.
  virtual HRESULT SelectByPattern(int32_t mode, const wchar_t* wildcard, const wchar_t* labels,
                                  int32_t ratingOperator, int32_t rating) = 0;
  virtual HRESULT SelectByName(const wchar_t* name) = 0;
  virtual HRESULT SelectByOrientation(BOOL portrait) = 0;
  virtual HRESULT UpdateNesting(BOOL begin) = 0;
  virtual HRESULT MarkSelectionChanged(KDAITEM item) = 0;
  virtual HRESULT FireChanged() = 0;
  virtual BOOL LockChangeNotify(BOOL lock, BOOL fire) = 0;
  virtual HRESULT SetItemData(KDAITEM item, void* data) = 0;
  virtual HRESULT RemoveItemData(KDAITEM item, void** oldData) = 0;
  virtual HRESULT GetItemData(KDAITEM item, void** data) = 0;
  virtual HRESULT AllocDataSlot(KdaDataSlot** slot) = 0;
  virtual HRESULT FreeDataSlot(KdaDataSlot* slot) = 0;
  virtual HRESULT GetSlotData(KDAITEM item, KdaDataSlot* slot, void** value) = 0;
  virtual HRESULT SetSlotData(KDAITEM item, KdaDataSlot* slot, void* value, void** oldValue) = 0;
  virtual HRESULT SetPrefetch(BOOL on) = 0;
  // Takes the item's thumbnail now when the worker has finished it: S_OK when the item has its
  // thumbnail, E_PENDING while its request is still on the way, S_FALSE when none is asked for.
  virtual HRESULT CollectItemThumbnail(KDAITEM item) = 0;
  virtual uint32_t GetItemGeneration(KDAITEM item) = 0;
  virtual HRESULT GetItemPath(KDAITEM item, IKluPath** path) = 0;
  virtual HRESULT GetFilter(IKdaFilter** filter) = 0;
  virtual HRESULT GetSearchEngine(REFIID iid, void** engine) = 0;
  virtual HRESULT CreateSnapshotPath(int32_t list, IKluPath** path) = 0;
  // Marks an item that is about to come into view visible and asks for its thumbnail on the
  // media worker (disk cache first, then the file), so that nothing is read on the calling
  // thread and the picture is in memory when the item is drawn. S_FALSE when it is already
  // visible.
  virtual HRESULT SetItemVisibleAhead(KDAITEM item) = 0;
  // The mode in which the folder is listed, kept by the folder (2: opened to step through the
  // folder of one file). S_OK when the mode changed, S_FALSE when the folder had it already.
  virtual HRESULT SetEnumerationMode(int32_t mode) = 0;
  // Withdraws one sink that Advise added, leaving the others: S_OK, or S_FALSE when the sink
  // was not advised. A sink withdrawn while an event is delivered is not called again.
  virtual HRESULT Unadvise(KdaNotify* sink) = 0;

 protected:
  ~IKdaFolder() = default;
};

// Walks one list of a folder in one direction; must not outlive its folder.
struct IKdaFolderEnum : IUnknown {
  virtual HRESULT Reset() = 0;
  // The current item, then moves on; S_FALSE and null at the end.
  virtual HRESULT Next(KDAITEM* item) = 0;
  virtual BOOL HasMore() = 0;

 protected:
  ~IKdaFolderEnum() = default;
};

// A file-system path for a path string (one trailing separator dropped unless it is a root).
// E_INVALIDARG for a null out pointer or a null or empty path.
extern "C" KBA_API HRESULT KluCreateShellPathFromPath(const wchar_t* path, IKluPath** out);
// A catalogue query location for the query text: E_INVALIDARG for a null or empty text or a
// null out.
extern "C" KBA_API HRESULT KluCreateIndexQueryPath(const wchar_t* text, IKluPath** out);
// The same, with a run-time information source (or null) handed to every item the path
// creates; the path holds one reference on it.
extern "C" KBA_API HRESULT KluCreateShellPathWithInfo(const wchar_t* path, IKluItemRuntimeInfoSource* info,
                                                      IKluPath** out);
// A file-system path for an item identifier list: with `copy` 0 the path takes the list over
// (keeping or freeing it), else the caller keeps it. E_INVALIDARG for a null out pointer,
// E_OUTOFMEMORY for a null list or without memory.
extern "C" KBA_API HRESULT KluCreateShellPathFromPidl(PIDLIST_ABSOLUTE list, int copy, IKluPath** out);
// The path string of a file-system path (the buffer is emptied first and always terminated):
// E_NOTIMPL for another kind of path, E_FAIL when it has no string.
extern "C" KBA_API HRESULT KluGetPathStringFromShellPathObjHack(IKluPath* path, wchar_t* buffer, size_t length);
// The item identifier list of a file-system path (null first): E_INVALIDARG for a missing
// argument, E_NOTIMPL for another kind of path, E_UNEXPECTED when `create` is 0 (the path
// keeps no list), 0xE0000489 when no list can be made from its string. The caller frees it.
extern "C" KBA_API HRESULT KluGetPidlFromShellPathObjHack(IKluPath* path, PIDLIST_ABSOLUTE* out, int create);
// An aggregator of the paths (a reference each); E_INVALIDARG without paths or out.
extern "C" KBA_API HRESULT KluCreateAggregatorPath(IKluPath* const* paths, int count, IKluPath** out);
// An aggregator of the root and every folder below it, depth first, hidden folders left out.
extern "C" KBA_API HRESULT KluCreateFlatAggregatorPath(tagKdaContext* context, IKluPath* root, IKluPath** out);

// Creation options of a file-system item.
constexpr int32_t KDA_ITEM_CACHED_INFO_OK = 0x1;
constexpr int32_t KDA_ITEM_READ_ONLY = 0x4;
constexpr int32_t KDA_ITEM_LOAD_INFO = 0x8;
constexpr int32_t KDA_ITEM_NEVER_CACHE = 0x10;
constexpr int32_t KDA_ITEM_NEVER_INDEX = 0x20;
// The options of the items a folder lists.
constexpr int32_t KDA_ITEM_OPTIONS_FOLDER = 5;

// The item of a file-system path for the string, with one reference; null when either fails.
extern "C" KBA_API IKdaItem* KdaCreateShellItem(tagKdaContext* context, const wchar_t* path, int32_t creationOptions);

// Ask the change journal to check a file or folder again (branch: the whole tree below it).
extern "C" KBA_API void KdaFolderForceRescanFromPathW(void* reserved, const wchar_t* path);
extern "C" KBA_API void KdaFolderForceRescanFromPathEx(void* reserved, const wchar_t* path, int branch);
