// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/view_renderer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "kba/tie_tiles.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/ui/user.h"

namespace {

// Paints a document's zoomed image and its overlays into a window, redrawing the tiles marked for
// it. SetDocument and SetGeometry lead to a grid that places the visible tiles on screen; Paint
// draws dirty margins and tiles, then frame overlays, then floating ones. A tile goes from dirty
// to drawn when painted, and to covered once collected for the frame overlays. A surface must be
// attached before a document is set, and a grid with cached tiles must be freed while that surface
// exists. Rectangles are inclusive: {0,0,99,49} is 100 by 50 pixels.
int Width(const RECT& r) { return r.right - r.left + 1; }
int Height(const RECT& r) { return r.bottom - r.top + 1; }
// With inclusive edges, right == left is one pixel wide and not empty. An all-zero RECT is
// therefore a single pixel at the origin and cannot stand for no area.
bool IsEmpty(const RECT& r) { return r.right < r.left || r.bottom < r.top; }
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// Shared edge pixels count: 0..9 and 9..18 overlap, while 0..9 and 10..19 merely touch.
bool Overlap(const RECT& a, const RECT& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}
// Rectangles that do not meet give a result with right < left or bottom < top, which IsEmpty
// recognises, so test it before use.
RECT Intersection(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}
// Whether `outer` reaches outside `inner` on any side.
bool ReachesOutside(const RECT& outer, const RECT& inner) {
  return outer.left < inner.left || outer.top < inner.top || outer.right > inner.right || outer.bottom > inner.bottom;
}
// Rounded by adding 0.5 and cutting toward zero.
int RoundHalfUp(double value) { return static_cast<int>(value + 0.5); }

// The rectangles clipped to the surface, the empty ones left out.
std::vector<RECT> ClippedTo(const std::vector<RECT>& rects, const RECT& surface) {
  std::vector<RECT> clipped;
  for (const RECT& r : rects) {
    const RECT c = Intersection(r, surface);
    if (!IsEmpty(c)) clipped.push_back(c);
  }
  return clipped;
}

// Releases a context handed out by a surface when it goes out of scope.
class HeldContext {
 public:
  HeldContext() = default;
  ~HeldContext() {
    if (context_) context_->Release();
  }
  HeldContext(const HeldContext&) = delete;
  HeldContext& operator=(const HeldContext&) = delete;
  // Meant for the one call that fills the holder: a second context written through this address
  // would replace the first without releasing it. Paint also uses it to take the context out
  // again.
  IrDrawContext** Out() { return &context_; }
  IrDrawContext* Get() const { return context_; }

 private:
  IrDrawContext* context_ = nullptr;
};

}  // namespace

// The grid goes before the surface, because FreeGrid deletes the tile caches through surface_.
IrViewRenderer::~IrViewRenderer() {
  ReleaseList(floating_);
  ReleaseList(frame_);
  grid_.reset();
  if (document_) std::exchange(document_, nullptr)->Release();
  if (surface_ && window_) surface_->Detach();
}

// Gives back the reference AddOverlay took for each entry. The flag is cleared first, since
// Release may destroy the overlay.
void IrViewRenderer::ReleaseList(std::list<IroBase*>& list) {
  for (IroBase* overlay : list) {
    overlay->SetListed(false);
    overlay->Release();
  }
  list.clear();
}

HRESULT IrViewRenderer::Attach(HWND hwnd) {
  if (!hwnd) return E_INVALIDARG;
  // A renderer serves one window at a time; Detach must come before another attach.
  if (window_ || surface_) return E_UNEXPECTED;
  IrSurfaceDevice* surface = nullptr;
  if (const HRESULT made = CreateViewSurface(hwnd, &surface); FAILED(made)) return made;
  surface_.reset(surface);
  window_ = hwnd;
  return S_OK;
}

HRESULT IrViewRenderer::AttachSurface(HWND hwnd, IrSurfaceDevice* surface) {
  // Ownership is taken before anything is checked, so the surface is deleted on every failing
  // return and the caller must not free it.
  std::unique_ptr<IrSurfaceDevice> owned(surface);
  if (!hwnd || !surface) return E_INVALIDARG;
  if (window_ || surface_) return E_UNEXPECTED;
  if (const HRESULT attached = owned->Attach(hwnd); FAILED(attached)) return attached;
  surface_ = std::move(owned);
  window_ = hwnd;
  return S_OK;
}

HRESULT IrViewRenderer::Detach() {
  if (surface_) {
    // The surface's tile caches go with it.
    if (grid_) {
      // The cache ids are zeroed so that FreeGrid does not delete them again, and the visible
      // tiles become dirty so that a surface attached later draws them afresh. Hidden tiles stay
      // hidden until UpdateGridGeometry finds them in view. The document and the grid outlive the
      // surface.
      for (IrTile& tile : grid_->tiles) {
        surface_->DeleteTileCache(std::exchange(tile.surfaceCache, 0));
        if (tile.State() != kIrStateHidden) tile.SetState(kIrStateDirty);
      }
    }
    surface_->Detach();
    surface_.reset();
  }
  window_ = nullptr;
  return S_OK;
}

RECT IrViewRenderer::ClientRect() const {
  RECT client{};
  if (window_) GetClientRect(window_, &client);
  // GetClientRect gives exclusive right and bottom edges, so a client area of 800 by 600 becomes
  // {0,0,799,599}. Without a window the result is {0,0,-1,-1}, which counts as empty.
  return RECT{0, 0, client.right - client.left - 1, client.bottom - client.top - 1};
}

void IrViewRenderer::InvalidateNow(const RECT* rect) {
  if (!window_) return;
  if (rect) {
    // InvalidateRect takes exclusive edges; without the + 1 the last row and column would not be
    // repainted.
    const RECT exclusive{rect->left, rect->top, rect->right + 1, rect->bottom + 1};
    InvalidateRect(window_, &exclusive, FALSE);
  } else {
    InvalidateRect(window_, nullptr, FALSE);
  }
  // UpdateWindow sends WM_PAINT at once, so painting can happen before this returns. Callers must
  // have marked their tiles and updated their lists by then.
  UpdateWindow(window_);
}

// ---- Document and geometry ----

void IrViewRenderer::DropDocument() {
  grid_.reset();
  // The member is cleared before Release, so code that runs during the release no longer finds the
  // document here.
  if (document_) std::exchange(document_, nullptr)->Release();
}

void IrViewRenderer::ReleaseDocument() { DropDocument(); }

HRESULT IrViewRenderer::SetDocument(CTIEDocument* document, const RECT& imageRect, const RECT& clientRect) {
  if (!surface_) return E_UNEXPECTED;
  if (!document) return E_INVALIDARG;
  CTIEImageBufferTypes types;
  surface_->GetDisplayBufferTypes(types);
  // Done on each call, even for the document already shown, because the types come from the
  // surface and that may have been replaced in the meantime.
  if (const HRESULT set = document->Document_SetDisplayTypes(types); FAILED(set)) return set;
  // Setting the same document again keeps its grid and the one reference held on it.
  if (document != document_) {
    DropDocument();
    document->AddRef();
    document_ = document;
  }
  SIZE size{};
  if (const HRESULT got = document_->Document_GetSize(size); FAILED(got)) return got;
  return SetGeometry(size, imageRect, clientRect);
}

// Decides between moving the present grid and asking the document for a newly scaled image.
// Returns 1 when there is no document or the geometry is unchanged, and 0 when a repaint was
// requested; SUCCEEDED accepts both.
HRESULT IrViewRenderer::SetGeometry(SIZE documentSize, const RECT& imageRect, const RECT& clientRect) {
  if (!document_) return 1;
  const bool own_grid = grid_ && grid_->document == document_;
  if (own_grid) {
    const bool image_same = SameRect(grid_->imageRect, imageRect);
    const bool client_same = SameRect(grid_->clientRect, clientRect);
    if (image_same && client_same) return 1;
    if (image_same) {
      Rebuild(document_, documentSize, imageRect, clientRect);
      InvalidateNow(nullptr);
      return 0;
    }
  }
  // The scaled image is never asked for larger than the document. With a document of 1000 by 800,
  // an image rect growing from 2000 by 1600 to 3000 by 2400 wants 1000 by 800 both times and keeps
  // the image; shrinking to 500 by 400 needs a new one.
  const SIZE wanted{std::min<LONG>(documentSize.cx, Width(imageRect)),
                    std::min<LONG>(documentSize.cy, Height(imageRect))};
  bool same_zoom = false;
  if (own_grid) {
    const SIZE current{std::min<LONG>(grid_->documentSize.cx, Width(grid_->imageRect)),
                       std::min<LONG>(grid_->documentSize.cy, Height(grid_->imageRect))};
    same_zoom = current.cx == wanted.cx && current.cy == wanted.cy;
  }
  if (same_zoom) {
    Rebuild(document_, documentSize, imageRect, clientRect);
  } else {
    // The grid is not touched here. It follows when OnZoomedImageReady is called, and a paint
    // before that still uses the old one.
    document_->Zoomed_SetZoom(wanted);
  }
  InvalidateNow(nullptr);
  return 0;
}

HRESULT IrViewRenderer::OnZoomedImageReady(SIZE documentSize, CTIEDocument* document, const RECT& imageRect,
                                           const RECT& clientRect) {
  return Rebuild(document, documentSize, imageRect, clientRect);
}

HRESULT IrViewRenderer::Rebuild(CTIEDocument* document, SIZE documentSize, const RECT& imageRect,
                                const RECT& clientRect) {
  // A notice may name a document that has been replaced since; its geometry must not reach the
  // current grid.
  if (!document || document != document_) return E_UNEXPECTED;
  const HRESULT shown = UpdateDisplay(documentSize, imageRect, clientRect);
  if (FAILED(shown)) return shown;
  if (!surface_) return E_UNEXPECTED;
  int redraw_all = 0;
  // Comes after the grid update, so that MarkAllDirty marks the tiles that will be painted. It
  // also runs when there is no zoomed image yet and shown is 1.
  surface_->Resize(Width(clientRect), Height(clientRect), &redraw_all);
  if (redraw_all) MarkAllDirty();
  return shown;
}

HRESULT IrViewRenderer::UpdateDisplay(SIZE documentSize, const RECT& imageRect, const RECT& clientRect) {
  if (!document_) return E_UNEXPECTED;
  if (TryReuseGrid(documentSize, imageRect, clientRect)) return S_OK;
  GridPtr created{nullptr, GridDeleter{this}};
  const HRESULT result = CreateGrid(documentSize, imageRect, clientRect, &created);
  if (FAILED(result) || !created) return result;  // no zoomed image yet: the old grid stays
  grid_ = std::move(created);
  return S_OK;
}

// Keeps the grid while the document still serves the same image object, so the tile caches and
// versions survive a change of position.
bool IrViewRenderer::TryReuseGrid(SIZE documentSize, const RECT& imageRect, const RECT& clientRect) {
  if (!grid_ || !document_->Zoomed_Exists()) return false;
  if (documentSize.cx != grid_->documentSize.cx && documentSize.cy != grid_->documentSize.cy) return false;
  ITIETiled* image = nullptr;
  ITIETiled* alpha = nullptr;
  if (FAILED(document_->Zoomed_Query(&image, &alpha))) return false;
  // A grid without alpha accepts a document that has one, because CreateGrid leaves out an alpha
  // whose tiling differs from the image's. A strict comparison would build such a grid anew on
  // every call.
  const bool same = image == grid_->image && (alpha == grid_->alpha || (!grid_->alpha && alpha));
  TIETiledRelease(image);
  TIETiledRelease(alpha);
  if (!same) return false;
  grid_->imageRect = imageRect;
  grid_->clientRect = clientRect;
  UpdateGridGeometry(*grid_);
  return true;
}

HRESULT IrViewRenderer::CreateGrid(SIZE documentSize, const RECT& imageRect, const RECT& clientRect,
                                   GridPtr* created) {
  if (!document_) return E_INVALIDARG;
  // 1 passes as success but leaves *created empty; UpdateDisplay tests for that and keeps the old
  // grid.
  if (!document_->Zoomed_Exists()) return 1;
  ITIETiled* image = nullptr;
  ITIETiled* alpha = nullptr;
  if (const HRESULT queried = document_->Zoomed_Query(&image, &alpha); FAILED(queried)) return queried;
  if (!image) {
    TIETiledRelease(alpha);
    return 1;
  }
  // Until the grid exists, the queried images have to be released by hand. Once they are stored in
  // it, the early returns below leave the cleanup to the grid's deleter.
  GridPtr grid{new (std::nothrow) IrTileGrid, GridDeleter{this}};
  if (!grid) {
    TIETiledRelease(image);
    TIETiledRelease(alpha);
    return E_OUTOFMEMORY;
  }
  document_->AddRef();
  grid->document = document_;
  grid->documentSize = documentSize;
  grid->imageRect = imageRect;
  grid->clientRect = clientRect;
  grid->image = image;
  STIETiledGeometry geometry;
  TIETiledGetGeometry(image, geometry);
  grid->tileWidth = geometry.nTileWidth;
  grid->tileHeight = geometry.nTileHeight;
  grid->columns = geometry.nTilesX;
  grid->rows = geometry.nTilesY;
  if (alpha) {
    STIETiledGeometry alpha_geometry;
    TIETiledGetGeometry(alpha, alpha_geometry);
    // Image and alpha are drawn with the same column and row, so an alpha with another tiling
    // cannot be used. It is released and the image is shown without it.
    const bool matches = alpha_geometry.nTileWidth == geometry.nTileWidth &&
                         alpha_geometry.nTileHeight == geometry.nTileHeight &&
                         alpha_geometry.nTilesX == geometry.nTilesX && alpha_geometry.nTilesY == geometry.nTilesY;
    if (matches) {
      grid->alpha = alpha;
    } else {
      TIETiledRelease(alpha);
    }
  }
  try {
    // One factor is widened first, so the product is computed in size_t and not in a narrower
    // type.
    grid->tiles.resize(static_cast<size_t>(grid->columns) * grid->rows);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (const HRESULT placed = UpdateGridGeometry(*grid); FAILED(placed)) return placed;
  *created = std::move(grid);
  return S_OK;
}

// Finds which part of the zoomed image the client area shows. For image {-100,0,299,199}, client
// {0,0,99,99} and a document of 200 by 100, the image is shown doubled: zoomed is {0,0,199,99} and
// visible is {50,0,99,49}. Either output may be null.
HRESULT IrViewRenderer::MapToZoomedImage(const RECT& imageRect, const RECT& clientRect, SIZE documentSize,
                                         RECT* visible, RECT* zoomed) {
  if (IsEmpty(imageRect) || IsEmpty(clientRect) || documentSize.cx <= 0 || documentSize.cy <= 0) return E_INVALIDARG;
  const RECT c{0, 0, std::abs(clientRect.right - clientRect.left), std::abs(clientRect.bottom - clientRect.top)};
  const RECT d{0, 0, documentSize.cx - 1, documentSize.cy - 1};
  // The image is shifted so that the client's corner is the origin. iw and ih are one less than
  // the size in pixels, hence the + 1.0 in the divisions below.
  const RECT i{imageRect.left - clientRect.left, imageRect.top - clientRect.top, imageRect.right - clientRect.left,
               imageRect.bottom - clientRect.top};
  const int iw = std::abs(i.right - i.left), ih = std::abs(i.bottom - i.top);
  const bool zoomed_out = iw < d.right - d.left || ih < d.bottom - d.top;
  const RECT z = zoomed_out ? RECT{0, 0, iw, ih} : d;
  const double zw = std::abs(z.right - z.left) + 1.0, zh = std::abs(z.bottom - z.top) + 1.0;
  RECT v;
  v.left = RoundHalfUp(zw * (c.left - i.left) / (iw + 1.0) + z.left);
  v.top = RoundHalfUp(zh * (c.top - i.top) / (ih + 1.0) + z.top);
  // The far edge is mapped as the start of the next pixel and then moved back by one, so
  // neighbouring areas meet without a gap: 200 * (99 + 100 + 1) / 400 - 1 gives 99.
  v.right = RoundHalfUp(zw * (c.right - i.left + 1) / (iw + 1.0) - 1 + z.left);
  v.bottom = RoundHalfUp(zh * (c.bottom - i.top + 1) / (ih + 1.0) - 1 + z.top);
  // Not clipped to the zoomed image: where margins show, it reaches past the image's edges.
  if (visible) *visible = v;
  if (zoomed) *zoomed = z;
  return S_OK;
}

// Places the tiles on screen and returns 0 when at least one changed, 1 when none did. A visible
// tile whose place stays the same keeps its state, so pixels already drawn are not drawn again.
HRESULT IrViewRenderer::UpdateGridGeometry(IrTileGrid& grid) {
  RECT v{}, z{};
  if (const HRESULT mapped = MapToZoomedImage(grid.imageRect, grid.clientRect, grid.documentSize, &v, &z);
      FAILED(mapped)) {
    return mapped;
  }
  grid.SetMarginState(ReachesOutside(grid.clientRect, grid.imageRect) ? kIrStateDirty : kIrStateHidden);
  const RECT& i = grid.imageRect;
  // Screen pixels per zoomed pixel, cut to a whole number: an image 400 wide over 200 zoomed
  // pixels gives 2. The max keeps it from falling to 0.
  const int f = std::max(1, Width(i) / (z.right - z.left + 1));
  bool changed = false;
  for (int row = 0; row < grid.rows; ++row) {
    for (int column = 0; column < grid.columns; ++column) {
      IrTile& tile = grid.tiles[static_cast<size_t>(row) * grid.columns + column];
      const int x0 = grid.tileWidth * column, y0 = grid.tileHeight * row;
      // The last column and row are cut at the zoomed image's edge, so their tiles can be smaller.
      const int x1 = std::min<int>(x0 + grid.tileWidth - 1, z.right), y1 = std::min<int>(y0 + grid.tileHeight - 1, z.bottom);
      if (x0 <= v.right && v.left <= x1 && y0 <= v.bottom && v.top <= y1) {
        // The right edge is the next tile's start less one. With f 2, image left -100 and tiles 64
        // wide, column 1 covers 64..127 and lands on 28..155, right after column 0, which ends at
        // 27.
        const RECT screen{i.left + f * (x0 - z.left), i.top + f * (y0 - z.top), i.left + f * (x1 - z.left + 1) - 1,
                          i.top + f * (y1 - z.top + 1) - 1};
        // A tile coming back from hidden becomes dirty even when its rectangle happens to match,
        // since hiding it dropped its place on screen.
        if (!SameRect(screen, tile.screen) || tile.State() == kIrStateHidden) {
          tile.screen = screen;
          tile.SetState(kIrStateDirty);
          changed = true;
        }
      } else {
        if (tile.State() != kIrStateHidden) changed = true;
        tile.SetState(kIrStateHidden);
        tile.screen = RECT{};
      }
    }
  }
  return changed ? 0 : 1;
}

void IrViewRenderer::FreeGrid(IrTileGrid* grid) {
  if (!grid) return;
  for (IrTile& tile : grid->tiles) {
    // Detach zeroes the ids and drops the surface, so a grid freed after it skips this step.
    if (surface_ && tile.surfaceCache) surface_->DeleteTileCache(tile.surfaceCache);
    tile.surfaceCache = 0;
  }
  TIETiledRelease(grid->image);
  TIETiledRelease(grid->alpha);
  if (grid->document) grid->document->Release();
  delete grid;
}

// ---- Dirty marking ----

HRESULT IrViewRenderer::MarkDirty(IrTileGrid* grid, const RECT& rect, int state) {
  if (state < 0 || state > 15 || !grid) return E_INVALIDARG;
  if (ReachesOutside(rect, grid->imageRect)) grid->SetMarginState(state);
  for (IrTile& tile : grid->tiles) {
    // A mark can only lower a state: a tile at or below the wanted state keeps its own, so a
    // milder mark does not undo a dirty one. Hidden tiles are left out because they have no place
    // on screen.
    if (tile.State() == kIrStateHidden || tile.State() <= state) continue;
    if (Overlap(tile.screen, rect)) tile.SetState(state);
  }
  return S_OK;
}

HRESULT IrViewRenderer::MarkAllDirty() {
  if (!window_) return E_UNEXPECTED;
  if (!grid_) return 1;
  // When margins show, the client rect reaches past the image, so MarkDirty marks them as well.
  // This requests no repaint; the caller has to.
  return MarkDirty(grid_.get(), grid_->clientRect, kIrStateDirty);
}

HRESULT IrViewRenderer::MarkRectDirty(const RECT& rect) {
  if (!grid_) return 1;
  return MarkDirty(grid_.get(), rect, kIrStateDirty);
}

// ---- Notices ----

void IrViewRenderer::QueryChangedArea(STIELayersUpdating* record) {
  if (!record) return;
  record->value = 0;
  record->second = RECT{};
  RECT visible{};
  if (grid_ && SUCCEEDED(MapToZoomedImage(grid_->imageRect, grid_->clientRect, grid_->documentSize, &visible, nullptr))) {
    // record->zoomed is in zoomed-image pixels, and so is visible, which is why the mapping comes
    // first. Readers must look at value before second, as an all-zero rectangle reads as one
    // pixel.
    const RECT shown = Intersection(record->zoomed, visible);
    if (!IsEmpty(shown)) {
      record->second = shown;
      record->value = 1;
    }
  }
  // Cleared even when nothing visible changed, so FlushPendingUpdates does not repaint for a
  // notice already answered here.
  pending_.exchange(0, std::memory_order_acq_rel);
}

void IrViewRenderer::FlushPendingUpdates() {
  if (pending_.load(std::memory_order_acquire) != 0) InvalidateNow(nullptr);
}

// ---- Painting ----

HRESULT IrViewRenderer::UpdateMargins(IrTileGrid& grid, int reset) {
  // Tested before reset is applied, so a forced state cannot bring back margins that do not exist.
  // The result 1 means nothing had to be cleared.
  if (grid.MarginState() == kIrStateHidden) return 1;
  if (reset >= 0) grid.SetMarginState(reset);
  if (grid.MarginState() != kIrStateDirty) return 1;
  const HRESULT cleared = surface_->ClearOutside(grid.imageRect);
  if (SUCCEEDED(cleared)) grid.SetMarginState(kIrStateDrawn);
  return cleared;
}

HRESULT IrViewRenderer::UpdateTile(IrTileGrid& grid, int index, int reset) {
  if (index < 0 || static_cast<size_t>(index) >= grid.tiles.size()) return E_INVALIDARG;
  // Tiles lie row by row: index 7 with 3 columns is column 1, row 2.
  const int column = index % grid.columns, row = index / grid.columns;
  IrTile& tile = grid.tiles[static_cast<size_t>(index)];
  // A tile whose image data is uniform is passed over like a hidden one and keeps its state.
  if (tile.State() == kIrStateHidden || TIETiledGetUniformValue(grid.image, column, row) != TIEUniform_None) return 1;
  if (reset >= 0) tile.SetState(reset);
  const int image_version = static_cast<int>(TIETiledGetTileVersion(grid.image, column, row));
  // Without alpha the stored version is compared with itself, so it never counts as a change.
  const int alpha_version =
      grid.alpha ? static_cast<int>(TIETiledGetTileVersion(grid.alpha, column, row)) : tile.alphaVersion;
  const bool changed = image_version != tile.imageVersion || alpha_version != tile.alphaVersion;
  // New pixel data forces a draw even when nobody marked the tile.
  if (changed) tile.SetState(kIrStateDirty);
  if (tile.State() != kIrStateDirty) return 1;
  const HRESULT drawn =
      surface_->DrawImageTile(tile.screen, grid.image, grid.alpha, column, row, changed, &tile.surfaceCache);
  if (FAILED(drawn)) return drawn;
  tile.SetState(kIrStateDrawn);
  // The versions are kept only after a successful draw. After a failed one the difference is still
  // there, so the next paint tries again with changed set.
  if (changed) {
    tile.imageVersion = image_version;
    tile.alphaVersion = alpha_version;
  }
  return drawn;
}

void IrViewRenderer::AddRect(std::vector<RECT>& list, RECT rect) {
  // Merges with the front entry while the two form an exact rectangle, and tries again because the
  // grown one may fit the next. Four 64-pixel tiles added row by row become {0,0,127,63}, then
  // {0,64,127,127} in front of it, and at once {0,0,127,127}.
  while (!list.empty()) {
    const RECT& first = list.front();
    const bool rows = first.top == rect.top && first.bottom == rect.bottom &&
                      (first.right + 1 == rect.left || first.left == rect.right + 1);
    const bool columns = first.left == rect.left && first.right == rect.right &&
                         (first.bottom + 1 == rect.top || first.top == rect.bottom + 1);
    if (!rows && !columns) break;
    // first refers into the list, so the union has to be taken before the erase.
    rect = RECT{std::min(first.left, rect.left), std::min(first.top, rect.top), std::max(first.right, rect.right),
                std::max(first.bottom, rect.bottom)};
    list.erase(list.begin());
  }
  try {
    list.insert(list.begin(), rect);
  } catch (const std::bad_alloc&) {
  }
}

void IrViewRenderer::CollectCoveredRects(std::vector<RECT>& margins, std::vector<RECT>& tiles) {
  IrTileGrid& grid = *grid_;
  // Takes pieces drawn since the last collection and moves them to covered, so the frame overlays
  // are not drawn again over pixels that were not repainted. Needs a grid, which Paint makes sure
  // of.
  if (grid.MarginState() == kIrStateDrawn) {
    const RECT& c = grid.clientRect;
    const RECT& i = grid.imageRect;
    const LONG inner_left = std::max(c.left, i.left), inner_right = std::min(c.right, i.right);
    // The side strips take the full client height and the other two lie between them, so no pixel
    // is covered twice. Client {0,0,99,99} around image {20,10,79,89} gives {0,0,19,99},
    // {20,0,79,9}, {80,0,99,99} and {20,90,79,99}. A side without a margin gives an empty strip.
    const RECT strips[4] = {{c.left, c.top, i.left - 1, c.bottom},
                            {inner_left, c.top, inner_right, i.top - 1},
                            {i.right + 1, c.top, c.right, c.bottom},
                            {inner_left, i.bottom + 1, inner_right, c.bottom}};
    for (const RECT& strip : strips) {
      if (!IsEmpty(strip)) AddRect(margins, strip);
    }
    grid.SetMarginState(kIrStateCovered);
  }
  for (IrTile& tile : grid.tiles) {
    if (tile.State() != kIrStateDrawn) continue;
    AddRect(tiles, tile.screen);
    tile.SetState(kIrStateCovered);
  }
}

void IrViewRenderer::DrawFrameOverlays(IrDrawContext* buffer, const std::vector<RECT>& margins,
                                       const std::vector<RECT>& tiles) {
  for (IroBase* overlay : frame_) {
    // Overlays run in list order, greatest depth first, so those with less depth end up on top.
    if (!margins.empty() && !(overlay->Flags() & kIroTilesOnly)) {
      overlay->Draw(buffer, margins.data(), static_cast<int>(margins.size()));
    }
    if (!tiles.empty()) overlay->Draw(buffer, tiles.data(), static_cast<int>(tiles.size()));
  }
}

HRESULT IrViewRenderer::Paint(const RECT& update, HRGN updateRegion) {
  if (!surface_) return E_UNEXPECTED;
  const RECT surface_rect{0, 0, surface_->GetWidth() - 1, surface_->GetHeight() - 1};
  std::vector<RECT> margin_rects, tile_rects;
  // A negative value forces nothing. BeginFrame can replace it with a state that the margins and
  // tiles take on before it is decided what to draw.
  int reset = INT_MIN;
  HeldContext buffer;
  if (const HRESULT begun = surface_->BeginFrame(buffer.Out(), &reset); FAILED(begun)) return begun;
  HRESULT last = S_OK;
  bool cleared = false;
  if (grid_ && Overlap(grid_->imageRect, grid_->clientRect)) {
    last = UpdateMargins(*grid_, reset);
    // The first failure ends the loop and also skips the frame overlays, but the frame is still
    // ended below. The failed tile stays dirty for the next paint.
    for (int index = 0; SUCCEEDED(last) && static_cast<size_t>(index) < grid_->tiles.size(); ++index) {
      last = UpdateTile(*grid_, index, reset);
    }
  } else {
    if (grid_ && reset >= 0) grid_->SetMarginState(reset);
    last = surface_->ClearBackground();
    if (SUCCEEDED(last)) {
      if (grid_) grid_->SetMarginState(kIrStateDrawn);
      // The background fill wiped the whole surface, so the frame overlays must be drawn on all of
      // it, and there are no single tiles to collect.
      tile_rects.push_back(surface_rect);
      cleared = true;
    }
  }
  if (!frame_.empty() && SUCCEEDED(last)) {
    if (!cleared) CollectCoveredRects(margin_rects, tile_rects);
    if (!margin_rects.empty() || !tile_rects.empty()) {
      DrawFrameOverlays(buffer.Get(), ClippedTo(margin_rects, surface_rect), ClippedTo(tile_rects, surface_rect));
    }
  }
  const bool xor_overlays = surface_->SupportsXorOverlays();
  if (!xor_overlays) {
    // Without XOR these have to go into the buffer before EndFrame receives it.
    for (IroBase* overlay : floating_) overlay->Draw(buffer.Get(), &update, 1);
  }
  // EndFrame takes over the context. The exchange empties the holder, whose destructor would
  // otherwise release it a second time.
  surface_->EndFrame(update, std::exchange(*buffer.Out(), nullptr));
  if (xor_overlays && !floating_.empty()) {
    // Without the paint's region the update rectangle clips: outside it the window still shows
    // the overlays drawn before, which a second XOR would take away.
    const HRGN clip = updateRegion ? nullptr : CreateRectRgn(update.left, update.top, update.right + 1, update.bottom + 1);
    HeldContext xor_context;
    // Drawn after the frame, when fresh pixels have replaced the overlays' old image inside the
    // clip, so a single XOR shows them.
    if (SUCCEEDED(surface_->GetXorContext(xor_context.Out(), updateRegion ? updateRegion : clip))) {
      for (IroBase* overlay : floating_) overlay->Draw(xor_context.Get(), &update, 1);
    }
    if (clip) DeleteObject(clip);
  }
  if (surface_->IsMaskActive()) surface_->ClearMask();
  return S_OK;
}

HRESULT IrViewRenderer::AnimationTick() {
  if (!surface_) return E_UNEXPECTED;
  // On such a surface the animated overlays are drawn straight onto the window, without a repaint.
  // An overlay whose context cannot be had misses this tick and the others go on.
  if (surface_->SupportsXorOverlays()) {
    for (IroBase* overlay : frame_) {
      if (!(overlay->Flags() & kIroAnimated)) continue;
      HeldContext window;
      if (FAILED(surface_->GetWindowContext(window.Out()))) continue;
      const RECT bounds = OverlayBounds(overlay);
      overlay->Draw(window.Get(), &bounds, 1);
    }
    for (IroBase* overlay : floating_) {
      if (!(overlay->Flags() & kIroAnimated)) continue;
      HeldContext xor_context;
      if (FAILED(surface_->GetXorContext(xor_context.Out(), nullptr))) continue;
      const RECT bounds = OverlayBounds(overlay);
      overlay->Draw(xor_context.Get(), &bounds, 1);
    }
    return S_OK;
  }
  const auto animated = [](const std::list<IroBase*>& list) {
    return std::any_of(list.begin(), list.end(), [](IroBase* o) { return (o->Flags() & kIroAnimated) != 0; });
  };
  if (!animated(frame_) && !animated(floating_)) return S_OK;
  // Without XOR a tick goes through a full repaint: everything in the client area is marked dirty,
  // so the image is drawn anew beneath the overlays.
  if (grid_) MarkDirty(grid_.get(), grid_->clientRect, kIrStateDirty);
  InvalidateNow(nullptr);
  return S_OK;
}

// ---- Overlays ----

RECT IrViewRenderer::OverlayBounds(IroBase* overlay) const {
  RECT bounds{};
  // An overlay that does not report its bounds counts as filling the client area: more is redrawn
  // than needed, but nothing is missed.
  if ((overlay->Flags() & kIroReportsBounds) && overlay->GetBounds(&bounds) == S_OK) return bounds;
  return ClientRect();
}

HRESULT IrViewRenderer::AddOverlay(IroBase* overlay, bool noRepaint) {
  if (!overlay) return E_INVALIDARG;
  if (overlay->Kind() != kIroKindFrame && overlay->Kind() != kIroKindFloating) return E_FAIL;
  // A listed overlay in a list a second time would be released twice.
  if (overlay->IsListed()) return S_FALSE;
  std::list<IroBase*>& list = ListOf(overlay);
  // Keeps the list sorted by falling depth, with equals in order of arrival: a new 3 in 5, 3, 3, 1
  // goes in just before the 1.
  const auto before = std::find_if(list.begin(), list.end(), [&](IroBase* o) { return o->Depth() < overlay->Depth(); });
  try {
    list.insert(before, overlay);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // Counted after the insertion, so running out of memory leaves the overlay as it was. The
  // repaint comes last because it can run at once and must find the overlay listed.
  overlay->AddRef();
  overlay->SetListed(true);
  InvalidateOverlay(overlay, kIrStateDirty, noRepaint);
  return S_OK;
}

HRESULT IrViewRenderer::RemoveOverlay(IroBase* overlay, bool noRepaint) {
  if (!overlay || overlay->Kind() > kIroKindFloating) return E_INVALIDARG;
  std::list<IroBase*>& list = ListOf(overlay);
  const auto found = std::find(list.begin(), list.end(), overlay);
  if (found == list.end()) return E_INVALIDARG;
  // Taken out before the invalidation, so a repaint that runs at once no longer draws it. The
  // reference is kept until the end, as InvalidateOverlay still uses the overlay.
  list.erase(found);
  InvalidateOverlay(overlay, kIrStateDirty, noRepaint);
  overlay->SetListed(false);
  overlay->Release();
  return S_OK;
}

HRESULT IrViewRenderer::InvalidateOverlay(IroBase* overlay, int state, bool noRepaint) {
  if (!overlay) return E_INVALIDARG;
  // Not a failure: overlays can be listed before a window is attached.
  if (!window_) return 1;
  if (!surface_) return E_UNEXPECTED;
  const int kind = overlay->Kind();
  if (kind == kIroKindFloating && surface_->SupportsXorOverlays()) {
    HeldContext context;
    const HRESULT got = surface_->IsMaskActive() ? surface_->GetMaskContext(context.Out())
                                                 : surface_->GetXorContext(context.Out(), nullptr);
    if (FAILED(got)) return got;
    const RECT bounds = OverlayBounds(overlay);
    // An XOR draw toggles: the call made by AddOverlay shows the overlay, and the one made by
    // RemoveOverlay draws it a second time and so takes it off. state and noRepaint play no part
    // on this path.
    const HRESULT drawn = overlay->Draw(context.Get(), &bounds, 1);
    // Drawn between paints on the surface's own window DC: shown now.
    ::GdiFlush();
    return drawn;
  }
  if (kind != kIroKindFrame && kind != kIroKindFloating) return S_OK;
  const RECT bounds = OverlayBounds(overlay);
  // Marked before the repaint, which can run at once. With noRepaint the marks stay for the next
  // paint.
  if (grid_) MarkDirty(grid_.get(), bounds, state);
  if (!noRepaint) InvalidateNow(&bounds);
  return S_OK;
}

HRESULT IrViewRenderer::UpdateOverlay(IroBase* overlay, void* change) {
  if (!overlay) return E_INVALIDARG;
  // Read before the change is applied, so this is the area where the overlay stands now.
  const RECT bounds = OverlayBounds(overlay);
  const int kind = overlay->Kind();
  if (kind == kIroKindFloating && surface_ && surface_->SupportsXorOverlays()) {
    HeldContext context;
    if (const HRESULT got = surface_->GetXorContext(context.Out(), nullptr); FAILED(got)) return got;
    // Here the overlay gets the context and can do its drawing inside ApplyUpdate. The path below
    // passes a null context and relies on the repaint instead.
    const HRESULT applied = overlay->ApplyUpdate(change, context.Get(), &bounds);
    ::GdiFlush();
    return applied;
  }
  const HRESULT applied = overlay->ApplyUpdate(change, nullptr, &bounds);
  if (kind != kIroKindFrame && kind != kIroKindFloating) return applied;
  if (grid_) MarkDirty(grid_.get(), bounds, kIrStateDirty);
  InvalidateNow(&bounds);
  return applied;
}
