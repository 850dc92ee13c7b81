// SPDX-License-Identifier: GPL-3.0-or-later
// The import plug-in of metafiles: a Windows metafile (with or without its placeable header) or
// an enhanced metafile read from a file, placed as one metafile object that the receiver
// replays into shapes.
#pragma once

#include <cstdint>

#include "platform/gdi/metafile.h"
#include "vexport/plugins/import_only_plugin.h"

namespace vexport {

enum WmfKind : uint32_t { kWindowsMetafile = 0, kEnhancedMetafile = 1 };

// One import: the metafile (owned until the receiver takes it), its box and units per inch.
// A placeable Windows metafile's box is its header's; one without that header has none (0);
// an enhanced metafile's is 0, frame width, 0, frame height and 2540 (0.01 mm).
struct WmfImport {
  uint32_t kind = kWindowsMetafile;
  HGDIOBJ metafile = nullptr;
  int32_t box[4] = {0, 0, 0, 0};
  int32_t units_per_inch = 0;
  ~WmfImport();
};

// The metafile of the file, tried as the kind its extension names first (".wmf" a Windows
// metafile, anything else an enhanced one), then as the other; false when neither reads.
bool WmfLoadFile(const wchar_t* path, WmfImport* import);

// The extent in package units of the import placed at a point: the enhanced frame, the Windows
// box x 20, or one inch square without a box; false when the enhanced header cannot be read.
bool WmfNaturalSize(const WmfImport& import, LONG* width, LONG* height);
// The enhanced metafile's frame in 0.01 mm (left, top, right, bottom); false when its header
// cannot be read.
bool WmfEnhancedFrame(HENHMETAFILE metafile, int32_t frame[4]);

class CIEWmfPlugin final : public CImportOnlyPlugin {
 public:
  // A file source; E_FAIL when it holds no metafile of either kind.
  HRESULT BeginImport(IUnknown* document, IUnknown* progress, tagORVIESOURCE* source, uint32_t flags,
                      uint32_t* state, uint64_t* job) override;
  HRESULT PrepareImport(intptr_t, uint32_t, uint64_t job) override { return job ? S_OK : E_INVALIDARG; }
  // The metafile object over the insertion rectangle: a point gives the natural size from that
  // point (the enhanced frame, the Windows box x 20, or one inch square without a box).
  HRESULT RunImport(IOrvTransportCore* core, void* channel, const RECT* insertion, void* import,
                    const SIZE* default_extent, uint32_t state, uint64_t job) override;
  HRESULT EndImport(uint32_t state, uint64_t job) override;
};

}  // namespace vexport
