// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/overlay_base.h"

#include "klu/editor/view_renderer.h"

// Passes an overlay's requests on to its renderer, which keeps the lists and does the drawing. The
// listed bits are stripped from the given flags, so a new overlay starts out hidden whatever its
// creator passes. Without a renderer, a request that needs one returns E_UNEXPECTED.
IroBase::IroBase(IrViewRenderer* renderer, uint32_t flags) : flags_(flags & ~kIroListed), renderer_(renderer) {
  AddRef();
}

HRESULT IroBase::GetBounds(RECT*) { return E_NOTIMPL; }

HRESULT IroBase::ApplyUpdate(void*, IrDrawContext*, const RECT*) { return E_NOTIMPL; }

int IroBase::Depth() const {
  // The depth sits in bits 24 to 27: flags of 0x03000001 give 3, and 0x00000001 gives 0, which is
  // read as 8.
  const int depth = static_cast<int>((flags_ & kIroDepthMask) >> kIroDepthShift);
  return depth == 0 ? 8 : depth;
}

HRESULT IroBase::Show() {
  if (IsListed()) return S_OK;
  return renderer_ ? renderer_->AddOverlay(this, true) : E_UNEXPECTED;
}

HRESULT IroBase::Hide() {
  if (!IsListed()) return S_OK;
  return renderer_ ? renderer_->RemoveOverlay(this, true) : E_UNEXPECTED;
}

HRESULT IroBase::Update(void* change) { return renderer_ ? renderer_->UpdateOverlay(this, change) : E_UNEXPECTED; }

HRESULT IroBase::BeginMask() {
  IrSurfaceDevice* surface = renderer_ ? renderer_->Surface() : nullptr;
  return surface ? surface->BeginMask() : E_UNEXPECTED;
}

HRESULT IroBase::EndMask() {
  IrSurfaceDevice* surface = renderer_ ? renderer_->Surface() : nullptr;
  return surface ? surface->EndMask() : E_UNEXPECTED;
}

HRESULT ReleaseOverlay(IroBase* overlay) {
  if (!overlay) return E_INVALIDARG;
  HRESULT result = S_OK;
  if (overlay->IsListed() && overlay->Renderer()) result = overlay->Renderer()->RemoveOverlay(overlay, false);
  // The reference is released last, so the overlay stays alive while the renderer removes it, and
  // it is released even when the removal fails.
  overlay->Release();
  return result;
}
