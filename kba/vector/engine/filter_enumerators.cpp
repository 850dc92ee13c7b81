// SPDX-License-Identifier: GPL-3.0-or-later
// One enumerator template for both kinds of item: class ids are copied, capability objects
// gain a reference wherever a copy of the pointer goes (the enumerator's array, a clone's, the
// caller's) and lose it with the array.
#include "kba/vector/engine/filter_enumerators.h"

#include <algorithm>
#include <new>

#include "kba/orv_unknown.h"

namespace {

// Hands out a selection's items in batches from a private copy of the caller's vector. The two
// factory functions start a COrvEnumTemplate at position 0, and Next, Skip and Reset move
// position_ through the array. The Keep and Drop overloads settle what holding an item means:
// nothing for a GUID, one reference for a filter pointer. Clone passes array and position to New,
// so both enumerators then advance independently.
void Keep(const GUID&) {}
void Drop(const GUID&) {}
void Keep(IOrvIEFilterCaps* filter) { filter->AddRef(); }
void Drop(IOrvIEFilterCaps* filter) { filter->Release(); }

template <typename Interface, const IID& kInterfaceId, typename Item>
class COrvEnumTemplate final : public COrvUnknown<Interface, kInterfaceId> {
 public:
  COrvEnumTemplate(std::vector<Item> items, size_t position) : items_(std::move(items)), position_(position) {
    for (const Item& item : items_) Keep(item);
  }

  HRESULT Next(uint32_t count, Item* out, uint32_t* fetched) override {
    if (items_.empty()) return S_FALSE;
    // Without `fetched` the caller could not learn how short a batch was, so it may be left out
    // only when asking for one item.
    if (!fetched && count != 1) return E_POINTER;
    if (fetched) *fetched = 0;
    if (!out || position_ >= items_.size()) return S_FALSE;
    const size_t given = std::min<size_t>(count, items_.size() - position_);
    for (size_t i = 0; i < given; ++i) {
      out[i] = items_[position_ + i];
      Keep(out[i]);
    }
    position_ += given;
    if (fetched) *fetched = static_cast<uint32_t>(given);
    // With 5 items and position 3, a request for 4 yields 2 items, moves the position to 5 and
    // returns S_FALSE.
    return given == count ? S_OK : S_FALSE;
  }

  HRESULT Skip(uint32_t count) override {
    // A skip past the end fails and leaves the position alone; one that lands exactly on the end
    // succeeds.
    if (position_ + count > items_.size()) return S_FALSE;
    position_ += count;
    return S_OK;
  }

  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }

  HRESULT Clone(Interface** clone) override {
    if (!clone) return E_POINTER;
    *clone = New(items_, position_);
    return *clone ? S_OK : E_OUTOFMEMORY;
  }

  // A new enumerator with one reference, or null.
  static Interface* New(const std::vector<Item>& items, size_t position) {
    try {
      auto* made = new COrvEnumTemplate(items, position);
      made->AddRef();
      return made;
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }

 private:
  ~COrvEnumTemplate() override {
    for (const Item& item : items_) Drop(item);
  }

  std::vector<Item> items_;
  size_t position_;
};

using COrvEnumFilter = COrvEnumTemplate<IOrvEnumFilter, IID_IOrvEnumFilter, GUID>;
using COrvEnumPtrTemplate = COrvEnumTemplate<IOrvEnumFilterCaps, IID_IOrvEnumFilterCaps, IOrvIEFilterCaps*>;

}  // namespace

IOrvEnumFilter* KvdNewFilterIdEnumerator(const std::vector<GUID>& ids) { return COrvEnumFilter::New(ids, 0); }

IOrvEnumFilterCaps* KvdNewFilterCapsEnumerator(const std::vector<IOrvIEFilterCaps*>& filters) {
  return COrvEnumPtrTemplate::New(filters, 0);
}
