// SPDX-License-Identifier: GPL-3.0-or-later
// The editor view's drawing surfaces: everything the view shows (the zoomed image's tiles, the
// background around them, the selection outline and the tools' overlays) is drawn through a
// surface of one view window and the draw contexts it hands out. Two kinds exist: a GDI
// surface with a back buffer, a one-bit mask and XOR drawing on the window, and an OpenGL
// surface that draws every frame whole from textures kept per tile.
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "kba/orv_unknown.h"
#include "kba/tie_buffer_types.h"
#include "platform/com/unknown.h"
#include "platform/gdi/dc.h"
#include "platform/ui/opengl.h"
#include "platform/win/types.h"

class ITIETiled;

// A reference-counted draw context: what an overlay draws with, in client pixels of the view.
class IrDrawContext : public IUnknown {
 public:
  virtual ~IrDrawContext() = default;
  // One of the eight pen and fill styles (0 draws nothing); the current style again does nothing.
  virtual HRESULT SetStyle(int style) = 0;
  // The end point is not drawn.
  virtual HRESULT DrawLine(int x1, int y1, int x2, int y2) = 0;
  virtual HRESULT DrawPolyline(const POINT* points, int count) = 0;
  // Outline with inclusive corners.
  virtual HRESULT DrawRectangle(int left, int top, int right, int bottom) = 0;
  virtual HRESULT DrawEllipse(int left, int top, int right, int bottom) = 0;
  // A small square on the point.
  virtual HRESULT DrawHandle(int x, int y) = 0;
  // The moving diagonal-stripe hatch wherever the one-bit mask is set.
  virtual HRESULT DrawMaskHatch(int x, int y, int width, int height, HDC maskDC, const void* maskBits,
                                const void* maskKey, int srcX, int srcY, int maskWidth, int maskHeight,
                                int maskOriginX, int maskOriginY, int phaseX, int phaseY) = 0;
  // colour × opacity + pixel × (1 − opacity), opacity clamped to 0..1.
  virtual HRESULT FillRectAlpha(int x, int y, int width, int height, COLORREF colour, float opacity) = 0;
  // Frame `frame` of a strip of equally wide frames, over what lies below by the strip's
  // transparency image.
  virtual HRESULT DrawImageFrame(HIMAGE strip, int frame, int x, int y, int frameWidth, int frameHeight) = 0;
};

// The counting base of the draw contexts: IUnknown only, the last Release deletes.
using IrDrawContextBase = COrvUnknown<IrDrawContext, IID_IUnknown>;

// The colours the surfaces paint with besides the image: the background around the image and
// the two colours and the cell size of the transparency checkerboard.
struct SIrSurfaceColours {
  COLORREF background = 0x737373;
  int checkerCell = 8;
  COLORREF checker1 = 0xC0C0C0;
  COLORREF checker2 = 0xFFFFFF;
};
// The colours of the application's options, or the defaults without a coordinator.
SIrSurfaceColours CurrentSurfaceColours();

// The drawing surface of one view window. Not reference counted: the owner calls Detach and
// then deletes it.
class IrSurfaceDevice {
 public:
  virtual ~IrSurfaceDevice() = default;
  virtual bool IsAccelerated() = 0;
  virtual HRESULT GetDisplayBufferTypes(CTIEImageBufferTypes& types) = 0;
  virtual bool SupportsXorOverlays() = 0;
  virtual HRESULT Attach(HWND hwnd) = 0;
  virtual HRESULT Detach() = 0;
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  virtual HRESULT Resize(int width, int height, int* redrawAll) = 0;
  virtual HRESULT BeginFrame(IrDrawContext** buffer, int* resetTiles) = 0;
  virtual HRESULT ClearBackground() = 0;
  // Everything outside the inclusive image rectangle.
  virtual HRESULT ClearOutside(const RECT& image) = 0;
  virtual HRESULT DrawImageTile(const RECT& dest, ITIETiled* image, ITIETiled* alpha, int tileX, int tileY,
                                bool tileChanged, uint64_t* textureCache) = 0;
  // Releases the buffer context and shows the inclusive update rectangle (OpenGL: the frame).
  virtual HRESULT EndFrame(const RECT& update, IrDrawContext* buffer) = 0;
  virtual HRESULT DeleteTileCache(uint64_t texture) = 0;
  virtual HRESULT GetWindowContext(IrDrawContext** context) = 0;
  virtual HRESULT GetXorContext(IrDrawContext** context, HRGN clip) = 0;
  virtual HRESULT ClearMask() = 0;
  virtual bool IsMaskActive() = 0;
  virtual HRESULT BeginMask() = 0;
  virtual HRESULT EndMask() = 0;
  virtual HRESULT GetMaskContext(IrDrawContext** context) = 0;
};

// The pattern of the selection hatch, one byte a row, top row first: stripes four pixels wide.
inline constexpr uint8_t kIrHatchRows[8] = {0xF0, 0xE1, 0xC3, 0x87, 0x0F, 0x1E, 0x3C, 0x78};

// A new unattached GDI surface, or an OpenGL one (null when it cannot be made).
IrSurfaceDevice* CreateGdiSurface(const SIrSurfaceColours& colours);
IrSurfaceDevice* CreateOpenGlSurface(const SIrSurfaceColours& colours, bool tenBitColour);

// Chooses and attaches the surface for a view window: OpenGL when the options ask for it and
// OpenGL is usable and the context can be made, else GDI. E_INVALIDARG for a null window,
// E_OUTOFMEMORY when no surface can be made, else the GDI surface's Attach error.
HRESULT CreateViewSurface(HWND hwnd, IrSurfaceDevice** surface);
