// SPDX-License-Identifier: GPL-3.0-or-later
// The view's life and its interface operations on the document's thread, apart from input,
// scrolling and zoom (paint_input.cpp) and the render worker (paint_worker.cpp).
#include "kba/vector/render/paint.h"

#include <algorithm>
#include <new>

#include "kba/components.h"
#include "platform/com/com.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/render/draw_context.h"
#include "kba/vector/render/page_background.h"
#include "kba/vector/render/paint_server.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/ui/user.h"

namespace {

// The view's record of events 16, 417 to 420.
struct ViewEvent {
  // The two four-byte words and the pointer fill 16 bytes without padding where pointers take
  // eight bytes, so the natural layout is used here; the assert below stops a build where that
  // does not hold.
  uint32_t size;
  uint32_t kind;
  IOrvView* view;
};
static_assert(sizeof(ViewEvent) == 16);
#pragma pack(push, 4)
// With four-byte packing the page word follows the pointer directly and the record is 4 + 4 + 8 +
// 4 = 20 bytes. Natural alignment would pad it to 24, and the size field sent with the event would
// change with it.
struct PageEvent {
  uint32_t size;
  uint32_t kind;
  IOrvView* view;
  uint32_t page;
};
#pragma pack(pop)
static_assert(sizeof(PageEvent) == 20);

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

// ---- CPaint ----

CPaint::CPaint(HWND window) : window_(window), view_(new XOrvView(this)) {}

// The view object is not counted on its own: its AddRef and Release forward to this object, so it
// is deleted here and nowhere else. By now Release has already asked the worker to exit.
CPaint::~CPaint() {
  if (device_) device_->Release();
  if (mapper_) mapper_->Release();
  delete view_;
}

// Builds the view in the order its parts depend on each other: the buffer device is initialised
// with the mapper, and the worker is started with the device. A failure returns 0 and leaves what
// was already made in the fields for the destructor, so the caller only has to release the object.
int CPaint::InitNew(const RECT* client, CKWDoc* document) {
  document_ = document;
  if (!document || !document->GetUserUnit()) return 0;
  mapper_ = new (std::nothrow) CMapper;
  if (!mapper_ || !mapper_->OInit(document->GetSheetUnit(), document->GetUserUnit(), client)) return 0;
  const POINT origin = document->GetOrigin();
  mapper_->SetOrigin(&origin);
  mapper_->ZoomPage();
  device_ = new (std::nothrow) CBmpScrDevice;
  if (!device_) return 0;
  // A null client gives an empty buffer of 0 by 0. The absolute value accepts a mirrored
  // rectangle: left 100 and right 20 give a width of 80.
  SIZE size{client ? std::abs(Width(*client)) : 0, client ? std::abs(Height(*client)) : 0};
  if (!device_->Init(mapper_, window_, size)) return 0;
  // A success code is not enough: without a thread handle there is no worker to draw, so that case
  // fails as well.
  if (FAILED(view_->MT_Init(device_, document, this)) || !view_->thread_) return 0;
  SetValue(1);
  return 1;
}

// The reference taken is the owner's, so a caller holding only the interface keeps the whole
// CPaint alive.
IOrvView* CPaint::GetIOrvView() {
  view_->AddRef();
  return view_;
}

int CPaint::HandsOffDB() { return view_->Safe_HandsOffDB(); }

// The defaults apply only when both arguments are null. A page passed without a master goes on as
// it is, with no master looked up for it.
int CPaint::RestoreDB(CStdNode* page, CStdNode* master) {
  if (!page && !master) {
    page = view_->page_node_;
    master = view_->MasterFor(page);
  }
  return view_->Safe_RestoreDB(page, master);
}

// A count of one means that this call drops the last reference. The wait needs a running worker,
// so it comes before the exit, and both come before the base release because the destructor frees
// the device and mapper used for drawing.
ULONG CPaint::Release() {
  if (References() == 1) {
    view_->Synchronize();
    view_->Safe_ExitWork();
  }
  return CObjBase::Release();
}

IOrvView* KvdMakePaintView(CKWDoc* document, HWND window, uint32_t) {
  auto* paint = new (std::nothrow) CPaint(window);
  if (!paint) return nullptr;
  RECT client{};
  // If the client area cannot be read, the view is still made, with a null rectangle and therefore
  // an empty buffer.
  const RECT* sized = GetClientRect(window, &client) ? &client : nullptr;
  if (!paint->InitNew(sized, document)) {
    // A view whose worker did not start would never draw: its creator gets none.
    paint->Release();
    return nullptr;
  }
  // The interface reference is taken before the creation reference is dropped. In the other order
  // the count would reach zero and the view would be destroyed before it could be returned.
  IOrvView* view = paint->GetIOrvView();
  paint->Release();
  return view;
}

void KvdRegisterPaintViews() { KvdSetViewMaker(KvdMakePaintView); }

// ---- CPaint::XOrvView: life ----

CPaint::XOrvView::XOrvView(CPaint* owner)
    : owner_(owner), idle_(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {
  InitializeCriticalSection(&incomplete_lock_);
}

CPaint::XOrvView::~XOrvView() {
  if (update_cache_) DeleteObject(update_cache_);
  if (device_) device_->Release();
  if (pass_region_) DeleteObject(pass_region_);
  if (ui_manager_) ui_manager_->Release();
  // The destroyed event and the removal from the document's list of views both need the document,
  // so they run while the reference in identity_ is still held. A view that never got a document
  // skips both.
  if (document_) {
    SendViewEvent(kViewEventDestroyed);
    if (CPaintServer* views = document_->GetPaintServer()) views->DeletePaint(owner_);
  }
  if (identity_) identity_->Release();
  if (idle_) CloseHandle(idle_);
  DeleteCriticalSection(&incomplete_lock_);
}

HRESULT CPaint::XOrvView::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_INVALIDARG;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOrvView)) {
    *out = static_cast<IOrvView*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG CPaint::XOrvView::AddRef() { return owner_->AddRef(); }

// While closing_ is set, a release through the interface leaves the owner's count untouched and
// reports 0.
ULONG CPaint::XOrvView::Release() { return closing_ ? 0 : owner_->Release(); }

// A view without a document identity answers S_FALSE with a null pointer. That code passes
// SUCCEEDED, so callers have to test the pointer as well.
HRESULT CPaint::XOrvView::GetDocument(IUnknown** out) {
  if (!out) return E_INVALIDARG;
  *out = identity_;
  if (!identity_) return S_FALSE;
  identity_->AddRef();
  return S_OK;
}

// The manager is made on first demand and then kept until the view is destroyed. With create at 0
// a missing manager is not an error: the answer is S_FALSE and a null pointer.
HRESULT CPaint::XOrvView::GetViewUIManager(IOrvUIManager** out, int32_t create) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!ui_manager_) {
    if (!create) return S_FALSE;
    void* made = nullptr;
    const HRESULT result = KgiCreateInstance(CLSID_UIManager, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvUIManager, &made);
    if (FAILED(result)) return result;
    ui_manager_ = static_cast<IOrvUIManager*>(made);
    // The view's manager learns the document identity as its context, the view as the target
    // of its commands and the document's tool host.
    ui_manager_->SetContext(identity_, this, tool_host_);
  }
  // The reference from creation stays with the view; this second one belongs to the caller.
  ui_manager_->AddRef();
  *out = ui_manager_;
  return S_OK;
}

// No command takes data, so a non-null pointer is refused. The worker requests return their int as
// the HRESULT, so the 1 that means no worker took the request reaches the caller as S_FALSE.
HRESULT CPaint::XOrvView::Command(uint32_t command, void* data) {
  if (data) return E_INVALIDARG;
  switch (command) {
    case kViewPause: return Safe_PauseWork();
    case kViewResume: return Safe_ResumeWork();
    case kViewHandsOff: return Safe_HandsOffDB();
    case kViewRestore: return OnWorker([](XOrvView* view) { return view->WT_RestoreDB(nullptr); });
    case 13:
    case 14: {
      tagDEVICETYPE type = device_->DeviceType();
      // Command 13 sets the flag and 14 clears it, leaving the other bits alone: a kind of 0x201
      // becomes 0x001 after command 14. The change shows only in newly drawn content, hence the
      // redraw.
      type.kind = command == 13 ? type.kind | kDeviceViewFlag : type.kind & ~kDeviceViewFlag;
      device_->SetDeviceType(type);
      RedrawVisible();
      return S_OK;
    }
    default: return E_INVALIDARG;
  }
}

HRESULT CPaint::XOrvView::GetHWND(HWND* out) {
  if (!out) return E_INVALIDARG;
  *out = owner_->window_;
  return S_OK;
}

// On success the device stays locked after the return. Each call must be paired with
// ReleaseDeviceDC, which gives back the context first and then the lock.
HRESULT CPaint::XOrvView::GetDeviceDC(HDC* out) {
  if (!out) return E_INVALIDARG;
  device_->LockDevice();
  *out = device_->GetDeviceDC();
  return S_OK;
}

HRESULT CPaint::XOrvView::ReleaseDeviceDC(HDC dc) {
  if (!dc) return E_INVALIDARG;
  device_->ReleaseDeviceDC(dc);
  device_->UnlockDevice(0);
  return S_OK;
}

HRESULT CPaint::XOrvView::SetDrawState(uint32_t state) {
  // Bits set in the filter keep their present value and the others come from the caller; a filter
  // of all ones means no filtering. With filter 0xF0, present state 0x35 and request 0x4A the
  // result is 0x30 | 0x0A = 0x3A.
  if (filter_ != 0xFFFFFFFFu) state = (filter_ & draw_state_) | (state & ~filter_);
  const uint32_t changed = state ^ draw_state_;
  // The dot grid's pixels are set, not inverted: taking it away needs a redraw.
  const bool full = (changed & kDrawStateFullRedraw) || (changed & draw_state_ & kDrawDotGrid);
  const uint32_t overlays = changed & kDrawOverlays;
  // When only overlays change, they are drawn straight onto the device instead of redrawing the
  // page. Guide lines are inverted, so the same drawing shows a hidden line and removes a shown
  // one. Switching the dot grid on also takes this path, since the bit is not yet in draw_state_.
  if (!full && overlays) {
    IOrvMapper* mapper = owner_->mapper_->CreateOrvMapper(0, 0);
    if (!mapper) return E_OUTOFMEMORY;
    device_->LockDevice();
    HDC dc = device_->GetDeviceDC();
    DrawOverlays(dc, VisibleArea(), overlays);
    device_->ReleaseDeviceDC(dc);
    device_->UnlockDevice(0);
    mapper->Release();
  }
  draw_state_ = state;
  // The worker keeps its own copy of the draw state, which may only be changed on its thread. An
  // answer of 0 calls for drawing the document again; without a worker the answer is 1 and nothing
  // is redrawn for it.
  const int walk_kept = OnWorker([state](XOrvView* view) { return view->WT_SetDrawState(state); });
  if (walk_kept == 0 || full) DrawDocument(nullptr);
  return S_OK;
}

HRESULT CPaint::XOrvView::GetDrawState(uint32_t* out) {
  if (!out) return E_INVALIDARG;
  *out = draw_state_;
  return S_OK;
}

HRESULT CPaint::XOrvView::SetDrawStateBitsCtrlFilter(uint32_t filter) {
  filter_ = filter;
  return S_OK;
}

HRESULT CPaint::XOrvView::GetDrawStateBitsCtrlFilter(uint32_t* out) {
  if (!out) return E_INVALIDARG;
  *out = filter_;
  return S_OK;
}

// Only the quality field is replaced, and nothing is redrawn here; the caller has to ask for a
// redraw to see the effect on content already shown.
HRESULT CPaint::XOrvView::SetRedrawQuality(uint32_t quality) {
  tagDEVICETYPE type = device_->DeviceType();
  type.quality = quality;
  device_->SetDeviceType(type);
  return S_OK;
}

HRESULT CPaint::XOrvView::SetDeviceType(tagDEVICETYPE* type) {
  if (!type) return E_INVALIDARG;
  device_->SetDeviceType(*type);
  return S_OK;
}

HRESULT CPaint::XOrvView::GetDeviceType(tagDEVICETYPE* out) {
  if (!out) return E_INVALIDARG;
  *out = device_->DeviceType();
  return S_OK;
}

// A view on the master page itself gets null, so that the page is not paired with itself as its
// own master.
CStdNode* CPaint::XOrvView::MasterFor(CStdNode* page) {
  CStdNode* master = document_ ? document_->GetMasterPage() : nullptr;
  return page && page != master ? master : nullptr;
}

HRESULT CPaint::XOrvView::SetCurrentPage(uint32_t index) {
  CStdNode* page = document_->GetPage(static_cast<int>(index));
  if (!page) return E_INVALIDARG;
  // The worker is paused while the page is exchanged, so that it does not walk the old page during
  // its deactivation. The index is checked before this point, so a bad one leaves both the worker
  // and the current page as they were.
  Command(kViewPause, nullptr);
  // After the shown page was deleted, OnCoreNotify has cleared both fields, which keeps the
  // deleted node from being deactivated here.
  if (page_index_ != kViewNoPage && page_node_) document_->DeactivatePage(page_node_);
  document_->ActivatePage(page);
  page_node_ = page;
  page_index_ = index;
  Safe_SetPage();
  Command(kViewResume, nullptr);
  if (draw_state_ & kDrawKeepZoom) {
    RedrawVisible();
  } else {
    const tagORVZOOMSTATE zoom = CKWDoc::PageOf(page)->zoom;
    // Zoom takes a pointer to changeable data, so it is given a copy and not the state stored in
    // the page.
    tagORVZOOMSTATE copy = zoom;
    if (zoom.flags & kZoomStateValid) {
      Zoom(kZoomRestore, reinterpret_cast<tagORVZOOMDATA*>(&copy));
    } else {
      Zoom(kZoomDefault, nullptr);
    }
  }
  SendPageEvent();
  return S_OK;
}

HRESULT CPaint::XOrvView::GetCurrentPage(uint32_t* out) {
  if (!out) return E_INVALIDARG;
  *out = page_index_;
  return S_OK;
}

HRESULT CPaint::XOrvView::SetClient(RECT* client) {
  if (!client) return E_INVALIDARG;
  RECT r = *client;
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  // The corrections build on each other and always leave a rectangle with some area. Left 30 and
  // right -1 first give right 10; as 30 is not less than 10, right then becomes 40.
  if (r.right < 0) r.right = 10;
  if (r.bottom < 0) r.bottom = 10;
  if (r.left >= r.right) r.right = r.left + 10;
  if (r.top >= r.bottom) r.bottom = r.top + 10;
  RECT current{};
  owner_->mapper_->GetClient(&current);
  if (EqualRect(&current, &r)) return S_FALSE;
  const int applied = Safe_SetClient(&r);
  // Both 0 and 1 let the change go on, 1 being the answer when no worker takes the request. Any
  // other value is an error handed to the caller, with no redraw.
  if (applied != 0 && applied != 1) return applied;
  RedrawVisible();
  UpdateScroller();
  if (page_node_) SendViewEvent(kViewEventGeometry);
  return S_OK;
}

HRESULT CPaint::XOrvView::GetClient(RECT* out) {
  if (!out) return E_INVALIDARG;
  owner_->mapper_->GetClient(out);
  return S_OK;
}

HRESULT CPaint::XOrvView::GetDefaultMapper(IOrvMapper** out) {
  if (!out) return E_INVALIDARG;
  *out = default_mapper_;
  if (!default_mapper_) return S_FALSE;
  default_mapper_->AddRef();
  return S_OK;
}

HRESULT CPaint::XOrvView::CreateViewMapper(IOrvMapper** out, int32_t track) {
  if (!out) return E_INVALIDARG;
  *out = owner_->mapper_->CreateOrvMapper(track, 0);
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT CPaint::XOrvView::GetZoomState(tagORVZOOMSTATE* out) {
  owner_->mapper_->StoreZoom(*out);
  return S_OK;
}

// Two mappers share the work: the view's own one converts between window pixels and document
// units, the caller's one between document and user units. A non-zero direction goes from pixels
// to user units, zero goes back. The untyped mapper is cast without a check, so it must point to a
// CMapper.
HRESULT CPaint::XOrvView::MapPoint(POINT* pixels, tagFCPOINT* user, void* mapper, int32_t direction) {
  if (!pixels || !user || !mapper) return E_INVALIDARG;
  const auto* units = static_cast<const CMapper*>(mapper);
  CMapper* own = owner_->mapper_;
  if (direction) {
    POINT p = *pixels;
    own->VWtoDB(&p);
    *user = {units->DBtoUSx(p.x, nullptr), units->DBtoUSy(p.y, nullptr)};
  } else {
    POINT p{units->UStoDBx(user->x, nullptr), units->UStoDBy(user->y, nullptr)};
    own->DBtoVW(&p);
    *pixels = p;
  }
  return S_OK;
}

HRESULT CPaint::XOrvView::MapRect(RECT* pixels, tagFCRECT* user, void* mapper, int32_t direction) {
  if (!pixels || !user || !mapper) return E_INVALIDARG;
  POINT corners[2] = {{pixels->left, pixels->top}, {pixels->right, pixels->bottom}};
  tagFCPOINT users[2] = {{user->left, user->top}, {user->right, user->bottom}};
  // MapPoint writes only the side that direction selects, so one array holds results afterwards
  // and the other still holds the input.
  for (int i = 0; i < 2; ++i) MapPoint(&corners[i], &users[i], mapper, direction);
  // The two rectangle types order their fields differently: the user rectangle takes both x values
  // and then both y values, the pixel one takes corner by corner.
  if (direction) {
    *user = {users[0].x, users[1].x, users[0].y, users[1].y};
  } else {
    *pixels = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  }
  return S_OK;
}

// A size has no position, so it passes through the abs conversions of the same two mappers instead
// of the point conversions.
HRESULT CPaint::XOrvView::MapSize(SIZE* pixels, tagFCSIZE* user, void* mapper, int32_t direction) {
  if (!pixels || !user || !mapper) return E_INVALIDARG;
  const auto* units = static_cast<const CMapper*>(mapper);
  CMapper* own = owner_->mapper_;
  if (direction) {
    *user = {units->absDBtoUS(own->absVWtoDB(pixels->cx), nullptr),
             units->absDBtoUS(own->absVWtoDB(pixels->cy), nullptr)};
  } else {
    *pixels = {own->absDBtoVW(units->absUStoDB(user->cx, nullptr)),
               own->absDBtoVW(units->absUStoDB(user->cy, nullptr))};
  }
  return S_OK;
}

// Given both a rectangle and a region, only their intersection is flushed: x from 0 to 100 with a
// region from 50 to 150 leaves 50 to 100. With neither, a null region is passed on. The caller's
// region is only read, and the region made here is deleted after the call.
HRESULT CPaint::XOrvView::Update(RECT* pixels, HRGN region) {
  HRGN flushed = nullptr;
  if (pixels) {
    flushed = CreateRectRgnIndirect(pixels);
    if (region) CombineRgn(flushed, flushed, region, RGN_AND);
  } else if (region) {
    // CombineRgn needs an existing destination region, so an empty one is made first.
    flushed = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(flushed, region, nullptr, RGN_COPY);
  }
  const int result = Safe_Update(flushed, 0);
  if (flushed) DeleteObject(flushed);
  return result;
}

HRESULT CPaint::XOrvView::DrawDocument(RECT* area) {
  Safe_DrawAll(area, nullptr);
  return S_OK;
}

HRESULT CPaint::XOrvView::Synchronize() {
  // A paused worker may never finish its pass, so waiting for the idle event could block for good;
  // S_FALSE tells the caller that nothing was waited for.
  if (!thread_ || held_) return S_FALSE;
  // The wait keeps serving cross-thread calls because the worker reaches the window through calls
  // to this thread; a plain wait could leave each thread waiting for the other. The event is
  // created signalled, so a view that has not drawn yet does not block.
  tcWaitForObjectAndProcessCalls(idle_);
  MSG message{};
  while (PeekMessageW(&message, owner_->window_, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&message);
  // Pending paint messages have been dispatched by now; this last unrestricted update brings the
  // buffer to the window.
  Update(nullptr, nullptr);
  return S_OK;
}

// On success the device lock and its context stay held for the life of the draw context, so it
// must be given back through ReleaseDrawContext. A plain Release on the context would bypass the
// unlocking done there.
HRESULT CPaint::XOrvView::GetDrawContext(IOrvDrawContext** out, int32_t raster_operation, HDC clip_from) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  IOrvMapper* mapper = owner_->mapper_->CreateOrvMapper(1, 0);
  if (!mapper) return E_OUTOFMEMORY;
  HDC dc = nullptr;
  GetDeviceDC(&dc);
  SetROP2(dc, raster_operation);
  if (clip_from) {
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 1 only when the context has a clip region. For 0 or an error the empty
    // region is not applied, as it would clip away everything.
    if (GetClipRgn(clip_from, clip) == 1) ExtSelectClipRgn(dc, clip, RGN_AND);
    DeleteObject(clip);
  }
  const tagDEVICETYPE type = device_->DeviceType();
  const HRESULT made = KvdCreateDrawContext(out, 0, dc, mapper, identity_, nullptr, &type, 0, 0, 0, nullptr);
  mapper->Release();
  // Giving the context back also unlocks the device, which would otherwise stay locked with nobody
  // left to release it. Whatever the cause, the caller sees E_OUTOFMEMORY.
  if (FAILED(made) || !*out) {
    ReleaseDeviceDC(dc);
    *out = nullptr;
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CPaint::XOrvView::ReleaseDrawContext(IOrvDrawContext* context) {
  if (!context) return E_INVALIDARG;
  HDC dc = nullptr;
  HIMAGE target = 0, second = 0;
  int value = 0;
  // The device context is read from the draw context and must be fetched before the release below,
  // after which the object may be gone.
  if (SUCCEEDED(context->GetTarget(&dc, &target, &second, &value)) && dc) ReleaseDeviceDC(dc);
  context->Release();
  return S_OK;
}

// ---- Notifications ----

bool CPaint::XOrvView::LayerEmpty(uint32_t page, int32_t layer) {
  return KvdIsLayerEmpty(document_->GetPageServer(), static_cast<int>(page), layer) != 0;
}

// Redraws only if the layer holds something on the shown page or, while the master page is
// displayed, on page 0, which is the master. Changes to a layer empty on both cannot be seen.
void CPaint::XOrvView::LayerRedrawTest(int32_t layer) {
  if (page_index_ == kViewNoPage) return;
  const bool shows_master = (draw_state_ & kDrawMasterPage) != 0;
  if (LayerEmpty(page_index_, layer) && (!shows_master || LayerEmpty(0, layer))) return;
  RedrawVisible();
}

HRESULT CPaint::XOrvView::OnCoreNotify(uint32_t code, void* data) {
  if (!document_) return S_OK;
  switch (code) {
    case kEventLayerPostChange: {
      const auto* change = static_cast<const tagORVEVENT_LAYERPROPS*>(data);
      if (!change || change->layer < 0) break;
      if (std::find(change->ids, change->ids + change->count, 1u) != change->ids + change->count) {
        LayerRedrawTest(change->layer);
      }
      break;
    }
    case kEventLayerPreDelete: {
      const auto* layer = static_cast<const tagORVEVENT_LAYER*>(data);
      // Whether the layer had visible content can only be asked while it still exists, so the
      // answer is kept for the event after the deletion: 0 means a redraw is due, 1 means none.
      layer_delete_ = 1;
      if (layer && page_index_ != kViewNoPage &&
          (!LayerEmpty(page_index_, layer->layer) ||
           ((draw_state_ & kDrawMasterPage) && !LayerEmpty(0, layer->layer)))) {
        layer_delete_ = 0;
      }
      break;
    }
    case kEventLayerPostDelete:
      if (layer_delete_ == 0) {
        RedrawVisible();
        layer_delete_ = 1;
      }
      break;
    case kEventLayerPostMove:
      if (const auto* move = static_cast<const tagORVEVENT_TWO*>(data)) LayerRedrawTest(move->second);
      break;
    case kEventPageAdded: {
      const auto* added = static_cast<const tagORVEVENT_PAGE*>(data);
      // A page inserted at or before the shown one moves it up by one. With page 3 shown, an
      // insertion at 3 gives index 4 and an insertion at 5 changes nothing; the node stays the
      // same in both cases.
      if (added && page_index_ != kViewNoPage && page_index_ >= static_cast<uint32_t>(added->page)) ++page_index_;
      break;
    }
    case kEventPagePostDelete: {
      const auto* deleted = static_cast<const tagORVEVENT_PAGE*>(data);
      if (!deleted || page_index_ == kViewNoPage) break;
      const auto index = static_cast<uint32_t>(deleted->page);
      if (index == page_index_) {
        page_index_ = kViewNoPage;
        page_node_ = nullptr;
        const auto count = static_cast<uint32_t>(document_->GetPageCount());
        // The count already excludes the deleted page. If page 5 was the last and 4 remain, 5
        // equals 4 + 1 and page 4 is shown; if page 3 was deleted, index 3 stays and now names the
        // page that followed.
        SetCurrentPage(index == count + 1 ? index - 1 : index);
      } else if (index < page_index_) {
        --page_index_;
      }
      break;
    }
    // All four events do the same drawing, which works because guide lines are inverted: the call
    // before a change or removal takes the line away, and the call after a change or addition
    // shows it.
    case kEventGuideAdded:
    case kEventGuidePreRemove:
    case kEventGuidePreChange:
    case kEventGuidePostChange: {
      const auto* guide = static_cast<const tagORVEVENT_GUIDE*>(data);
      if (!guide) break;
      if (guide->page == 0 && (draw_state_ & kDrawMasterGuideLines)) {
        Safe_DrawSingleGL(1, guide->node, 1);
      } else if (guide->page != 0 && guide->page == page_index_ && (draw_state_ & kDrawGuideLines)) {
        Safe_DrawSingleGL(0, guide->node, 1);
      }
      break;
    }
    default: break;
  }
  return S_OK;
}

// ---- Helpers of the document's side ----

RECT CPaint::XOrvView::VisibleArea() {
  RECT client{};
  owner_->mapper_->GetClient(&client);
  // The client rectangle is in window pixels; the overlay drawing expects the visible area in
  // document units.
  owner_->mapper_->VWtoDB(&client);
  return client;
}

// Draws just the overlays named in bits, so SetDrawState can pass only those that changed. Without
// a current page nothing is drawn.
void CPaint::XOrvView::DrawOverlays(HDC dc, const RECT& visible, uint32_t bits) {
  if (!dc || !page_node_) return;
  IOrvMapper* mapper = owner_->mapper_->GetOrvMapper();
  if (bits & kDrawDotGrid) DrawDotGrid(document_->GetGridData(), dc, mapper, &visible);
  if (bits & kDrawMasterGuideLines) DrawDocumentGuideLines(document_->GetPageServer(), dc, mapper, &visible);
  if (bits & kDrawGuideLines) {
    DrawPageGuideLines(document_->GetPageServer(), static_cast<int>(page_index_), dc, mapper, &visible);
  }
}

void CPaint::XOrvView::SendViewEvent(uint32_t code) {
  // The record lives on the stack, so a receiver must not keep the pointer after the event
  // returns.
  ViewEvent event{sizeof event, 1, this};
  document_->SendToolEvent(code, &event);
}

void CPaint::XOrvView::SendPageEvent() {
  PageEvent event{sizeof event, 1, this, page_index_};
  document_->SendToolEvent(kViewEventCurrentPage, &event);
}

int CPaint::XOrvView::MT_DrawSingleGL(const GuideLineRequest* request) {
  if (closing_) return 1;
  // Without force, the line is left out while an object still waits to be drawn, because overlays
  // are drawn again after each flush. This still counts as success; 1 is returned only when the
  // view is closing.
  if (!request->force && Snapshot().pending) return 0;
  device_->LockDevice();
  HDC dc = device_->GetDeviceDC();
  const RECT visible = VisibleArea();
  const int page = request->kind == 1 ? 0 : static_cast<int>(page_index_);
  DrawSingleGuideLine(document_->GetPageServer(), page, request->guide_line, dc, owner_->mapper_->GetOrvMapper(),
                      &visible, request->kind);
  device_->ReleaseDeviceDC(dc);
  device_->UnlockDevice(0);
  return 0;
}

// Runs the drawing on the document's thread and waits for it, which is why the request may live on
// this stack. The result is 1 if the call could not be made.
int CPaint::XOrvView::Safe_DrawSingleGL(int kind, CStdNode* guide_line, int force) {
  GuideLineRequest request{kind, guide_line, force};
  int result = 1;
  if (!tcSyncCall(document_thread_, [](void* view, void* data) {
        return static_cast<XOrvView*>(view)->MT_DrawSingleGL(static_cast<GuideLineRequest*>(data));
      }, &result, this, &request)) {
    return 1;
  }
  return result;
}
