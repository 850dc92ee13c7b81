// SPDX-License-Identifier: GPL-3.0-or-later
// The choice of a view window's surface and the colours the surfaces take from the options.
#include "klu/editor/drawing_backends.h"

#include <memory>

#include "kba/opengl_support.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"

SIrSurfaceColours CurrentSurfaceColours() {
  SIrSurfaceColours colours;
  const CKluCoordinator* options = GetCoordinator();
  if (!options) return colours;
  colours.background = options->GetEditorBkColor();
  colours.checkerCell = options->GetTranspGrid();
  options->GetTranspColors(&colours.checker1, &colours.checker2);
  return colours;
}

HRESULT CreateViewSurface(HWND hwnd, IrSurfaceDevice** surface) {
  if (!surface) return E_INVALIDARG;
  *surface = nullptr;
  if (!hwnd) return E_INVALIDARG;
  const SIrSurfaceColours colours = CurrentSurfaceColours();
  const CKluCoordinator* options = GetCoordinator();
  // The option is asked first: the availability test starts the graphics check program.
  if (options && options->GetOpenGlSupport() && Kba::IsOpenGLSupportAvailable()) {
    const bool ten_bits = options->GetOpenGl10BitColorSupport() && Kba::Is10BitColorSupportAvailable();
    std::unique_ptr<IrSurfaceDevice> opengl(CreateOpenGlSurface(colours, ten_bits));
    if (opengl && SUCCEEDED(opengl->Attach(hwnd))) {
      *surface = opengl.release();
      return S_OK;
    }
  }
  std::unique_ptr<IrSurfaceDevice> gdi(CreateGdiSurface(colours));
  if (!gdi) return E_OUTOFMEMORY;
  if (const HRESULT attached = gdi->Attach(hwnd); FAILED(attached)) return attached;
  *surface = gdi.release();
  return S_OK;
}
