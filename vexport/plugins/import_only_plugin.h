// SPDX-License-Identifier: GPL-3.0-or-later
// What the pack's plug-ins that only import share: every export operation answers E_NOTIMPL,
// no import option is known, and the source has one page without a page table.
#pragma once

#include <cstdint>

#include "kba/orv_plugin.h"
#include "kba/orv_unknown.h"
#include "vexport/plugins/plugin_server.h"

namespace vexport {

class CImportOnlyPlugin : public COrvUnknown<IOrvIEPlugin, IID_IOrvIEPlugin>, CModuleObject {
 public:
  HRESULT BeginExport(IOrvTransportCore*, IUnknown*, tagORVIESOURCE*, uint32_t, const SIZE*, uint32_t*,
                      uint64_t*) override {
    return E_NOTIMPL;
  }
  HRESULT PrepareExport(intptr_t, uint32_t, uint64_t) override { return E_NOTIMPL; }
  HRESULT GetExportSide(IOrvTransportSide**, uint32_t, uint64_t) override { return E_NOTIMPL; }
  HRESULT FinishExport(uint32_t, uint64_t) override { return E_NOTIMPL; }
  HRESULT AbortExport(uint32_t, uint64_t) override { return E_NOTIMPL; }
  HRESULT SetImportOption(uint32_t, intptr_t, uint32_t, uint64_t) override { return S_FALSE; }
  HRESULT GetSourcePages(void** pages, uint32_t* count) override {
    if (!pages || !count) return E_INVALIDARG;
    *pages = nullptr;
    *count = 1;
    return S_OK;
  }
};

}  // namespace vexport
