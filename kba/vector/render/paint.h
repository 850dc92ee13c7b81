// SPDX-License-Identifier: GPL-3.0-or-later
// `CPaint`, a view: one page of a page document shown in a window, scrolled and zoomed. Its
// interface object `CPaint::XOrvView` is what tools, the document's view server and the editor
// steer the view through. Every view owns a mapper, an off-screen buffer and a render worker, a
// thread of its own that draws the document into the buffer one object at a time; the buffer
// reaches the window on the document's thread.
//
// The worker's state (the walk, the pending and flush areas, the pass region, the counts, the
// worker's draw state) is only touched on the worker: the document's thread changes it through
// synchronous cross-thread calls (the `Safe_` wrappers run the `WT_` operations there) and the
// worker answers through asynchronous calls (`MT_` operations) that copy the buffer to the window
// and send tool events.
#pragma once

#include <atomic>
#include <cstdint>

#include "kba/node_server.h"
#include "kba/orv_tool_host.h"
#include "kba/orv_view.h"
#include "kba/vector/devices/bitmap_screen_device.h"
#include "kba/vector/model/view_mapper.h"
#include "kba/thread_calls.h"
#include "platform/win/sync.h"

class CKWDoc;
struct IOrvDrawContext;

// A point and a size in user units.
struct tagFCPOINT {
  double x, y;
};
struct tagFCSIZE {
  double cx, cy;
};

// The scroll data of a view: four step requests in pixels (0: 80 % and 10 % of the client), then
// what GetScrollData fills in document units.
struct tagSCROLLDATA {
  int32_t vertical_page_request, vertical_line_request, horizontal_page_request, horizontal_line_request;
  int32_t can_scroll_x, can_scroll_y;
  int32_t x_min, x_max, x_page_step, x_line_step, x_page;
  int32_t y_min, y_max, y_page_step, y_line_step, y_page;
  int32_t x_pos, y_pos;
};
static_assert(sizeof(tagSCROLLDATA) == 72);

// Tool events of a view.
enum : uint32_t {
  kViewEventHideMarks = 10,
  kViewEventShowMarks = 11,
  kViewEventFeedback = 12,
  kViewEventDestroyed = 16,
  kViewEventInputLanguage = 415,
  kViewEventPassStarted = 417,
  kViewEventPassRestarted = 418,
  kViewEventPassFinished = 419,
  kViewEventGeometry = 420,
  kViewEventCurrentPage = 436,
};

// Draw-state bits whose change redraws the whole view, the overlays drawn onto the window after
// each flush, and the bit that keeps the zoom when a page is selected.
constexpr uint32_t kDrawStateFullRedraw =
    kDrawColourBars | kDrawDate | kDrawPageInfo | kDrawCropMarks | kDrawRegistrationMarks | kDrawLineGrid | kDrawPage;
constexpr uint32_t kDrawOverlays = kDrawDotGrid | kDrawMasterGuideLines | kDrawGuideLines;
constexpr uint32_t kDrawKeepZoom = 0x80000000u;
// The device type's first word flag that commands 13 and 14 set and clear.
constexpr uint32_t kDeviceViewFlag = 0x200;
// The longest time the partly drawn buffer waits to be shown while objects are drawn.
constexpr uint64_t kPartialFlushMs = 500;

// The clock the workers time their partial flushes with (the window host's by default).
using KvdViewClock = uint64_t (*)();
void KvdSetViewClock(KvdViewClock clock);

class CPaint : public CObjBase {
 public:
  class XOrvView;

  explicit CPaint(HWND window);
  CPaint(const CPaint&) = delete;
  CPaint& operator=(const CPaint&) = delete;
  ~CPaint() override;

  // 1 when the view has its mapper, buffer and a running worker; 0 otherwise.
  int InitNew(const RECT* client, CKWDoc* document);
  // The view interface with a reference.
  IOrvView* GetIOrvView();
  XOrvView& View() { return *view_; }
  CMapper* GetMapper() const { return mapper_; }
  CKWDoc* GetKWDoc() const { return document_; }
  HWND GetHwnd() const { return window_; }
  CBmpScrDevice* GetDestDevice() const { return device_; }
  int HandsOffDB();
  // Without pages: the view's current page and, unless it is the master page, the master page.
  int RestoreDB(CStdNode* page = nullptr, CStdNode* master = nullptr);
  // The release that destroys the view first waits for its drawing and stops the worker.
  ULONG Release() override;

 private:
  CKWDoc* document_ = nullptr;
  HWND window_;
  CMapper* mapper_ = nullptr;
  CBmpScrDevice* device_ = nullptr;
  XOrvView* view_;
};

// The view maker the document's list of views uses: a started view on the window, sized to its
// client area, with one reference; null when the view cannot be made or its worker not started.
IOrvView* KvdMakePaintView(CKWDoc* document, HWND window, uint32_t flags);
// Installs KvdMakePaintView as the document views' maker.
void KvdRegisterPaintViews();

class CPaint::XOrvView final : public IOrvView {
 public:
  explicit XOrvView(CPaint* owner);
  XOrvView(const XOrvView&) = delete;
  XOrvView& operator=(const XOrvView&) = delete;
  ~XOrvView();

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDocument(IUnknown** out) override;
  HRESULT GetViewUIManager(IOrvUIManager** out, int32_t create) override;
  HRESULT ProcessMessage(MSG* message) override;
  HRESULT Command(uint32_t command, void* data) override;
  HRESULT GetHWND(HWND* out) override;
  HRESULT GetDeviceDC(HDC* out) override;
  HRESULT ReleaseDeviceDC(HDC dc) override;
  HRESULT SetDrawState(uint32_t state) override;
  HRESULT GetDrawState(uint32_t* out) override;
  HRESULT SetDrawStateBitsCtrlFilter(uint32_t filter) override;
  HRESULT GetDrawStateBitsCtrlFilter(uint32_t* out) override;
  HRESULT SetRedrawQuality(uint32_t quality) override;
  HRESULT SetDeviceType(tagDEVICETYPE* type) override;
  HRESULT GetDeviceType(tagDEVICETYPE* out) override;
  HRESULT SetCurrentPage(uint32_t index) override;
  HRESULT GetCurrentPage(uint32_t* out) override;
  HRESULT SetClient(RECT* client) override;
  HRESULT GetClient(RECT* out) override;
  HRESULT GetDefaultMapper(IOrvMapper** out) override;
  HRESULT CreateViewMapper(IOrvMapper** out, int32_t track) override;
  HRESULT Zoom(uint32_t type, tagORVZOOMDATA* data) override;
  HRESULT GetZoomState(tagORVZOOMSTATE* out) override;
  HRESULT EnableScroll(HWND horizontal, int32_t horizontal_kind, HWND vertical, int32_t vertical_kind) override;
  HRESULT ScrollBy(SIZE* delta, int32_t document_units) override;
  HRESULT ScrollEnd() override;
  HRESULT GetScrollData(tagSCROLLDATA* data) override;
  HRESULT MapPoint(POINT* pixels, tagFCPOINT* user, void* mapper, int32_t direction) override;
  HRESULT MapRect(RECT* pixels, tagFCRECT* user, void* mapper, int32_t direction) override;
  HRESULT MapSize(SIZE* pixels, tagFCSIZE* user, void* mapper, int32_t direction) override;
  HRESULT Update(RECT* pixels, HRGN region) override;
  HRESULT DrawDocument(RECT* area) override;
  HRESULT Synchronize() override;
  HRESULT GetDrawContext(IOrvDrawContext** out, int32_t raster_operation, HDC clip_from) override;
  HRESULT ReleaseDrawContext(IOrvDrawContext* context) override;
  HRESULT OnCoreNotify(uint32_t code, void* data) override;

  CPaint* Owner() const { return owner_; }
  // The user-interface side's own operations.
  void RefreshClientRect();
  void UpdateScroller();
  void AddToUpdateCache(HRGN region);
  void ScrollBy(int dx, int dy);
  void Zoom_StoreZoomPrev();
  int Zoom_IsValidZoomPrev() const { return (previous_zoom_.flags & kZoomStateValid) != 0; }
  void SetChange(int change) { change_ = change; }
  int IsChange() const { return change_; }
  HANDLE IdleEvent() const { return idle_; }
  // The worker's kernel thread id (0 without a worker).
  int WorkerTid() const { return worker_tid_.load(); }

  // Start and stop of the worker.
  HRESULT MT_Init(CDestDevice* device, CKWDoc* document, CPaint* owner);
  int Safe_ExitWork();

  // Synchronous requests to the worker; 1 when no worker takes them.
  int Safe_PauseWork();
  int Safe_ResumeWork();
  int Safe_HandsOffDB();
  int Safe_RestoreDB(CStdNode* page, CStdNode* master);
  int Safe_SetPage();
  int Safe_SetClient(const RECT* client);
  int Safe_ScrollEndNotify(int dx, int dy);
  int Safe_DrawAll(const RECT* area, HRGN region);
  // Requests to the document's thread.
  int Safe_Update(HRGN region, int defer);
  int Safe_Notify(uint32_t code);
  int Safe_DrawSingleGL(int kind, CStdNode* guide_line, int force);

  // The counts and the walk as the worker has them, read on the worker through a call.
  struct WorkerSnapshot {
    int pause = 0;
    int hands_off = 0;
    int pending = 0;  // an object waits to be drawn
    uint32_t draw_state = 0;
  };
  WorkerSnapshot Snapshot();

 private:
  friend class CPaint;
  struct PagePair {
    CStdNode* page;
    CStdNode* master;
  };
  struct DrawRequest {
    const RECT* area;
    HRGN region;
  };
  struct FlushRequest {
    HRGN region;
    int defer;
  };
  struct GuideLineRequest {
    int kind;
    CStdNode* guide_line;
    int force;
  };

  // Worker side.
  static DWORD WT_ThreadWork(void* start);
  void WT_SetUpDraw();
  int WT_IsWorkAvaiable() const;
  int WT_PauseWork();
  int WT_ResumeWork();
  int WT_HandsOffDB();
  int WT_RestoreDB(const PagePair* pages);
  int WT_SetPage(const PagePair* pages);
  int WT_SetClient(const RECT* client);
  int WT_SetDrawState(uint32_t state);
  int WT_ScrollEndNotify(const POINT* offset);
  int WT_DrawAll(const DrawRequest* request);
  int WT_ExitWork();
  int WT_MainDraw();
  void WT_FlushBuffer(int defer);
  // The pass is complete: its end told, the idle event set and its area forgotten.
  void WT_EndPass();
  // The walk starts again; a pass under way that finds nothing left to draw ends, shown.
  void WT_ResetWalk();
  void WT_EndWait();
  void WT_CountsChanged() { held_ = pause_ > 0 ? 1 : 0; }
  void Pos_Reset();
  CStdNode* Pos_Next();
  CStdNode* Pos_Current() const { return object_; }
  CStdNode* Pos_FirstVisibleLayer(CStdNode* page) const;
  CStdNode* Pos_NextVisibleLayer(CStdNode* layer) const;
  CStdNode* FirstObjectOf(CStdNode* layer) const;
  // The page under a pass, and the print marks over it, within the pass region.
  void DrawBackground();
  void DrawMarks();
  // Runs `work` on the worker and waits; 1 when no worker took it.
  template <typename Work>
  int OnWorker(Work work);

  // Document side.
  static int MT_Update(void* view, void* request);
  static int MT_Notify(void* view, void* code);
  int MT_DrawSingleGL(const GuideLineRequest* request);
  void DrawOverlays(HDC dc, const RECT& visible, uint32_t bits);
  void DrawOverlaysAfterFlush(HRGN region);
  void BT_DrawToolFloatMarks(HRGN region);
  void SendViewEvent(uint32_t code);
  void SendPageEvent();
  RECT VisibleArea();
  void RedrawVisible() { Safe_DrawAll(nullptr, nullptr); }
  HRESULT ApplyZoom(uint32_t type, tagORVZOOMDATA* data);
  HRESULT ZoomToObjects(bool fit_without_margin);
  // The selection's bounds with a margin, when it is on the view's page.
  HRESULT ZoomToSelection();
  HRESULT ScrollMessage(const MSG& message, bool horizontal);
  HRESULT PaintMessage();
  HRESULT WheelMessage(MSG& message);
  HRESULT ToTools(MSG* message);
  void LayerRedrawTest(int32_t layer);
  bool LayerEmpty(uint32_t page, int32_t layer);
  CStdNode* MasterFor(CStdNode* page);

  // Fields shared by both sides.
  CDestDevice* device_ = nullptr;
  CKWDoc* document_ = nullptr;
  CPaint* owner_;
  HANDLE thread_ = nullptr;
  DWORD thread_id_ = 0;
  DWORD document_thread_ = 0;
  HANDLE idle_;
  std::atomic<int> exiting_{0};
  std::atomic<int> closing_{0};
  CRITICAL_SECTION incomplete_lock_;
  int incomplete_ = 0;
  std::atomic<int> worker_tid_{0};

  // Worker side.
  CStdNode* walk_page_ = nullptr;
  CStdNode* walk_master_ = nullptr;
  CStdNode* walking_ = nullptr;
  CStdNode* master_layer_ = nullptr;
  CStdNode* page_layer_ = nullptr;
  CStdNode* object_ = nullptr;
  RECT flush_area_{};
  RECT pending_area_{};
  int pause_ = 0;
  int hands_off_ = 0;
  // Whether the worker is paused (handed off included), as the worker last set it: what
  // Synchronize reads without interrupting a pass to ask.
  std::atomic<int> held_{0};
  HRGN pass_region_ = nullptr;
  uint32_t worker_draw_state_ = kDrawStateInitial;

  // Document side.
  uint32_t filter_ = 0xFFFFFFFFu;
  tagSCROLLDATA scroll_{};
  HWND vertical_bar_ = nullptr;
  HWND horizontal_bar_ = nullptr;
  int32_t vertical_kind_ = 0;
  int32_t horizontal_kind_ = 0;
  IOrvToolHost* tool_host_ = nullptr;
  IUnknown* identity_ = nullptr;
  IOrvUIManager* ui_manager_ = nullptr;
  std::atomic<int> scrolling_{0};
  POINT scroll_offset_{};
  HRGN update_cache_ = nullptr;
  int change_ = 0;
  uint32_t draw_state_ = kDrawStateInitial;
  IOrvMapper* default_mapper_ = nullptr;
  int layer_delete_ = 0;
  tagORVZOOMSTATE previous_zoom_{};
  CStdNode* page_node_ = nullptr;
  uint32_t page_index_ = kViewNoPage;
};

template <typename Work>
int CPaint::XOrvView::OnWorker(Work work) {
  if (!thread_id_) return 1;
  int result = 1;
  const TcCallProc call = [](void* view, void* job) { return (*static_cast<Work*>(job))(static_cast<XOrvView*>(view)); };
  if (!tcSyncCall(thread_id_, call, &result, this, &work)) return 1;
  return result;
}
