// SPDX-License-Identifier: GPL-3.0-or-later
// The global object. Listeners are kept per thread in a thread slot: each registered thread has
// its own list, so no lock is needed; re-entrant deliveries on one thread are handled by a walk
// counter and removal deferred to the end of the outermost delivery.
#include "kba/vector/engine/global_object.h"

#include <new>
#include <string>

#include "kba/engine_services.h"
#include "kba/orv_document.h"
#include "kba/orv_transport.h"
#include "kba/orv_undo.h"
#include "kba/orv_view.h"
#include "kba/orv_unknown.h"
#include "kba/runtime/builtin_objects.h"
#include "kba/runtime/components/component_engine.h"
#include "kba/styles.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/document/document_object.h"
#include "kba/vector/engine/filter_registry.h"
#include "kba/vector/engine/reserved_names.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/styles/tool_plugins.h"
#include "kba/vector/transport/document_part.h"
#include "kba/vector/transport/transport_core.h"
#include "platform/com/com.h"
#include "platform/com/hresult.h"
#include "platform/win/tls.h"

namespace {

// Serves as the process-wide entry point that creates and loads documents, forwards filter queries
// to the registry and delivers events. A thread must call EnterThread before it can add listeners,
// and the matching last LeaveThread frees them. FireEvent first routes an event to its source
// document and views by RouteOf, then calls the listeners of the firing thread. Documents are made
// by NewDocument, filled, and passed through Finish, which alone decides whether the caller gets
// the reference or it is released.
constexpr uint32_t kEventFirst = 400;
constexpr uint32_t kEventLast = 599;
// Lies outside the general range and reaches only listeners that asked for it by flag.
constexpr uint32_t kEvent12 = 12;
// The longest folder a document's styles are looked up in.
constexpr size_t kFolderRoom = 260;

struct ListenerNode {
  void* context;
  KvdEventListener callback;
  uint32_t flags;
  ListenerNode* previous;
  ListenerNode* next;
  // Set when the listener is removed during a delivery; the node is then skipped and freed when
  // the outermost delivery ends.
  bool removed;
};

struct ThreadListeners {
  ListenerNode* first = nullptr;
  ListenerNode* last = nullptr;
  // Counts the deliveries now running on this thread, nested ones included. Nodes may be freed by
  // RemoveListener only while it is 0.
  int32_t walking = 0;
  bool removals_pending = false;
  // EnterThread calls not yet matched by LeaveThread.
  int32_t registrations = 0;
};

// A missing neighbour means the node was at that end, so the record's own pointer is changed
// instead. The node is deleted, so a loop must read its next pointer beforehand.
void Unlink(ThreadListeners& record, ListenerNode* node) {
  (node->previous ? node->previous->next : record.first) = node->next;
  (node->next ? node->next->previous : record.last) = node->previous;
  delete node;
}

bool Wanted(const ListenerNode& node, uint32_t code) {
  // Code 402 reaches every listener, 12 only those with the flag, and 700 none at all.
  return (code >= kEventFirst && code <= kEventLast) || (code == kEvent12 && (node.flags & kListenerWantsEvent12));
}

// Where a document's event goes first and second: 1 the document, 2 its view server.
struct Route {
  // 0 stands for no target, so {2, 0} notifies the views alone and {0, 0} nobody.
  int first, second;
};

// The order matters for codes with two targets: 402 reaches the document before its views, 405 and
// 433 the views before the document.
Route RouteOf(uint32_t code) {
  switch (code) {
    case 402: return {1, 2};
    case 405: case 433: return {2, 1};
    case 406: case 408: case 435: case 437: case 438: case 439: case 440: return {2, 0};
    case 420: case 423: case 424: case 425: case 427: case 434: return {1, 0};
    default: return {0, 0};
  }
}

class COrvGlobal final : public COrvUnknown<IOrvGlobal, IID_IOrvGlobal> {
 public:
  COrvGlobal() {
    const DWORD index = TlsAlloc();
    // Index 0 is a valid slot, so the index is stored plus one and 0 is free to mean failure.
    // Without a slot the object still works, but EnterThread fails and no listeners can be added.
    slot_ = index == TLS_OUT_OF_INDEXES ? 0 : index + 1;
  }

  HRESULT EnterThread() override {
    // Repeated calls on one thread only count up, so independent users can each enter and leave.
    if (ThreadListeners* record = Record()) {
      ++record->registrations;
      return S_OK;
    }
    auto* record = new (std::nothrow) ThreadListeners;
    // Covers all three failures at once; deleting a null record does nothing.
    if (!record || !slot_ || !TlsSetValue(slot_ - 1, record)) {
      delete record;
      return E_OUTOFMEMORY;
    }
    record->registrations = 1;
    return S_OK;
  }

  HRESULT LeaveThread() override {
    ThreadListeners* record = Record();
    if (!record) return E_UNEXPECTED;
    if (--record->registrations > 0) return S_OK;
    // The slot is emptied before the record goes, so Record() cannot return a freed one. Listeners
    // still registered are dropped, and their handles become invalid.
    TlsSetValue(slot_ - 1, nullptr);
    while (record->first) Unlink(*record, record->first);
    delete record;
    return S_OK;
  }

  HRESULT RegisterFilter(IOrvIEFilterCaps* filter, void** entry) override { return KvdRegisterFilter(filter, entry); }
  HRESULT GetFilterExtensions(uint32_t language, uint32_t kinds, uint32_t flags, wchar_t* buffer,
                              uint32_t* size) override {
    return KvdGetFilterTexts(false, language, kinds, flags, buffer, size);
  }
  HRESULT GetFilterDescriptions(uint32_t language, uint32_t kinds, uint32_t flags, wchar_t* buffer,
                                uint32_t* size) override {
    return KvdGetFilterTexts(true, language, kinds, flags, buffer, size);
  }
  HRESULT ReservedOperation(void*, void*, void*, void*, void*, void*, void*) override { return E_NOTIMPL; }
  HRESULT GetNativeFilterId(GUID* id) override { return KvdGetNativeFilterId(id); }
  HRESULT EnumFilters(uint32_t selection, const tagORVIESOURCE* endpoint, IOrvEnumFilter** ids,
                      IOrvEnumFilterCaps** filters) override {
    return KvdEnumFilters(selection, endpoint, ids, filters);
  }

  HRESULT CreateDocument(IUnknown** out, intptr_t a, intptr_t b) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    IOrvDocument* document = nullptr;
    HRESULT result = NewDocument(&document);
    // `a` and `b` travel as integers but are read as pointers to a GUID and a SIZE.
    if (SUCCEEDED(result)) result = document->Create(1, 1, 1, reinterpret_cast<const GUID*>(a), reinterpret_cast<const SIZE*>(b));
    // Finish takes over the document's reference whatever the result, so no path here releases it.
    return Finish(document, result, out);
  }

  // The import's three arguments are the plug-in's option ids, their values and their count.
  HRESULT LoadDocument(const GUID* import, const wchar_t* path, IUnknown** out, intptr_t a, intptr_t b, intptr_t c,
                       intptr_t d, intptr_t e) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (!path) return E_INVALIDARG;
    // An empty document file has nothing to import, so a new document is created from `a` and `b`,
    // and the import options are ignored.
    if (KvdIsEmptyDocumentFile(path)) return CreateDocument(out, a, b);
    IOrvDocument* document = nullptr;
    HRESULT result = NewDocument(&document);
    if (SUCCEEDED(result)) result = document->Create(0, 0, 0, nullptr, nullptr);
    // The folder is set before the file is read, so it is already in place for bitmaps the import
    // links.
    if (SUCCEEDED(result)) result = SetBaseFolder(document, path);
    if (SUCCEEDED(result)) {
      result = ReadFile(document, import, path, reinterpret_cast<const uint32_t*>(c),
                        reinterpret_cast<const intptr_t*>(d), static_cast<uint32_t>(e));
    }
    return Finish(document, result, out);
  }

  HRESULT AddListener(KvdEventListener callback, void* context, void** node) override {
    return AddListenerEx(callback, context, 0, node);
  }

  HRESULT AddListenerEx(KvdEventListener callback, void* context, uint32_t flags, void** node) override {
    if (!callback) return E_INVALIDARG;
    ThreadListeners* record = Record();
    if (!record) return E_UNEXPECTED;
    // New listeners go to the front and are therefore called first. One added by a callback is
    // missed by the delivery in progress, which only moves towards the end of the list.
    auto* added = new (std::nothrow) ListenerNode{context, callback, flags, nullptr, record->first, false};
    if (!added) return E_OUTOFMEMORY;
    (record->first ? record->first->previous : record->last) = added;
    record->first = added;
    if (node) *node = added;
    return S_OK;
  }

  HRESULT RemoveListener(void* handle) override {
    if (!handle) return E_INVALIDARG;
    ThreadListeners* record = Record();
    if (!record) return E_UNEXPECTED;
    // The handle is only compared with this thread's nodes and not dereferenced before it is
    // found, so a handle from another thread ends in E_INVALIDARG.
    ListenerNode* node = record->first;
    while (node && node != handle) node = node->next;
    if (!node) return E_INVALIDARG;  // not a listener of this thread
    // A delivery further up the stack may be standing on this very node and still needs its next
    // pointer, so the node is only marked.
    if (record->walking > 0) {
      node->removed = true;
      record->removals_pending = true;
      return S_OK;
    }
    Unlink(*record, node);
    return S_OK;
  }

  HRESULT FireEvent(IUnknown* source, uint32_t code, void* data) override {
    if (source) RouteToDocument(source, code, data);
    ThreadListeners* record = Record();
    // The document has been served by now; S_FALSE tells only that this thread has no listener
    // record.
    if (!record) return S_FALSE;
    ++record->walking;
    for (ListenerNode* node = record->first; node; node = node->next) {
      // The mark is tested just before the call, so a listener removed by an earlier callback of
      // the same delivery is no longer called.
      if (!node->removed && Wanted(*node, code)) node->callback(node->context, source, code, data);
    }
    // If a callback fires another event, walking goes from 1 to 2 and back to 1, and nothing is
    // freed. Only when the outer delivery brings it to 0 are the marked nodes unlinked.
    if (--record->walking == 0 && record->removals_pending) {
      for (ListenerNode* node = record->first; node;) {
        ListenerNode* next = node->next;
        if (node->removed) Unlink(*record, node);
        node = next;
      }
      record->removals_pending = false;
    }
    return S_OK;
  }

  HRESULT TranslateSpecialName(const char* name, const char** text) override { return reservedNameGetText(name, text); }

  // The plug-ins the description files list under the element.
  HRESULT LoadToolPlugins(const char* element) override {
    if (!element) return E_INVALIDARG;
    return KvdLoadToolPluginsOf(element);
  }

 private:
  ~COrvGlobal() override {
    if (slot_) TlsFree(slot_ - 1);
    reservedNameFreeTexts();
  }

  ThreadListeners* Record() const {
    return slot_ ? static_cast<ThreadListeners*>(TlsGetValue(slot_ - 1)) : nullptr;
  }

  static HRESULT NewDocument(IOrvDocument** document) {
    // Stays null when creation fails, so Finish finds no document to release.
    void* made = nullptr;
    const HRESULT created = KgiCreateInstance(CLSID_DocUnknown, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvDocument, &made);
    *document = static_cast<IOrvDocument*>(made);
    return created;
  }

  // Gives one of the engine's documents its standard palette when it has none, and hands the
  // document out, or releases it on failure.
  static HRESULT Finish(IOrvDocument* document, HRESULT result, IUnknown** out) {
    if (SUCCEEDED(result)) {
      // The data is null for a document that is not one of the engine's own; it then goes out
      // without this step. A failure here releases the document like any earlier one.
      if (CKWDoc* data = KvdGetKWDocFromIUnknownNR(document)) result = data->CreateStandardPalette();
    }
    if (FAILED(result)) {
      if (document) document->Release();
      return result;
    }
    *out = document;
    return S_OK;
  }

  // The file read whole into the new document through its transport core, with nothing
  // recorded for undo, and its first layer made the current one.
  static HRESULT ReadFile(IOrvDocument* document, const GUID* import, const wchar_t* path, const uint32_t* option_ids,
                          const intptr_t* option_values, uint32_t count) {
    void* found = nullptr;
    if (FAILED(document->QueryInterface(IID_IOrvTransportCore, &found)) || !found) return E_NOINTERFACE;
    COrvSmartPtr<IOrvTransportCore> core;
    // Attach takes over the reference QueryInterface added, so the early returns below release it
    // too.
    core.Attach(static_cast<IOrvTransportCore*>(found));
    auto* own = dynamic_cast<CTransportCore*>(core.get());
    if (!own) return E_NOINTERFACE;
    // Tracking is switched off after the last early return, so the enabling call below is reached
    // whether the read succeeds or fails.
    KvdUndoDisableTracking(document);
    HRESULT result = own->ReadDocumentFile(import, path, option_ids, option_values, count);
    if (SUCCEEDED(result)) {
      auto layers = KvdDocumentPart(&IOrvDocument::GetVirtualLayers, *document);
      result = layers ? layers->SetCurrentLayer(0) : E_NOINTERFACE;
    }
    KvdUndoEnableTracking(document);
    return result;
  }

  // The folder of the document's file, for its linked bitmaps.
  static HRESULT SetBaseFolder(IOrvDocument* document, const wchar_t* path) {
    std::wstring folder(path);
    const size_t separator = folder.find_last_of(L'/');
    // The slash is kept: "/a/b/pic" gives "/a/b/", and a path without a slash gives an empty
    // folder. Longer folders are cut to kFolderRoom characters.
    folder.resize(separator == std::wstring::npos ? 0 : std::min(separator + 1, kFolderRoom));
    IOrvStyleManager* manager = nullptr;
    HRESULT result = document->GetStyleManager(&manager);
    if (FAILED(result)) return result;
    result = manager->SetBaseFolder(folder.c_str());
    // Released before the result is looked at, so a failed SetBaseFolder does not keep the manager
    // alive.
    manager->Release();
    return result;
  }

  // Events of a document go to it by their code; its view server joins with the views, each in
  // the order of the event's route.
  static void RouteToDocument(IUnknown* source, uint32_t code, void* data) {
    const Route route = RouteOf(code);
    for (const int target : {route.first, route.second}) {
      if (target == 1) ToDocument(source, code, data);
      if (target == 2) ToViews(source, code, data);
    }
  }
  static void ToDocument(IUnknown* source, uint32_t code, void* data) {
    void* document = nullptr;
    // A source that is not a document is passed over in silence; the listeners still get the
    // event.
    if (FAILED(source->QueryInterface(IID_IOrvDocument, &document))) return;
    static_cast<IOrvDocument*>(document)->OnToolEvent(code, data);
    static_cast<IOrvDocument*>(document)->Release();
  }
  static void ToViews(IUnknown* source, uint32_t code, void* data) {
    void* views = nullptr;
    if (FAILED(source->QueryInterface(IID_IOrvViewServer, &views))) return;
    static_cast<IOrvViewServer*>(views)->CoreNotifyAll(code, data);
    static_cast<IOrvViewServer*>(views)->Release();
  }

  DWORD slot_ = 0;  // the thread slot plus one; 0 when none could be had
};

template <const CLSID& kClass>
IUnknown* CreateBuiltIn() {
  return KbaCreateBuiltInObject(kClass);
}

}  // namespace

IUnknown* KvdConstructGlobal(int) {
  // Both classes hand out the one cached instance; the cache keeps it alive.
  if (IUnknown* stock = KvdGetStockClassObject(CLSID_OrvGlobal, IID_IUnknown, 0)) {
    // The lookup added a reference, but this function returns without one, so it is given back;
    // the cache's own reference keeps the object valid.
    stock->Release();
    return stock;
  }
  return static_cast<IOrvGlobal*>(new (std::nothrow) COrvGlobal);
}

void KvdRegisterGlobalClasses(bool registered) {
  // A null creator withdraws the class.
  KgiRegisterClass(CLSID_OrvGlobal, registered ? &CreateBuiltIn<CLSID_OrvGlobal> : nullptr);
  KgiRegisterClass(CLSID_OrvGlobalTest, registered ? &CreateBuiltIn<CLSID_OrvGlobalTest> : nullptr);
}
