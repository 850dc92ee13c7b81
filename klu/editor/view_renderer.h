// SPDX-License-Identifier: GPL-3.0-or-later
// The editor view's renderer: between the view window and its drawing surface it keeps the
// displayed document, a grid of the tiles of the document's zoomed image with where each lies
// on the screen and whether it must be drawn again, and the overlays drawn over the image. It
// draws only what is dirty, and answers the document's notices about its zoomed image.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "kba/tie_document.h"
#include "klu/editor/drawing_backends.h"
#include "klu/editor/overlay_base.h"
#include "platform/win/types.h"

// Tile and margin states (low 4 bits of their flags).
enum : int {
  kIrStateHidden = 0,     // not visible, never drawn
  kIrStateDirty = 1,      // must be drawn
  kIrStateDrawn = 2,      // drawn, frame overlays not yet over it
  kIrStateCovered = 15,   // drawn and covered by the frame overlays
};

struct IrTile {
  int imageVersion = 0;
  int alphaVersion = 0;
  RECT screen{};
  int flags = 0;
  uint64_t surfaceCache = 0;

  int State() const { return flags & 0xF; }
  void SetState(int state) { flags = (flags & ~0xF) | state; }
};

struct IrTileGrid {
  CTIEDocument* document = nullptr;
  SIZE documentSize{};
  RECT imageRect{};
  RECT clientRect{};
  int columns = 0;
  int rows = 0;
  int tileWidth = 0;
  int tileHeight = 0;
  ITIETiled* image = nullptr;
  ITIETiled* alpha = nullptr;
  std::vector<IrTile> tiles;
  int margins = 0;

  int MarginState() const { return margins & 0xF; }
  void SetMarginState(int state) { margins = (margins & ~0xF) | state; }
};

class IrViewRenderer {
 public:
  IrViewRenderer() = default;
  ~IrViewRenderer();
  IrViewRenderer(const IrViewRenderer&) = delete;
  IrViewRenderer& operator=(const IrViewRenderer&) = delete;

  // Binds to the view window and makes its surface (OpenGL when enabled and usable, else GDI).
  HRESULT Attach(HWND hwnd);
  // The same with a surface the caller made (the renderer owns it from here, also on failure).
  HRESULT AttachSurface(HWND hwnd, IrSurfaceDevice* surface);
  HRESULT Detach();

  HRESULT SetDocument(CTIEDocument* document, const RECT& imageRect, const RECT& clientRect);
  HRESULT OnZoomedImageReady(SIZE documentSize, CTIEDocument* document, const RECT& imageRect,
                             const RECT& clientRect);
  // Draws one frame.
  HRESULT Paint(const RECT& update, HRGN updateRegion);
  HRESULT AnimationTick();
  HRESULT MarkAllDirty();
  // 1 without a grid; the caller invalidates the window itself.
  HRESULT MarkRectDirty(const RECT& rect);

  // Document notices.
  void ReleaseDocument();
  void QueryChangedArea(STIELayersUpdating* record);
  // On the engine's workers: touches only the counter.
  void CountPendingUpdate() { pending_.fetch_add(1, std::memory_order_acq_rel); }
  void FlushPendingUpdates();
  int PendingUpdates() const { return pending_.load(std::memory_order_acquire); }

  // Overlays.
  HRESULT AddOverlay(IroBase* overlay, bool noRepaint);
  HRESULT RemoveOverlay(IroBase* overlay, bool noRepaint);
  HRESULT UpdateOverlay(IroBase* overlay, void* change);
  HRESULT InvalidateOverlay(IroBase* overlay, int state, bool noRepaint);

  // The visible part of the zoomed image; E_INVALIDARG for an empty rectangle or document.
  static HRESULT MapToZoomedImage(const RECT& imageRect, const RECT& clientRect, SIZE documentSize, RECT* visible,
                                  RECT* zoomed);
  // Adds a rectangle to the front of a list, merged with the first one while they touch.
  static void AddRect(std::vector<RECT>& list, RECT rect);

  HWND Window() const { return window_; }
  IrSurfaceDevice* Surface() const { return surface_.get(); }
  CTIEDocument* Document() const { return document_; }
  const IrTileGrid* Grid() const { return grid_.get(); }

 private:
  struct GridDeleter {
    IrViewRenderer* owner;
    void operator()(IrTileGrid* grid) const { owner->FreeGrid(grid); }
  };
  using GridPtr = std::unique_ptr<IrTileGrid, GridDeleter>;

  HRESULT SetGeometry(SIZE documentSize, const RECT& imageRect, const RECT& clientRect);
  HRESULT Rebuild(CTIEDocument* document, SIZE documentSize, const RECT& imageRect, const RECT& clientRect);
  HRESULT UpdateDisplay(SIZE documentSize, const RECT& imageRect, const RECT& clientRect);
  bool TryReuseGrid(SIZE documentSize, const RECT& imageRect, const RECT& clientRect);
  HRESULT CreateGrid(SIZE documentSize, const RECT& imageRect, const RECT& clientRect, GridPtr* created);
  HRESULT UpdateGridGeometry(IrTileGrid& grid);
  HRESULT MarkDirty(IrTileGrid* grid, const RECT& rect, int state);
  HRESULT UpdateMargins(IrTileGrid& grid, int reset);
  HRESULT UpdateTile(IrTileGrid& grid, int index, int reset);
  void FreeGrid(IrTileGrid* grid);
  void DropDocument();
  RECT OverlayBounds(IroBase* overlay) const;
  RECT ClientRect() const;
  void InvalidateNow(const RECT* rect);
  void DrawFrameOverlays(IrDrawContext* buffer, const std::vector<RECT>& margins, const std::vector<RECT>& tiles);
  void CollectCoveredRects(std::vector<RECT>& margins, std::vector<RECT>& tiles);
  static void ReleaseList(std::list<IroBase*>& list);
  std::list<IroBase*>& ListOf(IroBase* overlay) { return overlay->Kind() == kIroKindFrame ? frame_ : floating_; }

  HWND window_ = nullptr;
  std::unique_ptr<IrSurfaceDevice> surface_;
  CTIEDocument* document_ = nullptr;
  GridPtr grid_{nullptr, GridDeleter{this}};
  std::list<IroBase*> floating_;
  std::list<IroBase*> frame_;
  std::atomic<int32_t> pending_{0};
};
