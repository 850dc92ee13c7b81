// SPDX-License-Identifier: GPL-3.0-or-later
// The document's exports through export plug-ins: a plug-in made by class is begun on a target
// (a file or a data object), gives its transport side, and receives the document's records over
// a channel to it. A file target is written beside the path and takes the path's place only when
// the records arrived whole and the plug-in finished without error, so that a failed save or
// export leaves the earlier file as it was.
#include <new>
#include <vector>

#include "kba/components.h"
#include "kba/orv_plugin.h"
#include "kba/orv_progress.h"
#include "kba/orv_stream.h"
#include "kba/vector/document/document_object.h"
#include "kba/vector/transport/export_walks.h"
#include "kba/vector/transport/direct_exports.h"
#include "kba/vector/transport/transport_core.h"
#include "platform/com/com.h"

// One export from its open to its close.
struct ExportContext {
  IOrvIEPlugin* plugin = nullptr;
  IOrvProgress* progress = nullptr;
  tagORVIESOURCE target;
  uint64_t job = 0;
  uint32_t state = 0;
  void* channel = nullptr;

  ~ExportContext() {
    if (plugin) plugin->Release();
    if (progress) progress->Release();
    KvdFreeEndpoint(&target);
  }
};

namespace {

// The caller's progress when it has one, else a new one.
HRESULT ProgressFor(IUnknown* source, IOrvProgress** progress) {
  if (source) return source->QueryInterface(IID_IOrvProgress, reinterpret_cast<void**>(progress));
  return KvdCreateProgressControl(progress, nullptr);
}

SIZE ExtentOf(IOrvDocument& document, int32_t page) {
  RECT bounds{};
  if (document.GetPageBounds(page, 0, &bounds, nullptr, nullptr) != S_OK) return SIZE{0, 0};
  return SIZE{bounds.right - bounds.left, bounds.bottom - bounds.top};
}

}  // namespace

HRESULT CTransportCore::OpenExport(REFCLSID plugin, int32_t value, tagORVIESOURCE& target, IUnknown* progress,
                                   uint32_t pages, const SIZE* page_sizes, int32_t unmapped, ExportContext** out) {
  auto* context = new (std::nothrow) ExportContext;
  if (!context) {
    KvdFreeEndpoint(&target);
    return E_OUTOFMEMORY;
  }
  context->target = target;
  target = tagORVIESOURCE{};
  void* made = nullptr;
  HRESULT result = KgiCreateInstance(plugin, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvIEPlugin, &made);
  if (FAILED(result) || !made) {
    delete context;
    return FAILED(result) ? result : E_FAIL;
  }
  context->plugin = static_cast<IOrvIEPlugin*>(made);
  result = ProgressFor(progress, &context->progress);
  if (SUCCEEDED(result)) {
    result = context->plugin->BeginExport(this, context->progress, &context->target, pages, page_sizes,
                                          &context->state, &context->job);
  }
  if (FAILED(result)) {
    delete context;
    return result;
  }
  IOrvTransportSide* side = nullptr;
  result = context->plugin->PrepareExport(value, context->state, context->job);
  if (SUCCEEDED(result)) result = context->plugin->GetExportSide(&side, context->state, context->job);
  if (SUCCEEDED(result) && !side) result = E_FAIL;
  if (SUCCEEDED(result)) {
    result = unmapped ? OpenChannel(side, nullptr, &context->channel, 0, 0, 0, 0)
                      : OpenMappedChannel(side, &context->channel);
  }
  if (side) side->Release();
  if (FAILED(result)) {
    context->plugin->AbortExport(context->state, context->job);
    delete context;
    return result;
  }
  *out = context;
  return S_OK;
}

HRESULT CTransportCore::OpenExportFile(REFCLSID plugin, int32_t value, const wchar_t* path, IUnknown* progress,
                                       void** export_context, uint32_t pages, const SIZE* page_sizes,
                                       int32_t unmapped) {
  if (export_context) *export_context = nullptr;
  if (!path || !export_context) return E_INVALIDARG;
  tagORVIESOURCE target;
  if (const HRESULT made = KvdMakeFileEndpoint(&target, path); FAILED(made)) return made;
  return OpenExport(plugin, value, target, progress, pages, page_sizes, unmapped,
                    reinterpret_cast<ExportContext**>(export_context));
}

HRESULT CTransportCore::OpenExportData(REFCLSID plugin, int32_t value, IDataObject* data, IUnknown* progress,
                                       void** export_context, uint32_t pages, const SIZE* page_sizes,
                                       int32_t unmapped) {
  if (export_context) *export_context = nullptr;
  if (!data || !export_context) return E_INVALIDARG;
  tagORVIESOURCE target;
  if (const HRESULT made = KvdMakeDataObjectEndpoint(&target, data); FAILED(made)) return made;
  return OpenExport(plugin, value, target, progress, pages, page_sizes, unmapped,
                    reinterpret_cast<ExportContext**>(export_context));
}

void* CTransportCore::ExportChannel(ExportContext* context) { return context->channel; }

HRESULT CTransportCore::CloseExport(void* export_context, intptr_t value) {
  return CloseExportAfter(static_cast<ExportContext*>(export_context), value, S_OK);
}
HRESULT CTransportCore::CloseExportAgain(void* export_context, intptr_t value) {
  return CloseExport(export_context, value);
}

HRESULT CTransportCore::CloseExportAfter(ExportContext* context, intptr_t value, HRESULT sent) {
  if (!context) return E_INVALIDARG;
  HRESULT result = CloseChannel(context->channel, value);
  if (SUCCEEDED(result) && FAILED(sent)) result = sent;
  if (SUCCEEDED(result)) {
    result = context->plugin->FinishExport(context->state, context->job);
  } else {
    context->plugin->AbortExport(context->state, context->job);
  }
  // The file written beside the path takes its place only now; freed otherwise, it goes.
  if (SUCCEEDED(result) && context->target.kind == kEndpointStream) {
    result = KvdCommitFileStream(context->target.stream);
  }
  delete context;
  return FAILED(result) ? result : S_OK;
}

HRESULT CTransportCore::RunExport(const wchar_t* path, int32_t value, std::vector<SIZE>& pages, bool whole,
                                  const uint32_t* option_ids, const intptr_t* option_values, uint32_t count) {
  GUID plugin{};
  const HRESULT found = KvdFindSaveFilter(path, &plugin, nullptr);
  if (FAILED(found)) return found;
  // Callers take S_FALSE for done: a path that no plug-in writes is a failure.
  if (found != S_OK) return E_FAIL;
  void* opened = nullptr;
  const HRESULT made =
      OpenExportFile(plugin, value, path, nullptr, &opened, static_cast<uint32_t>(pages.size()), pages.data(), 0);
  if (FAILED(made)) return made;
  auto* context = static_cast<ExportContext*>(opened);
  for (uint32_t i = 0; i < count; ++i) {
    SetChannelOption(context->channel, option_ids[i], option_values ? option_values[i] : 0);
  }
  IOrvDocument& document = aggregate_->Document();
  CKWDoc* data = aggregate_->Data();
  HRESULT sent = E_UNEXPECTED;
  if (data) {
    sent = whole ? KvdExportDocumentWalk(this, context->channel, document, *data)
                 : KvdExportPageWalk(this, context->channel, document, *data, true);
  }
  return CloseExportAfter(context, 0, sent);
}

HRESULT CTransportCore::ExportFile(const wchar_t* path, int32_t page, int32_t selection_only, int32_t value,
                                   const uint32_t* option_ids, const intptr_t* option_values, uint32_t count) {
  if (!path || (count && !option_ids)) return E_INVALIDARG;
  IOrvDocument& document = aggregate_->Document();
  if (const HRESULT refreshed = document.RefreshTools(); FAILED(refreshed)) return refreshed;
  DirectExportJob job;
  job.document = &document;
  job.data = aggregate_->Data();
  job.path = path;
  job.page = page;
  job.selection_only = selection_only;
  job.option_ids = option_ids;
  job.option_values = option_values;
  job.option_count = count;
  const HRESULT direct = KvdDirectExport(job);
  // A direct export that failed (the user has been told) answers its failure, not a success
  // code, so that the caller keeps what it would have done with the file.
  if (job.handled) return direct;
  // Plug-ins export selections only.
  if (!selection_only) return E_UNEXPECTED;
  try {
    std::vector<SIZE> pages = {SIZE{0, 0}, ExtentOf(document, page)};
    return RunExport(path, value, pages, false, option_ids, option_values, count);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CTransportCore::SaveDocument(const wchar_t* path, int32_t clear_modified, const uint32_t* option_ids,
                                     const intptr_t* option_values, uint32_t count) {
  if (!path || (count && !option_ids)) return E_INVALIDARG;
  IOrvDocument& document = aggregate_->Document();
  if (const HRESULT refreshed = document.RefreshTools(); FAILED(refreshed)) return refreshed;
  HRESULT result;
  try {
    // The master page first, then each page in order.
    std::vector<SIZE> pages;
    for (int32_t page = 0; page <= document.GetPageCount(); ++page) pages.push_back(ExtentOf(document, page));
    result = RunExport(path, 0, pages, true, option_ids, option_values, count);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (result == S_OK && clear_modified) document.SetDirty(0);
  return result;
}
