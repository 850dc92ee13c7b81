// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as a Windows metafile: a sound one plays onto a small bitmap and
// converts into an enhanced metafile, which must itself be sound and play.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/gdi/dc.h"
#include "platform/gdi/metafile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HMETAFILE windows = SetMetaFileBitsEx(static_cast<UINT>(size), data);
  if (!windows) return 0;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 64, 64);
  HGDIOBJ old = SelectObject(dc, bitmap);
  PlayMetaFile(dc, windows);
  HENHMETAFILE enhanced = SetWinMetaFileBits(static_cast<UINT>(size), data, nullptr, nullptr);
  if (!enhanced) std::abort();  // the conversion of a sound metafile is sound
  const RECT rect{0, 0, 64, 64};
  PlayEnhMetaFile(dc, enhanced, &rect);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  DeleteEnhMetaFile(enhanced);
  DeleteMetaFile(windows);
  return 0;
}
