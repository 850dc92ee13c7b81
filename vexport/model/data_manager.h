// SPDX-License-Identifier: GPL-3.0-or-later
// A store of shared, use-counted items (bitmaps, text styles) that objects refer to by a
// 1-based index: the item's position in the item list plus one (0: no item). Items whose use
// count drops to 0 stay in place, to be refilled, until they are the last ones; so the index of
// an item in use never changes.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/com/stream.h"
#include "platform/com/unknown.h"
#include "vexport/model/link_obj.h"
#include "vexport/model/server.h"

namespace vexport {

class CDataManager : public IUnknown {
 public:
  CDataManager();
  CDataManager(const CDataManager&) = delete;
  CDataManager& operator=(const CDataManager&) = delete;

  // Answers only IUnknown.
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  // Runs Done before the last reference goes, then deletes the manager.
  ULONG Release() override;
  virtual ~CDataManager();
  virtual HRESULT Init();
  // Releases the item server with every item.
  virtual void Done();
  // Told when an item's use count reached 0 (or was 0 already) by ReleaseItem.
  virtual void OnItemFreed(uint32_t index);

  // The stored type code of the links the manager makes.
  void SetItemType(uint32_t code) { item_kind_ = (code & 0xFFFFu) << 16; }
  uint32_t ItemType() const { return item_kind_ >> 16; }

  // Stores a payload or counts a use of an equal one (see the source); false on failure.
  bool AddItem(void** payload, uint32_t* index);
  CNode* AddNewItem(void* payload);
  CNode* AddRefItem(uint32_t index);
  bool ReleaseItem(uint32_t index);
  // The payload of an item; 0 or an index past the end gives the last item's.
  void* GetItem(uint32_t index);
  void Compact();
  // Nonzero on success; 0 when another thread holds the lock, or to unlock a lock the caller
  // does not hold. The owner's item operations run without locking the item server again.
  int32_t Lock(int on);
  CStdServer* GetServer() const { return items_; }
  // The item count (used and free).
  uint32_t GetCount() const { return items_ != nullptr ? items_->GetCount() : 0; }

 protected:
  void SetController(IUnknown* controller) { controller_ = controller; }
  IUnknown* Controller() { return controller_ != nullptr ? controller_ : this; }

 private:
  // The link of an item, or null for index 0 or an absent item.
  CLinkObj* LinkAt(uint32_t index);
  CNode* FindItem(void* payload);
  CNode* FindFreeItem();
  uint32_t IndexOf(CNode* node);
  // Write-locks the item server around one item operation unless the caller owns the lock.
  class ItemScope;

  CStdServer* items_ = nullptr;
  uint32_t item_kind_ = 0;
  ULONG references_ = 0;
  IUnknown* controller_ = nullptr;
  uint32_t lock_count_ = 0;
  DWORD owner_ = 0;
  std::mutex guard_;
};

// The codes of the list writer and reader from which on a store's face counts them as failed:
// every negative one, or also those with bit 30 set.
constexpr uint32_t kNegativeCodes = 0x80000000u;
constexpr uint32_t kWarningCodes = 0x40000000u;

// A store's item list written over the OLE stream, cut to length 0 first, as one compressed
// object list / read from it into the (empty) item server in stream order. S_OK; E_FAIL for a
// list code at or above `failed_from`; the stream's error when it cannot be cut; E_OUTOFMEMORY.
HRESULT SaveItemList(IStream* target, CStdServer* items, uint32_t failed_from);
HRESULT LoadItemList(IStream* source, CStdServer* items, uint32_t failed_from);

}  // namespace vexport
