// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/plugins/kvd30_plugin.h"

#include <atomic>
#include <new>
#include <string>

#include "kba/orv_filters.h"
#include "platform/win/text.h"
#include "vexport/model/document.h"
#include "vexport/objects/document_identity.h"
#include "vexport/objects/document_storage.h"
#include "vexport/plugins/document_control.h"

namespace vexport {
namespace {

// Carries one import from a path to the caller's channel across several calls. BeginImport loads
// the file and returns a heap Kvd30Import, cast to an integer, as the job; RunImport casts it back
// and has the loaded document send itself; EndImport deletes it, which drops both references it
// holds. The group option lives outside the job, in one atomic shared by the whole process, so
// SetImportOption must come after BeginImport, which resets it, and before RunImport.
std::atomic<int32_t> g_group_option{0};

// The load's two parts: opening the file and reading the document.
constexpr float kLoadWeights[2] = {0.2f, 0.8f};

// Opens the file as a document of the pack with the adapter over the caller's progress as the
// progress sink for the load, the former sink put back afterwards.
HRESULT OpenDocument(const wchar_t* path, IOrvProgress* progress, CDoc_IUnknown** opened) {
  auto* document = new (std::nothrow) CDoc_IUnknown(nullptr);
  if (document == nullptr) return E_OUTOFMEMORY;
  // One reference is held from here: on success it passes to the caller through `opened`, and the
  // failure paths below drop it and leave `opened` untouched.
  document->AddRef();
  IOrvaneControl2* control = nullptr;
  if (document->Storage() == nullptr ||
      FAILED(document->QueryInterface(IID_IOrvaneControl2, reinterpret_cast<void**>(&control)))) {
    document->Release();
    return E_FAIL;
  }
  IOrvaneProgressCtrl* former = nullptr;
  control->TakeProgressCtrl(&former);
  CLoadProgressCtrl adapter(progress);
  control->SetProgressCtrl(&adapter);
  const std::string name = kp::WideToUtf8(path);
  const HRESULT result = control->OpenDocument(name.c_str(), kOpenExisting | kOpenRefuseForeign, nullptr, nullptr,
                                               nullptr);
  // The adapter is a local, so the former sink must be back before this function returns, failed
  // or not; the result is examined only after the swap.
  control->SetProgressCtrl(former);
  if (former != nullptr) former->Release();
  control->Release();
  if (FAILED(result)) {
    document->Release();
    return result;
  }
  *opened = document;
  return S_OK;
}

}  // namespace

int32_t Kvd30GroupOption() { return g_group_option.load(); }

// Hands out the pointer without counting: the object is a local of OpenDocument, and no reference
// could keep it alive past that call.
HRESULT CLoadProgressCtrl::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvaneProgressCtrl)) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  *object = static_cast<IOrvaneProgressCtrl*>(this);
  return S_OK;
}

HRESULT CLoadProgressCtrl::SetPercent(int32_t percent, int32_t) {
  if (progress_ == nullptr) return 1;
  // 35 percent becomes 0.35.
  const float fraction = static_cast<float>(percent) / 100.0f;
  progress_->Step(&fraction, nullptr, nullptr);
  return S_OK;
}

Kvd30Import::~Kvd30Import() {
  if (document != nullptr) document->Release();
  if (progress != nullptr) progress->Release();
}

HRESULT CIEKvd30Plugin::BeginImport(IUnknown* host, IUnknown* progress, tagORVIESOURCE* source, uint32_t,
                                    uint32_t* state, uint64_t* job) {
  if (!host || !state || !job || !source || source->kind != kEndpointPath || !source->path) return E_INVALIDARG;
  g_group_option = 0;
  *state = 0;
  IOrvProgress* shown = nullptr;
  if (progress) progress->QueryInterface(IID_IOrvProgress, reinterpret_cast<void**>(&shown));
  if (shown) {
    shown->PushRange(2, kLoadWeights, 0);
    shown->ShowBar(1);
  }
  CDoc_IUnknown* document = nullptr;
  const HRESULT result = OpenDocument(source->path, shown, &document);
  if (FAILED(result)) {
    if (shown) shown->Release();
    return result;
  }
  // The load reported in the first range; the send in RunImport uses the same progress object and
  // reports in the second.
  if (shown) shown->NextRange();
  auto* import = new (std::nothrow) Kvd30Import;
  // Until the import exists nothing owns the document or the progress, so both are released by
  // hand here.
  if (import == nullptr) {
    document->Release();
    if (shown) shown->Release();
    return E_OUTOFMEMORY;
  }
  import->document = document;
  import->progress = shown;
  *job = reinterpret_cast<uintptr_t>(import);
  return S_OK;
}

HRESULT CIEKvd30Plugin::SetImportOption(uint32_t id, intptr_t value, uint32_t, uint64_t) {
  if (id != kKvd30GroupOption) return S_FALSE;
  g_group_option = static_cast<int32_t>(value);
  return S_OK;
}

HRESULT CIEKvd30Plugin::RunImport(IOrvTransportCore* core, void* channel, const RECT* insertion, void*, const SIZE*,
                                  uint32_t state, uint64_t job) {
  if (!core || !job) return E_INVALIDARG;
  Kvd30Import& import = *reinterpret_cast<Kvd30Import*>(static_cast<uintptr_t>(job));
  // All four sides must be negative: (-500, -400, -100, -50) gives the offset (-500, -400), while
  // (-500, -400, 100, 50) reaches past the origin and gives (0, 0), as does a null rectangle.
  const bool moves = insertion != nullptr && !(state & kKvd30KeepPlacement) && insertion->left < 0 &&
                     insertion->top < 0 && insertion->right < 0 && insertion->bottom < 0;
  import.offset = moves ? POINT{insertion->left, insertion->top} : POINT{0, 0};
  CKWDoc* document = import.document->Storage()->GetDocument();
  if (document == nullptr) return E_UNEXPECTED;
  return document->ExportToTransport(core, channel, import.offset, import.progress);
}

HRESULT CIEKvd30Plugin::EndImport(uint32_t, uint64_t job) {
  if (!job) return E_INVALIDARG;
  delete reinterpret_cast<Kvd30Import*>(static_cast<uintptr_t>(job));
  return S_OK;
}

}  // namespace vexport
