// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/runtime_bindings.h"

#include <iterator>
#include <mutex>

#include "kba/engine_services.h"
#include "kba/media/vector_binding.h"
#include "kba/media_loader.h"
#include "kba/orv_document.h"
#include "kba/orv_global.h"
#include "kba/orv_selection.h"
#include "kba/orv_transport.h"
#include "kba/orv_unknown.h"
#include "platform/com/com.h"

namespace {

struct VectorEngine {
  std::mutex lock;  // the vector lock around the engine's globals
  KdaVectorBinding binding;
  // The patterns of the engine's document import filters, "*.ext;" each, asked of the globals
  // object when the binding is made.
  wchar_t extensions[1024] = {};
};

VectorEngine& Engine() {
  static VectorEngine engine;
  return engine;
}

// The engine's globals object through the component engine's table, or null.
COrvSmartPtr<IOrvGlobal> MakeGlobal(const KgiInterface* table) {
  void* made = nullptr;
  COrvSmartPtr<IOrvGlobal> global;
  if (table && SUCCEEDED(table->create_instance(CLSID_OrvGlobal, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvGlobal, &made)) &&
      made) {
    global.Attach(static_cast<IOrvGlobal*>(made));
  }
  return global;
}

// The patterns of the filters that import files as documents; the list stays empty when the
// globals object has none or they do not fit.
void ReadExtensions(VectorEngine& engine) {
  constexpr uint32_t kDocumentKind = 2;
  auto global = MakeGlobal(engine.binding.table());
  uint32_t room = std::size(engine.extensions);
  if (!global || global->GetFilterExtensions(0, kDocumentKind, kFilterOpensFiles, engine.extensions, &room) != S_OK) {
    engine.extensions[0] = L'\0';
  }
}

}  // namespace

void KdaBindVectorEngine() {
  VectorEngine& engine = Engine();
  const std::lock_guard hold(engine.lock);
  if (engine.binding.bound()) return;
  engine.extensions[0] = L'\0';
  engine.binding.Bind(CLSID_CKvdModuleInit);
  if (engine.binding.object()) ReadExtensions(engine);
}

void KdaUnbindVectorEngine() {
  VectorEngine& engine = Engine();
  const std::lock_guard hold(engine.lock);
  engine.binding.Unbind();
}

const wchar_t* KdaGetVectorExtensions() { return Engine().extensions; }

namespace {

// The engine's own formats, the layers of what is pasted, a metafile picture (ignored by the
// engine) and a picture at 96 dots per inch.
constexpr tagKVDCLIPBOARDOPTIONS kDocumentCopy{36, 1, {1, 1, 0, 0, 1, 96, 0}};

template <typename Interface>
COrvSmartPtr<Interface> PartOf(IUnknown* object, REFIID iid) {
  void* found = nullptr;
  COrvSmartPtr<Interface> held;
  if (SUCCEEDED(object->QueryInterface(iid, &found))) held.Attach(static_cast<Interface*>(found));
  return held;
}

bool CopyWholeDocument(IUnknown* object) {
  auto core = PartOf<IOrvTransportCore>(object, IID_IOrvTransportCore);
  auto document = PartOf<IOrvDocument>(object, IID_IOrvDocument);
  if (!core || !document) return false;
  IOrvSelection* selection = nullptr;
  if (FAILED(document->GetSelection(&selection)) || !selection) return false;
  selection->SelectAll(1);
  const bool copied = core->CopyToClipboard(&kDocumentCopy, 0) == S_OK;
  selection->DeselectAll();
  selection->Release();
  return copied;
}

}  // namespace

int KdaCopyVectorDocumentToClipboard(const KdaLoadedImage* record) {
  // The media worker acts for the engine's main thread while it copies.
  const int token = KvdImpersonateMainThread();
  bool copied = false;
  {
    VectorEngine& engine = Engine();
    const std::lock_guard hold(engine.lock);
    if (record && record->kind == KDA_LOADED_VECTOR && record->object && engine.binding.table()) {
      copied = CopyWholeDocument(static_cast<IUnknown*>(record->object));
    }
  }
  KvdRevertImpersonation(token);
  return copied ? 1 : 0;
}

namespace {

// The globals object asked to open the file, or to make an empty document.
IUnknown* Opened(IOrvGlobal* global, const wchar_t* path) {
  IUnknown* document = nullptr;
  const HRESULT result = path ? global->LoadDocument(nullptr, path, &document, 0, 0, 0, 0, 0)
                              : global->CreateDocument(&document, 0, 0);
  if (FAILED(result) && document) {
    document->Release();
    document = nullptr;
  }
  return document;
}

// Under the vector lock.
IUnknown* OpenDocument(VectorEngine& engine, const wchar_t* path) {
  auto global = MakeGlobal(engine.binding.table());
  return global ? Opened(global.get(), path) : nullptr;
}

// The file imported whole into a new empty document through its transport core.
IUnknown* Imported(IOrvGlobal* global, const wchar_t* path) {
  IUnknown* document = Opened(global, nullptr);
  if (!document) return nullptr;
  auto core = PartOf<IOrvTransportCore>(document, IID_IOrvTransportCore);
  void* import = nullptr;
  constexpr uint32_t kAsDocument = 1;
  const bool imported = core && core->OpenImportFile(0, path, nullptr, &import, kAsDocument) == S_OK &&
                        core->PlaceImport(import, nullptr, nullptr, nullptr, 0) == S_OK;
  if (!imported) {
    document->Release();
    return nullptr;
  }
  return document;
}

}  // namespace

IUnknown* KdaReadVectorFile(IOrvGlobal* global, const wchar_t* path) {
  IUnknown* document = Opened(global, path);
  return document ? document : Imported(global, path);
}

IUnknown* KdaOpenVectorDocument(const wchar_t* path) {
  VectorEngine& engine = Engine();
  const std::lock_guard hold(engine.lock);
  return OpenDocument(engine, path);
}

IUnknown* KdaLoadVectorDocumentW(const wchar_t* path) {
  const int token = KvdImpersonateMainThread();
  IUnknown* document = nullptr;
  if (path) {
    VectorEngine& engine = Engine();
    const std::lock_guard hold(engine.lock);
    if (const auto global = MakeGlobal(engine.binding.table())) document = KdaReadVectorFile(global.get(), path);
  }
  KvdRevertImpersonation(token);
  return document;
}
