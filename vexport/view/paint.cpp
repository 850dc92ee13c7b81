// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/view/paint.h"

#include <new>

#include "platform/ui/queue.h"
#include "platform/win/process.h"
#include "vexport/model/document.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/notify.h"
#include "vexport/model/page.h"
#include "vexport/model/units.h"
#include "vexport/objects/document_identity.h"
#include "vexport/view/doc_mapper.h"
#include "vexport/view/paint_server.h"
#include "vexport/view/view_marks.h"

namespace vexport::view {

namespace {

// Milliseconds waited for the worker between two rounds of message pumping, so a message for this
// thread can wait up to about a fifth of a second during shutdown.
constexpr DWORD kExitSlice = 200;

RECT ToRect(const tagBOUNDRECT& b) { return {b.left, b.top, b.right, b.bottom}; }

// Empties the calling thread's queue and returns at once when nothing is left. PeekMessageW also
// delivers messages sent from other threads, so a worker blocked in a send to one of this thread's
// windows gets its answer here.
void PumpThreadMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

CStdServer* LayerListOf(CNode* page) {
  CKWPage* object = PageOf(page);
  return object != nullptr ? object->GetLayerList() : nullptr;
}

CPageNotify* PageListeners(CKWDoc* document) {
  CDoc_IUnknown* owner = document->GetOwner();
  return owner != nullptr ? static_cast<CPageNotify*>(owner->GetPageNotify()) : nullptr;
}

}  // namespace

// The face is allocated without throwing and may be null afterwards; Setup tests for that and
// answers 0.
CPaint::CPaint(HWND window) : window_(window), face_(new (std::nothrow) XOrvaneView(this)) {}

// The order matters: the worker has to end before the painter it runs on is released, and the
// painter goes before the marks, device and mapper it was set up with. Each member is tested, so
// an object whose Setup stopped halfway is torn down the same way.
CPaint::~CPaint() {
  if (server_ != nullptr) server_->DeletePaint(this);
  // The face lets go of its listener first.
  delete face_;
  face_ = nullptr;
  DetachNotifications();
  if (painter_ != nullptr) {
    EndWorker();
    painter_->Release();
  }
  if (marks_ != nullptr) marks_->Release();
  if (device_ != nullptr) device_->Release();
  if (mapper_ != nullptr) mapper_->Release();
  FreeUnit(unit_);
  if (scroll_region_ != nullptr) DeleteObject(scroll_region_);
}

// Does nothing without a worker, so LeaveDocument and the destructor can both call it. It needs
// painter_ alive, because the exit command travels through it, and returns only once the thread
// has ended.
void CPaint::EndWorker() {
  if (worker_ == nullptr) return;
  painter_->SendCommand(kCommandExit);
  // The worker may wait for this thread: its messages go on being answered meanwhile.
  while (WaitForSingleObject(worker_, kExitSlice) == WAIT_TIMEOUT) PumpThreadMessages();
  CloseHandle(worker_);
  worker_ = nullptr;
}

// The worker stops before the document is let go. DetachNotifications finds the owner through
// document_, so it must run before that pointer is cleared. Afterwards Update answers
// kNoDocumentOrPage.
void CPaint::LeaveDocument() {
  EndWorker();
  DetachNotifications();
  if (marks_ != nullptr) marks_->Bind(device_, nullptr);
  document_ = nullptr;
  current_page_ = nullptr;
}

IOrvaneView2* CPaint::Face() { return face_; }

// Unlike Face(), this adds a reference, which the caller has to release.
IOrvaneView2* CPaint::GetViewInterface() {
  face_->AddRef();
  return face_;
}

// Builds the parts in order of dependence: the mapper, the device that draws through it, the marks
// bound to the device, then the painter that takes both. Answers 1 on success and 0 at the first
// failure; what was made by then stays in the members for the destructor. A mapper or device
// passed in gains a reference, so the caller keeps its own.
int32_t CPaint::Setup(intptr_t host_value, const RECT* client, CKWDoc* document, int32_t with_notifications,
                      CScrMapper* mapper, int32_t unit_type, CDestDevice* device, int32_t with_worker) {
  if (face_ == nullptr || document == nullptr) return 0;
  document_ = document;
  host_value_ = host_value;
  if (unit_type != 0 && (unit_ = NewUnit(unit_type)) == nullptr) return 0;
  const RECT none{0, 0, 1, 1};
  if (mapper != nullptr) {
    mapper->AddRef();
    mapper_ = mapper;
  } else {
    mapper_ = CreateDocMapper(document, client != nullptr ? client : &none, nullptr);
    if (mapper_ == nullptr) return 0;
    mapper_->ZoomPage();
  }
  if (with_notifications) AttachNotifications();
  if (device != nullptr) {
    device->AddRef();
    device_ = device;
  } else {
    auto* screen = new (std::nothrow) CBmpScrDevice;
    if (screen == nullptr) return 0;
    device_ = screen;
    // The absolute values accept a rectangle with swapped edges: left 110 and right 10 still give
    // a width of 100. Without a client rectangle the bitmap starts at 0 by 0.
    const SIZE size = client != nullptr ? SIZE{std::abs(client->right - client->left), std::abs(client->bottom - client->top)}
                                        : SIZE{0, 0};
    if (screen->Init(mapper_, window_, &size) == 0) return 0;
  }
  marks_ = CreateViewMarks();
  if (marks_ == nullptr || marks_->Bind(device_, document) == 0) return 0;
  painter_ = new (std::nothrow) CDrawPosition(with_worker ? 0 : 1);
  if (painter_ == nullptr || painter_->Init(document->GetMainList(), device_, marks_, document, this) == 0) return 0;
  ApplyMarkSettings();
  // Started last, since the thread begins running the painter at once and needs it initialised
  // with its mark settings in place.
  if (with_worker && StartWorker() == 0) return 0;
  initialised_ = 1;
  return 1;
}

// The worker renders below normal priority, so that the window's own thread stays responsive
// while a pass runs.
int32_t CPaint::StartWorker() {
  // The heap cell hands the painter pointer to the thread. RenderThreadStart deletes it after the
  // run; only when no thread could be created is it deleted here.
  auto* cell = new (std::nothrow) CDrawPosition*(painter_);
  if (cell == nullptr) return 0;
  worker_ = CreateThread(nullptr, 0, RenderThreadStart, cell, 0, &worker_id_);
  if (worker_ == nullptr) {
    delete cell;
    return 0;
  }
  SetThreadPriority(worker_, THREAD_PRIORITY_BELOW_NORMAL);
  return 1;
}

// Runs for the worker's whole life and deletes the cell, not the painter. No reference to the
// painter is taken here, so EndWorker must have returned before the painter is released.
DWORD RenderThreadStart(LPVOID cell) {
  if (cell == nullptr) return static_cast<DWORD>(-1);
  auto* painter = static_cast<CDrawPosition**>(cell);
  (*painter)->Run();
  delete painter;
  return 0;
}

void CPaint::AttachNotifications() {
  CDoc_IUnknown* owner = document_->GetOwner();
  layer_notify_ = new (std::nothrow) CPaintLayNotify(this);
  page_notify_ = new (std::nothrow) CPaintPageNotify(this);
  if (owner == nullptr) return;
  if (layer_notify_ != nullptr) owner->AddLayerNotify(layer_notify_);
  if (page_notify_ != nullptr) owner->AddPageNotify(page_notify_);
}

// Each listener is removed from the owner before its reference is dropped. Clearing the pointers
// makes a second call harmless, as when the destructor follows LeaveDocument.
void CPaint::DetachNotifications() {
  CDoc_IUnknown* owner = document_ != nullptr ? document_->GetOwner() : nullptr;
  if (layer_notify_ != nullptr) {
    if (owner != nullptr) owner->RemoveLayerNotify(layer_notify_);
    layer_notify_->Release();
    layer_notify_ = nullptr;
  }
  if (page_notify_ != nullptr) {
    if (owner != nullptr) owner->RemovePageNotify(page_notify_);
    page_notify_->Release();
    page_notify_ = nullptr;
  }
}

// Page 0 is the master page. When it is itself the page shown, the answer is null, so its layers
// reach the painter once, through MasterLayers, and not twice.
CStdServer* CPaint::PageLayers(CNode* page) const {
  return page != document_->GetPage(0) ? LayerListOf(page) : nullptr;
}

CStdServer* CPaint::MasterLayers() const { return LayerListOf(document_->GetPage(0)); }

// Listeners hear of the page being left, if there was one, then of the new one, both while
// current_page_ still holds the old page. The display list is rebuilt after the switch because it
// reads current_page_.
int32_t CPaint::SetPage(CNode* page) {
  if (CPageNotify* listeners = PageListeners(document_)) {
    if (current_page_ != nullptr) listeners->OnViewLeavesPage(this, current_page_);
    listeners->OnViewShowsPage(this, page);
  }
  current_page_ = page;
  RebuildDisplayList();
  return 1;
}

void CPaint::RebuildDisplayList() {
  CNode* master = document_->GetPage(0);
  marks_->SetPages(current_page_ != master ? current_page_ : nullptr, master);
  painter_->Rebuild(PageLayers(current_page_), MasterLayers());
}

void CPaint::ResumeAfterChange(CStdServer* page_lock, CStdServer* layers_a, CStdServer* layers_b) {
  painter_->Resume(page_lock, layers_a, layers_b);
}

void CPaint::ResumeAfterChange() { RestoreDB(nullptr, nullptr, nullptr); }

// With neither page given, the current page and the master are used, and the page stays null when
// the master is the one shown. A null document passes no main list to Resume.
void CPaint::RestoreDB(CKWDoc* document, CNode* page, CNode* master) {
  if (page == nullptr && master == nullptr) {
    master = document_->GetPage(0);
    page = current_page_ != master ? current_page_ : nullptr;
  }
  painter_->Resume(document != nullptr ? document->GetMainList() : nullptr, PageLayers(page), LayerListOf(master));
}

// The painter's worker reads the quality as each pass begins, so it is handed over under the
// painter's lock.
void CPaint::SetDeviceQuality(int32_t quality) {
  if (painter_ != nullptr) {
    painter_->SetQuality(quality);
  } else {
    // Without a painter there is no worker either, so the mode can be written straight into the
    // device type.
    device_->GetDeviceType()->output_mode = quality;
  }
}

void CPaint::InvalidateWindow(const RECT* pixels, BOOL erase) {
  if (window_ != nullptr) InvalidateRect(window_, pixels, erase);
}

void CPaint::InvalidatePage(CNode* page, const tagBOUNDRECT* area) {
  // A change to the master page concerns whichever page is shown, so page 0 passes this test, as
  // does a null page.
  if (page != nullptr && page != current_page_ && page != document_->GetPage(0)) return;
  if (window_ == nullptr) return;
  // Makes the next Update redraw the picture instead of taking the painter's UpdateWindow path.
  redraw_all_ = 1;
  if (area == nullptr || !area->valid) return InvalidateWindow(nullptr, FALSE);
  const RECT doc = ToRect(*area);
  RECT pixels = mapper_->DocToScreenRect(&doc);
  // Two pixels are added on every side: 10, 10, 50, 40 becomes 8, 8, 52, 42.
  pixels = {pixels.left - 2, pixels.top - 2, pixels.right + 2, pixels.bottom + 2};
  InvalidateWindow(&pixels, FALSE);
}

void CPaint::RepaintNow() {
  if (window_ != nullptr) UpdateWindow(window_);
}

// The region is copied or merged into one owned here, so the caller keeps the handle it passed.
void CPaint::AddScrollRegion(HRGN region) {
  if (region == nullptr) return;
  if (scroll_region_ == nullptr) {
    scroll_region_ = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(scroll_region_, region, nullptr, RGN_COPY);
  } else {
    CombineRgn(scroll_region_, scroll_region_, region, RGN_OR);
  }
}

int32_t CPaint::Update(const tagBOUNDRECT* area, HRGN region, int32_t render_from, CNode* start, int32_t,
                       int32_t visible_only) {
  if (document_ == nullptr || current_page_ == nullptr) return kNoDocumentOrPage;
  // During scrolling nothing is drawn; the regions are only gathered in scroll_region_.
  if (scrolling_) {
    AddScrollRegion(region);
    return kNothingToDo;
  }
  HRGN own = region;
  // After a resize the whole client area replaces the caller's region for one update.
  if (client_resized_) {
    RECT client;
    mapper_->GetClient(&client);
    own = CreateRectRgnIndirect(&client);
    client_resized_ = 0;
  }
  if (!redraw_all_) {
    painter_->UpdateWindow(area, own, 1);
  } else if (render_from != 0 || start != nullptr) {
    if (own == nullptr && area != nullptr && area->valid) {
      const RECT doc = ToRect(*area);
      RECT pixels = mapper_->DocToScreenRect(&doc);
      // A GDI region leaves out its right and bottom edges, so one pixel is added: with right at
      // 50, column 50 is still covered.
      pixels.right += 1;
      pixels.bottom += 1;
      own = CreateRectRgnIndirect(&pixels);
    }
    painter_->Invalidate(start, area, own, visible_only);
  } else {
    painter_->RedrawAll(area, own, visible_only, 0);
  }
  redraw_all_ = 0;
  // Only a region created here is deleted; the caller's own is left alone.
  if (own != nullptr && own != region) DeleteObject(own);
  return 0;
}

// Reads draw_state_, so it must run after that has been updated. These marks are handed to the
// painter, while the grids, guides and edit marks go to marks_ through Switch.
void CPaint::ApplyMarkSettings() {
  const uint32_t s = draw_state_;
  const tagMARKSETTINGS settings{(s & kStateRegistration) ? 1 : 0, (s & kStateCrop) ? 1 : 0,
                                 (s & kStatePaperFrame) ? 1 : 0,   (s & kStatePageText) ? 1 : 0,
                                 nullptr,                          0,
                                 0,                                (s & kStateDate) ? 1 : 0,
                                 (s & kStateColourBar) ? 1 : 0};
  painter_->SetMarkSettings(&settings);
}

void CPaint::Switch(uint32_t bit, int32_t on) {
  // A bit already in the wanted state ends the call, so marks_ hears only of real changes.
  if (((draw_state_ & bit) != 0) == (on != 0)) return;
  draw_state_ = on ? draw_state_ | bit : draw_state_ & ~bit;
  switch (bit) {
    case kStateGridOverPicture: marks_->ShowGrid(on); break;
    case kStateGridOnPaper: marks_->ShowPaperGrid(on); break;
    case kStateFirstGuides: marks_->ShowFirstGuides(on); break;
    case kStateSecondGuides: marks_->ShowSecondGuides(on); break;
    case kStateSelectionFrame: marks_->ShowSelectionFrame(on); break;
    case kStateEditMarks: marks_->ShowEditMarks(on); break;
    default: break;
  }
}

// When the paper grid changes, a picture grid due to go is switched off first, the window is
// repainted synchronously, and a picture grid due to appear is switched on only after that.
void CPaint::SetDrawState(uint32_t flags) {
  const uint32_t changed = flags ^ draw_state_;
  if (changed & kStateGridOnPaper) {
    if ((draw_state_ & kStateGridOverPicture) && !(flags & kStateGridOverPicture)) Switch(kStateGridOverPicture, 0);
    Switch(kStateGridOnPaper, (flags & kStateGridOnPaper) ? 1 : 0);
    redraw_all_ = 1;
    InvalidateWindow(nullptr, FALSE);
    RepaintNow();
    if ((flags & kStateGridOverPicture) && !(draw_state_ & kStateGridOverPicture)) Switch(kStateGridOverPicture, 1);
  } else if (changed & kStateGridOverPicture) {
    Switch(kStateGridOverPicture, (flags & kStateGridOverPicture) ? 1 : 0);
  }
  for (const uint32_t bit : {kStateSelectionFrame, kStateEditMarks, kStateFirstGuides, kStateSecondGuides})
    if (changed & bit) Switch(bit, (flags & bit) ? 1 : 0);
  // Stored last: Switch compares with the old state, and with the new flags already in place it
  // would find no difference and never tell marks_. This also takes over the bits that do not pass
  // through Switch.
  draw_state_ = flags;
  ApplyMarkSettings();
}

// These four setters change one bit through Switch and, unlike SetDrawState, do not themselves
// invalidate the window.
void CPaint::SetGridOverPicture(int32_t on) { Switch(kStateGridOverPicture, on); }
void CPaint::SetGridOnPaper(int32_t on) { Switch(kStateGridOnPaper, on); }
void CPaint::SetFirstGuides(int32_t on) { Switch(kStateFirstGuides, on); }
void CPaint::SetSecondGuides(int32_t on) { Switch(kStateSecondGuides, on); }

}  // namespace vexport::view
