// SPDX-License-Identifier: GPL-3.0-or-later
// The folder object: the items of any location, as its folder source reports them, filtered
// by the folder's own filter, sorted, with selection, thumbnails and caller data, and every
// change reported to the notification objects advised on it (the sinks). It lives on the thread of its media
// context; every operation checks that first.
//
// The folder keeps one record per item; the record's address is the item handle it hands
// out. Records whose item was removed are retired (kept, empty, until the folder goes), so a
// handle a caller still holds never points at freed memory.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kba/folder_events.h"
#include "kba/folder_filter.h"
#include "kba/kim.h"
#include "kba/media/folder_source.h"
#include "kba/media/link_tracking.h"
#include "kba/media/walk_list.h"
#include "platform/com/unknown.h"

// State flags of an item record.
constexpr uint32_t KDA_RECORD_PENDING = 0x1;
constexpr uint32_t KDA_RECORD_RETIRED = 0x2;
constexpr uint32_t KDA_RECORD_NO_PREFETCH = 0x4;
constexpr uint32_t KDA_RECORD_RENAME = 0x100000;
constexpr uint32_t KDA_RECORD_PURGE_CACHE = 0x200000;
constexpr uint32_t KDA_RECORD_REJECTED = 0x400000;
constexpr uint32_t KDA_RECORD_SHOWN = 0x800000;
constexpr uint32_t KDA_RECORD_HIDDEN = 0x1000000;
constexpr uint32_t KDA_RECORD_NEW = 0x2000000;
constexpr uint32_t KDA_RECORD_BATCH_STATES = 0xFFFF0000;
// The batch state in the top four bits.
constexpr uint32_t KDA_BATCH_REMOVED = 0;
constexpr uint32_t KDA_BATCH_UNCHANGED = 1;
constexpr uint32_t KDA_BATCH_ADDED = 2;
constexpr uint32_t KDA_BATCH_CHANGED = 3;

struct KdaFolderItemRecord;

// An entry of the list of items that carry caller data.
struct KdaFolderItemData {
  KdaFolderItemRecord* record;
  void* data;
};

struct KdaFolderItemRecord {
  using Node = KdaWalkList<KdaFolderItemRecord*>::Node;

  uint32_t generation = 1;
  void* owner = nullptr;
  Node* selection = nullptr;         // the entry in the selection list
  KdaWalkList<KdaFolderItemData>::Node* dataEntry = nullptr;
  std::vector<void*>* slots = nullptr;  // values of the data slots, made on first use
  int32_t userSortIndex = -1;
  InfoItemDetails sortValue{};
  std::unique_ptr<BYTE[]> sortBuffer;
  kp::ComPtr<IKdaItem> item;
  uint64_t key = 0;
  uint32_t state = 0;
  BOOL visible = 0;
  HIMAGE thumbnail = 0;
  KdaOperation* request = nullptr;
  uint32_t requestGeneration = 0;
  uint32_t mayRequest = 1;
  int64_t linkCookie = 0;
  Node* node = nullptr;           // the node in the item list
  Node* changedEntry = nullptr;   // the entry in the selection-changed list

  uint32_t BatchState() const { return state >> 28; }
  void SetBatchState(uint32_t batchState) { state = (state & 0x0FFFFFFF) | (batchState << 28); }
  bool Retired() const { return (state & KDA_RECORD_RETIRED) != 0; }
};

struct KdaDataSlot {
  int32_t index;
};

class CKluVirtualFolder final : public COrvUnknown<IKdaFolder, IID_IKdaFolder> {
 public:
  // The factory that every path kind's BindToObject for IKdaFolder calls.
  static HRESULT Create(tagKdaContext* context, IKluPath* path, IKdaFolder** out);

  HRESULT QueryInterface(REFIID iid, void** object) override;

  HRESULT GetTotalSize(int32_t which, uintptr_t reserved, uint64_t* total) override;
  BOOL IsComplete() override;
  BOOL IsSourceComplete() override;
  HRESULT BindItemToObject(KDAITEM item, REFIID iid, void** object, BOOL copyState) override;
  HRESULT Refresh() override;
  HRESULT CheckForEvents() override;
  HRESULT SetChangeScanning(int32_t mode) override;
  HRESULT Advise(KdaNotify* sink, KdaNotify** oldSink) override;
  HRESULT Unadvise(KdaNotify* sink) override;
  HRESULT SetItemVisible(KDAITEM item, BOOL visible, BOOL cacheOnly) override;
  HRESULT GetItemThumbnail(KDAITEM item, HIMAGE* thumbnail) override;
  HRESULT RefreshItemThumbnail(KDAITEM item) override;
  HRESULT RefreshAllThumbnails() override;
  HRESULT GetItemCount(int32_t* count, int32_t list) override;
  HRESULT GetNextItem(KDAITEM* item, KDAPOSITION* position, int32_t list) override;
  HRESULT GetPrevItem(KDAITEM* item, KDAPOSITION* position, int32_t list) override;
  HRESULT EnumItems(int32_t list, BOOL forward, IKdaFolderEnum** enumerator) override;
  HRESULT GetItem(KDAITEM item, IKdaItem** object, uint32_t flags) override;
  HRESULT GetImageType(KDAITEM item, int32_t* imageType, uint32_t* previewFlags) override;
  HRESULT SetSortMode(int32_t mode) override;
  HRESULT GetSortMode(int32_t* mode) override;
  HRESULT CheckSortMode(int32_t mode) override;
  HRESULT SortMoveItemsAfter(KDAITEM* items, int32_t count, KDAITEM after) override;
  HRESULT ResetSortIndex() override;
  HRESULT FindItem(IKluPath* path, KDAITEM* item) override;
  HRESULT IsItemSelected(KDAITEM item) override;
  HRESULT CheckSelection(BOOL single) override;
  HRESULT SelectItem(KDAITEM item) override;
  HRESULT DeselectItem(KDAITEM item) override;
  HRESULT SelectAll() override;
  HRESULT DeselectAll() override;
  HRESULT InvertSelection() override;
  HRESULT ToggleSelection(KDAITEM item) override;
  HRESULT SelectRange(KDAITEM from, KDAITEM to) override;
  HRESULT SelectByPatternSimple(int32_t mode, const wchar_t* wildcard) override;
  HRESULT SelectByPattern(int32_t mode, const wchar_t* wildcard, const wchar_t* labels, int32_t ratingOperator,
                          int32_t rating) override;
  HRESULT SelectByName(const wchar_t* name) override;
  HRESULT SelectByOrientation(BOOL portrait) override;
  HRESULT UpdateNesting(BOOL begin) override;
  HRESULT MarkSelectionChanged(KDAITEM item) override;
  HRESULT FireChanged() override;
  BOOL LockChangeNotify(BOOL lock, BOOL fire) override;
  HRESULT SetItemData(KDAITEM item, void* data) override;
  HRESULT RemoveItemData(KDAITEM item, void** oldData) override;
  HRESULT GetItemData(KDAITEM item, void** data) override;
  HRESULT AllocDataSlot(KdaDataSlot** slot) override;
  HRESULT FreeDataSlot(KdaDataSlot* slot) override;
  HRESULT GetSlotData(KDAITEM item, KdaDataSlot* slot, void** value) override;
  HRESULT SetSlotData(KDAITEM item, KdaDataSlot* slot, void* value, void** oldValue) override;
  HRESULT SetPrefetch(BOOL on) override;
  HRESULT CollectItemThumbnail(KDAITEM item) override;
  uint32_t GetItemGeneration(KDAITEM item) override;
  HRESULT GetItemPath(KDAITEM item, IKluPath** path) override;
  HRESULT GetFilter(IKdaFilter** filter) override;
  HRESULT GetSearchEngine(REFIID iid, void** engine) override;
  HRESULT CreateSnapshotPath(int32_t list, IKluPath** path) override;
  HRESULT SetItemVisibleAhead(KDAITEM item) override;
  HRESULT SetEnumerationMode(int32_t mode) override {
    if (mode == enumerationMode_) return S_FALSE;
    enumerationMode_ = mode;
    return S_OK;
  }

  ~CKluVirtualFolder() override;

  // Gives another folder this folder's change-scanning mode, filter conditions, sort mode and
  // sinks; nothing for null or for itself.
  virtual void CopyStateTo(CKluVirtualFolder* other);

 private:
  class XUpdater;
  class XFilter;
  class DelegatingItem;
  class Enumerator;
  struct Batch;
  using RecordList = KdaWalkList<KdaFolderItemRecord*>;
  // The most records, or nodes of the item list, that a block holds when the folder grows
  // block by block.
  static constexpr size_t kLargestBlock = 4096;

  explicit CKluVirtualFolder(tagKdaContext* context);
  HRESULT Construct(IKluPath* path);
  HRESULT CheckThread() const;
  // E_INVALIDARG for a null or retired record, else S_OK.
  static HRESULT UsableRecord(const KdaFolderItemRecord* record);
  // Fires at every sink on the context's thread; nothing without a sink.
  void Notify(int32_t code, void* data) { FireSinks(code, nullptr, data); }
  // A sink may withdraw (and close) itself or another while it is called: the round goes over
  // a copy of the list and calls only the sinks still in the list at their turn.
  void FireSinks(int32_t code, KdaOperation* operation, void* data);
  void ReleaseSinks();
  void NotifyFolder(int32_t code) { Notify(code, static_cast<IKdaFolder*>(this)); }
  void NotifyItem(int32_t code, KdaFolderItemRecord* record);
  static HRESULT OnMediaEvent(void* folder, tagKdaContext* context, int32_t code, KdaOperation* operation, void* data);
  static bool IsListed(KdaFolderItemRecord* record);
  HRESULT StepList(KDAITEM* item, KDAPOSITION* position, int32_t list, bool forward);
  KdaFolderItemRecord::Node* NextListed(KdaFolderItemRecord::Node* node, bool forward, bool selectedOnly) const;
  HRESULT BindDelegatingItem(DelegatingItem* delegating, KdaFolderItemRecord* record, uint32_t flags);
  void FreeSlotArray(KdaFolderItemRecord* record);

  // Updates (the updater's side).
  HRESULT BeginBatch(Batch** out);
  HRESULT EndBatch(Batch* batch, uint32_t flags);
  KdaFolderItemRecord* Lookup(Batch& batch, IKluPath* path);
  // The same with the path's hash known.
  KdaFolderItemRecord* Lookup(Batch& batch, IKluPath* path, uint64_t key);
  static uint64_t KeyOf(IKluPath* path);
  HRESULT AddRecord(Batch& batch, IKluPath* path, uint64_t key, void* owner, uint32_t flags);
  // A new record in the blocks, a new block as large as the batch expects when the last is
  // full; null when memory runs out.
  KdaFolderItemRecord* NewRecord(Batch& batch);
  HRESULT ReconcileRecord(Batch& batch, KdaFolderItemRecord* record, IKluPath* path, void* owner, uint32_t flags);
  HRESULT ApplyBatch(Batch& batch);
  void Deliver(KdaFolderItemRecord* record);
  void RunRemovalSteps(KdaFolderItemRecord* record);
  void Retire(KdaFolderItemRecord* record);
  // Drops what a record holds for its item: link registration, sort value, item, thumbnail.
  void ReleaseContent(KdaFolderItemRecord* record);
  // Registers a new record's shell link with its target for link tracking.
  void RegisterLinkTarget(KdaFolderItemRecord* record);
  void EndNesting(bool onlyAboveOne);

  // Sorting.
  void SortList();
  void FetchSortValue(KdaFolderItemRecord* record, uint32_t id);
  struct SortKey;
  // The record's sort key; the key of its name is appended to `names`.
  SortKey KeyOf(KdaFolderItemRecord* record, int32_t mode, std::u32string* names) const;
  int Compare(const SortKey& a, const SortKey& b) const;
  bool LoadUserOrder();
  void NumberCurrentOrder();
  void SaveUserOrder();
  std::wstring SortFilePath() const;
  // Removes every listed node and appends the records in the given order.
  void Relink(const std::vector<KdaFolderItemRecord*>& order);

  // Writes the sort-order file's text through a temporary file; false when it cannot.
  static bool WriteSortFile(const std::wstring& file, const std::string& text);

  // Selection.
  class Nesting;
  void AddToSelection(KdaFolderItemRecord* record);
  void DeselectRecord(KdaFolderItemRecord* record, bool fire, bool quiet);
  // Deselects without a notification (the removal of an item).
  void Deselect(KdaFolderItemRecord* record);
  void DeselectEverything(bool fire);

  // Thumbnails.
  void Request(KdaFolderItemRecord* record, int32_t loadKind);
  // Takes the record's pending request off it and off the request index; null when none.
  KdaOperation* TakeRequest(KdaFolderItemRecord* record);
  void DropThumbnail(KdaFolderItemRecord* record);
  void ThumbnailArrived(KdaOperation* operation, void* data);
  void PurgeCachedThumbnail(KdaFolderItemRecord* record);
  void RequestBackgroundThumbnail(KdaFolderItemRecord* record);
  void ReloadThumbnail(KdaFolderItemRecord* record);
  void MakeInvisible(KdaFolderItemRecord* record);

  // Hands the source to a thread that only releases it (here when no thread can start).
  static void ReleaseSourceOnThread(IKluFolderSource* source);

  XUpdater* updater_;
  kp::ComPtr<IKluLinkTrackingService> linkTracking_;
  tagKdaContext* context_;
  int32_t sortMode_ = 0;
  // Each with one reference, in the order advised.
  std::vector<KdaNotify*> sinks_;
  int32_t nesting_ = 0;
  int32_t nestingHighWater_ = 0;
  int32_t changeNotifyLock_ = 0;
  // Its nodes in blocks, as the records are: a listing of many items allocates once a block.
  RecordList items_{kLargestBlock};
  // Every record made, retired ones too, in blocks that grow with the folder, so that a listing
  // of many items allocates once a block instead of once an item; a record stays where it is made.
  std::vector<std::unique_ptr<KdaFolderItemRecord[]>> records_;
  size_t lastBlockSize_ = 0;
  size_t lastBlockUsed_ = 0;
  RecordList selection_;
  RecordList selectionChanged_;
  KdaWalkList<KdaFolderItemData> itemData_;
  int32_t slotCounter_ = 0;
  KdaWalkList<std::unique_ptr<KdaDataSlot>> slots_;
  kp::ComPtr<IKluPath> path_;
  kp::ComPtr<IKluFolderSource> source_;
  kp::ComPtr<IKdaFilter> filter_;
  XFilter* ownFilter_ = nullptr;  // filter_ as the folder's own filter class
  wchar_t fileSystemPath_[MAX_PATH] = {};
  BOOL isDesktop_ = 0;
  BOOL isComputer_ = 0;
  kp::ComPtr<IKdaItem> ownItem_;
  KdaNotify* ownNotify_ = nullptr;
  BOOL refreshPending_ = 0;
  int32_t changeScanning_ = 0;
  int32_t enumerationMode_ = 0;
  BOOL batchOpen_ = 0;
  BOOL prefetch_ = 0;
  BOOL collecting_ = 0;
  KdaFolderItemRecord* collected_ = nullptr;
  // The record of each pending thumbnail request, so that an arriving thumbnail finds its
  // record at once in a folder of any size.
  std::unordered_map<KdaOperation*, KdaFolderItemRecord*> requests_;
  BOOL userOrderLoaded_ = 0;
  BOOL userOrderChanged_ = 0;
};

// The folder factory that every path kind's BindToObject for IKdaFolder calls: E_INVALIDARG
// for a null out pointer (cleared first), context or path; E_OUTOFMEMORY when the folder
// cannot be made, also when the path gives no folder source.
HRESULT CreateVirtualFolder(tagKdaContext* context, IKluPath* path, IKdaFolder** out);
