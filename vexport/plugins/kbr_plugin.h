// SPDX-License-Identifier: GPL-3.0-or-later
// The import plug-in of KBR1X drawings: the drawing is read whole, then sent layer by layer as
// run-time transport records into the caller's channel, every object preceded by the styles it
// refers to. It builds no object of the pack's own document.
#pragma once

#include <cstdint>

#include "kba/orv_plugin.h"
#include "kba/orv_unknown.h"
#include "vexport/plugins/kbr_reader.h"
#include "vexport/plugins/plugin_server.h"

namespace vexport {

// Record types the import sends.
enum KbrRecordType : uint32_t {
  kKbrSendBitmapStyle = 14,
  kKbrSendLayerBegin = 36,
  kKbrSendLayerEnd = 37,
  kKbrSendRectangle = 50,
  kKbrSendEllipse = 51,
  kKbrSendStar = 53,
  kKbrSendCurve = 54,
  kKbrSendBitmap = 55,
  kKbrSendMetafile = 57,
};

// One import: the source's name and what the reading keeps.
struct KbrImport {
  std::wstring path;
  IOrvProgress* progress = nullptr;  // one reference, or null
  KbrImportContext context;
  ~KbrImport();
};

// Sends the context's sheet into the channel of the core: each layer between its begin and end
// records, its objects in file order.
void KbrSendSheet(KbrImportContext& context, IOrvTransportCore* core, void* channel);

class CIEKbrPlugin final : public COrvUnknown<IOrvIEPlugin, IID_IOrvIEPlugin>, CModuleObject {
 public:
  HRESULT BeginExport(IOrvTransportCore*, IUnknown*, tagORVIESOURCE*, uint32_t, const SIZE*, uint32_t*,
                      uint64_t*) override {
    return E_NOTIMPL;
  }
  HRESULT PrepareExport(intptr_t, uint32_t, uint64_t) override { return E_NOTIMPL; }
  HRESULT GetExportSide(IOrvTransportSide**, uint32_t, uint64_t) override { return E_NOTIMPL; }
  HRESULT FinishExport(uint32_t, uint64_t) override { return E_NOTIMPL; }
  HRESULT AbortExport(uint32_t, uint64_t) override { return E_NOTIMPL; }

  // A file source whose name passes the quick test; E_FAIL for any other file.
  HRESULT BeginImport(IUnknown* document, IUnknown* progress, tagORVIESOURCE* source, uint32_t flags,
                      uint32_t* state, uint64_t* job) override;
  HRESULT PrepareImport(intptr_t, uint32_t, uint64_t job) override { return job ? S_OK : E_INVALIDARG; }
  // One page.
  HRESULT GetSourcePages(void** pages, uint32_t* count) override;
  HRESULT SetImportOption(uint32_t, intptr_t, uint32_t, uint64_t) override { return S_FALSE; }
  // Reads the file and sends it; E_FAIL when it cannot be read.
  HRESULT RunImport(IOrvTransportCore* core, void* channel, const RECT* insertion, void* import,
                    const SIZE* default_extent, uint32_t state, uint64_t job) override;
  HRESULT EndImport(uint32_t state, uint64_t job) override;
};

}  // namespace vexport
