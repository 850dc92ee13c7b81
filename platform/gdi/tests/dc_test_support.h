// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the device-context tests: memory DCs over DIB sections whose pixels a test
// reads and writes directly.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/tests/gdi_test_support.h"
#include "platform/win/errors.h"

namespace kelvo::test {

struct DcDeleter {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
using OwnedDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;

// A memory DC with a DIB section selected; the section is deleted after the DC.
struct DibCanvas {
  OwnedGdiObject<HBITMAP> bitmap;
  OwnedDc dc;
  void* bits = nullptr;

  uint32_t* Pixels32() const { return static_cast<uint32_t*>(bits); }
};

inline DibCanvas MakeCanvas(const PackedDib& info) {
  DibCanvas canvas;
  canvas.bitmap = MakeDib(info, &canvas.bits);
  canvas.dc.reset(CreateCompatibleDC(nullptr));
  SelectObject(canvas.dc.get(), canvas.bitmap.get());
  return canvas;
}

// A top-down 32-bit canvas filled with `fill`.
inline DibCanvas MakeCanvas32(LONG width, LONG height, uint32_t fill = 0) {
  DibCanvas canvas = MakeCanvas(PackedDib(InfoHeader(width, -height, 32)));
  std::fill_n(canvas.Pixels32(), width * height, fill);
  return canvas;
}

}  // namespace kelvo::test
