// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as an enhanced metafile: a handle is made only of a sound file, which
// then plays onto a small bitmap, record by record, without reading past any record's data.
#include <cstddef>
#include <cstdint>

#include "platform/gdi/dc.h"
#include "platform/gdi/metafile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(size), data);
  if (!metafile) return 0;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 64, 64);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT rect{0, 0, 64, 64};
  PlayEnhMetaFile(dc, metafile, &rect);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  DeleteEnhMetaFile(metafile);
  return 0;
}
