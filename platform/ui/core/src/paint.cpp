// SPDX-License-Identifier: GPL-3.0-or-later
// Update regions and WM_PAINT, and the DCs of windows. Every top-level window owns a 32-bit
// surface as large as its window rectangle; a DC of any window in it draws on that surface
// with the window's origin, clipped to what of the window is visible there.
#include "platform/ui/core/src/paint.h"

#include <algorithm>
#include <atomic>
#include <span>
#include <unordered_map>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/region.h"
#include "platform/gdi/src/device_context.h"
#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/caret_paint.h"
#include "platform/ui/core/src/message_send.h"
#include "platform/ui/core/src/window_create.h"
#include "platform/ui/window_host.h"

namespace kp::ui {
namespace {

using gdi::Region;
using gdi::RegionOp;

// The DCs that GetDC, GetDCEx, GetWindowDC and BeginPaint handed out.
struct WindowDc {
  HWND hwnd;
  HWND top;
  RECT bounds;  // the visible area on the surface: what ReleaseDC presents
  // A paint DC (BeginPaint, erasing, scrolling) presents when it is released; a DC of GetDC
  // only when something drew with it, so that one taken to measure text costs no copy of
  // the window to the screen.
  bool paint;
};

struct DcTable {
  std::mutex lock;
  std::unordered_map<HDC, WindowDc> dcs;
};

DcTable& Dcs() {
  static DcTable* const table = new DcTable;
  return *table;
}

// Rectangles of a window on its top-level surface: the surface's (0, 0) is the top-level
// window's top-left corner.
POINT SurfaceOffset(const Window& window, bool window_area) {
  Window* const top = TopLevelOf(const_cast<Window&>(window));
  const POINT top_origin = WindowOrigin(*top);
  const POINT origin = window_area ? WindowOrigin(window) : ClientOrigin(window);
  return POINT{origin.x - top_origin.x, origin.y - top_origin.y};
}

RECT SurfaceRect(const Window& window, bool window_area) {
  const POINT offset = SurfaceOffset(window, window_area);
  const RECT& area = window_area ? window.window_rect : window.client_rect;
  return RECT{offset.x, offset.y, offset.x + RectWidth(area), offset.y + RectHeight(area)};
}

Region WithWindowRegion(Region area, const Window& window) {
  if (!window.window_region) return area;
  Region shape = *window.window_region;
  const POINT offset = SurfaceOffset(window, true);
  shape.Offset(offset.x, offset.y);
  return area.Combined(shape, RegionOp::kAnd);
}

// Removes the visible windows among `windows` from `area`.
Region WithoutVisible(Region area, std::span<const HWND> windows) {
  for (HWND handle : windows) {
    const Window* other = FindWindowLocked(handle);
    if (other && (other->style & WS_VISIBLE)) area = area.Combined(Region(SurfaceRect(*other, true)), RegionOp::kDiff);
  }
  return area;
}

// Removes the siblings above `window` (those before it in the z-order) that overlap it. The
// siblings of a top-level window draw on surfaces of their own and cover none of its surface.
Region WithoutSiblingsAbove(Region area, const Window& window) {
  if (IsTopLevel(window)) return area;
  const Window* parent = FindWindowLocked(window.parent);
  if (!parent) return area;
  const auto self = std::find(parent->children.begin(), parent->children.end(), window.handle);
  return WithoutVisible(std::move(area), std::span<const HWND>(parent->children.begin(), self));
}

Region WithoutChildren(Region area, const Window& window) { return WithoutVisible(std::move(area), window.children); }

// What of the window (its client area, or the whole window) shows on its surface (lock held).
Region VisibleRegion(const Window& window, bool window_area, DWORD flags) {
  if (!VisibleLocked(window)) return Region();
  Region area = WithWindowRegion(Region(SurfaceRect(window, window_area)), window);
  if ((window.style & WS_CLIPCHILDREN) || (flags & DCX_CLIPCHILDREN)) area = WithoutChildren(area, window);
  if ((window.style & WS_CLIPSIBLINGS) || (flags & DCX_CLIPSIBLINGS)) area = WithoutSiblingsAbove(area, window);
  for (const Window* level = &window; !IsTopLevel(*level);) {
    const Window* parent = FindWindowLocked(level->parent);
    if (!parent) break;
    area = WithWindowRegion(area.Intersected(SurfaceRect(*parent, false)), *parent);
    if (parent->style & WS_CLIPSIBLINGS) area = WithoutSiblingsAbove(area, *parent);
    level = parent;
  }
  return area;
}

void WakeOwner(DWORD thread) {
  if (const auto queue = FindThreadQueue(thread)) queue->WakeUp();
}

bool NeedsPaint(const Window& window) {
  return !window.update.Empty() || window.internal_paint || window.frame_pending;
}

// RedrawWindow's work on one window and, as the flags and WS_CLIPCHILDREN say, its
// children; `area` is in the window's client coordinates (none: all of it).
void RedrawTree(Window& window, const std::optional<Region>& area, UINT flags) {
  const RECT client{0, 0, RectWidth(window.client_rect), RectHeight(window.client_rect)};
  const Region target = area ? area->Intersected(client) : Region(client);
  if ((flags & RDW_INVALIDATE) && VisibleLocked(window)) {
    window.update = window.update.Combined(target, RegionOp::kOr);
    if ((flags & RDW_ERASE) && !target.Empty()) window.erase_pending = true;
    if (flags & RDW_FRAME) window.frame_pending = true;
    if (flags & RDW_INTERNALPAINT) window.internal_paint = true;
    if (NeedsPaint(window)) WakeOwner(window.thread);
  }
  if (flags & RDW_VALIDATE) {
    // The whole window validated leaves nothing due, also where the window has shrunk since
    // that part was invalidated.
    window.update = area ? window.update.Combined(target, RegionOp::kDiff) : Region();
    if (window.update.Empty() || (flags & RDW_NOERASE)) window.erase_pending = false;
    // A frame due is painted before the next WM_PAINT reaches the window, whatever the window
    // validates; only RDW_NOFRAME takes it back.
    if (flags & RDW_NOFRAME) window.frame_pending = false;
    if (flags & RDW_NOINTERNALPAINT) window.internal_paint = false;
  }
  const bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(window.style & WS_CLIPCHILDREN));
  if (!children) return;
  for (HWND hwnd : window.children) {
    Window* const child = FindWindowLocked(hwnd);
    if (!child || !(child->style & WS_VISIBLE)) continue;
    Region part = target;  // children show only inside the client area
    part.Offset(-child->window_rect.left, -child->window_rect.top);
    const RECT child_window{0, 0, RectWidth(child->window_rect), RectHeight(child->window_rect)};
    if (part.Intersected(child_window).Empty()) continue;
    part.Offset(child->window_rect.left - child->client_rect.left, child->window_rect.top - child->client_rect.top);
    const UINT child_flags = (flags & RDW_INVALIDATE) ? (flags | RDW_FRAME) : flags;
    RedrawTree(*child, part, child_flags);
  }
}

void Redraw(HWND hwnd, const std::optional<Region>& area, UINT flags) {
  const WindowGuard lock(WindowLock());
  if (Window* window = FindWindowLocked(hwnd)) RedrawTree(*window, area, flags);
}

std::optional<Region> RegionFromRect(const RECT* rect) {
  return rect ? std::optional<Region>(Region(*rect)) : std::nullopt;
}

// Where a window DC draws: its top-level window's surface, the DC's origin on it and what of
// the window shows there.
struct DcPlace {
  HWND top;
  std::shared_ptr<gdi::DibSection> surface;
  POINT origin;
  Region visible;
};

// The top-level window's surface, made or remade to the window's size.
void SizeSurface(Window& window) {
  const LONG width = std::max<LONG>(1, RectWidth(window.window_rect));
  const LONG height = std::max<LONG>(1, RectHeight(window.window_rect));
  if (window.surface && window.surface->Width() == width && window.surface->Height() == height) return;
  window.surface = gdi::DibSection::CreateDeviceBitmap(width, height, 32);
  // The window's DCs draw on it while the host's thread copies it to the screen.
  if (window.surface) window.surface->ShareBetweenThreads();
}

// The window's place for a DC (lock held), with its top-level window's surface made when it
// has none yet; none when no surface can be made.
std::optional<DcPlace> PlaceDc(Window& window, const Region* clip, bool clip_is_client, DWORD flags) {
  Window* const top = TopLevelOf(window);
  if (top && !top->surface) SizeSurface(*top);
  if (!top || !top->surface) return std::nullopt;
  const bool window_area = (flags & DCX_WINDOW) != 0;
  Region visible = VisibleRegion(window, window_area, flags);
  if (clip) {
    // Parts of the clip beyond any window's reach cannot matter, and would overflow the move.
    Region shifted = clip->Intersected(RECT{-kCoordinateLimit, -kCoordinateLimit, kCoordinateLimit, kCoordinateLimit});
    const POINT offset = clip_is_client ? SurfaceOffset(window, false) : WindowOrigin(*top);
    shifted.Offset(clip_is_client ? offset.x : -offset.x, clip_is_client ? offset.y : -offset.y);
    visible = visible.Combined(shifted, (flags & DCX_EXCLUDERGN) ? RegionOp::kDiff : RegionOp::kAnd);
  }
  return DcPlace{top->handle, top->surface, SurfaceOffset(window, window_area), std::move(visible)};
}

// Counts the changes of windows' places, sizes, visibility, parents, regions and styles (lock
// held while it moves), so a held DC finds out that its place may have moved.
std::atomic<uint64_t> g_window_geometry{0};

// Keeps a DC of GetDC on its window as the window changes: the DC is often held while its
// window is resized (a view's overlay DC, a preview drawn from another thread), and the
// surface it was made on is then dropped and the visible area outgrown.
class HeldDcFollower final : public gdi::SurfaceFollower {
 public:
  HeldDcFollower(HWND hwnd, std::optional<Region> clip, bool clip_is_client, DWORD flags, uint64_t seen)
      : hwnd_(hwnd), clip_(std::move(clip)), clip_is_client_(clip_is_client), flags_(flags), seen_(seen) {}

  void SetHandle(HDC hdc) { hdc_ = hdc; }

  void Follow(gdi::DeviceContext& dc) override {
    const uint64_t now = g_window_geometry.load(std::memory_order_acquire);
    if (now == seen_) return;
    std::optional<DcPlace> place;
    {
      const WindowGuard lock(WindowLock());
      seen_ = g_window_geometry.load(std::memory_order_relaxed);
      if (Window* window = FindWindowLocked(hwnd_)) place = PlaceDc(*window, clip_ ? &*clip_ : nullptr, clip_is_client_, flags_);
    }
    if (!place) return;
    const RECT bounds = place->visible.Bounds();
    dc.Retarget(std::move(place->surface), place->origin, std::move(place->visible));
    DcTable& table = Dcs();
    const std::lock_guard dc_lock(table.lock);
    const auto found = table.dcs.find(hdc_);
    if (found == table.dcs.end()) return;
    found->second.top = place->top;
    found->second.bounds = bounds;
  }

 private:
  const HWND hwnd_;
  const std::optional<Region> clip_;
  const bool clip_is_client_;
  const DWORD flags_;
  uint64_t seen_;
  HDC hdc_ = nullptr;
};

HDC MakeDc(HWND hwnd, const Region* clip, bool clip_is_client, DWORD flags, bool paint) {
  const WindowGuard lock(WindowLock());
  Window* const window = hwnd ? CheckedWindow(hwnd) : &DesktopWindowLocked();
  if (!window) return nullptr;
  if (window->handle == DesktopHandle()) {
    auto bitmap = gdi::DibSection::CreateDeviceBitmap(1, 1, 32);
    auto dc = bitmap ? gdi::DeviceContext::CreateOnSurface(std::move(bitmap), POINT{0, 0}, Region(RECT{0, 0, 1, 1}))
                     : nullptr;
    return dc ? static_cast<HDC>(gdi::InsertObject(std::move(dc))) : nullptr;
  }
  std::optional<DcPlace> place = PlaceDc(*window, clip, clip_is_client, flags);
  if (!place) return nullptr;
  const RECT bounds = place->visible.Bounds();
  auto dc = gdi::DeviceContext::CreateOnSurface(place->surface, place->origin, std::move(place->visible));
  if (!dc) return nullptr;
  // A paint DC lives for one message; the others may be held.
  HeldDcFollower* follower = nullptr;
  if (!paint) {
    auto made = std::make_unique<HeldDcFollower>(hwnd, clip ? std::optional<Region>(*clip) : std::nullopt,
                                                 clip_is_client, flags, g_window_geometry.load());
    follower = made.get();
    dc->SetFollower(std::move(made));
  }
  const auto hdc = static_cast<HDC>(gdi::InsertObject(std::move(dc)));
  if (!hdc) return nullptr;
  if (follower) follower->SetHandle(hdc);
  DcTable& table = Dcs();
  const std::lock_guard dc_lock(table.lock);
  table.dcs[hdc] = WindowDc{hwnd, place->top, bounds, paint};
  return hdc;
}

int Release(HDC hdc) {
  std::optional<WindowDc> released;
  {
    DcTable& table = Dcs();
    const std::lock_guard lock(table.lock);
    const auto found = table.dcs.find(hdc);
    if (found == table.dcs.end()) return gdi::RemoveObject(hdc) ? 1 : 0;
    released = found->second;
    table.dcs.erase(found);
  }
  const std::shared_ptr<gdi::DeviceContext> context = gdi::FindDC(hdc);
  const bool drawn = !context || context->PixelsTaken();
  gdi::RemoveObject(hdc);
  if (!released->paint && !drawn) return 1;
  WindowHost* const host = CurrentWindowHost();
  if (host && IsWindow(released->top) && !IsRectEmpty(&released->bounds)) host->Present(released->top, released->bounds);
  return 1;
}

// What the window DCs held beyond a paint drew since the last time reaches the screen: such a
// DC is presented only when it is released, and one kept for the life of a view (its XOR
// overlays drawn between paints) would never show what it drew.
void PresentHeldDcs() {
  std::vector<std::pair<HWND, RECT>> drawn;
  {
    DcTable& table = Dcs();
    const std::lock_guard lock(table.lock);
    for (const auto& [hdc, dc] : table.dcs) {
      if (dc.paint) continue;
      // Another thread's DC is looked at, not followed: its owner may be drawing with it.
      const std::shared_ptr<gdi::DeviceContext> context = gdi::FindDC(hdc);
      if (context && context->TakePixelsTaken()) drawn.emplace_back(dc.top, dc.bounds);
    }
  }
  WindowHost* const host = CurrentWindowHost();
  for (const auto& [top, bounds] : drawn) {
    if (host && IsWindow(top) && !IsRectEmpty(&bounds)) host->Present(top, bounds);
  }
}

// The update region of a window for BeginPaint, taken out of the window.
struct TakenUpdate {
  Region region;
  bool erase = false;
  bool frame = false;
};

std::optional<TakenUpdate> TakeUpdate(HWND hwnd) {
  const WindowGuard lock(WindowLock());
  Window* const window = CheckedWindow(hwnd);
  if (!window) return std::nullopt;
  TakenUpdate taken{window->update, window->erase_pending, window->frame_pending};
  window->update = Region();
  window->erase_pending = false;
  window->frame_pending = false;
  window->internal_paint = false;
  return taken;
}

// WM_NCPAINT with wParam 1: the whole frame.
void PaintFrame(HWND hwnd) { SendToWindow(hwnd, WM_NCPAINT, 1, 0); }

// WM_ERASEBKGND on a DC clipped to `area` (client coordinates); true when the window erased.
bool Erase(HWND hwnd, const Region& area) {
  const HDC hdc = MakeDc(hwnd, &area, true, 0, true);
  if (!hdc) return false;
  const bool erased = SendToWindow(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) != 0;
  Release(hdc);
  return erased;
}

HDC Begin(HWND hwnd, PAINTSTRUCT* ps) {
  if (!ps) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto taken = TakeUpdate(hwnd);
  if (!taken) return nullptr;
  SuspendCaret(hwnd);
  if (taken->frame) PaintFrame(hwnd);
  *ps = PAINTSTRUCT{};
  ps->fErase = taken->erase && !Erase(hwnd, taken->region);
  ps->rcPaint = taken->region.Bounds();
  ps->hdc = MakeDc(hwnd, &taken->region, true, 0, true);
  return ps->hdc;
}

bool NeedsPaintNow(HWND hwnd) {
  const WindowGuard lock(WindowLock());
  const Window* window = FindWindowLocked(hwnd);
  return window && VisibleLocked(*window) && NeedsPaint(*window) && window->thread == CurrentThreadId();
}

// Sends WM_PAINT to the window and then its children, those that need painting, each with its
// frame painted first when that is due.
void UpdateTree(HWND hwnd) {
  const auto paint = [](HWND window) {
    if (!NeedsPaintNow(window)) return;
    PaintDueFrame(window);
    SendToWindow(window, WM_PAINT, 0, 0);
  };
  paint(hwnd);
  for (HWND child : Descendants(hwnd)) paint(child);
}

void EraseNow(HWND hwnd) {
  std::optional<Region> area;
  {
    const WindowGuard lock(WindowLock());
    Window* const window = FindWindowLocked(hwnd);
    if (!window || !window->erase_pending) return;
    area = window->update;
  }
  if (Erase(hwnd, *area)) {
    const WindowGuard lock(WindowLock());
    if (Window* window = FindWindowLocked(hwnd)) window->erase_pending = false;
  }
}

BOOL RedrawImpl(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags) {
  if (!hwnd) hwnd = DesktopHandle();
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  std::optional<Region> area = RegionFromRect(rect);
  if (rgn) area = gdi::RegionOf(rgn);
  if (flags & (RDW_INVALIDATE | RDW_VALIDATE | RDW_INTERNALPAINT | RDW_NOINTERNALPAINT)) Redraw(hwnd, area, flags);
  if (flags & RDW_ERASENOW) EraseNow(hwnd);
  if (flags & RDW_UPDATENOW) UpdateTree(hwnd);
  return TRUE;
}

void FindPaintIn(const Window& window, const WindowFilter& filter, DWORD thread, HWND& found) {
  if (found || !(window.style & WS_VISIBLE)) return;
  if (window.thread == thread && NeedsPaint(window) && filter.Matches(window.handle)) {
    found = window.handle;
    return;
  }
  for (HWND child : window.children) {
    if (const Window* next = FindWindowLocked(child)) FindPaintIn(*next, filter, thread, found);
  }
}

// The pixels of the scrolled area move on the surface; what they uncover is answered.
// The part of `area` (client coordinates) that the window does not show, under a sibling above
// it or a child it clips, say.
Region HiddenPart(HWND hwnd, const RECT& area) {
  const WindowGuard lock(WindowLock());
  const Window* window = FindWindowLocked(hwnd);
  if (!window) return Region(area);
  Region shown = VisibleRegion(*window, false, 0);
  const POINT offset = SurfaceOffset(*window, false);
  shown.Offset(-offset.x, -offset.y);
  return Region(area).Combined(shown, RegionOp::kDiff);
}

// Moves the pixels and gives back what the window must paint again: the strip the move
// uncovered, and wherever pixels came from a part the window does not show (those are another
// window's picture, not its own).
Region ScrollBits(HWND hwnd, int dx, int dy, const RECT& area) {
  const HDC hdc = MakeDc(hwnd, nullptr, true, 0, true);
  if (hdc) {
    BitBlt(hdc, area.left + dx, area.top + dy, RectWidth(area), RectHeight(area), hdc, area.left, area.top, SRCCOPY);
    Release(hdc);
  }
  Region moved(area);
  moved.Offset(dx, dy);
  Region borrowed = HiddenPart(hwnd, area);
  borrowed.Offset(dx, dy);
  return Region(area)
      .Combined(moved.Intersected(area), RegionOp::kDiff)
      .Combined(borrowed.Intersected(area), RegionOp::kOr);
}

// The pending update region inside the scrolled area moves with the pixels.
void ScrollUpdate(HWND hwnd, int dx, int dy, const RECT& area) {
  const WindowGuard lock(WindowLock());
  Window* const window = FindWindowLocked(hwnd);
  if (!window) return;
  Region inside = window->update.Intersected(area);
  inside.Offset(dx, dy);
  window->update = window->update.Combined(Region(area), RegionOp::kDiff).Combined(inside.Intersected(area), RegionOp::kOr);
}

// The children that meet the scroll rectangle (client coordinates) move with the pixels, all of
// them when none is given; a child beside the rectangle, a scroll bar say, stays where it is.
void ScrollChildren(HWND hwnd, int dx, int dy, const RECT* scroll) {
  for (HWND child : ChildrenOf(hwnd)) {
    RECT rect{};
    {
      const WindowGuard lock(WindowLock());
      const Window* window = FindWindowLocked(child);
      if (!window) continue;
      rect = window->window_rect;
    }
    RECT met{};
    if (scroll && !IntersectRect(&met, &rect, scroll)) continue;
    SetWindowPos(child, nullptr, rect.left + dx, rect.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

int ScrollImpl(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update_rgn, LPRECT update_rect,
               UINT flags) {
  RECT client{};
  if (!GetClientRect(hwnd, &client)) return ERROR;
  // A longer move takes everything out of view all the same, and keeps the sums in range.
  dx = std::clamp(dx, -kCoordinateLimit, kCoordinateLimit);
  dy = std::clamp(dy, -kCoordinateLimit, kCoordinateLimit);
  RECT area = scroll ? *scroll : client;
  IntersectRect(&area, &area, &client);
  if (clip) IntersectRect(&area, &area, clip);
  SuspendCaret(hwnd);
  const Region uncovered = ScrollBits(hwnd, dx, dy, area);
  ResumeCaret(hwnd);
  ScrollUpdate(hwnd, dx, dy, area);
  if (flags & SW_SCROLLCHILDREN) ScrollChildren(hwnd, dx, dy, scroll);
  if (flags & SW_INVALIDATE) Redraw(hwnd, uncovered, RDW_INVALIDATE | ((flags & SW_ERASE) ? RDW_ERASE : 0));
  if (update_rgn) {
    const HRGN made = gdi::InsertRegion(uncovered);
    CombineRgn(update_rgn, made, nullptr, RGN_COPY);
    DeleteObject(made);
  }
  if (update_rect) *update_rect = uncovered.Bounds();
  return uncovered.Empty() ? NULLREGION : uncovered.Complexity();
}

template <class Body>
auto WithUpdate(HWND hwnd, BOOL erase, Body&& body) {
  if (erase) EraseNow(hwnd);
  const WindowGuard lock(WindowLock());
  const Window* window = CheckedWindow(hwnd);
  return body(window ? std::optional<Region>(window->update) : std::nullopt);
}

}  // namespace

void PaintDueFrame(HWND hwnd) {
  {
    const WindowGuard lock(WindowLock());
    Window* const window = FindWindowLocked(hwnd);
    if (!window || !window->frame_pending) return;
    window->frame_pending = false;
  }
  PaintFrame(hwnd);
}

std::optional<MSG> FindPaintMessage(const WindowFilter& filter, MessageRange range) {
  if (!range.Contains(WM_PAINT)) return std::nullopt;
  HWND found = nullptr;
  {
    const WindowGuard lock(WindowLock());
    for (HWND top : DesktopWindowLocked().children) {
      if (const Window* window = FindWindowLocked(top)) FindPaintIn(*window, filter, CurrentThreadId(), found);
    }
  }
  if (!found) return std::nullopt;
  return MSG{found, WM_PAINT, 0, 0, MessageTime(), {0, 0}};
}

void InvalidateWindow(HWND hwnd, bool erase, bool frame, bool children) {
  const UINT flags = RDW_INVALIDATE | (erase ? RDW_ERASE : 0) | (frame ? RDW_FRAME : 0) | (children ? RDW_ALLCHILDREN : 0);
  Redraw(hwnd, std::nullopt, flags);
}

void InvalidateUncovered(HWND parent, const RECT& old_rect) {
  if (!parent || parent == DesktopHandle()) return;
  Redraw(parent, Region(old_rect), RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void DcPlacesChanged() { g_window_geometry.fetch_add(1, std::memory_order_release); }

// A hidden window without a surface gets one only when it is shown or a DC is made on it: a
// window made hidden and never shown (a combo box's list, a tooltip) then takes no pixels.
void FitSurface(Window& window) {
  DcPlacesChanged();
  if (!IsTopLevel(window)) return;
  if (!window.surface && !(window.style & WS_VISIBLE)) return;
  SizeSurface(window);
}

SurfaceView TopLevelSurface(HWND hwnd) {
  const WindowGuard lock(WindowLock());
  const Window* window = FindWindowLocked(hwnd);
  if (!window || !IsTopLevel(*window) || !window->surface) return {};
  const auto& surface = *window->surface;
  return SurfaceView{reinterpret_cast<const uint32_t*>(surface.Bits()), static_cast<int>(surface.Width()),
                     static_cast<int>(surface.Height()), static_cast<int>(surface.Stride() / sizeof(uint32_t)),
                     window->surface, surface.Lock()};
}

}  // namespace kp::ui

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
  return kp::ui::RunGuarded<BOOL>(
      FALSE, [&] { return kp::ui::RedrawImpl(hWnd, lpRect, nullptr, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0)); });
}

BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase) {
  return kp::ui::RunGuarded<BOOL>(
      FALSE, [&] { return kp::ui::RedrawImpl(hWnd, nullptr, hRgn, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0)); });
}

BOOL ValidateRect(HWND hWnd, const RECT* lpRect) {
  return kp::ui::RunGuarded<BOOL>(
      FALSE, [&] { return kp::ui::RedrawImpl(hWnd, lpRect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN); });
}

BOOL ValidateRgn(HWND hWnd, HRGN hRgn) {
  return kp::ui::RunGuarded<BOOL>(
      FALSE, [&] { return kp::ui::RedrawImpl(hWnd, nullptr, hRgn, RDW_VALIDATE | RDW_NOCHILDREN); });
}

BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] { return kp::ui::RedrawImpl(hWnd, lprcUpdate, hrgnUpdate, flags); });
}

BOOL UpdateWindow(HWND hWnd) { return RedrawWindow(hWnd, nullptr, nullptr, RDW_UPDATENOW); }

BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] {
    return kp::ui::WithUpdate(hWnd, bErase, [&](const std::optional<kp::gdi::Region>& update) -> BOOL {
      if (!update) return FALSE;
      if (lpRect) *lpRect = update->Bounds();
      return update->Empty() ? FALSE : TRUE;
    });
  });
}

int GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL bErase) {
  return kp::ui::RunGuarded<int>(ERROR, [&] {
    return kp::ui::WithUpdate(hWnd, bErase, [&](const std::optional<kp::gdi::Region>& update) -> int {
      if (!update) return ERROR;
      const HRGN made = kp::gdi::InsertRegion(*update);
      const int result = CombineRgn(hRgn, made, nullptr, RGN_COPY);
      DeleteObject(made);
      return result;
    });
  });
}

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  return kp::ui::RunGuarded<HDC>(nullptr, [&] { return kp::ui::Begin(hWnd, lpPaint); });
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&]() -> BOOL {
    if (lpPaint && lpPaint->hdc) kp::ui::Release(lpPaint->hdc);
    kp::ui::ResumeCaret(hWnd);
    return TRUE;
  });
}

HDC GetDC(HWND hWnd) { return GetDCEx(hWnd, nullptr, DCX_CACHE); }

HDC GetWindowDC(HWND hWnd) { return GetDCEx(hWnd, nullptr, DCX_WINDOW | DCX_CACHE); }

HDC GetDCEx(HWND hWnd, HRGN hrgnClip, DWORD flags) {
  return kp::ui::RunGuarded<HDC>(nullptr, [&]() -> HDC {
    std::optional<kp::gdi::Region> clip;
    if (hrgnClip && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) clip = kp::gdi::RegionOf(hrgnClip);
    return kp::ui::MakeDc(hWnd, clip ? &*clip : nullptr, false, flags, false);
  });
}

int ReleaseDC(HWND, HDC hDC) { return kp::ui::RunGuarded<int>(0, [&] { return kp::ui::Release(hDC); }); }
BOOL GdiFlush() {
  return kp::ui::RunGuarded<BOOL>(FALSE, [] {
    kp::ui::PresentHeldDcs();
    return TRUE;
  });
}

HWND WindowFromDC(HDC hDC) {
  kp::ui::DcTable& table = kp::ui::Dcs();
  const std::lock_guard lock(table.lock);
  const auto found = table.dcs.find(hDC);
  return found == table.dcs.end() ? nullptr : found->second.hwnd;
}

int ScrollWindowEx(HWND hWnd, int dx, int dy, const RECT* prcScroll, const RECT* prcClip, HRGN hrgnUpdate,
                   LPRECT prcUpdate, UINT flags) {
  return kp::ui::RunGuarded<int>(ERROR, [&] {
    return kp::ui::ScrollImpl(hWnd, dx, dy, prcScroll, prcClip, hrgnUpdate, prcUpdate, flags);
  });
}

BOOL ScrollWindow(HWND hWnd, int XAmount, int YAmount, const RECT* lpRect, const RECT* lpClipRect) {
  const UINT flags = SW_INVALIDATE | SW_ERASE | (lpRect ? 0 : SW_SCROLLCHILDREN);
  return ScrollWindowEx(hWnd, XAmount, YAmount, lpRect, lpClipRect, nullptr, nullptr, flags) != ERROR;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }
