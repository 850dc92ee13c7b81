// SPDX-License-Identifier: GPL-3.0-or-later
// The document's clipboard and drag transfer: the selection put into a data object in the
// formats of the export plug-ins that write data objects and as a device-independent bitmap,
// the clipboard set with it, and data objects pasted through the import plug-in that reads them.
// Metafile pictures and enhanced metafiles, which no program of the desktop takes, are options
// kept in the record and ignored.
#include <algorithm>
#include <cstring>

#include "kba/engine_services.h"
#include "kba/orv_filters.h"
#include "kba/orv_plugin.h"
#include "kba/orv_selection.h"
#include "kba/vector/document/document_object.h"
#include "kba/vector/engine/filter_registry.h"
#include "kba/vector/objects/device_type.h"
#include "kba/vector/transport/document_part.h"
#include "kba/vector/transport/export_walks.h"
#include "kba/vector/transport/transport_core.h"
#include "kba/vector/transport/undo_step.h"
#include "kba/vector_clipboard.h"
#include "platform/com/com.h"
#include "platform/ui/dialog.h"
#include "platform/win/global_memory.h"

namespace {

constexpr uint32_t kClipboardOptionsSize = 36;
constexpr int64_t kUnitsPerInch = 25400;
// Above this many bytes of pixels the user is asked whether the bitmap should be made.
constexpr uint64_t kAskAbovePixelBytes = 1500000;
// The sides a bitmap on the clipboard may have; a larger selection is scaled down to them.
constexpr int64_t kMostBitmapSide = 65535;
constexpr uint16_t kLargeBitmapQuestion = 2197;
constexpr uint32_t kSelectedObjectBounds = 256;

// The options record's fields after its size.
struct ClipboardChoices {
  bool native, layers, bitmap;
  uint32_t resolution;
};

HRESULT ChoicesOf(const void* given, ClipboardChoices* choices) {
  tagKVDCLIPBOARDOPTIONS options{};
  const auto* record = static_cast<const tagKVDCLIPBOARDOPTIONS*>(given);
  if (record && record->size == kClipboardOptionsSize) {
    options = *record;
  } else {
    options.size = kClipboardOptionsSize;
    if (const HRESULT got = KvdGetClipboardOptions(&options); FAILED(got)) return got;
  }
  *choices = {options.from_dialog != 0, options.values[0] != 0, options.values[4] != 0, options.values[5]};
  return S_OK;
}

}  // namespace

// A bitmap's sides for a selection's bounds at the resolution, computed in 64 bits and scaled
// down, keeping the proportions, when a side would pass 65535 pixels.
SIZE KvdClipboardBitmapSides(const RECT& bounds, uint32_t resolution) {
  int64_t width = (static_cast<int64_t>(bounds.right) - bounds.left) * resolution / kUnitsPerInch;
  int64_t height = (static_cast<int64_t>(bounds.bottom) - bounds.top) * resolution / kUnitsPerInch;
  const int64_t longest = std::max(width, height);
  if (longest > kMostBitmapSide) {
    width = width * kMostBitmapSide / longest;
    height = height * kMostBitmapSide / longest;
  }
  return SIZE{static_cast<LONG>(std::max<int64_t>(width, 0)), static_cast<LONG>(std::max<int64_t>(height, 0))};
}

HRESULT CTransportCore::SelectionPage(int32_t* page, RECT* bounds) {
  IOrvDocument& document = aggregate_->Document();
  auto selection = KvdDocumentPart(&IOrvDocument::GetSelection, document);
  const tagSELECTIONINFO* info = nullptr;
  if (!selection || FAILED(selection->GetInfo(&info)) || !info) return E_UNEXPECTED;
  *page = info->page;
  return bounds ? document.GetPageBounds(info->page, kSelectedObjectBounds, bounds, nullptr, nullptr) : S_OK;
}

HRESULT CTransportCore::PutNativeFormats(IDataObject* data) {
  IOrvEnumFilter* filters = nullptr;
  if (const HRESULT made = KvdEnumFilters(kSelectDataObjectWriters, nullptr, &filters, nullptr); FAILED(made)) {
    return made;
  }
  IOrvDocument& document = aggregate_->Document();
  int32_t page = 1;
  if (FAILED(SelectionPage(&page, nullptr)) || page < 1) page = 1;
  RECT extent{};
  document.GetPageBounds(page, 0, &extent, nullptr, nullptr);
  const SIZE pages[2] = {SIZE{0, 0}, SIZE{extent.right - extent.left, extent.bottom - extent.top}};
  GUID plugin{};
  uint32_t fetched = 0;
  // A plug-in that fails leaves the others their turn.
  while (filters->Next(1, &plugin, &fetched) == S_OK && fetched == 1) {
    void* opened = nullptr;
    if (FAILED(OpenExportData(plugin, 0, data, nullptr, &opened, 2, pages, 0))) continue;
    auto* context = static_cast<ExportContext*>(opened);
    CKWDoc* content = aggregate_->Data();
    const HRESULT sent =
        content ? KvdExportPageWalk(this, ExportChannel(context), document, *content, false) : E_UNEXPECTED;
    CloseExportAfter(context, 0, sent);
  }
  filters->Release();
  return S_OK;
}

HRESULT CTransportCore::PutBitmap(IDataObject* data, uint32_t resolution) {
  int32_t page = 0;
  RECT bounds{};
  if (const HRESULT found = SelectionPage(&page, &bounds); found != S_OK) return found;
  const SIZE sides = KvdClipboardBitmapSides(bounds, resolution);
  const uint64_t pixel_bytes = static_cast<uint64_t>(sides.cx) * static_cast<uint64_t>(sides.cy) * 3;
  // Whatever the host, a No makes no bitmap.
  if (pixel_bytes > kAskAbovePixelBytes &&
      KvdMessageBox(nullptr, kLargeBitmapQuestion, MB_YESNO | MB_ICONQUESTION, 0) != IDYES) {
    return S_FALSE;
  }
  const LONG width = sides.cx + 1, height = sides.cy + 1;
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
  const size_t size = sizeof(BITMAPINFOHEADER) + stride * static_cast<size_t>(height);
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!medium.hGlobal) return E_OUTOFMEMORY;
  auto* block = static_cast<uint8_t*>(GlobalLock(medium.hGlobal));
  *reinterpret_cast<BITMAPINFOHEADER*>(block) =
      BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  std::memset(block + sizeof(BITMAPINFOHEADER), 0xFF, size - sizeof(BITMAPINFOHEADER));
  const RECT client{0, 0, sides.cx, sides.cy};
  const tagDEVICETYPE device{kOutputBitmap, 1, kDeviceNoClipNeeded, 0x20004};
  HRESULT result = aggregate_->Document().RenderPageToBitmap(block, nullptr, &client, page, &bounds, nullptr, nullptr,
                                                            &device, 0, 0, nullptr, 0, nullptr);
  GlobalUnlock(medium.hGlobal);
  if (SUCCEEDED(result)) {
    FORMATETC format{CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    result = data->SetData(&format, &medium, TRUE);
  }
  if (FAILED(result)) GlobalFree(medium.hGlobal);
  return result;
}

HRESULT CTransportCore::CreateDataObject(IDataObject** data, const void* options, intptr_t) {
  if (!data) return E_INVALIDARG;
  if (options && static_cast<const tagKVDCLIPBOARDOPTIONS*>(options)->size != kClipboardOptionsSize) {
    return E_INVALIDARG;
  }
  ClipboardChoices choices{};
  if (const HRESULT read = ChoicesOf(options, &choices); FAILED(read)) return read;
  if (const HRESULT refreshed = aggregate_->Document().RefreshTools(); FAILED(refreshed)) return refreshed;
  IDataObject* target = nullptr;
  if (*data) {
    if (FAILED((*data)->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&target)))) return E_INVALIDARG;
  } else if (const HRESULT made = KvdCreateDataObject(&target); FAILED(made)) {
    return made;
  }
  HRESULT result = choices.native ? PutNativeFormats(target) : S_OK;
  if (SUCCEEDED(result) && choices.bitmap) result = PutBitmap(target, choices.resolution);
  if (FAILED(result)) {
    target->Release();
    return result;
  }
  if (*data) {
    target->Release();
  } else {
    *data = target;
  }
  return S_OK;
}

HRESULT CTransportCore::CopyToClipboard(const void* options, intptr_t reserved) {
  IDataObject* data = nullptr;
  HRESULT result = CreateDataObject(&data, options, reserved);
  if (FAILED(result)) return result;
  result = OleSetClipboard(data);
  data->Release();
  return FAILED(result) ? result : S_OK;
}

HRESULT CTransportCore::CanPaste(IDataObject* data, intptr_t) {
  if (!data) return E_INVALIDARG;
  aggregate_->Document().RefreshTools();
  GUID plugin{};
  const HRESULT found = KvdFindDataObjectFilter(data, &plugin, nullptr, nullptr);
  return FAILED(found) ? found : (found == S_OK ? S_OK : S_FALSE);
}

HRESULT CTransportCore::ImportData(IDataObject* data, uint32_t flags, const void* options,
                                   const std::function<void(void* import, bool layers)>& prepare) {
  ClipboardChoices choices{};
  if (const HRESULT read = ChoicesOf(options, &choices); FAILED(read)) return read;
  // One step, whatever becomes of the import.
  const KvdUndoStep step(&aggregate_->Document());
  void* opened = nullptr;
  const HRESULT result = OpenImportData(0, data, nullptr, &opened, flags);
  if (result != S_OK) return FAILED(result) ? result : E_FAIL;
  prepare(opened, choices.layers);
  return PlaceImport(opened, nullptr, nullptr, nullptr, 0);
}

HRESULT CTransportCore::PasteData(int32_t page, int32_t layer, IDataObject* data, uint32_t flags,
                                  const void* options) {
  if (!data) return E_INVALIDARG;
  return ImportData(data, flags, options,
                    [&](void* import, bool layers) { PrepareCentredImport(import, page, layer, layers); });
}

// A drop is a paste aimed through the view: onto the page it shows, at the point in its pixels
// (without one, at the corner of what it shows), into the current layer, as one undo step.
HRESULT CTransportCore::DropData(IOrvView* view, IDataObject* data, const POINT* point, uint32_t flags,
                                 const void* options) {
  if (!view || !data) return E_INVALIDARG;
  return ImportData(data, flags, options,
                    [&](void* import, bool layers) { PrepareDroppedImport(import, view, point, layers); });
}
