// SPDX-License-Identifier: GPL-3.0-or-later
// The render worker of a view: its thread, the walk through the objects of the visible layers
// (the master page's n-th visible layer just before the page's n-th), the draw passes drawn one
// object at a time so that any request interrupts them, and the flushes of the buffer to the
// window on the document's thread.
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <new>

#include "kba/orv_object.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/objects/object_holder.h"
#include "kba/vector/render/attached_image.h"
#include "kba/vector/render/draw_context.h"
#include "kba/vector/render/page_background.h"
#include "kba/vector/render/paint.h"
#include "kba/vector/render/print_marks.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"
#include "platform/win/process.h"

namespace {

// Draws a view on a worker thread and hands the pixels to the document's thread. Requests run on
// the worker through OnWorker, between two objects of a pass, so the walk, the counts and the pass
// region change there without a lock. WT_DrawAll opens a pass with the background, WT_MainDraw
// draws from object_ on until a request waits, and WT_EndPass closes it. Flushes and events travel
// the other way as queued calls whose heap argument the receiver frees. incomplete_, under its
// lock, tells the document's thread whether the picture is finished.
std::atomic<KvdViewClock> view_clock{&kp::ui::HostNowMs};

// A pixel coordinate GDI takes.
constexpr LONG kPixelLimit = 32000;

// The all-zero rectangle is the mark for no area yet; a rectangle of no width elsewhere does not
// count as empty.
bool IsEmpty(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

RECT Normalized(const RECT& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

RECT Union(const RECT& a, const RECT& b) {
  // Without this test an unset area would pull the union to the origin: nothing joined with
  // 10,10,20,20 has to stay 10,10,20,20 and not become 0,0,20,20.
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

LONG ClampPixel(LONG v) { return std::clamp(v, -kPixelLimit, kPixelLimit); }

// Once attached is set the worker owns the record and deletes it as it ends. If the start fails,
// MT_Init deletes it after the thread has gone.
struct StartRecord {
  CPaint::XOrvView* view;
  HANDLE started;
  bool attached = false;
};

}  // namespace

void KvdSetViewClock(KvdViewClock clock) { view_clock = clock ? clock : &kp::ui::HostNowMs; }

// ---- Start and stop ----

HRESULT CPaint::XOrvView::MT_Init(CDestDevice* device, CKWDoc* document, CPaint* owner) {
  device_ = device;
  device_->AddRef();
  document_ = document;
  owner_ = owner;
  default_mapper_ = owner->mapper_->CreateOrvMapper(1, 0);
  identity_ = document->GetKWDocIUnknown();
  void* host = nullptr;
  if (SUCCEEDED(identity_->QueryInterface(IID_IOrvToolHost, &host)) && host) {
    tool_host_ = static_cast<IOrvToolHost*>(host);
    // The host is kept without a reference, so the pointer is good for as long as the document
    // behind identity_ lives.
    tool_host_->Release();
  }
  document_thread_ = KvdGetDocumentThread(identity_);
  if (!document_thread_) document_thread_ = GetCurrentThreadId();
  auto* start = new (std::nothrow) StartRecord{this, CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  if (!start || !start->started) {
    delete start;
    return E_OUTOFMEMORY;
  }
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, &WT_ThreadWork, start, 0, &id);
  if (!thread) {
    CloseHandle(start->started);
    delete start;
    return 0;
  }
  // The caller waits until the worker has joined the call service or failed to, so no request is
  // sent to a thread that can't take it yet.
  WaitForSingleObject(start->started, INFINITE);
  CloseHandle(start->started);
  if (!start->attached) {
    // The worker could not join the call service and has ended: the view has no worker.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    delete start;
    return E_FAIL;
  }
  SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
  thread_ = thread;
  thread_id_ = id;
  return 0;
}

DWORD CPaint::XOrvView::WT_ThreadWork(void* argument) {
  auto* start = static_cast<StartRecord*>(argument);
  XOrvView* view = start->view;
  view->worker_tid_ = static_cast<int>(syscall(SYS_gettid));
  start->attached = KvdThreadInit(0) == S_OK;
  const bool attached = start->attached;
  SetEvent(start->started);
  if (!attached) return 1;
  view->WT_SetUpDraw();
  while (!view->exiting_) {
    // With 1 the worker waits for a call; with 0 it takes what is queued and goes back to drawing.
    tcProcessCalls(view->WT_IsWorkAvaiable() ? 1 : 0);
    // Tested again because the calls just processed may have paused the worker, emptied the walk
    // or ended it.
    if (view->pause_ == 0 && view->object_ && !view->exiting_) view->WT_MainDraw();
  }
  delete start;
  KvdThreadDone();
  return 0;
}

void CPaint::XOrvView::WT_SetUpDraw() { flush_area_ = {}; }

// Gives 1 when there is nothing to draw now, which lets the loop above wait.
int CPaint::XOrvView::WT_IsWorkAvaiable() const { return pause_ > 0 || !object_ || exiting_ ? 1 : 0; }

void CPaint::XOrvView::WT_EndWait() { tcBreakPC(); }

int CPaint::XOrvView::WT_ExitWork() {
  // Set first, so that requests arriving from here on return 1 without touching the walk.
  exiting_ = 1;
  PostQuitMessage(0);
  WT_EndWait();
  return 0;
}

int CPaint::XOrvView::Safe_ExitWork() {
  // The exchange lets one caller through; a second close returns at once. From here on, queued
  // flushes and events find the view closing and drop their work.
  if (closing_.exchange(1)) return 1;
  const int result = OnWorker([](XOrvView* view) { return view->WT_ExitWork(); });
  if (thread_) {
    // The wait is cut into slices of 200 ms, with messages and calls served in between, so that a
    // worker needing this thread to finish its last step is not locked out.
    while (WaitForSingleObject(thread_, 200) == WAIT_TIMEOUT) {
      MSG message{};
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      tcProcessCalls(0);
    }
    CloseHandle(thread_);
    thread_ = nullptr;
    thread_id_ = 0;
  }
  // Flushes and events the worker queued for this thread hold the view: they run now, while it
  // still exists, and find it closing.
  if (GetCurrentThreadId() == document_thread_) tcProcessCalls(0);
  if (default_mapper_) {
    default_mapper_->Release();
    default_mapper_ = nullptr;
  }
  return result;
}

// ---- Requests to the worker ----

int CPaint::XOrvView::WT_PauseWork() {
  if (exiting_) return 1;
  // Pauses nest: two of them need two resumes before drawing goes on.
  ++pause_;
  WT_CountsChanged();
  return 0;
}

int CPaint::XOrvView::WT_ResumeWork() {
  if (exiting_) return 1;
  // A stray resume at zero changes nothing. From 2 the count drops to 1 and the worker stays
  // waiting; from 1 it reaches 0 and the worker is woken if objects remain.
  if (pause_ > 0 && --pause_ == 0 && object_) WT_EndWait();
  WT_CountsChanged();
  return 0;
}

int CPaint::XOrvView::WT_HandsOffDB() {
  if (exiting_) return 1;
  ++pause_;
  // A hand-off counts in both counters: pause_ stops the drawing, and hands_off_ tells when the
  // last hand-off ends and the walk can no longer be relied on.
  ++hands_off_;
  WT_CountsChanged();
  return 0;
}

int CPaint::XOrvView::WT_RestoreDB(const PagePair* pages) {
  if (exiting_) return 1;
  // With one pause and one hand-off, pause_ is 2 and hands_off_ 1. The restore brings hands_off_
  // to 0 and renews the walk, but pause_ is still 1 and drawing waits for the resume.
  if (hands_off_ > 0 && --hands_off_ == 0) {
    if (pages && (pages->page || pages->master)) {
      walk_page_ = pages->page;
      walk_master_ = pages->master;
    }
    // The objects the walk pointed at may have changed while the document was handed off.
    EnterCriticalSection(&incomplete_lock_);
    const bool under_way = incomplete_ != 0;
    LeaveCriticalSection(&incomplete_lock_);
    // Comes before the count below is lowered, so that the test of object_ there looks at the new
    // walk and not at a node that may be gone.
    if (under_way) WT_ResetWalk();
  }
  if (pause_ > 0 && --pause_ == 0 && object_) WT_EndWait();
  WT_CountsChanged();
  return 0;
}

int CPaint::XOrvView::WT_SetPage(const PagePair* pages) {
  if (exiting_) return 1;
  walk_page_ = pages->page;
  walk_master_ = pages->master;
  WT_ResetWalk();
  return 0;
}

int CPaint::XOrvView::WT_SetClient(const RECT* client) {
  if (exiting_) return 1;
  owner_->mapper_->SetClient(client);
  SIZE size{client->right, client->bottom};
  // The document's thread copies from this buffer, so its size changes under the buffer's lock.
  device_->LockBuffer();
  const int resized = static_cast<CBmpScrDevice*>(device_)->ChangeSize(size);
  device_->UnlockBuffer();
  return resized ? 0 : E_OUTOFMEMORY;
}

int CPaint::XOrvView::WT_SetDrawState(uint32_t state) {
  if (exiting_) return 1;
  // A result of 0 says that the walk was restarted; 1 says that the flags were stored and nothing
  // else changed.
  int result = 1;
  if ((state ^ worker_draw_state_) & kDrawMasterPage) {
    CStdNode* master = document_->GetMasterPage();
    if (state & kDrawMasterPage) {
      // A master page shown as the page itself gets no master beneath it, or its objects would be
      // walked twice.
      if (walk_page_ && walk_page_ != master) {
        walk_master_ = master;
        WT_ResetWalk();
        result = 0;
      }
    } else if (walk_master_) {
      walk_master_ = nullptr;
      WT_ResetWalk();
      result = 0;
    }
  }
  worker_draw_state_ = state;
  return result;
}

int CPaint::XOrvView::WT_ScrollEndNotify(const POINT* offset) {
  if (exiting_) return 1;
  // The region is in window pixels and has to follow the scrolled picture, or the rest of the pass
  // would be clipped to the old place.
  if (pass_region_) OffsetRgn(pass_region_, offset->x, offset->y);
  return 0;
}

int CPaint::XOrvView::Safe_PauseWork() {
  return OnWorker([](XOrvView* view) { return view->WT_PauseWork(); });
}

int CPaint::XOrvView::Safe_ResumeWork() {
  return OnWorker([](XOrvView* view) { return view->WT_ResumeWork(); });
}

int CPaint::XOrvView::Safe_HandsOffDB() {
  return OnWorker([](XOrvView* view) { return view->WT_HandsOffDB(); });
}

int CPaint::XOrvView::Safe_RestoreDB(CStdNode* page, CStdNode* master) {
  const PagePair pages{page, master};
  return OnWorker([&pages](XOrvView* view) { return view->WT_RestoreDB(&pages); });
}

int CPaint::XOrvView::Safe_SetPage() {
  // Page index 0 is walked without a master page.
  const PagePair pages{page_node_, page_index_ != 0 ? MasterFor(page_node_) : nullptr};
  return OnWorker([&pages](XOrvView* view) { return view->WT_SetPage(&pages); });
}

int CPaint::XOrvView::Safe_SetClient(const RECT* client) {
  // The worker gets a reference to this local copy, so OnWorker must have run the request before
  // this method returns. The other requests here rely on the same rule.
  const RECT copy = *client;
  return OnWorker([&copy](XOrvView* view) { return view->WT_SetClient(&copy); });
}

int CPaint::XOrvView::Safe_ScrollEndNotify(int dx, int dy) {
  const POINT offset{dx, dy};
  return OnWorker([&offset](XOrvView* view) { return view->WT_ScrollEndNotify(&offset); });
}

int CPaint::XOrvView::Safe_DrawAll(const RECT* area, HRGN region) {
  const RECT visible = Normalized(VisibleArea());
  // Without an area the request covers all that is visible.
  RECT asked = visible;
  if (area) {
    asked = Normalized(*area);
    // An area wholly beside the visible one on either axis draws nothing.
    if (asked.right < visible.left || asked.left > visible.right || asked.bottom < visible.top ||
        asked.top > visible.bottom) {
      return 1;
    }
    // Coordinates left of or above the origin are cut to 0: an area from -50 to 300 is drawn from
    // 0 to 300.
    asked = {std::max<LONG>(asked.left, 0), std::max<LONG>(asked.top, 0), std::max<LONG>(asked.right, 0),
             std::max<LONG>(asked.bottom, 0)};
  }
  const DrawRequest request{&asked, region};
  return OnWorker([&request](XOrvView* view) { return view->WT_DrawAll(&request); });
}

CPaint::XOrvView::WorkerSnapshot CPaint::XOrvView::Snapshot() {
  WorkerSnapshot state;
  OnWorker([&state](XOrvView* view) {
    // Read on the worker between requests, so the four values belong to the same moment.
    state = {view->pause_, view->hands_off_, view->object_ ? 1 : 0, view->worker_draw_state_};
    return 0;
  });
  return state;
}

// ---- The walk ----

CStdNode* CPaint::XOrvView::Pos_FirstVisibleLayer(CStdNode* page) const {
  CKWPage* data = CKWDoc::PageOf(page);
  if (!data) return nullptr;
  CStdNode* layer = data->Layers()->GetFirst();
  while (layer && !(static_cast<CKWLayer*>(layer->Data())->flags & kLayerBitVisible)) {
    layer = data->Layers()->GetNext(layer);
  }
  return layer;
}

CStdNode* CPaint::XOrvView::Pos_NextVisibleLayer(CStdNode* layer) const {
  CStdServer* layers = layer->Server();
  for (layer = layers->GetNext(layer); layer; layer = layers->GetNext(layer)) {
    if (static_cast<CKWLayer*>(layer->Data())->flags & kLayerBitVisible) return layer;
  }
  return nullptr;
}

CStdNode* CPaint::XOrvView::FirstObjectOf(CStdNode* layer) const {
  return layer ? static_cast<CKWLayer*>(layer->Data())->Objects()->GetFirst() : nullptr;
}

void CPaint::XOrvView::Pos_Reset() {
  object_ = nullptr;
  walking_ = nullptr;
  master_layer_ = page_layer_ = nullptr;
  if (!walk_page_ && !walk_master_) return;
  page_layer_ = Pos_FirstVisibleLayer(walk_page_);
  // With a master page the walk starts there, as its layer lies beneath the page's.
  if (walk_master_) {
    master_layer_ = Pos_FirstVisibleLayer(walk_master_);
    walking_ = walk_master_;
    object_ = FirstObjectOf(master_layer_);
  } else {
    walking_ = walk_page_;
    object_ = FirstObjectOf(page_layer_);
  }
  // The first visible layer may be empty or missing, and Pos_Next then looks for the first object
  // further on.
  if (!object_) Pos_Next();
}

CStdNode* CPaint::XOrvView::Pos_Next() {
  if (!walking_) return object_ = nullptr;
  // Returns a reference, so that the loop below can move whichever of the two layer cursors is
  // being walked.
  const auto position = [this]() -> CStdNode*& { return walking_ == walk_master_ ? master_layer_ : page_layer_; };
  if (object_) {
    object_ = static_cast<CKWLayer*>(position()->Data())->Objects()->GetNext(object_);
    if (object_) return object_;
  }
  while (master_layer_ || page_layer_) {
    CStdNode*& finished = position();
    // The finished side moves to its next layer and the other side takes its turn. With master
    // layers M1 and M2 and page layers P1, P2 and P3 the order is M1, P1, M2, P2, P3: a side that
    // has run out offers no object and the loop passes over it.
    if (finished) finished = Pos_NextVisibleLayer(finished);
    if (walk_master_ && walk_page_) walking_ = walking_ == walk_master_ ? walk_page_ : walk_master_;
    object_ = FirstObjectOf(position());
    if (object_) return object_;
  }
  return object_ = nullptr;
}

// ---- Draw passes ----

void CPaint::XOrvView::DrawBackground() {
  CMapper* mapper = owner_->mapper_;
  RECT client{}, sheet{};
  mapper->GetClient(&client);
  mapper->GetSheetRect(&sheet);
  const tagDEVICETYPE type = device_->DeviceType();
  DrawPageBackground(device_->GetBufferDC(), mapper->GetOrvMapper(), &type, worker_draw_state_, document_, &client,
                     document_->GetPageRect(), &sheet);
}

void CPaint::XOrvView::DrawMarks() {
  const tagDEVICETYPE type = device_->DeviceType();
  DrawPrintMarks(device_->GetBufferDC(), owner_->mapper_->GetOrvMapper(), &type, worker_draw_state_,
                 document_->GetPageRect(), nullptr);
}

int CPaint::XOrvView::WT_DrawAll(const DrawRequest* request) {
  if (exiting_) return 1;
  // Sent before the reset, while object_ still shows whether a pass was under way.
  Safe_Notify(object_ ? kViewEventPassRestarted : kViewEventPassStarted);
  Pos_Reset();
  // The area of an unfinished pass is kept and joined with the new one, since the walk restarts
  // and has to repaint both.
  pending_area_ = Union(pending_area_, *request->area);
  RECT pixels = pending_area_;
  owner_->mapper_->DBtoVW(&pixels);
  pixels = Normalized(pixels);
  // A region leaves out its right and bottom edges, so a box from 10 to 20 needs 21 to include
  // pixel 20. The clamp keeps far coordinates in range: 40000 becomes 32000.
  pixels = {ClampPixel(pixels.left), ClampPixel(pixels.top), ClampPixel(pixels.right + 1),
            ClampPixel(pixels.bottom + 1)};
  HRGN bounds = CreateRectRgnIndirect(&pixels);
  // A given region is added to what the unfinished pass still had and then cut to the bounds.
  // Without one the bounds become the region themselves, which is why they are deleted in the
  // first branch and kept in the second.
  if (request->region) {
    if (!pass_region_) pass_region_ = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(pass_region_, pass_region_, request->region, RGN_OR);
    CombineRgn(pass_region_, pass_region_, bounds, RGN_AND);
    DeleteObject(bounds);
  } else {
    if (pass_region_) DeleteObject(pass_region_);
    pass_region_ = bounds;
  }
  device_->LockBuffer();
  HDC dc = device_->GetBufferDC();
  SelectClipRgn(dc, pass_region_);
  DrawBackground();
  const bool pending = object_ != nullptr;
  // With objects to come the marks are left to WT_MainDraw, which draws them after the objects.
  if (!pending) DrawMarks();
  SelectClipRgn(dc, nullptr);
  device_->UnlockBuffer();
  EnterCriticalSection(&incomplete_lock_);
  incomplete_ = pending ? 1 : 0;
  LeaveCriticalSection(&incomplete_lock_);
  // Anyone waiting for the idle event is held from here until the pass is closed.
  ResetEvent(idle_);
  // With objects to draw the background waits for them, so that an empty page never flashes.
  Safe_Update(pass_region_, pending ? 1 : 0);
  if (!pending) {
    // Nothing to draw: the pass is complete, and the next one starts from its own area.
    DeleteObject(pass_region_);
    pass_region_ = nullptr;
    pending_area_ = {};
    Safe_Notify(kViewEventPassFinished);
    SetEvent(idle_);
  }
  WT_EndWait();
  return 0;
}

int CPaint::XOrvView::WT_MainDraw() {
  const RECT visible = Normalized(VisibleArea());
  if (IsEmpty(pending_area_)) {
    pending_area_ = visible;
  } else {
    const RECT pending = Normalized(pending_area_);
    // What has scrolled or zoomed out of view since the request is left out of the drawing area.
    pending_area_ = {std::max(pending.left, visible.left), std::max(pending.top, visible.top),
                     std::min(pending.right, visible.right), std::min(pending.bottom, visible.bottom)};
  }
  flush_area_ = Union(flush_area_, pending_area_);
  IOrvMapper* mapper = owner_->mapper_->CreateOrvMapper(0, 0);
  const tagDEVICETYPE type = device_->DeviceType();
  IOrvDrawContext* context = nullptr;
  IOrvStyleManager* manager = nullptr;
  device_->LockBuffer();
  HDC dc = device_->GetBufferDC();
  // The objects draw into the buffer's pixels too, so that a bitmap turned or distorted on the
  // page warps into them and soft effects find the picture they lie over. The pass's clip region
  // is selected first: the context keeps it as the mask of what it draws into those pixels, so
  // that smoothed edges outside the region are not blended once more over what is already there.
  const auto* buffer = static_cast<const tagSCREENBUFFER*>(device_->GetBuffer());
  const AttachedImage target(buffer ? buffer->bitmap : nullptr);
  if (pass_region_) SelectClipRgn(dc, pass_region_);
  if (mapper) {
    KvdCreateDrawContext(&context, 0, dc, mapper, identity_, &pending_area_, &type, target.get(), 0, 0, nullptr);
  }
  if (context) context->GetStyleManager(&manager);
  device_->UnlockBuffer();

  const KvdViewClock clock = view_clock;
  uint64_t shown = clock();
  bool interrupted = false;
  for (CStdNode* node = object_; node && context; node = Pos_Next()) {
    // Looked at before the object is drawn, so on a break object_ still names the first undrawn
    // one and the next round takes up there.
    if (tcCallAvaiable(0)) {
      interrupted = true;
      break;
    }
    CAbsObject* holder = CKWDoc::HolderOf(node);
    // A member of a group is drawn by its group.
    if (!holder || holder->group_link) continue;
    // The lock is held for one object at a time, which lets the document's thread reach the buffer
    // between two of them.
    device_->LockBuffer();
    holder->Draw(context);
    holder->GetRepRect(manager, &flush_area_, kBoundsDrawn | kBoundsMerge);
    device_->UnlockBuffer();
    // A long round shows its progress from time to time; the interval runs from the last flush,
    // not from the start of the pass.
    if (clock() - shown > kPartialFlushMs) {
      WT_FlushBuffer(0);
      shown = clock();
    }
  }
  if (manager) manager->Release();
  if (context) context->Release();
  if (mapper) mapper->Release();
  device_->LockBuffer();
  // The marks stand over the objects.
  DrawMarks();
  SelectClipRgn(device_->GetBufferDC(), nullptr);
  device_->UnlockBuffer();
  // Cleared ahead of the last flush, because DrawOverlaysAfterFlush leaves the overlays out while
  // the picture is incomplete.
  if (!interrupted) {
    EnterCriticalSection(&incomplete_lock_);
    incomplete_ = 0;
    LeaveCriticalSection(&incomplete_lock_);
  }
  WT_FlushBuffer(0);
  // An interrupted round keeps the pass region, the area and the walk, so the worker's loop can go
  // on with them.
  if (interrupted) return 1;
  WT_EndPass();
  return 0;
}

void CPaint::XOrvView::WT_EndPass() {
  object_ = nullptr;
  // The event is on its way before anyone waiting for the idle event goes on.
  Safe_Notify(kViewEventPassFinished);
  SetEvent(idle_);
  if (pass_region_) DeleteObject(pass_region_);
  pass_region_ = nullptr;
  pending_area_ = {};
}

void CPaint::XOrvView::WT_ResetWalk() {
  Pos_Reset();
  EnterCriticalSection(&incomplete_lock_);
  // The new walk has no object although a pass was open. The worker's loop calls WT_MainDraw just
  // when there is an object, so the pass has to be closed here or the idle event would not be set.
  const bool ended = object_ == nullptr && incomplete_ != 0;
  if (ended) incomplete_ = 0;
  LeaveCriticalSection(&incomplete_lock_);
  if (!ended) return;
  WT_FlushBuffer(0);
  WT_EndPass();
}

void CPaint::XOrvView::WT_FlushBuffer(int defer) {
  // With no drawn bounds recorded the whole pass region is flushed.
  if (IsEmpty(flush_area_)) {
    Safe_Update(pass_region_, defer);
    return;
  }
  RECT pixels = flush_area_;
  owner_->mapper_->DBtoVW(&pixels);
  pixels = Normalized(pixels);
  // One pixel more on each side makes up for rounding in the conversion and for the edges a region
  // leaves out.
  InflateRect(&pixels, 1, 1);
  HRGN region = CreateRectRgnIndirect(&pixels);
  // Pixels outside the pass's clip region were not drawn, so they are not copied either.
  if (pass_region_) CombineRgn(region, region, pass_region_, RGN_AND);
  Safe_Update(region, defer);
  DeleteObject(region);
}

// ---- Flushes and events on the document's thread ----

int CPaint::XOrvView::Safe_Update(HRGN region, int defer) {
  if (closing_) return 1;
  // During a scroll nothing is flushed; the region waits in the cache, and ScrollEnd has it drawn
  // anew.
  if (scrolling_) {
    if (region) {
      AddToUpdateCache(region);
    } else {
      // A null region stands for the whole window, so the cache is replaced by the full client
      // area.
      RECT client{};
      owner_->mapper_->GetClient(&client);
      if (update_cache_) DeleteObject(update_cache_);
      update_cache_ = CreateRectRgnIndirect(&client);
    }
    return 1;
  }
  auto* request = new (std::nothrow) FlushRequest{nullptr, defer};
  if (!request) return 1;
  if (region) {
    request->region = CreateRectRgn(0, 0, 0, 0);
    // The caller may delete its region before the document's thread gets to the call, so the
    // request carries a copy. MT_Update frees both, or this method does when the call can't be
    // queued.
    CombineRgn(request->region, region, nullptr, RGN_COPY);
  }
  if (!tcAsyncCall(document_thread_, &MT_Update, this, request)) {
    if (request->region) DeleteObject(request->region);
    delete request;
    return 1;
  }
  return 0;
}

int CPaint::XOrvView::MT_Update(void* target, void* data) {
  auto* view = static_cast<XOrvView*>(target);
  auto* request = static_cast<FlushRequest*>(data);
  int result = 1;
  if (!view->closing_) {
    // The copy covers the tools' exclusive-or marks: they are taken off before it and put back
    // after it, so that none is left half drawn.
    const bool repaint = !request->defer && view->tool_host_;
    if (repaint) KvdToolSendEvent(view->tool_host_, nullptr, kViewEventHideMarks, nullptr);
    const int copied = view->device_->FlushBufferWith(request->region, request->defer, 1);
    if (copied && !request->defer) {
      result = 0;
      if (view->page_node_) view->DrawOverlaysAfterFlush(request->region);
    }
    if (repaint) KvdToolSendEvent(view->tool_host_, nullptr, kViewEventShowMarks, nullptr);
  }
  // Reached while closing too, so that a flush that is dropped still frees its request.
  if (request->region) DeleteObject(request->region);
  delete request;
  return result;
}

void CPaint::XOrvView::DrawOverlaysAfterFlush(HRGN region) {
  // Held until the overlays are drawn, so that the worker can't mark a new pass as open halfway
  // through.
  EnterCriticalSection(&incomplete_lock_);
  if (!incomplete_) {
    device_->LockDevice();
    HDC dc = device_->GetDeviceDC();
    RECT box{};
    if (region) {
      SelectClipRgn(dc, region);
      GetRgnBox(region, &box);
    } else {
      owner_->mapper_->GetClient(&box);
    }
    InflateRect(&box, 1, 1);
    owner_->mapper_->VWtoDB(&box);
    DrawOverlays(dc, Normalized(box), draw_state_ & kDrawOverlays);
    SelectClipRgn(dc, nullptr);
    device_->ReleaseDeviceDC(dc);
    device_->UnlockDevice(0);
    if (draw_state_ & kDrawToolFeedback) BT_DrawToolFloatMarks(region);
  }
  LeaveCriticalSection(&incomplete_lock_);
}

void CPaint::XOrvView::BT_DrawToolFloatMarks(HRGN region) {
  if (!tool_host_) return;
  HRGN copy = nullptr;
  if (region) {
    copy = CreateRectRgn(0, 0, 0, 0);
    // The tools are given a copy that lives just for the length of the event.
    CombineRgn(copy, region, nullptr, RGN_COPY);
  }
  // Size 40, kind 2, then the view, its live mapper, a zero word and the flushed region.
  tagORVTOOLFEEDBACK marks{uint64_t{40} | (uint64_t{2} << 32), this, owner_->mapper_->GetOrvMapper(), nullptr, copy};
  KvdToolSendEvent(tool_host_, nullptr, kViewEventFeedback, &marks);
  if (copy) DeleteObject(copy);
}

int CPaint::XOrvView::Safe_Notify(uint32_t code) {
  if (closing_ || exiting_) return 1;
  // The code is put on the heap because the call runs after this method has returned. MT_Notify
  // deletes it, or the failure path below does.
  auto* cell = new (std::nothrow) uint32_t(code);
  if (!cell) return 1;
  if (!tcAsyncCall(document_thread_, &MT_Notify, this, cell)) {
    delete cell;
    return 1;
  }
  return 0;
}

int CPaint::XOrvView::MT_Notify(void* target, void* data) {
  auto* view = static_cast<XOrvView*>(target);
  auto* cell = static_cast<uint32_t*>(data);
  // Tested again here, since the view may have begun to close while the event was queued.
  if (!view->closing_) view->SendViewEvent(*cell);
  delete cell;
  return 0;
}
