// SPDX-License-Identifier: GPL-3.0-or-later
// The style table: a chain of pages of 128 blocks of 64 slots; an id is page × 8192 + block ×
// 64 + slot. Bit words mark occupied slots and full blocks, so a free slot is found by scanning
// words. One re-entrant lock guards the table and is held across calls into styles, which may
// call back into their manager.
#include "kba/vector/styles/style_manager.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>

#include "kba/components.h"
#include "kba/orv_unknown.h"
#include "kba/runtime/builtin_objects.h"
#include "kba/runtime/components/component_engine.h"
#include "kba/vector/styles/style_create.h"
#include "kba/vector/styles/style_kinds.h"
#include "platform/com/com.h"
#include "platform/com/hresult.h"

namespace {

// Keeps a document's styles by id and counts their uses apart from their COM references: the table
// holds one reference per stored style and drops it when the uses reach zero. CreateStyle and
// CopyStyle put styles in through Store, and Find turns an id back into a style for the other
// calls. To change a style, a caller opens it with EditStyle, which gives a shared style's user a
// copy of its own, and closes it with a second EditStyle, which may merge it into an equal style.
// LoadExternal and UnloadExternal go through the same copy and merge in one call.
constexpr uint32_t kSlotsPerBlock = 64;
constexpr uint32_t kBlocksPerPage = 128;
constexpr uint32_t kIdsPerPage = kSlotsPerBlock * kBlocksPerPage;

// Slot s has bit s % 32 of occupied[s / 32], so slot 40 is bit 8 of the second word. A bit is set
// exactly while its slot holds a style; Store and Empty change both together.
struct Block {
  IOrvStyle* slots[kSlotsPerBlock] = {};
  uint32_t occupied[2] = {};
};

// Blocks are made when first needed and stay until the manager is destroyed, even once emptied. A
// bit in full is set only while all 64 slots of that block are taken.
struct Page {
  Block* blocks[kBlocksPerPage] = {};
  Page* next = nullptr;
  uint32_t full[4] = {};
};

// The walk keeps an id instead of a pointer, so styles may come and go between two calls. With 64
// bits it can step past the last 32-bit id without wrapping to 0.
struct EnumState {
  uint64_t next = 0;  // the id to look at next
};

using Lock = std::lock_guard<std::recursive_mutex>;

// A null filter accepts every style. A style that fails to report its category or class does not
// match a filter on it.
bool Matches(IOrvStyle* style, const CLSID* clsid, const GUID* category) {
  GUID found{};
  if (category && (FAILED(style->GetCategory(&found)) || !IsEqualGUID(found, *category))) return false;
  return !clsid || (SUCCEEDED(style->GetClassID(&found)) && IsEqualCLSID(found, *clsid));
}

class COrvStyleManager final : public COrvUnknown<IOrvStyleManager, IID_IOrvStyleManager> {
 public:
  COrvStyleManager() = default;
  COrvStyleManager(const COrvStyleManager&) = delete;
  COrvStyleManager& operator=(const COrvStyleManager&) = delete;

  // Stores the defaults, holding a reference of its own meanwhile.
  bool StoreDefaults() {
    // With the count at 0, the first AddRef and Release pair made while the defaults are created
    // would destroy the manager. Going back to 0 by assignment, not by Release, leaves it alive
    // without an owner.
    references_ = 1;
    const bool stored = SUCCEEDED(KvdCreateDefaultStyles(this));
    references_ = 0;
    return stored;
  }

  HRESULT CreateStyle(REFCLSID clsid, uint32_t* id, IOrvStyle** out) override {
    if (!id) return E_INVALIDARG;
    *id = kNoStyle;
    if (out) *out = nullptr;
    void* object = nullptr;
    const HRESULT created = NewStyle(clsid, &object);
    if (FAILED(created)) return created;
    auto* style = static_cast<IOrvStyle*>(object);
    style->SetManager(this);
    Lock lock(mutex_);
    const HRESULT stored = Store(style, id);
    // The creation reference goes to the caller or is dropped; the table has its own from Store.
    // This happens on a failed Store too, so a caller that passed out has a style to release even
    // then, as CopyStyle does.
    HandOut(style, out);
    return stored;
  }

  // A non-zero begin opens the change and zero closes it. Either step can move the caller's use to
  // another style, so the caller must go on with new_id and forget id.
  HRESULT EditStyle(uint32_t id, uint32_t* new_id, IOrvStyle** out, int begin) override {
    if (!new_id) return E_INVALIDARG;
    *new_id = kNoStyle;
    if (out) *out = nullptr;
    Lock lock(mutex_);
    IOrvStyle* style = Find(id);
    if (!style) return E_INVALIDARG;
    return begin ? BeginEdit(style, id, new_id, out) : EndEdit(style, id, new_id, out);
  }

  HRESULT CopyStyle(IOrvStyleManager* source, uint32_t id, int make_private, uint32_t* new_id,
                    IOrvStyle** out) override {
    if (!new_id) return E_INVALIDARG;
    *new_id = kNoStyle;
    if (out) *out = nullptr;
    IOrvStyleManager* from = source ? source : this;
    void* object = nullptr;
    // This runs before the lock below is taken; the reference it returns keeps the original alive
    // until its description has been applied to the copy.
    HRESULT result = from->GetStyle(id, &object, IID_IOrvStyle);
    if (FAILED(result)) return result;
    auto* original = static_cast<IOrvStyle*>(object);
    tagORVSTYLEDESCRIPTION* description = nullptr;
    CLSID clsid{};
    IOrvStyle* copy = nullptr;
    Lock lock(mutex_);
    if (SUCCEEDED(result = original->GetDescription(&description)) && SUCCEEDED(result = original->GetClassID(&clsid)) &&
        SUCCEEDED(result = CreateStyle(clsid, new_id, &copy))) {
      // A null source already means this manager, so SetDescription gets null for both ways of
      // naming the own table and a manager only when the style comes from another one.
      result = copy->SetDescription(description, source == this ? nullptr : source);
      if (SUCCEEDED(result) && make_private) result = copy->SetName(nullptr);
      if (FAILED(result)) {
        // CreateStyle stored the copy with one use, so this empties its slot and drops the table's
        // reference. The creation reference in copy is still held and is released below.
        ReleaseUse(*new_id);
        *new_id = kNoStyle;
      }
    }
    original->Release();
    if (SUCCEEDED(result)) {
      HandOut(copy, out);
      return S_OK;
    }
    if (copy) copy->Release();
    return result;
  }

  HRESULT AddUse(uint32_t id) override {
    Lock lock(mutex_);
    IOrvStyle* style = Find(id);
    if (!style) return E_INVALIDARG;
    style->IncrementUse();
    return S_OK;
  }

  HRESULT ReleaseUse(uint32_t id) override {
    Lock lock(mutex_);
    // While the destructor releases the stored styles, a dying style may give back its uses of
    // others. Their slots may already point at released objects, so the table must not be read.
    if (closing_) return S_FALSE;
    IOrvStyle* style = Find(id);
    if (!style) return E_INVALIDARG;
    if (style->DecrementUse() > 0) return S_OK;
    // The slot is emptied before the release, so that a call back from the dying style cannot find
    // it. Store may later give the same id to a new style.
    Empty(id);
    style->Release();
    return S_OK;
  }

  // The caller gets a reference but no use: the object stays alive, yet its id can leave the table
  // meanwhile. AddUse is what keeps the id.
  HRESULT GetStyle(uint32_t id, void** object, REFIID iid) override {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    Lock lock(mutex_);
    IOrvStyle* style = Find(id);
    return style ? style->QueryInterface(iid, object) : E_INVALIDARG;
  }

  HRESULT CreateEnum(void** state) override {
    if (!state) return E_INVALIDARG;
    *state = new (std::nothrow) EnumState;
    return *state ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT DestroyEnum(void* state) override {
    if (!state) return E_INVALIDARG;
    delete static_cast<EnumState*>(state);
    return S_OK;
  }
  HRESULT ResetEnum(void* state) override {
    if (!state) return E_INVALIDARG;
    *static_cast<EnumState*>(state) = EnumState{};
    return S_OK;
  }
  HRESULT EnumNext(void* state, const CLSID* clsid, const GUID* category, uint32_t* id, IOrvStyle** out) override {
    return EnumNextNamed(state, clsid, category, nullptr, id, out);
  }
  HRESULT EnumNextNamed(void* state, const CLSID* clsid, const GUID* category, const char** name, uint32_t* id,
                        IOrvStyle** out) override {
    if (!state) return E_INVALIDARG;
    auto* walk = static_cast<EnumState*>(state);
    Lock lock(mutex_);
    for (IOrvStyle* style; (style = NextStored(walk->next)) != nullptr; ++walk->next) {
      const char* found = nullptr;
      // When a name is asked for, only styles whose GetName gives exactly S_OK count. EnumNext
      // passes null and so gets the unnamed ones too.
      if (name && style->GetName(&found) != S_OK) continue;
      if (!Matches(style, clsid, category)) continue;
      if (name) *name = found;
      if (id) *id = static_cast<uint32_t>(walk->next);
      // The return skips the loop's own step; without this one the next call would give the same
      // style again.
      ++walk->next;
      if (out) {
        style->AddRef();
        *out = style;
      }
      return S_OK;
    }
    return S_FALSE;
  }

  HRESULT RealizeAll(const CLSID* clsid, const GUID* category) override {
    void* state = nullptr;
    HRESULT result = CreateEnum(&state);
    if (FAILED(result)) return result;
    IOrvStyle* style = nullptr;
    // The reference from EnumNext keeps the style alive during Realize, which runs after EnumNext
    // has let go of the lock. The first failure ends the walk and becomes the result.
    while (SUCCEEDED(result) && EnumNext(state, clsid, category, nullptr, &style) == S_OK) {
      result = style->Realize();
      style->Release();
    }
    DestroyEnum(state);
    return FAILED(result) ? result : S_OK;
  }

  HRESULT StyleUses(uint32_t a, uint32_t b) override {
    if (a == kNoStyle || b == kNoStyle) return E_INVALIDARG;
    Lock lock(mutex_);
    std::unordered_set<uint32_t> seen;
    return Uses(a, b, seen);
  }

  HRESULT LoadExternal(uint32_t id, uint32_t* new_id) override { return External(id, new_id, true); }
  HRESULT UnloadExternal(uint32_t id, uint32_t* new_id) override { return External(id, new_id, false); }

  HRESULT SetBaseFolder(const wchar_t* folder) override {
    if (!folder) return E_INVALIDARG;
    Lock lock(mutex_);
    base_folder_ = folder;
    return S_OK;
  }
  HRESULT GetBaseFolder(wchar_t* buffer, uint32_t length) override {
    if (!buffer) return E_INVALIDARG;
    Lock lock(mutex_);
    if (length == 0) return S_OK;
    // The length includes the terminator: with length 4, the folder "fonts" is cut to "fon".
    // Length 0 writes nothing and still succeeds.
    const size_t copied = std::min<size_t>(base_folder_.size(), length - 1);
    std::wmemcpy(buffer, base_folder_.data(), copied);
    buffer[copied] = L'\0';
    return S_OK;
  }

 private:
  ~COrvStyleManager() override {
    // The defaults give up their initial use, highest id first, while ReleaseUse still works
    // normally. Those with other uses left stay for the loop below.
    for (uint32_t id = kDefaultStyleCount; id-- > 0;) ReleaseUse(id);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    closing_ = true;
    for (Page* page = table_; page;) {
      for (Block* block : page->blocks) {
        if (!block) continue;
        for (IOrvStyle* style : block->slots) {
          if (style) style->Release();
        }
        delete block;
      }
      Page* next = page->next;
      delete page;
      page = next;
    }
  }

  // The engine's own kinds come from its table of built-in classes, which needs no started
  // component engine; other classes through the component engine.
  static HRESULT NewStyle(REFCLSID clsid, void** object) {
    IUnknown* built_in = KbaCreateBuiltInObject(clsid);
    if (!built_in) return KgiCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvStyle, object);
    // The query takes a reference of its own, so the creation reference can go. If the query
    // fails, that release is the last one and the object is gone.
    const HRESULT queried = built_in->QueryInterface(IID_IOrvStyle, object);
    built_in->Release();
    return queried;
  }

  static void HandOut(IOrvStyle* style, IOrvStyle** out) {
    if (out) {
      *out = style;
    } else {
      style->Release();
    }
  }

  IOrvStyle* Find(uint32_t id) const {
    if (id == kNoStyle) return nullptr;
    const Page* page = table_;
    // Id 8389 is in page 1 (8389 / 8192), block 3 (131 % 128), slot 5 (8389 % 64). An id beyond
    // the last page, in a block not yet made or in an empty slot gives null.
    for (uint32_t i = id / kIdsPerPage; page && i > 0; --i) page = page->next;
    if (!page) return nullptr;
    const Block* block = page->blocks[(id / kSlotsPerBlock) % kBlocksPerPage];
    return block ? block->slots[id % kSlotsPerBlock] : nullptr;
  }

  // The stored style at or after `id`, moving `id` there; null at the end.
  IOrvStyle* NextStored(uint64_t& id) const {
    const Page* page = table_;
    for (uint64_t i = id / kIdsPerPage; page && i > 0; --i) page = page->next;
    for (; page; page = page->next) {
      for (uint32_t b = (id / kSlotsPerBlock) % kBlocksPerPage; b < kBlocksPerPage; ++b) {
        const Block* block = page->blocks[b];
        if (block) {
          for (uint32_t s = id % kSlotsPerBlock; s < kSlotsPerBlock; ++s, ++id) {
            if (block->slots[s]) return block->slots[s];
          }
        } else {
          // Skips to the start of the next block: id 70 in a missing block gains 64 - 6 = 58 and
          // becomes 128. Id must stay in step with the block and page loops, as callers use it as
          // the style's id.
          id += kSlotsPerBlock - id % kSlotsPerBlock;
        }
      }
    }
    return nullptr;
  }

  // First free slot in id order; the style is stored with a reference and one use.
  HRESULT Store(IOrvStyle* style, uint32_t* id) {
    Page** link = &table_;
    for (uint32_t page_number = 0;; ++page_number, link = &(*link)->next) {
      if (!*link && !(*link = new (std::nothrow) Page)) return E_OUTOFMEMORY;
      Page* page = *link;
      for (uint32_t word = 0; word < 4; ++word) {
        if (page->full[word] == 0xFFFFFFFF) continue;
        // The count of trailing ones is the lowest block not full: with word 0 all ones and word 1
        // ending in 0111, b is 32 + 3 = 35.
        const uint32_t b = word * 32 + std::countr_one(page->full[word]);
        if (!page->blocks[b] && !(page->blocks[b] = new (std::nothrow) Block)) return E_OUTOFMEMORY;
        Block* block = page->blocks[b];
        // A block not marked full has a free slot, so when the first half is taken the second must
        // have one.
        const uint32_t half = block->occupied[0] == 0xFFFFFFFF ? 1 : 0;
        const uint32_t s = half * 32 + std::countr_one(block->occupied[half]);
        block->slots[s] = style;
        style->AddRef();
        style->IncrementUse();
        block->occupied[s / 32] |= 1u << (s % 32);
        if (block->occupied[0] == 0xFFFFFFFF && block->occupied[1] == 0xFFFFFFFF) page->full[b / 32] |= 1u << (b % 32);
        *id = page_number * kIdsPerPage + b * kSlotsPerBlock + s;
        return S_OK;
      }
    }
  }

  // Only for an id that Find has just resolved under the same lock: the page and block are not
  // checked here. The full bit is cleared in every case, as the block now has a free slot.
  void Empty(uint32_t id) {
    Page* page = table_;
    for (uint32_t i = id / kIdsPerPage; i > 0; --i) page = page->next;
    const uint32_t b = (id / kSlotsPerBlock) % kBlocksPerPage;
    const uint32_t s = id % kSlotsPerBlock;
    Block* block = page->blocks[b];
    block->slots[s] = nullptr;
    block->occupied[s / 32] &= ~(1u << (s % 32));
    page->full[b / 32] &= ~(1u << (b % 32));
  }

  HRESULT BeginEdit(IOrvStyle* style, uint32_t id, uint32_t* new_id, IOrvStyle** out) {
    // A sole user changes the style in place. Otherwise the user's use moves to an unnamed copy: a
    // style with 3 uses keeps 2, and the copy starts with 1 under new_id.
    if (style->GetUseCount() == 1) {
      style->SetPrivate(1);
      *new_id = id;
      if (out) {
        style->AddRef();
        *out = style;
      }
      return S_OK;
    }
    const HRESULT copied = CopyStyle(this, id, 1, new_id, out);
    if (SUCCEEDED(copied)) style->DecrementUse();
    return copied;
  }

  HRESULT EndEdit(IOrvStyle* style, uint32_t id, uint32_t* new_id, IOrvStyle** out) {
    const HRESULT ended = style->SetPrivate(0);
    if (ended != S_OK) return ended;
    *new_id = id;
    IOrvStyle* result = style;
    if (style->IsMergeable()) {
      for (uint64_t other = 0; IOrvStyle* candidate = NextStored(other); ++other) {
        if (other == id || candidate->Compare(style) != S_OK) continue;
        // The use moves to the equal style with the lowest id. ReleaseUse may destroy the finished
        // style, so only the candidate may be touched from here on.
        candidate->IncrementUse();
        ReleaseUse(id);
        *new_id = static_cast<uint32_t>(other);
        result = candidate;
        break;
      }
    }
    if (out) {
      result->AddRef();
      *out = result;
    }
    return S_OK;
  }

  // Searches depth first from b through its references and gives S_FALSE when it meets a, S_OK
  // when it does not. If 30 refers to 12 and 12 to 5, then a = 5, b = 30 gives S_FALSE. The seen
  // set ends cycles and keeps shared styles from being searched twice.
  HRESULT Uses(uint32_t a, uint32_t b, std::unordered_set<uint32_t>& seen) {
    if (a == b) return S_FALSE;
    IOrvStyle* style = Find(b);
    if (!style || !seen.insert(b).second) return S_OK;
    for (uint32_t i = 0; i < style->GetRefCount(); ++i) {
      uint32_t ref = kNoStyle;
      style->GetRef(i, &ref);
      if (ref == kNoStyle) continue;
      const HRESULT used = Uses(a, ref, seen);
      if (used != S_OK) return used;
    }
    return S_OK;
  }

  HRESULT External(uint32_t id, uint32_t* new_id, bool load) {
    if (!new_id) return E_INVALIDARG;
    *new_id = kNoStyle;
    Lock lock(mutex_);
    IOrvStyle* style = Find(id);
    if (!style) return E_INVALIDARG;
    if (style->GetUseCount() == 1) {
      *new_id = id;
      return load ? style->LoadExternal() : style->UnloadExternal();
    }
    uint32_t copy_id = kNoStyle;
    IOrvStyle* copy = nullptr;
    HRESULT result = CopyStyle(this, id, 1, &copy_id, &copy);
    if (FAILED(result)) return result;
    result = load ? copy->LoadExternal() : copy->UnloadExternal();
    // The table's reference keeps the copy alive, so it can be finished by id.
    copy->Release();
    uint32_t finished = kNoStyle;
    if (SUCCEEDED(result)) result = EditStyle(copy_id, &finished, nullptr, 0);
    if (FAILED(result)) {
      ReleaseUse(copy_id);
      return result;
    }
    // The caller's use leaves the original only once the copy is finished; on failure the original
    // keeps it. If the copy merges back into the original, 3 uses go to 4 and then to 3 again.
    style->DecrementUse();
    *new_id = finished;
    return S_OK;
  }

  std::recursive_mutex mutex_;
  Page* table_ = nullptr;
  bool closing_ = false;
  std::wstring base_folder_;
};

}  // namespace

IUnknown* KvdConstructStyleManager(int) {
  auto* manager = new (std::nothrow) COrvStyleManager;
  if (!manager || manager->StoreDefaults()) return static_cast<IOrvStyleManager*>(manager);
  // The destructor is private, so a manager whose defaults failed is destroyed by taking a first
  // reference and releasing it.
  manager->AddRef();
  manager->Release();
  return nullptr;
}

namespace {

// The factory passed to KgiRegisterClass takes no arguments, so each class needs a function of its
// own with the identifier built in.
template <const CLSID& kClass>
IUnknown* CreateBuiltIn() {
  return KbaCreateBuiltInObject(kClass);
}

}  // namespace

// A null factory withdraws a class. A kind added here must also be known to
// KbaCreateBuiltInObject, which the factories call.
void KvdRegisterStyleClasses(bool registered) {
  KgiRegisterClass(CLSID_OrvStyleManager, registered ? &CreateBuiltIn<CLSID_OrvStyleManager> : nullptr);
  KgiRegisterClass(CLSID_TTFontStyle, registered ? &CreateBuiltIn<CLSID_TTFontStyle> : nullptr);
  KgiRegisterClass(CLSID_ParStyle, registered ? &CreateBuiltIn<CLSID_ParStyle> : nullptr);
  KgiRegisterClass(CLSID_ArrowStyle, registered ? &CreateBuiltIn<CLSID_ArrowStyle> : nullptr);
  KgiRegisterClass(CLSID_BitmapStyle, registered ? &CreateBuiltIn<CLSID_BitmapStyle> : nullptr);
  KgiRegisterClass(CLSID_TextStyle, registered ? &CreateBuiltIn<CLSID_TextStyle> : nullptr);
  KgiRegisterClass(CLSID_ObjFillStyle, registered ? &CreateBuiltIn<CLSID_ObjFillStyle> : nullptr);
  KgiRegisterClass(CLSID_ObjPenStyle, registered ? &CreateBuiltIn<CLSID_ObjPenStyle> : nullptr);
  KgiRegisterClass(CLSID_ObjShadowStyle, registered ? &CreateBuiltIn<CLSID_ObjShadowStyle> : nullptr);
  KgiRegisterClass(CLSID_ObjTranspStyle, registered ? &CreateBuiltIn<CLSID_ObjTranspStyle> : nullptr);
}
