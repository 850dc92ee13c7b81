// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the readers of clipboard pictures: the editor's header, pixel and
// alpha blocks cut from the input at a length its first two bytes give, and the whole input
// as a packed bitmap. A picture given must fit its sides' limit and must not hold more pixels
// than its bytes could carry (one pixel per bit at the least).
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>

#include "kba/runtime.h"
#include "klu/editor/clipboard_blocks.h"

namespace {

void Check(HIMAGE image, size_t size) {
  if (!image) return;
  const int64_t width = KIMWidth(image);
  const int64_t height = KIMHeight(image);
  if (width < 1 || height < 1 || width > editor_clipboard::kMaxSide || height > editor_clipboard::kMaxSide ||
      static_cast<uint64_t>(width * height) > 8 * static_cast<uint64_t>(size)) {
    std::abort();
  }
  KIMDeleteImage(image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (KbaInit(), true);
  (void)started;
  Check(editor_clipboard::ImageFromDib(data, size), size);
  if (size < 2 + editor_clipboard::kHeaderSize) return 0;
  const uint8_t* header = data + 2;
  const uint8_t* rest = header + editor_clipboard::kHeaderSize;
  const size_t left = size - 2 - editor_clipboard::kHeaderSize;
  const size_t pixels = std::min<size_t>(left, static_cast<size_t>(data[0] | data[1] << 8));
  Check(editor_clipboard::ImageFromEditorBlocks(header, editor_clipboard::kHeaderSize, rest, pixels, rest + pixels,
                                                left - pixels),
        size);
  return 0;
}
