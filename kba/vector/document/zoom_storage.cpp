// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/document/zoom_storage.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kba/orv_transport.h"
#include "kba/vector/transport/record_check.h"
#include "kba/vector/transport/transport_records.h"

namespace {

// The view behind an interface, with a reference; null when it is none.
IOrvView* ViewOf(IUnknown* view) {
  void* found = nullptr;
  if (!view || FAILED(view->QueryInterface(IID_IOrvView, &found))) return nullptr;
  return static_cast<IOrvView*>(found);
}

// A copy of a name; `copy` stays null for null. False when memory is short.
bool CopyName(BSTR name, BSTR* copy) {
  *copy = name ? SysAllocStringLen(name, SysStringLen(name)) : nullptr;
  return !name || *copy;
}

// The caller has to release the result. `side` must not be null; Load and Save check that first.
IOrvTransportCore* CoreOf(IUnknown* side) {
  void* found = nullptr;
  if (FAILED(side->QueryInterface(IID_IOrvTransportCore, &found))) return nullptr;
  return static_cast<IOrvTransportCore*>(found);
}

// The view's page and zoom; false when the view answers neither.
bool TakeFromView(IOrvView* view, int32_t* page, tagORVZOOMSTATE* state) {
  uint32_t shown = kViewNoPage;
  if (FAILED(view->GetCurrentPage(&shown))) return false;
  // The outputs are written after both questions are answered, so a view that fails halfway leaves
  // a stored entry as it was.
  tagORVZOOMSTATE zoom{};
  if (FAILED(view->GetZoomState(&zoom))) return false;
  *page = static_cast<int32_t>(shown);
  *state = zoom;
  return true;
}

// A name as the record holds it: UTF-16 code units, without the terminator. Characters that
// no UTF-16 text can hold become U+FFFD.
std::vector<uint16_t> ToUtf16(BSTR name) {
  std::vector<uint16_t> units;
  for (uint32_t i = 0, length = SysStringLen(name); i < length; ++i) {
    uint32_t c = static_cast<uint32_t>(name[i]);
    if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) c = 0xFFFD;
    if (c < 0x10000) {
      units.push_back(static_cast<uint16_t>(c));
    } else {
      // A character above 0xFFFF is split into two units. For 0x1F600 the rest is 0xF600: its
      // upper bits 0x3D give 0xD83D, its lower ten bits 0x200 give 0xDE00.
      units.push_back(static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
  }
  return units;
}

// The characters of `count` UTF-16 code units; an unpaired surrogate becomes U+FFFD.
std::wstring FromUtf16(const uint8_t* bytes, size_t count) {
  const auto unit = [bytes](size_t i) {
    uint16_t value = 0;
    // Copied byte by byte because the name in a record need not lie on an even address.
    std::memcpy(&value, bytes + 2 * i, 2);
    return value;
  };
  std::wstring text;
  for (size_t i = 0; i < count; ++i) {
    const uint16_t high = unit(i);
    if (high >= 0xD800 && high < 0xDC00 && i + 1 < count && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
      // Joins a pair again: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The `++i`
      // steps over the second unit, and the result needs a wchar_t wider than 16 bits.
      text.push_back(static_cast<wchar_t>(0x10000 + ((high - 0xD800) << 10) + (unit(++i) - 0xDC00)));
    } else {
      text.push_back(static_cast<wchar_t>(high >= 0xD800 && high < 0xE000 ? 0xFFFD : high));
    }
  }
  return text;
}

}  // namespace

COrvZoomStorage::~COrvZoomStorage() { DeleteAll(); }

// Walks from the front; a negative index or one past the end gives null, which callers treat as
// "no such entry".
COrvZoomStorage::Entry* COrvZoomStorage::At(int32_t index) const {
  if (index < 0) return nullptr;
  Entry* entry = first_;
  for (int32_t i = 0; entry && i < index; ++i) entry = entry->next;
  return entry;
}

// Puts the entry behind `after`, or first when that is null. The entry's own links are set before
// its neighbours', because the old `after->next` is overwritten at the end. In an empty list both
// `first_` and `last_` become the entry.
void COrvZoomStorage::Link(Entry* entry, Entry* after) {
  entry->previous = after;
  entry->next = after ? after->next : first_;
  (entry->next ? entry->next->previous : last_) = entry;
  (after ? after->next : first_) = entry;
}

void COrvZoomStorage::Unlink(Entry* entry) {
  (entry->previous ? entry->previous->next : first_) = entry->next;
  (entry->next ? entry->next->previous : last_) = entry->previous;
  // Cleared so that Move can link the entry again; Unlink itself frees nothing.
  entry->previous = entry->next = nullptr;
}

// The entry is not linked yet and its page and state are still to be filled, so a caller that
// gives up must free both name and entry.
COrvZoomStorage::Entry* COrvZoomStorage::MakeEntry(BSTR name) {
  auto* entry = new (std::nothrow) Entry;
  if (!entry) return nullptr;
  if (!CopyName(name, &entry->name)) {
    delete entry;
    return nullptr;
  }
  return entry;
}

HRESULT COrvZoomStorage::Add(IUnknown* view, BSTR name, int32_t after, int32_t* index) {
  if (index) *index = -1;
  IOrvView* shown = ViewOf(view);
  if (!shown) return E_INVALIDARG;
  Entry* entry = MakeEntry(name);
  const bool taken = entry && TakeFromView(shown, &entry->page, &entry->state);
  // Released before the results are looked at, so the error returns below need not do it.
  shown->Release();
  if (!entry) return E_OUTOFMEMORY;
  if (!taken) {
    SysFreeString(entry->name);
    delete entry;
    return E_FAIL;
  }
  // Both -1 and an index without an entry put the new one first, at index 0. With three entries,
  // `after` 1 gives index 2.
  Entry* before = after == -1 ? nullptr : At(after);
  Link(entry, before);
  if (index) *index = before ? after + 1 : 0;
  return S_OK;
}

// The view is queried only once the entry is found, so a failure leaves no reference behind. On
// success the caller releases `*shown`.
HRESULT COrvZoomStorage::EntryAndView(int32_t index, IUnknown* view, Entry** entry, IOrvView** shown) const {
  *entry = At(index);
  *shown = *entry ? ViewOf(view) : nullptr;
  return *shown ? S_OK : E_INVALIDARG;
}

HRESULT COrvZoomStorage::Update(int32_t index, IUnknown* view) {
  Entry* entry = nullptr;
  IOrvView* shown = nullptr;
  if (FAILED(EntryAndView(index, view, &entry, &shown))) return E_INVALIDARG;
  const bool taken = TakeFromView(shown, &entry->page, &entry->state);
  shown->Release();
  return taken ? S_OK : E_FAIL;
}

HRESULT COrvZoomStorage::Move(int32_t index, int32_t after) {
  Entry* entry = At(index);
  if (!entry) return E_INVALIDARG;
  // Both entries are looked up before Unlink, since indexes count the list as it stands. From A B
  // C, Move(0, 2) gives B C A and Move(2, 0) gives A C B.
  Entry* before = after == -1 ? nullptr : At(after);
  if (before == entry) return S_OK;  // after itself: the order stays
  Unlink(entry);
  Link(entry, before);
  return S_OK;
}

HRESULT COrvZoomStorage::Delete(int32_t index) {
  Entry* entry = At(index);
  if (!entry) return E_INVALIDARG;
  Unlink(entry);
  SysFreeString(entry->name);
  delete entry;
  return S_OK;
}

HRESULT COrvZoomStorage::DeleteAll() {
  while (first_) Delete(0);
  return S_OK;
}

HRESULT COrvZoomStorage::Apply(int32_t index, IUnknown* view) {
  Entry* entry = nullptr;
  IOrvView* shown = nullptr;
  if (FAILED(EntryAndView(index, view, &entry, &shown))) return E_INVALIDARG;
  // Page and zoom change between pause and resume, and the resume is sent even if the zoom fails,
  // so the view is not left paused.
  shown->Command(kViewPause, nullptr);
  shown->SetCurrentPage(static_cast<uint32_t>(entry->page));
  // Zoom takes a pointer it may write through, so it gets a copy and the stored state stays
  // intact.
  tagORVZOOMSTATE state = entry->state;
  const HRESULT zoomed = shown->Zoom(kZoomRestore, reinterpret_cast<tagORVZOOMDATA*>(&state));
  shown->Command(kViewResume, nullptr);
  shown->Release();
  return zoomed;
}

HRESULT COrvZoomStorage::GetCount(int32_t* count) {
  if (!count) return E_INVALIDARG;
  *count = 0;
  for (Entry* entry = first_; entry; entry = entry->next) ++*count;
  return S_OK;
}

HRESULT COrvZoomStorage::GetName(int32_t index, BSTR* out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  Entry* entry = At(index);
  if (!entry) return E_INVALIDARG;
  // The caller gets its own copy to free. An entry without a name succeeds with null.
  return CopyName(entry->name, out) ? S_OK : E_OUTOFMEMORY;
}

HRESULT COrvZoomStorage::SetName(int32_t index, BSTR name) {
  Entry* entry = At(index);
  if (!entry) return E_INVALIDARG;
  BSTR copy = nullptr;
  if (!CopyName(name, &copy)) return E_OUTOFMEMORY;  // the old name stays
  SysFreeString(entry->name);
  entry->name = copy;
  return S_OK;
}

// Reads one record per call. S_FALSE says that the channel had none.
HRESULT COrvZoomStorage::Load(IUnknown* source, void* channel) {
  if (!source || !channel) return E_INVALIDARG;
  IOrvTransportCore* core = CoreOf(source);
  if (!core) return E_INVALIDARG;
  tagORVTRANSPORTHEADER_RT* record = nullptr;
  const HRESULT got = core->GetChannelRecord(channel, &record);
  core->Release();
  if (got != S_OK || !record) return FAILED(got) ? got : S_FALSE;
  // A record read from a file is checked before its name is read.
  if ((record->type & 0xFFFF) != kRecordZoomState) return E_INVALIDARG;
  const HRESULT checked = CheckTransportRecord(record, record->size, RecordOrigin::kOutside);
  if (FAILED(checked)) return checked;
  const auto* zoom = reinterpret_cast<const tagORVZOOMSTATE_RT*>(record);
  const auto* name = reinterpret_cast<const uint8_t*>(record) + sizeof *zoom;
  // The check found the terminator inside the record.
  size_t units = 0;
  while (name[2 * units] != 0 || name[2 * units + 1] != 0) ++units;
  const std::wstring text = FromUtf16(name, units);
  auto* entry = new (std::nothrow) Entry;
  if (!entry) return E_OUTOFMEMORY;
  // An empty name is kept as null, so after loading it cannot be told from a missing one.
  if (units != 0 && !(entry->name = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size())))) {
    delete entry;
    return E_OUTOFMEMORY;
  }
  std::memcpy(&entry->state, &zoom->state, sizeof entry->state);
  entry->page = static_cast<int32_t>(zoom->page);
  // Appended at the end, so records read in the order Save sent them rebuild the same list.
  Link(entry, last_);
  return S_OK;
}

HRESULT COrvZoomStorage::Save(IUnknown* target, void* channel, uint32_t flags) {
  if (!target || !channel) return E_INVALIDARG;
  IOrvTransportCore* core = CoreOf(target);
  if (!core) return E_INVALIDARG;
  HRESULT result = S_OK;
  // Stops at the first record that cannot be sent; those before it have already gone out.
  for (Entry* entry = first_; entry && SUCCEEDED(result); entry = entry->next) {
    const std::vector<uint16_t> name = ToUtf16(entry->name);
    // One unit more than the name, for the terminator: a name of two units takes 6 bytes behind
    // the fixed part. The buffer starts out as zeros, so the terminator needs no write of its own.
    const size_t size = sizeof(tagORVZOOMSTATE_RT) + (name.size() + 1) * sizeof(uint16_t);
    std::vector<uint8_t> bytes(size, 0);
    tagORVZOOMSTATE_RT record{};
    record.header = {static_cast<uint32_t>(size), kRecordZoomState, 0, 0, 0, 0, kNoRecordId};
    record.state = entry->state;
    record.page = static_cast<uint32_t>(entry->page);
    std::memcpy(bytes.data(), &record, sizeof record);
    if (!name.empty()) std::memcpy(bytes.data() + sizeof record, name.data(), name.size() * sizeof(uint16_t));
    result = core->SendRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes.data()), flags, channel);
  }
  core->Release();
  return result;
}
