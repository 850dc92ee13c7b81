// SPDX-License-Identifier: GPL-3.0-or-later
// The import plug-in of dropped file lists: each file of the list is imported in turn through
// the caller's transport core, the first at the insertion rectangle and each next one moved
// by the default extent (one inch right and down when the caller gives one inch).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/ole.h"
#include "vexport/plugins/import_only_plugin.h"

namespace vexport {

// The names of a CF_HDROP block, whether they are stored wide or in the ANSI code page; none
// for a block that is no sound list.
std::vector<std::wstring> DroppedFileNames(const void* block, size_t size);

class CIEHDropPlugin final : public CImportOnlyPlugin {
 public:
  ~CIEHDropPlugin() override;
  // A data object source only. Keeps the data object and the progress object, hands out a null
  // job, and marks the import as placed by its files' own imports.
  HRESULT BeginImport(IUnknown* document, IUnknown* progress, tagORVIESOURCE* source, uint32_t flags,
                      uint32_t* state, uint64_t* job) override;
  // Keeps the caller's value, passed on with every file.
  HRESULT PrepareImport(intptr_t value, uint32_t state, uint64_t job) override;
  HRESULT RunImport(IOrvTransportCore* core, void* channel, const RECT* insertion, void* import,
                    const SIZE* default_extent, uint32_t state, uint64_t job) override;
  HRESULT EndImport(uint32_t, uint64_t) override { return S_OK; }

 private:
  IDataObject* data_ = nullptr;  // one reference
  IUnknown* progress_ = nullptr;  // one reference, or null
  intptr_t value_ = 0;
};

}  // namespace vexport
