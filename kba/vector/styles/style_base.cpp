// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/styles/style_base.h"

#include <cstring>
#include <new>

#include "kba/vector/styles/style_records_layout.h"
#include "kba/vector/transport/record_check.h"
#include "platform/com/hresult.h"

namespace {

// Implements what the style kinds share: a description with a name and an array of reference
// slots, where a filled slot stands for one use of a style in the manager. SetRef, SetRefCount and
// the destructor keep those uses balanced, so a manager must be set before a slot can be filled.
// LoadRecord splits a record with KvdStyleRecordParts and passes the pieces to SetName or
// ApplyReferences. In the other direction HeaderedSize measures a record and WriteHeader lays it
// out, and the two must agree on the layout.
constexpr uint64_t kNameBase = 36;

// The length leaves out the NUL, which is added here, so the source need not be terminated. The
// caller owns the copy and frees it with delete[]; null means no memory.
char* CopyName(const char* name, size_t length) {
  auto* copy = new (std::nothrow) char[length + 1];
  if (!copy) return nullptr;
  std::memcpy(copy, name, length);
  copy[length] = '\0';
  return copy;
}

}  // namespace

// The pointers put into `parts` lead into the record itself, so they last no longer than it does.
// The caller must have checked that the size covers the transport header, because its fields are
// read here without a test.
bool KvdStyleRecordParts(const tagORVTRANSPORTHEADER_RT* record, bool named, StyleRecordParts& parts) {
  const uint64_t size = record->size;
  const auto* bytes = reinterpret_cast<const uint8_t*>(record);
  parts = StyleRecordParts{};
  parts.count = record->count;
  if (parts.count) {
    // Both arrays hold 4-byte entries and must lie inside the record. With a count of 0 the two
    // offsets are not looked at and the pointers stay null.
    if (!RecordArrayInside(record->ids, parts.count, 4, size) || !RecordArrayInside(record->slots, parts.count, 4, size)) {
      return false;
    }
    parts.ids = bytes + record->ids;
    parts.slots = bytes + record->slots;
  }
  // A record too short to hold the name offset counts as unnamed, not as malformed.
  if (!named || size < kStyleRecordHeaderSize) return true;
  const uint64_t name = RecordGet<uint64_t>(record, kNameBase);
  if (name == 0) return true;
  // The stored offset counts from byte 36, not from the start. In a record of 100 bytes an offset
  // of 20 puts the name at byte 56 with 44 bytes of room, so at most 43 characters and the NUL; an
  // offset of 64 or more is refused.
  if (name >= size - kNameBase) return false;
  const char* text = reinterpret_cast<const char*>(bytes + kNameBase + name);
  const size_t room = size - kNameBase - name;
  parts.name_length = strnlen(text, room);
  if (parts.name_length == room) return false;  // no NUL inside the record
  parts.name = text;
  return true;
}

COrvStyle::~COrvStyle() {
  // SetRef refuses to fill a slot without a manager, so without one there are no uses to give
  // back.
  if (manager_) {
    for (uint32_t i = 0; i < description_.count; ++i) {
      if (description_.refs[i] != kNoStyle) manager_->ReleaseUse(description_.refs[i]);
    }
  }
  delete[] description_.refs;
  delete[] description_.name;
}

HRESULT COrvStyle::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvStyle)) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  *object = static_cast<IOrvStyle*>(this);
  AddRef();
  return S_OK;
}

ULONG COrvStyle::Release() {
  // The count is kept in a local because the member is gone after the delete. A new style starts
  // at 0 references, so its creator has to call AddRef before the first Release.
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

// A kind that leaves this as it is can't be compared: Compare takes the failure as "not alike".
HRESULT COrvStyle::GetClassID(CLSID*) { return E_NOTIMPL; }

HRESULT COrvStyle::SetManager(IOrvStyleManager* manager) {
  if (!manager) return E_INVALIDARG;
  // The pointer is kept without a reference of its own, yet the destructor still calls through it,
  // so the manager has to outlive its styles.
  manager_ = manager;
  return S_OK;
}

HRESULT COrvStyle::GetManager(IOrvStyleManager** manager) {
  if (!manager) return E_INVALIDARG;
  *manager = manager_;
  if (!manager_) return E_UNEXPECTED;
  manager_->AddRef();
  return S_OK;
}

HRESULT COrvStyle::SetPrivate(int on) {
  // The flag may change only while there is exactly one use; otherwise the other holders would
  // find the style they share changed under them.
  if (uses_ != 1) return E_UNEXPECTED;
  const uint32_t wanted = on ? kPrivate : 0;
  if ((flags_ & kPrivate) == wanted) return S_FALSE;
  flags_ = (flags_ & ~kPrivate) | wanted;
  return S_OK;
}

// Hands out the live description, not a copy. Writing to its slots directly bypasses the use
// counting of SetRef.
HRESULT COrvStyle::GetDescription(tagORVSTYLEDESCRIPTION** description) {
  if (!description) return E_INVALIDARG;
  *description = &description_;
  return S_OK;
}

// The parts are taken one after another, so a failure leaves the name and the slots set before it
// in place.
HRESULT COrvStyle::SetDescription(const tagORVSTYLEDESCRIPTION* description, IOrvStyleManager* source) {
  if (!description) return E_INVALIDARG;
  HRESULT result = SetName(description->name);
  if (FAILED(result)) return result;
  if (FAILED(result = SetRefCount(description->count))) return result;
  for (uint32_t i = 0; i < description->count; ++i) {
    uint32_t id = description->refs[i];
    // An id from another manager means nothing in this one, so the style is first copied over and
    // the slot gets the id of the copy.
    const bool foreign = source && source != manager_ && id != kNoStyle;
    if (foreign && FAILED(result = manager_->CopyStyle(source, id, 1, &id, nullptr))) return result;
    result = SetRef(i, id);
    // The copy's own first use goes back: the slot holds the one it keeps.
    if (foreign) manager_->ReleaseUse(id);
    // Tested only after the release above, so that a refused slot doesn't leave the copy with a
    // use nobody holds.
    if (FAILED(result)) return result;
  }
  return S_OK;
}

HRESULT COrvStyle::Compare(IOrvStyle* other) {
  if (!other) return E_INVALIDARG;
  // A private style is alike to nothing, not even to itself.
  if (IsPrivate() || other->IsPrivate()) return S_FALSE;
  CLSID mine{}, theirs{};
  // Kinds that extend this comparison cast the other style's data to their own type once it
  // answers S_OK, so equal classes must be established here.
  if (FAILED(GetClassID(&mine)) || FAILED(other->GetClassID(&theirs)) || !IsEqualCLSID(mine, theirs)) return S_FALSE;
  const char* name = nullptr;
  const HRESULT named = other->GetName(&name);
  if (FAILED(named)) return named;
  // Past this line both names are null or neither is, which keeps null out of strcmp.
  if ((description_.name == nullptr) != (name == nullptr)) return S_FALSE;
  if (name && std::strcmp(name, description_.name) != 0) return S_FALSE;
  if (other->GetRefCount() != description_.count) return S_FALSE;
  for (uint32_t i = 0; i < description_.count; ++i) {
    uint32_t id = kNoStyle;
    other->GetRef(i, &id);
    if (id != description_.refs[i]) return S_FALSE;
  }
  return S_OK;
}

HRESULT COrvStyle::GetName(const char** name) {
  if (!name) return E_INVALIDARG;
  *name = description_.name;
  return description_.name ? S_OK : S_FALSE;
}

HRESULT COrvStyle::SetName(const char* name) {
  char* copy = nullptr;
  // The copy is made before the old name goes, so running out of memory changes nothing, and the
  // argument may be the style's own current name.
  if (name && !(copy = CopyName(name, std::strlen(name)))) return E_OUTOFMEMORY;
  delete[] description_.name;
  description_.name = copy;
  return S_OK;
}

HRESULT COrvStyle::GetCategory(GUID* category) {
  if (!category) return E_INVALIDARG;
  const GUID* mine = Category();
  if (!mine) return E_NOTIMPL;
  if (!manager_) return E_UNEXPECTED;
  *category = *mine;
  return S_OK;
}

HRESULT COrvStyle::SetRefCount(uint32_t count) {
  const uint32_t old = description_.count;
  if (count == old) return S_OK;
  if (count < old) {
    // Shrinking needs the manager even when the slots to be dropped are empty.
    if (!manager_) return E_UNEXPECTED;
    for (uint32_t i = count; i < old; ++i) {
      if (description_.refs[i] != kNoStyle) manager_->ReleaseUse(description_.refs[i]);
    }
    // The array keeps its larger allocation; just the count shrinks. Only a count of 0 frees it.
    description_.count = count;
    if (count == 0) {
      delete[] description_.refs;
      description_.refs = nullptr;
    }
    return S_OK;
  }
  auto* slots = new (std::nothrow) uint32_t[count];
  if (!slots) return E_OUTOFMEMORY;
  // The ids move to the new array together with their uses, so no use is added or released.
  // Growing from 2 to 4 copies slots 0 and 1 and leaves 2 and 3 empty.
  for (uint32_t i = 0; i < count; ++i) slots[i] = i < old ? description_.refs[i] : kNoStyle;
  delete[] description_.refs;
  description_.refs = slots;
  description_.count = count;
  return S_OK;
}

HRESULT COrvStyle::SetRef(uint32_t slot, uint32_t id) {
  if (slot >= description_.count) return E_INVALIDARG;
  const uint32_t old = description_.refs[slot];
  if (old == id) return S_FALSE;
  if ((old != kNoStyle || id != kNoStyle) && !manager_) return E_UNEXPECTED;
  if (id != kNoStyle) {
    // The new use is taken before the old one is released, so an id the manager refuses leaves the
    // slot as it was.
    const HRESULT added = manager_->AddUse(id);
    if (FAILED(added)) return added;
  }
  if (old != kNoStyle) manager_->ReleaseUse(old);
  description_.refs[slot] = id;
  return S_OK;
}

// A slot past the end reads as empty and still answers S_OK, so callers may ask for a fixed set of
// slots without looking at the count.
HRESULT COrvStyle::GetRef(uint32_t slot, uint32_t* id) {
  if (!id) return E_INVALIDARG;
  *id = slot < description_.count ? description_.refs[slot] : kNoStyle;
  return S_OK;
}

HRESULT COrvStyle::RealizeReferences() {
  if (!(flags_ & kPropagate) || !manager_ || realizing_) return S_OK;
  realizing_ = true;
  HRESULT result = S_OK;
  for (uint32_t i = 0; i < description_.count && SUCCEEDED(result); ++i) {
    if (description_.refs[i] == kNoStyle) continue;
    void* style = nullptr;
    result = manager_->GetStyle(description_.refs[i], &style, IID_IOrvStyle);
    // Leaves the loop rather than the method, because the flag must be cleared below; left set, it
    // would turn later calls into no-ops.
    if (FAILED(result)) break;
    result = static_cast<IOrvStyle*>(style)->Realize();
    static_cast<IOrvStyle*>(style)->Release();
  }
  realizing_ = false;
  return result;
}

HRESULT COrvStyle::Realize() { return RealizeReferences(); }

HRESULT COrvStyle::ApplyReferences(const uint8_t* ids, const uint8_t* slots, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t id = RecordGet<uint32_t>(ids, 4 * uint64_t{i});
    const uint32_t slot = RecordGet<uint32_t>(slots, 4 * uint64_t{i});
    // Slots grow just far enough for a used id: with no slots yet, an id for slot 2 makes three,
    // the first two empty. An empty id past the end asks for nothing, and slot 63 is the last one
    // a record can reach.
    if (slot >= description_.count) {
      if (id == kNoStyle) continue;
      if (slot >= kMaxSlots) return E_INVALIDARG;
      const HRESULT grown = SetRefCount(slot + 1);
      if (FAILED(grown)) return grown;
    }
    const HRESULT set = SetRef(slot, id);
    if (FAILED(set)) return set;
  }
  // An empty list leaves the present slots alone instead of clearing them. S_FALSE is a success
  // here, as FAILED sees it.
  if (count == 0) return S_FALSE;
  uint32_t used = description_.count;
  while (used > 0 && description_.refs[used - 1] == kNoStyle) --used;
  const HRESULT trimmed = SetRefCount(used);
  return FAILED(trimmed) ? trimmed : S_FALSE;
}

// Takes the records a kind passes on because they aren't its own type. From another kind's record
// only the name is used, from an apply record only the references; both answer S_FALSE on success.
HRESULT COrvStyle::LoadRecord(const tagORVTRANSPORTHEADER_RT* record) {
  if (!record || record->size < sizeof(tagORVTRANSPORTHEADER_RT)) return E_INVALIDARG;
  const uint32_t type = RecordType(record->type);
  StyleRecordParts parts;
  if (type >= kRecordFill && type <= kRecordArrow) {
    if (!KvdStyleRecordParts(record, true, parts)) return E_INVALIDARG;
    const HRESULT named = SetName(parts.name);
    return FAILED(named) ? named : S_FALSE;
  }
  if (type == kRecordApplyStyles) {
    if (!KvdStyleRecordParts(record, false, parts)) return E_INVALIDARG;
    return ApplyReferences(parts.ids, parts.slots, parts.count);
  }
  return E_NOTIMPL;
}

HRESULT COrvStyle::GetRecordSize(uint32_t, uint32_t*) { return E_NOTIMPL; }
HRESULT COrvStyle::WriteRecord(uint32_t, uint32_t, void*) { return E_NOTIMPL; }
HRESULT COrvStyle::GetData(void**) { return E_NOTIMPL; }

HRESULT COrvStyle::LoadExternal() {
  if (!manager_) return E_UNEXPECTED;
  for (uint32_t i = 0; i < description_.count; ++i) {
    if (description_.refs[i] == kNoStyle) continue;
    uint32_t id = description_.refs[i];
    const HRESULT loaded = manager_->LoadExternal(description_.refs[i], &id);
    if (FAILED(loaded)) return loaded;
    // The id is stored directly, not through SetRef, so this code adds and releases no use for the
    // change. If a later slot fails, the earlier ones keep their new ids.
    description_.refs[i] = id;
  }
  return S_OK;
}

HRESULT COrvStyle::UnloadExternal() {
  if (!manager_) return E_UNEXPECTED;
  for (uint32_t i = 0; i < description_.count; ++i) {
    if (description_.refs[i] == kNoStyle) continue;
    uint32_t id = description_.refs[i];
    const HRESULT unloaded = manager_->UnloadExternal(description_.refs[i], &id);
    if (FAILED(unloaded)) return unloaded;
    description_.refs[i] = id;
  }
  return S_OK;
}

// Fills two parallel arrays: slots holding 7, empty, 9 give ids 7 and 9 with slots 0 and 2.
uint32_t COrvStyle::UsedReferences(uint32_t* ids, uint32_t* slots, uint32_t room) const {
  uint32_t used = 0;
  for (uint32_t i = 0; i < description_.count && used < room; ++i) {
    if (description_.refs[i] == kNoStyle) continue;
    ids[used] = description_.refs[i];
    slots[used++] = i;
  }
  return used;
}

// With 8 kind bytes, two used references and the name "Body" this gives 44 + 8 + 16 + 5 = 73.
uint32_t COrvStyle::HeaderedSize(uint32_t kind_bytes) const {
  uint32_t used = 0;
  for (uint32_t i = 0; i < description_.count; ++i) used += description_.refs[i] != kNoStyle;
  const uint32_t name = description_.name ? static_cast<uint32_t>(std::strlen(description_.name)) + 1 : 0;
  return kStyleRecordHeaderSize + kind_bytes + 8 * used + name;
}

uint8_t* COrvStyle::WriteHeader(uint8_t* record, uint32_t size, uint32_t type, uint32_t flag,
                                uint32_t kind_bytes) const {
  uint32_t ids[kMaxSlots];
  uint32_t slots[kMaxSlots];
  const uint32_t used = UsedReferences(ids, slots, kMaxSlots);
  const uint64_t ids_at = kStyleRecordHeaderSize + kind_bytes;
  // Must come before the header and the arrays are put in, which it would wipe out. The buffer has
  // to hold `size` bytes, as HeaderedSize gives them for the same kind bytes.
  std::memset(record, 0, size);
  KvdPutRecordHeader(record, size, type, flag, used, used ? ids_at : 0, used ? ids_at + 4 * used : 0, kNoStyle);
  KvdPutReferences(record, ids_at, ids, slots, used);
  if (description_.name) {
    // With 8 kind bytes and two references the ids start at 52, the slots at 60 and the name at
    // 68, which is stored as 68 - 36 = 32, the form KvdStyleRecordParts reads.
    const uint64_t name_at = ids_at + 8 * used;
    RecordPut<uint64_t>(record, kNameBase, name_at - kNameBase);
    std::memcpy(record + name_at, description_.name, std::strlen(description_.name) + 1);
  }
  return record + kStyleRecordHeaderSize;
}
