// SPDX-License-Identifier: GPL-3.0-or-later
// Putting an image on the clipboard as a packed DIB or as a DIB section.
#include "kba/kim/image_object.h"
#include "kba/kim_drawing.h"
#include "platform/gdi/objects.h"
#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"

namespace {

// Closes the clipboard when the scope ends, when it was opened.
class OpenedClipboard {
 public:
  explicit OpenedClipboard(HWND window) : opened_(OpenClipboard(window) != FALSE) {}
  ~OpenedClipboard() {
    if (opened_) CloseClipboard();
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;

  explicit operator bool() const { return opened_; }

 private:
  bool opened_;
};

bool PutPackedDib(HIMAGE image) {
  const HGLOBAL block = KIMGetGlobalBlock(image);
  if (!block) return false;
  if (SetClipboardData(CF_DIB, block)) return true;
  GlobalFree(block);
  return false;
}

// A full copy gives up its DIB section to the clipboard; 16- and 48-bit copies have none.
bool PutSection(HIMAGE image) {
  KimImageRef copy(KIMCreateImageFrom(image, 0));
  if (!copy || !KIMGetBitmap(copy.Get())) return false;
  const HBITMAP section = KIMDeleteImageDetach(copy.Detach());
  if (!section) return false;
  if (SetClipboardData(CF_BITMAP, section)) return true;
  DeleteObject(section);
  return false;
}

}  // namespace

int KIMCopyImageToClipboard(HWND window, HIMAGE image, UINT format, BOOL empty) {
  if (!image) return 0;
  try {
    const OpenedClipboard clipboard(window);
    if (!clipboard) return 0;
    if (empty) EmptyClipboard();
    switch (format) {
      case CF_DIB: return PutPackedDib(image) ? 1 : 0;
      case CF_BITMAP: return PutSection(image) ? 1 : 0;
      default: return 0;
    }
  } catch (...) {
    return 0;
  }
}
