// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/view/draw_position.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/gdi/dc.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"
#include "vexport/model/document.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/page.h"
#include "vexport/objects/kw_object.h"
#include "vexport/view/output_device.h"
#include "vexport/view/view_marks.h"

namespace vexport::view {

namespace {

// Draws a view's objects one after another into a device buffer and copies the result to the
// window in stages. Calls from the window thread note what to redraw as a position, an area and a
// region under the state lock, then wake the worker if it is idle. Run draws from that position to
// the end of the list, polling for commands before each object, and EndPass copies the rest and
// clears the request. Stop and Resume park the worker while the layers change. No command may be
// sent with the state lock held, because the worker needs that lock to reach its next poll.
uint64_t HostClock() { return kp::ui::HostNowMs(); }

// Atomic because the clock may be replaced on one thread while the worker reads it on another.
std::atomic<PainterClock> painter_clock{&HostClock};

// Milliseconds a blocked worker waits before it looks after its message queue again.
constexpr DWORD kCommandSlice = 200;

// Removes and dispatches every message queued for the calling thread.
void PumpThreadMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

RECT ToRect(const tagBOUNDRECT& b) { return {b.left, b.top, b.right, b.bottom}; }

// Null for a node that holds no drawable object; Run passes over such nodes.
CKWObject* ObjectOf(CNode* node) { return dynamic_cast<CKWObject*>(node->Object()); }

}  // namespace

void SetPainterClock(PainterClock clock) { painter_clock = clock != nullptr ? clock : &HostClock; }

// The locks are made here and not in Init, so the destructor can delete them even if Init was
// never called.
CDrawPosition::CDrawPosition(int32_t no_thread) : no_thread_(no_thread) {
  InitializeCriticalSection(&state_lock_);
  InitializeCriticalSection(&listener_lock_);
}

// The page lock, document, view, overlays and listener are not released here: the painter holds
// them without a reference, so their owners must keep them alive while it uses them. DropList must
// run while stop_count_ still tells whether the list is read-locked.
CDrawPosition::~CDrawPosition() {
  if (device_ != nullptr) device_->Release();
  if (marks_ != nullptr) marks_->Release();
  DropList();
  if (region_ != nullptr) DeleteObject(region_);
  std::free(settings_.text);
  DeleteCriticalSection(&state_lock_);
  DeleteCriticalSection(&listener_lock_);
  if (command_event_ != nullptr) CloseHandle(command_event_);
  if (reply_event_ != nullptr) CloseHandle(reply_event_);
}

int32_t CDrawPosition::Init(CStdServer* page_lock, CDestDevice* device, CViewMarks* marks, CKWDoc* document,
                            CObjBase* view) {
  EnterCriticalSection(&state_lock_);
  page_lock_ = page_lock;
  device_ = device;
  marks_ = marks;
  document_ = document;
  view_ = view;
  if (device_ != nullptr) device_->AddRef();
  if (marks_ != nullptr) marks_->AddRef();
  // Both events reset themselves and start unsignalled, so one SetEvent lets exactly one wait
  // through. On a 0 answer the references taken above stay with the painter until it is destroyed.
  command_event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  reply_event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  LeaveCriticalSection(&state_lock_);
  return command_event_ != nullptr && reply_event_ != nullptr ? 1 : 0;
}

void CDrawPosition::SetListener(IDrawListener* listener) {
  EnterCriticalSection(&listener_lock_);
  // Tell holds the same lock for the whole of a call, so once this returns no other thread is
  // still inside the old listener.
  listener_ = listener;
  LeaveCriticalSection(&listener_lock_);
}

template <typename Call>
void CDrawPosition::Tell(Call call) {
  // Some callers already hold the state lock, which makes the order state lock first, listener
  // lock second. A listener that waits for another thread here also holds up that thread's next
  // notification.
  EnterCriticalSection(&listener_lock_);
  if (listener_ != nullptr) call(listener_);
  LeaveCriticalSection(&listener_lock_);
}

void CDrawPosition::SetMarkSettings(const tagMARKSETTINGS* settings) {
  std::free(settings_.text);
  settings_ = *settings;
  // The record copy above brought the caller's text pointer along; it is replaced by a duplicate,
  // which the destructor frees.
  settings_.text = settings->text != nullptr ? strdup(settings->text) : nullptr;
}

void CDrawPosition::SetOverlays(CKWObject* first, CKWObject* second) {
  EnterCriticalSection(&state_lock_);
  overlays_[0] = first;
  overlays_[1] = second;
  LeaveCriticalSection(&state_lock_);
}

void CDrawPosition::ScrollBy(int32_t dx, int32_t dy) {
  EnterCriticalSection(&state_lock_);
  // The region is in pixels and takes the distances as they are.
  if (region_ != nullptr) OffsetRgn(region_, dx, dy);
  // The areas are in document units: the pixels converted with the device's mapper.
  const CScrMapper* mapper = device_->GetMapper();
  // The distance is converted by its size and the sign put back, so opposite scrolls cancel out.
  // If 10 pixels are 150 units, dx = 10 adds 150 and dx = -10 adds -150.
  const int32_t ux = dx >= 0 ? mapper->absVWtoDBx(dx) : -mapper->absVWtoDBx(-dx);
  const int32_t uy = dy >= 0 ? mapper->absVWtoDBy(dy) : -mapper->absVWtoDBy(-dy);
  for (tagBOUNDRECT* area : {&invalid_, &drawn_}) {
    area->left += ux;
    area->right += ux;
    area->top += uy;
    area->bottom += uy;
  }
  LeaveCriticalSection(&state_lock_);
}

void CDrawPosition::DropList() {
  if (list_ == nullptr) return;
  // The painter holds a read lock on the list just while stop_count_ is 0; after a Stop it has
  // already been given back.
  if (stop_count_ == 0) list_->Unlock();
  list_->Release();
  list_ = nullptr;
}

void CDrawPosition::AppendLayer(CNode* layer_node) {
  CKWLayer* layer = LayerOf(layer_node);
  if (layer == nullptr || !layer->visible || (printable_layers_ && !layer->printable)) return;
  auto* node = static_cast<CNode*>(CreateObjectByType(nullptr, kTypeUnionNode));
  // A layer whose node cannot be made is left out, and BuildList still answers 1.
  if (node == nullptr) return;
  node->SetData(layer->GetObjectList());
  srvAddToEnd(list_, node);
}

int32_t CDrawPosition::BuildList(CStdServer* layers_a, CStdServer* layers_b) {
  DropList();
  list_ = new (std::nothrow) CUnionServer;
  if (list_ == nullptr) return 0;
  list_->LockForWrite();
  if (page_lock_ != nullptr) page_lock_->LockForRead();
  CNode* a = layers_a != nullptr ? layers_a->GetFirst() : nullptr;
  CNode* b = layers_b != nullptr ? layers_b->GetFirst() : nullptr;
  // The lists take turns until both are used up. With layers A1, A2, A3 and B1 the order is B1,
  // A1, A2, A3, so later entries are painted over earlier ones.
  while (a != nullptr || b != nullptr) {
    if (b != nullptr) {
      AppendLayer(b);
      b = layers_b->GetNext(b);
    }
    if (a != nullptr) {
      AppendLayer(a);
      a = layers_a->GetNext(a);
    }
  }
  if (page_lock_ != nullptr) page_lock_->Unlock();
  list_->Unlock();
  // While stopped the list stays unlocked; Resume takes the read lock when the last stop ends.
  if (stop_count_ == 0) list_->LockForRead();
  return 1;
}

int32_t CDrawPosition::Rebuild(CStdServer* layers_a, CStdServer* layers_b) {
  EnterCriticalSection(&state_lock_);
  const int32_t built = BuildList(layers_a, layers_b);
  // The old position belonged to the dropped list and must not be followed into the new one.
  position_ = nullptr;
  if (marks_ != nullptr) marks_->SetLayerLists(layers_a, layers_b);
  LeaveCriticalSection(&state_lock_);
  return built;
}

RECT CDrawPosition::PixelsOf(const tagBOUNDRECT* area) const {
  RECT pixels;
  if (area != nullptr && area->valid) {
    const RECT doc = ToRect(*area);
    pixels = device_->GetMapper()->DocToScreenRect(&doc);
  } else {
    device_->GetMapper()->GetClient(&pixels);
  }
  return pixels;
}

int32_t CDrawPosition::Invalidate(CNode* from, const tagBOUNDRECT* area, HRGN region, int32_t visible_only) {
  // While stopped the request is refused and not remembered, so the caller has to ask again after
  // Resume.
  if (stop_count_ > 0) return 0;
  CUnionServer* list = list_;
  if (list != nullptr) list->LockForRead();
  EnterCriticalSection(&state_lock_);
  if (list_ == nullptr) {
    // There is no node to start from, but the request stays noted, so Run does not treat the next
    // resume as idle.
    redraw_requested_ = 1;
    visible_only_ = visible_only;
    LeaveCriticalSection(&state_lock_);
    return 0;
  }
  // Taken before position_ changes below, since it tells whether a pass still had objects ahead of
  // it.
  const bool moved_while_drawing = from != nullptr && position_ != nullptr;
  if (from == nullptr) {
    position_ = list_->GetFirst();
  } else if (position_ == nullptr) {
    // The position only ever moves back. With the pass at index 7, a request from index 3 moves it
    // to 3, while one from index 9 leaves it at 7, because the pass will get there anyway.
    position_ = from;
  } else if (list_->GetAbsIndex(from) < list_->GetAbsIndex(position_)) {
    position_ = from;
  }
  if (area != nullptr && area->valid) {
    invalid_.Union(area);
  } else {
    RECT client;
    device_->GetMapper()->GetClient(&client);
    const RECT doc = device_->GetMapper()->VWtoDB(&client);
    const tagBOUNDRECT whole{doc.left, doc.top, doc.right, doc.bottom, 1};
    invalid_.Union(&whole);
  }
  if (region != nullptr) {
    if (region_ == nullptr) {
      // CombineRgn needs an existing target, hence the empty region. The painter keeps its own
      // copy, so the caller may delete its region after the call.
      region_ = CreateRectRgn(0, 0, 0, 0);
      CombineRgn(region_, region, nullptr, RGN_COPY);
    } else {
      CombineRgn(region_, region_, region, RGN_OR);
    }
  }
  const bool was_complete = pass_complete_ != 0;
  redraw_requested_ = 1;
  visible_only_ = visible_only;
  HRGN told = region_;
  if (moved_while_drawing) Tell([told](IDrawListener* l) { l->OnInvalidatedWhileDrawing(told); });
  else Tell([told](IDrawListener* l) { l->OnInvalidated(told); });
  LeaveCriticalSection(&state_lock_);
  list->Unlock();
  // A running pass reads position_ before each object and finds the change by itself; just a
  // finished one needs waking. The command goes out after the state lock is left, as the worker
  // may be waiting for that lock.
  if (was_complete) {
    SendCommand(kCommandWake);
    Tell([](IDrawListener*) {});
  }
  return 1;
}

int32_t CDrawPosition::RedrawAll(const tagBOUNDRECT* area, HRGN region, int32_t visible_only, int32_t no_region) {
  HRGN made = nullptr;
  if (region == nullptr && no_region == 0) {
    const RECT pixels = PixelsOf(area);
    made = region = CreateRectRgnIndirect(&pixels);
  }
  // The bare paper is shown at once; the objects follow when the worker gets to them.
  DrawPaper(device_, region, document_ != nullptr ? document_->GetPaperColor() : nullptr, &settings_, marks_);
  Tell([region](IDrawListener* l) { l->OnBeforeFlush(region); });
  device_->LockBuffer();
  RECT pixels;
  if (region != nullptr) {
    const HDC dc = device_->GetBufferDC();
    SelectClipRgn(dc, region);
    // The clip box is the region's bounding rectangle cut to the buffer's surface, which limits
    // the copy to what exists there.
    GetClipBox(dc, &pixels);
  } else {
    device_->GetMapper()->GetClient(&pixels);
  }
  device_->FlushBufferWith(&pixels, region, 1, 0);
  device_->UnlockBuffer();
  Tell([region](IDrawListener* l) { l->OnAfterFlush(region); });
  Invalidate(nullptr, area, region, visible_only);
  // Invalidate has merged the region into the painter's own, so the temporary one can go.
  if (made != nullptr) DeleteObject(made);
  return 1;
}

int32_t CDrawPosition::UpdateWindow(const tagBOUNDRECT* area, HRGN region, int32_t wait) {
  RECT pixels = PixelsOf(area);
  const RECT doc = device_->GetMapper()->VWtoDB(&pixels);
  const RECT overlay_area{doc.left, doc.top, doc.right, doc.bottom};
  for (CKWObject* overlay : overlays_) {
    if (overlay == nullptr) continue;
    device_->LockBuffer();
    const HDC dc = device_->GetBufferDC();
    SelectClipRgn(dc, region);
    overlay->Draw(dc, device_->GetMapper(), &overlay_area, nullptr);
    device_->UnlockBuffer();
  }
  Tell([region](IDrawListener* l) { l->OnBeforeUpdate(region); });
  const int32_t flushed = device_->FlushBufferWith(&pixels, region, 0, wait);
  EnterCriticalSection(&state_lock_);
  if (flushed == 1 && marks_ != nullptr) {
    // During a pass, marks are left out where objects are still to be redrawn, since EndPass draws
    // them there. If region spans x 0 to 100 and region_ spans 60 to 200, marks are drawn from 0
    // to 60.
    if (pass_complete_ || region_ == nullptr || region == nullptr) {
      marks_->DrawMarks(region, 1);
    } else {
      const HRGN outside = CreateRectRgn(0, 0, 0, 0);
      CombineRgn(outside, region, region_, RGN_DIFF);
      marks_->DrawMarks(outside, 1);
      DeleteObject(outside);
    }
  }
  LeaveCriticalSection(&state_lock_);
  Tell([region](IDrawListener* l) { l->OnAfterUpdate(region); });
  return flushed;
}

void CDrawPosition::SendCommand(int32_t type) {
  if (!no_thread_) {
    // The command must be stored before the event is set, because the worker reads it as soon as
    // it wakes. The wait has no time limit, so this needs a running worker and must not be called
    // on the worker's own thread.
    command_ = type;
    SetEvent(command_event_);
    WaitForSingleObject(reply_event_, INFINITE);
  }
  if (type == kCommandStop) Tell([](IDrawListener* l) { l->OnStopped(); });
  if (type == kCommandResume) Tell([](IDrawListener* l) { l->OnResumed(); });
}

void CDrawPosition::Stop(int32_t drop_list) {
  // Sent before the state lock is taken: a worker in the middle of an object needs that lock to
  // finish it and see the command.
  SendCommand(kCommandStop);
  EnterCriticalSection(&state_lock_);
  // Just the first of nested stops gives back the read lock; later ones find it already released.
  if (stop_count_ == 0 && list_ != nullptr) list_->Unlock();
  if (drop_list && list_ != nullptr) {
    list_->Release();
    list_ = nullptr;
  }
  ++stop_count_;
  LeaveCriticalSection(&state_lock_);
}

void CDrawPosition::SetQuality(int32_t quality) {
  EnterCriticalSection(&state_lock_);
  device_->GetDeviceType()->output_mode = quality;
  LeaveCriticalSection(&state_lock_);
}

void CDrawPosition::Resume(CStdServer* page_lock, CStdServer* layers_a, CStdServer* layers_b) {
  EnterCriticalSection(&state_lock_);
  // Counted down first, so that BuildList sees 0 on the last resume and read-locks the new list
  // itself.
  --stop_count_;
  if (page_lock != nullptr) page_lock_ = page_lock;
  if (list_ == nullptr) BuildList(layers_a, layers_b);
  else if (stop_count_ == 0) list_->LockForRead();
  LeaveCriticalSection(&state_lock_);
  SendCommand(kCommandResume);
}

int32_t CDrawPosition::WaitCommand(int32_t block) {
  if (no_thread_) return 0;
  // Messages are dispatched between the waits, so that windows owned by this thread do not hang
  // while it is parked or idle.
  if (block) {
    while (WaitForSingleObject(command_event_, kCommandSlice) == WAIT_TIMEOUT) PumpThreadMessages();
  } else if (WaitForSingleObject(command_event_, 0) != WAIT_OBJECT_0) {
    return 0;
  }
  const int32_t command = command_;
  // The sender is released when the command is taken, not when it has been carried out.
  SetEvent(reply_event_);
  return command;
}

int32_t CDrawPosition::ProcessCommands(int32_t block) {
  int32_t stops = 0;
  int32_t resumed = 0;
  int32_t saved = -1;
  for (;;) {
    // Once stopped, every further wait blocks, even if the caller was polling. No command and a
    // wake both read as 0 and end the call when no stop is open.
    const int32_t command = WaitCommand(block || stops > 0);
    if (command == kCommandWake && stops == 0) return resumed;
    if (command == kCommandStop) {
      if (stops++ == 0) {
        EnterCriticalSection(&state_lock_);
        // The sender may have dropped the list already, in which case the pass restarts at index
        // 0. A saved value of -1 means nothing was left to draw.
        saved = position_ == nullptr ? -1 : list_ == nullptr ? 0 : list_->GetAbsIndex(position_);
        LeaveCriticalSection(&state_lock_);
        Tell([](IDrawListener* l) { l->OnWorkerStopped(); });
      }
    } else if (command == kCommandResume) {
      resumed = 1;
      // Two stops need two resumes before drawing goes on.
      if (--stops > 0) continue;
      EnterCriticalSection(&state_lock_);
      if (list_ == nullptr) {
        position_ = nullptr;
      } else if (position_ != nullptr) {
        // A pass asked for while parked (none was running: saved -1) keeps its start; a position
        // taken out of the list while parked (index -1) is not followed.
        const int32_t at = list_->GetAbsIndex(position_);
        // With 12 saved, a position now at index 5 is kept, as an invalidation moved it back,
        // while one at index 20 returns to 12 so that nothing is skipped.
        if (saved >= 0 && (at < 0 || at > saved)) position_ = list_->GetNode(static_cast<uint32_t>(saved));
        else if (at < 0) position_ = list_->GetFirst();
      } else {
        position_ = saved >= 0 ? list_->GetNode(static_cast<uint32_t>(saved)) : nullptr;
      }
      LeaveCriticalSection(&state_lock_);
      Tell([](IDrawListener* l) { l->OnWorkerResumed(); });
      return 1;
    } else if (command == kCommandExit) {
      exit_ = 1;
      return 1;
    }
  }
}

void CDrawPosition::DrawObject(CKWObject* object, const ShapeContext* context) {
  // An invalidation from the window thread grows the redraw region and area at any time: they
  // are taken under the state lock (before the buffer lock, as everywhere), and the object is
  // drawn with the lock released.
  EnterCriticalSection(&state_lock_);
  device_->LockBuffer();
  const HDC dc = device_->GetBufferDC();
  if (region_ != nullptr) SelectClipRgn(dc, region_);
  const RECT area = ToRect(invalid_);
  LeaveCriticalSection(&state_lock_);
  object->Draw(dc, device_->GetMapper(), &area, context);
  device_->UnlockBuffer();
  EnterCriticalSection(&state_lock_);
  object->GetBoundingRect(&drawn_);
  LeaveCriticalSection(&state_lock_);
}

void CDrawPosition::DrawOverlays() {
  for (CKWObject* overlay : overlays_)
    if (overlay != nullptr) DrawObject(overlay, nullptr);
}

void CDrawPosition::FlushDrawn() {
  if (!drawn_.valid) return;
  const RECT pixels = PixelsOf(&drawn_);
  device_->FlushBufferWith(&pixels, region_, 0, 0);
  // Emptied so that the next copy covers just what is drawn from here on.
  drawn_ = tagBOUNDRECT{};
}

void CDrawPosition::EndPass() {
  // Done before the state lock is taken: the lock can be entered repeatedly by one thread, so
  // DrawObject could not really release it while drawing if it were already held here.
  DrawOverlays();
  EnterCriticalSection(&state_lock_);
  device_->LockBuffer();
  if (marks_ != nullptr) marks_->Lock();
  HRGN region = region_;
  if (drawn_.valid) {
    Tell([region](IDrawListener* l) { l->OnBeforeFlush(region); });
    FlushDrawn();
    Tell([region](IDrawListener* l) { l->OnAfterFlush(region); });
  }
  if (marks_ != nullptr) {
    // The marks follow the copy, which would otherwise cover them.
    marks_->DrawMarks(region_, 1);
    marks_->Unlock();
  }
  device_->UnlockBuffer();
  pass_complete_ = 1;
  Tell([region](IDrawListener* l) { l->OnPassComplete(region); });
  // The listener has just been given this handle, so it may use it during the call but not keep
  // it.
  if (region_ != nullptr) DeleteObject(region_);
  region_ = nullptr;
  invalid_ = tagBOUNDRECT{};
  redraw_requested_ = 0;
  LeaveCriticalSection(&state_lock_);
}

void CDrawPosition::Run() {
  ShapeContext context;
  // A reference to the device's own record. The fields copied next are fixed for the whole run,
  // while the quality is read anew for each pass.
  const DeviceType& type = *device_->GetDeviceType();
  context.device_kind = type.kind & 0xFFFF;
  context.kind_word = type.kind;
  context.colour_mode = type.plate & 0xF;
  context.clip_method = type.clip_mode;
  if (device_->GetType() == 0x500) {
    DeviceBuffer* buffer = device_->GetBuffer();
    context.bitmap = &buffer->header;
    context.bits = static_cast<uint8_t*>(buffer->bits);
    context.lock = device_;
  }
  exit_ = 0;
  drawn_ = tagBOUNDRECT{};
  while (exit_ == 0) {
    const int32_t taken = ProcessCommands(1);
    EnterCriticalSection(&state_lock_);
    // A resume or exit without a pending request starts no pass; a wake does.
    const bool idle = taken == 1 && (redraw_requested_ == 0 || exit_ != 0);
    if (!idle) {
      // The first copy then covers the whole requested area, including places where no object is
      // drawn.
      if (invalid_.valid) drawn_.Union(&invalid_);
      pass_complete_ = 0;
      context.quality = type.output_mode;
    }
    LeaveCriticalSection(&state_lock_);
    if (idle) continue;
    // Read once per pass, so the times compared come from the same clock.
    const PainterClock clock = painter_clock;
    uint64_t t0 = clock();
    for (;;) {
      if (ProcessCommands(0) == 1 && exit_ != 0) break;
      EnterCriticalSection(&state_lock_);
      CNode* node = position_;
      // Moved on before the object is drawn. If index 4 is being drawn and an invalidation asks
      // for 4, the position goes from 5 back to 4 and the object is drawn again.
      if (node != nullptr) position_ = list_->GetNext(node);
      // An invalidation from the window thread may change it at any time.
      const bool visible_only = visible_only_ != 0;
      LeaveCriticalSection(&state_lock_);
      if (node == nullptr) break;
      if (visible_only && (node->RealNode()->UserFlags() & 1) == 0) continue;
      if (CKWObject* object = ObjectOf(node)) DrawObject(object, &context);
      // Checked after an object, so one slow object delays the copy. From t0 = 1000, a reading of
      // 1500 does not copy yet but 1501 does.
      if (clock() - t0 > kCopyInterval) {
        EnterCriticalSection(&state_lock_);
        HRGN region = region_;
        Tell([region](IDrawListener* l) { l->OnBeforeFlush(region); });
        FlushDrawn();
        Tell([region](IDrawListener* l) { l->OnBeforeFlush(region); });
        LeaveCriticalSection(&state_lock_);
        t0 = clock();
      }
    }
    if (exit_ == 0) EndPass();
  }
}

}  // namespace vexport::view
