// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's drop source and its drag with the drag image.
#include <new>

#include "kba/drag_drop.h"
#include "kba/media/clipboard_formats.h"
#include "kba/media/drag_image.h"
#include "kba/orv_unknown.h"
#include "platform/gdi/objects.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace Kda {

// The button that was down when the drag started drags, the other one cancels; with neither
// down, the first question drops.
class CDropSource : public COrvUnknown<IDropSource, IID_IDropSource> {
 public:
  CDropSource() {
    if (GetKeyState(VK_LBUTTON) & 0x8000) {
      drag_ = MK_LBUTTON;
      cancel_ = MK_RBUTTON;
    } else if (GetKeyState(VK_RBUTTON) & 0x8000) {
      drag_ = MK_RBUTTON;
      cancel_ = MK_LBUTTON;
    }
  }
  HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) override {
    if (escapePressed || (keyState & cancel_) != 0) {
      dropAllowed_ = false;
      return DRAGDROP_S_CANCEL;
    }
    if (drag_ != 0 && (keyState & drag_) != 0) return S_OK;
    return dropAllowed_ ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
  }
  HRESULT GiveFeedback(DWORD) override { return dropAllowed_ ? DRAGDROP_S_USEDEFAULTCURSORS : S_OK; }

 private:
  DWORD drag_ = 0;
  DWORD cancel_ = 0;
  bool dropAllowed_ = true;
};

HRESULT DoDragDrop(tagKdaContext* context, HWND window, IDataObject* data, DWORD allowed, DWORD* effect,
                   BOOL useDragImage, COLORREF highlight) {
  const KdaClipboardFormats& formats = KdaFormats();
  if (useDragImage) {
    kp::ComPtr<IDragSourceHelper> helper;
    if (SUCCEEDED(CreateDragSourceHelper(helper.Put()))) {
      SHDRAGIMAGE image{};
      if (KdaMakeDragImage(context, data, highlight, &image)) {
        helper->InitializeFromBitmap(&image, data);
        DeleteObject(image.hbmpDragImage);
      } else if (window) {
        POINT origin{0, 0};
        helper->InitializeFromWindow(window, &origin, data);
      }
    }
    // The shell's own drag loop does not exist here: the own drop source runs the drag.
    DataObj_SetDWORD(data, formats.dragImageMarker, 0);
  }
  IDropSource* source = new (std::nothrow) CDropSource();
  if (!source) return E_OUTOFMEMORY;
  source->AddRef();
  DWORD performed = DROPEFFECT_NONE;
  const HRESULT hr = ::DoDragDrop(data, source, allowed, &performed);
  source->Release();
  if (effect) *effect = performed;
  return hr;
}

}  // namespace Kda
