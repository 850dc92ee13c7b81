// SPDX-License-Identifier: GPL-3.0-or-later
// The import plug-in of raster images: a file any of the bitmap library's readers takes, or the
// device-independent bitmap of a data object, placed as one bitmap object over its bitmap style.
#pragma once

#include <cstdint>
#include <string>

#include "kba/kim.h"
#include "vexport/plugins/import_only_plugin.h"

namespace vexport {

// Package units per pixel of an image placed at its natural size.
constexpr int32_t kUnitsPerImagePixel = 264;

// One import: the image until it is handed over, and the file's name (empty for a data object).
struct BmpImport {
  HIMAGE image = 0;
  std::wstring path;
  ~BmpImport();
};

class CIEBmpPlugin final : public CImportOnlyPlugin {
 public:
  // A file (kind 1) or a data object offering CF_DIB (kind 3); E_FAIL when no image results.
  HRESULT BeginImport(IUnknown* document, IUnknown* progress, tagORVIESOURCE* source, uint32_t flags,
                      uint32_t* state, uint64_t* job) override;
  HRESULT PrepareImport(intptr_t, uint32_t, uint64_t job) override { return job ? S_OK : E_INVALIDARG; }
  // The bitmap style, then the bitmap object over the insertion rectangle: a point gives the
  // image's natural size from that point.
  HRESULT RunImport(IOrvTransportCore* core, void* channel, const RECT* insertion, void* import,
                    const SIZE* default_extent, uint32_t state, uint64_t job) override;
  HRESULT EndImport(uint32_t state, uint64_t job) override;
};

}  // namespace vexport
