// SPDX-License-Identifier: GPL-3.0-or-later
// The filter registry: a list in priority order, walked by every lookup. Registration and the
// final release happen on the engine's main thread, whose walks mark removals for their end;
// other threads only read a list that no longer changes.
#include "kba/vector/engine/filter_registry.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <new>
#include <string>
#include <vector>

#include "kba/vector/engine/engine_state.h"
#include "kba/vector/engine/filter_enumerators.h"
#include "kba/walk_list.h"
#include "platform/com/hresult.h"
#include "platform/win/process.h"

namespace {

// Keeps the registered filters in descending Score order and answers lookups by walking that
// order, so the first filter that fits wins. KvdRegisterFilter captures a filter's flags and kind
// in a FilterEntry and puts it in its place; Walk then drives the lookups, which pass a visitor
// that returns true to stop. The find functions yield a class id and, on request, a tagORVIESOURCE
// that owns its path, stream or data object until KvdFreeEndpoint. KvdUnregisterFilters empties
// the list and gives back the references taken at registration.
constexpr wchar_t kNativeName[] = L"KVD40";
constexpr uint32_t kNativeEntry = 1;   // entry bit: the native filter
constexpr uint32_t kWritesDataEntry = 2;  // entry bit: the filter writes data objects

struct FilterEntry {
  // Holds one reference, added by KvdRegisterFilter once the node exists and released by
  // KvdUnregisterFilters.
  IOrvIEFilterCaps* filter;
  // Flags and kind are read once, at registration; a filter that answered differently later would
  // keep its place and its old abilities here.
  uint32_t flags;
  uint32_t kind;
  uint32_t bits;
};

using FilterList = KdaWalkList<FilterEntry>;

FilterList& Registry() {
  static FilterList list;
  return list;
}

bool OnMainThread() { return g_kvd_engine.main_thread != 0 && GetCurrentThreadId() == g_kvd_engine.main_thread; }

// A walk of the main thread, during which removals are only marked.
class WalkScope {
 public:
  // The thread test is made once and kept in marks_, so that BeginWalk and EndWalk stay paired
  // whatever the test would answer at the end of the scope.
  WalkScope() : marks_(OnMainThread()) {
    if (marks_) Registry().BeginWalk();
  }
  ~WalkScope() {
    if (marks_) Registry().EndWalk();
  }
  WalkScope(const WalkScope&) = delete;
  WalkScope& operator=(const WalkScope&) = delete;

 private:
  const bool marks_;
};

// Calls `visit(entry)` on the entries in priority order until it answers true; the entry it
// stopped at, or null.
template <typename Visit>
const FilterEntry* Walk(Visit visit) {
  FilterList& list = Registry();
  const WalkScope scope;
  for (FilterList::Node* node = list.First(); node; node = list.Next(node)) {
    // The pointer leads into the list itself, so it holds only as long as the entry stays
    // registered; callers use it at once and do not store it.
    if (visit(node->value)) return &node->value;
  }
  return nullptr;
}

// Native first, then vector kinds, bitmaps, kind 4 and dropped files.
uint32_t Score(const FilterEntry& entry) {
  // Each weight exceeds the sum of all lower ones, so a higher trait cannot be outvoted. Kind 2
  // alone scores 1000, while kinds 1, 4 and 8 together score 111; a native filter of kind 3 scores
  // 11100.
  return ((entry.bits & kNativeEntry) ? 10000 : 0) + ((entry.kind & 2) ? 1000 : 0) + ((entry.kind & 1) ? 100 : 0) +
         ((entry.kind & 4) ? 10 : 0) + ((entry.kind & 8) ? 1 : 0);
}

bool IsNative(IOrvIEFilterCaps* filter) {
  const wchar_t* name = filter->GetName();
  // The comparison is exact, including case, and a filter without a name counts as not native.
  return name && std::wcscmp(name, kNativeName) == 0;
}

// Only S_OK means acceptance. S_FALSE is a success code too, so a SUCCEEDED test would take a
// refusal for a yes.
bool Accepts(IOrvIEFilterCaps* filter, const tagORVIESOURCE& endpoint) { return filter->Test(&endpoint) == S_OK; }

tagORVIESOURCE PathEndpoint(const wchar_t* path) {
  tagORVIESOURCE endpoint;
  // This endpoint must not reach KvdFreeEndpoint, which would delete[] the caller's path.
  endpoint.kind = kEndpointPath;
  endpoint.path = const_cast<wchar_t*>(path);  // borrowed for a test only
  return endpoint;
}

// How a chosen file filter is handed the file.
enum class HandOver { kNone, kPath, kStream };

// The file filter's test of the path: by stream (its position kept) and, when that refuses and
// the filter asks for it, by path.
HRESULT TestFile(const FilterEntry& entry, const wchar_t* path, HandOver* hand_over) {
  *hand_over = HandOver::kNone;
  if (!(entry.flags & kFilterTakesStreams)) {
    if (Accepts(entry.filter, PathEndpoint(path))) *hand_over = HandOver::kPath;
    // A refusal is S_OK as well; the caller tells it from acceptance by hand_over, which is then
    // still kNone.
    return S_OK;
  }
  IOrvStream* stream = nullptr;
  // A file that cannot be opened is reported as an error rather than a refusal, and
  // KvdFindFileFilter ends its search on it.
  if (const HRESULT opened = KvdOpenFileStream(path, &stream); FAILED(opened)) return opened;
  tagORVIESOURCE endpoint;
  endpoint.kind = kEndpointStream;
  endpoint.stream = stream;
  stream->Control(kOrvStreamPushPosition, nullptr, nullptr);
  const bool accepted = Accepts(entry.filter, endpoint);
  stream->Control(kOrvStreamPopPosition, nullptr, nullptr);
  // This stream served the test only. When the filter is chosen, MakeReadEndpoint opens another
  // one for the caller.
  stream->Release();
  if (accepted) {
    *hand_over = HandOver::kStream;
  } else if ((entry.flags & kFilterTestsPathAfterStream) && Accepts(entry.filter, PathEndpoint(path))) {
    *hand_over = HandOver::kPath;
  }
  return S_OK;
}

// Opens the file for reading, whereas KvdMakeFileEndpoint creates one to be written. The endpoint
// takes over the stream's reference, which KvdFreeEndpoint releases.
HRESULT MakeReadEndpoint(tagORVIESOURCE* endpoint, const wchar_t* path) {
  IOrvStream* stream = nullptr;
  if (const HRESULT opened = KvdOpenFileStream(path, &stream); FAILED(opened)) return opened;
  endpoint->kind = kEndpointStream;
  endpoint->stream = stream;
  return S_OK;
}

void Clear(tagORVIESOURCE* endpoint) {
  // Overwrites without releasing, so an endpoint passed in for output must not own anything any
  // more.
  if (endpoint) *endpoint = tagORVIESOURCE{};
}

bool Selected(const FilterEntry& entry, uint32_t selection) {
  switch (selection) {
    case kSelectOpeners: return (entry.flags & kFilterOpensFiles) != 0;
    case kSelectFileReaders: return (entry.flags & kFilterReadsFiles) != 0;
    case kSelectDataObjectReaders: return (entry.flags & kFilterReadsDataObjects) != 0;
    case kSelectDataObjectWriters: return (entry.bits & kWritesDataEntry) != 0;
    case kSelectImporters: return (entry.flags & kFilterImportsFiles) != 0;
    case kSelectSavers: return (entry.flags & kFilterSavesFiles) != 0;
    case kSelectNative: return (entry.bits & kNativeEntry) != 0;
    // An unknown selection code picks every filter.
    default: return true;
  }
}

}  // namespace

HRESULT KvdRegisterFilter(IOrvIEFilterCaps* filter, void** entry) {
  if (!OnMainThread()) return E_UNEXPECTED;
  if (!filter) return E_INVALIDARG;
  FilterEntry added{filter, filter->GetFlags(), filter->GetKind(), 0};
  if (IsNative(filter)) added.bits |= kNativeEntry;
  if (added.flags & kFilterWritesDataObjects) added.bits |= kWritesDataEntry;
  // Before the first entry that does not outrank it: among equals the newest comes first.
  FilterList& list = Registry();
  // Scores of 1100 and 100 with a new 100 stop the loop at the old 100, and the new entry goes in
  // front of it.
  FilterList::Node* before = list.First();
  while (before && Score(before->value) > Score(added)) before = list.Next(before);
  FilterList::Node* node = list.InsertBefore(before, added);
  // The reference is added only after the node exists, so a failed registration leaves the
  // filter's count as it was.
  if (!node) return E_OUTOFMEMORY;
  filter->AddRef();
  if (entry) *entry = node;
  return S_OK;
}

void KvdUnregisterFilters() {
  FilterList& list = Registry();
  while (FilterList::Node* node = list.First()) {
    // The pointer is copied out first because the node may be gone after Remove. Releasing last
    // means that code run by the filter's release no longer finds the filter in the list.
    IOrvIEFilterCaps* filter = node->value.filter;
    list.Remove(node);
    filter->Release();
  }
}

HRESULT KvdGetFilterTexts(bool descriptions, uint32_t language, uint32_t kinds, uint32_t flags, wchar_t* buffer,
                          uint32_t* size) {
  if (!size || (buffer && *size == 0)) return E_INVALIDARG;
  if (buffer) buffer[0] = L'\0';
  const wchar_t separator = descriptions ? L'|' : L';';
  // Starts at 1 for the terminator, and each text adds its length and a separator. Texts of 5 and
  // 7 characters need 1 + 6 + 8 = 15, of which 14 are written before the terminator.
  uint32_t needed = 1;
  size_t written = 0;
  bool too_small = false;
  Walk([&](const FilterEntry& entry) {
    // One common bit is enough for the kinds, but all of the requested flags must be present.
    if (!(entry.kind & kinds) || (entry.flags & flags) != flags) return false;
    const wchar_t* text = descriptions ? entry.filter->GetDescription(language) : entry.filter->GetExtensions(language);
    if (!text) return false;
    const size_t length = std::wcslen(text);
    needed += static_cast<uint32_t>(length + 1);
    if (!buffer) return false;
    // Returning true ends the walk. Texts that fitted earlier stay in the buffer, properly
    // terminated, although the call then fails.
    if (*size < needed) return too_small = true;
    std::wmemcpy(buffer + written, text, length);
    written += length;
    buffer[written++] = separator;
    buffer[written] = L'\0';
    return false;
  });
  if (too_small) return E_INVALIDARG;
  // Only a measuring call changes *size. It writes no text, so it returns S_FALSE even when it
  // found some; without a match the size is 1.
  if (!buffer) *size = needed;
  return written > 0 ? S_OK : S_FALSE;
}

HRESULT KvdGetNativeFilterId(GUID* id) {
  if (!id) return E_INVALIDARG;
  const FilterEntry* native = Walk([](const FilterEntry& entry) { return (entry.bits & kNativeEntry) != 0; });
  return native ? native->filter->GetClassId(id) : E_FAIL;
}

HRESULT KvdEnumFilters(uint32_t selection, const tagORVIESOURCE* endpoint, IOrvEnumFilter** ids,
                       IOrvEnumFilterCaps** filters) {
  if (ids) *ids = nullptr;
  if (filters) *filters = nullptr;
  // Growing the vectors can throw, and the exception must not leave a function that reports
  // failure by HRESULT.
  try {
    std::vector<GUID> chosen_ids;
    std::vector<IOrvIEFilterCaps*> chosen;
    Walk([&](const FilterEntry& entry) {
      // The endpoint test comes last, so a filter outside the selection is not asked to examine
      // the data.
      if (!Selected(entry, selection) || (endpoint && !Accepts(entry.filter, *endpoint))) return false;
      GUID id = GUID_NULL;
      entry.filter->GetClassId(&id);
      chosen_ids.push_back(id);
      // Borrowed pointers: the capability enumerator adds its own references when it copies the
      // vector.
      chosen.push_back(entry.filter);
      return false;
    });
    if (ids && !(*ids = KvdNewFilterIdEnumerator(chosen_ids))) return E_OUTOFMEMORY;
    if (filters && !(*filters = KvdNewFilterCapsEnumerator(chosen))) {
      // Both enumerators succeed or neither is handed out, so the caller has nothing to release
      // after a failure.
      if (ids) (*ids)->Release(), *ids = nullptr;
      return E_OUTOFMEMORY;
    }
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

bool KvdMatchExtension(const wchar_t* path, const wchar_t* patterns) {
  if (!path || !patterns) return false;
  const wchar_t* name = std::wcsrchr(path, L'/');
  // The search for the dot starts at the last slash, so "/my.dir/file" counts as having no
  // extension.
  const wchar_t* dot = std::wcsrchr(name ? name : path, L'.');
  // A path without an extension matches any pattern list, which leaves the choice to the other
  // tests.
  if (!dot) return true;
  std::wstring extension(dot), list(patterns);
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  for (wchar_t& c : list) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  // A hit counts only when the pattern ends right behind it. In "*.jpg;*.jp" the extension ".jp"
  // is first found at 1, where 'g' follows, and then at 7, where the list ends.
  for (size_t at = list.find(extension); at != std::wstring::npos; at = list.find(extension, at + 1)) {
    const size_t after = at + extension.size();
    if (after == list.size() || list[after] == L';') return true;
  }
  return false;
}

HRESULT KvdFindFileFilter(const wchar_t* path, GUID* id, tagORVIESOURCE* endpoint, uint32_t capability) {
  Clear(endpoint);
  if (!path || !id) return E_INVALIDARG;
  *id = GUID_NULL;
  // Carries an error out of the visitor, which can itself only say stop or go on.
  HRESULT failure = S_OK;
  HandOver hand_over = HandOver::kNone;
  const FilterEntry* found = Walk([&](const FilterEntry& entry) {
    // Ability and extension are checked before TestFile, which may have to open the file.
    if (!(entry.flags & capability) || !KvdMatchExtension(path, entry.filter->GetExtensions(0))) return false;
    failure = TestFile(entry, path, &hand_over);
    return FAILED(failure) || hand_over != HandOver::kNone;
  });
  // Checked before `found`, because a failing test also stops the walk and leaves an entry there
  // that was not chosen.
  if (FAILED(failure)) return failure;
  if (!found) return S_FALSE;
  if (const HRESULT named = found->filter->GetClassId(id); FAILED(named)) return named;
  if (!endpoint) return S_OK;
  return hand_over == HandOver::kStream ? MakeReadEndpoint(endpoint, path) : KvdMakePathEndpoint(endpoint, path);
}

HRESULT KvdFindDataObjectFilter(IDataObject* data, GUID* id, tagORVIESOURCE* endpoint, const FORMATETC* format) {
  Clear(endpoint);
  if (!data || !id) return E_INVALIDARG;
  *id = GUID_NULL;
  tagORVIESOURCE source;
  source.kind = kEndpointDataObject;
  // Borrowed for the tests; only the endpoint made for the caller at the end adds a reference.
  source.data_object = data;
  const FilterEntry* found = Walk([&](const FilterEntry& entry) {
    // The format is an extra condition, asked only of filters that already accept the object; a
    // null format drops it.
    return (entry.flags & kFilterReadsDataObjects) && Accepts(entry.filter, source) &&
           (!format || entry.filter->IsFormat(format) == S_OK);
  });
  if (!found) return S_FALSE;
  if (const HRESULT named = found->filter->GetClassId(id); FAILED(named)) return named;
  return endpoint ? KvdMakeDataObjectEndpoint(endpoint, data) : S_OK;
}

HRESULT KvdFindSaveFilter(const wchar_t* path, GUID* id, tagORVIESOURCE* endpoint) {
  Clear(endpoint);
  if (!path || !id) return E_INVALIDARG;
  *id = GUID_NULL;
  const FilterEntry* found = Walk([&](const FilterEntry& entry) {
    // Unlike the search for reading, this one does not call Test: the ability to save and the
    // extension decide alone.
    return (entry.flags & kFilterSavesFiles) && KvdMatchExtension(path, entry.filter->GetExtensions(0));
  });
  if (!found) return S_FALSE;
  if (endpoint) {
    const HRESULT made = (found->flags & kFilterTakesStreams) ? KvdMakeFileEndpoint(endpoint, path)
                                                               : KvdMakePathEndpoint(endpoint, path);
    if (FAILED(made)) return made;
  }
  if (const HRESULT named = found->filter->GetClassId(id); FAILED(named)) {
    // The endpoint was filled before the class id was asked for, so it must be given back here.
    // KvdFreeEndpoint accepts null for a caller that wanted no endpoint.
    KvdFreeEndpoint(endpoint);
    return named;
  }
  return S_OK;
}

HRESULT KvdMakePathEndpoint(tagORVIESOURCE* endpoint, const wchar_t* path) {
  Clear(endpoint);
  if (!endpoint || !path) return E_INVALIDARG;
  const size_t length = std::wcslen(path);
  // The endpoint owns this copy; it must come from new[] to match the delete[] in KvdFreeEndpoint.
  auto* copy = new (std::nothrow) wchar_t[length + 1];
  if (!copy) return E_OUTOFMEMORY;
  std::wmemcpy(copy, path, length + 1);
  endpoint->kind = kEndpointPath;
  endpoint->path = copy;
  return S_OK;
}

HRESULT KvdMakeFileEndpoint(tagORVIESOURCE* endpoint, const wchar_t* path) {
  Clear(endpoint);
  if (!endpoint || !path) return E_INVALIDARG;
  IOrvStream* stream = nullptr;
  if (const HRESULT created = KvdCreateFileStream(path, &stream); FAILED(created)) return created;
  endpoint->kind = kEndpointStream;
  endpoint->stream = stream;
  return S_OK;
}

HRESULT KvdMakeDataObjectEndpoint(tagORVIESOURCE* endpoint, IDataObject* data) {
  Clear(endpoint);
  if (!endpoint || !data) return E_INVALIDARG;
  data->AddRef();
  endpoint->kind = kEndpointDataObject;
  endpoint->data_object = data;
  return S_OK;
}

void KvdFreeEndpoint(tagORVIESOURCE* endpoint) {
  if (!endpoint) return;
  switch (endpoint->kind) {
    case kEndpointPath: delete[] endpoint->path; break;
    case kEndpointStream: if (endpoint->stream) endpoint->stream->Release(); break;
    case kEndpointDataObject: if (endpoint->data_object) endpoint->data_object->Release(); break;
    default: break;
  }
  // Clearing drops the pointer just released, so a second call does not release it again.
  Clear(endpoint);
}

uint32_t ieGetImportDataObjectFormatArray(tagOrvFormatDescriptor* formats, uint32_t room) {
  uint32_t total = 0;
  Walk([&](const FilterEntry& entry) {
    if (!formats) {
      total += entry.filter->GetFormats(nullptr, 0);
      return false;
    }
    const uint32_t left = room - total;
    // A filter may report more formats than it had room for, hence the cap, which also keeps room
    // - total from wrapping. With room for 10 and answers of 4 and 8, the second counts as 6.
    const uint32_t written = std::min(entry.filter->GetFormats(formats + total, left), left);
    total += written;
    // A full array ends the walk, so formats of later filters are left out.
    return written == left;
  });
  return total;
}
