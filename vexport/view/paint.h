// SPDX-License-Identifier: GPL-3.0-or-later
// One view of a vector document on a window of the host: its mapper for zoom and scrolling, an
// off-screen device holding the rendered picture, the marks over it and a progressive painter
// whose worker renders into the device. The host drives it through the view's face: window
// messages, size, scrolling, zoom, repaints and coordinate conversion. Repaints copy the buffer
// to the window unless the picture changed, when the painter renders the area again.
#pragma once

#include <cstdint>

#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/gdi/region.h"
#include "platform/ui/user.h"
#include "platform/win/types.h"
#include "vexport/model/objects_face.h"
#include "vexport/objects/bound_rect.h"
#include "vexport/view/draw_position.h"
#include "vexport/view/mapper.h"
#include "vexport/view/object_base.h"
#include "vexport/view/output_device.h"

namespace vexport {
class CKWDoc;
class CNode;
class CStdServer;
struct tagUNIT;
}  // namespace vexport

namespace vexport::view {

class CViewMarks;
class CPaintServer;
class CPaintLayNotify;
class CPaintPageNotify;

DEFINE_GUID(IID_IOrvaneView, 0x99CB2616, 0x0709, 0x11D0, 0x94, 0x6A, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(IID_IOrvaneView2, 0x99CB2621, 0x0709, 0x11D0, 0x94, 0x6A, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);

// The draw-state bits of a view.
constexpr uint32_t kStatePaperFrame = 0x10;
constexpr uint32_t kStateRegistration = 0x20;
constexpr uint32_t kStateCrop = 0x40;
constexpr uint32_t kStatePageText = 0x80;
constexpr uint32_t kStateDate = 0x100;
constexpr uint32_t kStateGridOverPicture = 0x200;
constexpr uint32_t kStateGridOnPaper = 0x400;
constexpr uint32_t kStateFirstGuides = 0x800;
constexpr uint32_t kStateSecondGuides = 0x1000;
constexpr uint32_t kStateColourBar = 0x2000;
constexpr uint32_t kStateSelectionFrame = 0x4000;
constexpr uint32_t kStateEditMarks = 0x8000;
constexpr uint32_t kStateInitial = 0x5011;

// The answers of the view's own operations.
constexpr int32_t kNothingToDo = static_cast<int32_t>(0x80000001);
constexpr int32_t kNoDocumentOrPage = static_cast<int32_t>(0xC000FFFF);
constexpr int32_t kBufferNotResized = static_cast<int32_t>(0xC0000004);

struct tagFCPOINT {
  double x, y;
};
struct tagFCSIZE {
  double cx, cy;
};

// The scroll record: requested steps in pixels (0 for the defaults), then in document units
// whether each axis needs scrolling, its range, steps, page size, and the positions.
struct tagSCROLLDATA {
  int32_t request_v_page, request_v_line, request_h_page, request_h_line;
  int32_t h_needed, v_needed;
  int32_t h_min, h_max, h_page, h_line, h_size;
  int32_t v_min, v_max, v_page, v_line, v_size;
  int32_t h_pos, v_pos;
};
static_assert(sizeof(tagSCROLLDATA) == 72);

// The argument record of the zoom commands.
struct tagORVZOOMDATA {
  int32_t unread;
  RECT pixels;
  POINT point;
  tagFCRECT user;
  int32_t unread2[4];
  int32_t unit_type;
};

// Nine switches: selection frame, paper frame, registration targets, crop marks, page text,
// date, grid over the picture, first guide-line list, colour bar.
struct tagVIEWDRAWOPTIONS {
  int32_t selection_frame, paper_frame, registration, crop, page_text, date, grid, first_guides, colour_bar;
};

// The face the host drives a view through, in its operation order.
struct IOrvaneView2 : IUnknown {
  virtual HRESULT SetCurrentPage(int32_t index) = 0;
  virtual HRESULT SetClient(RECT* client) = 0;
  virtual HRESULT ScrollBy(SIZE* delta, int32_t document_units) = 0;
  virtual HRESULT ScrollEnd() = 0;
  virtual HRESULT GetScrollData(tagSCROLLDATA* data) = 0;
  virtual HRESULT Zoom(int32_t command, const tagORVZOOMDATA* data) = 0;
  virtual HRESULT Update(const RECT* pixels, HRGN region) = 0;
  virtual HRESULT DrawDocument(const RECT* pixels, HRGN region) = 0;
  virtual HRESULT SetDrawOptions(const tagVIEWDRAWOPTIONS* options) = 0;
  virtual HRESULT GetDrawOptions(tagVIEWDRAWOPTIONS* options) = 0;
  virtual HRESULT SetDocumentAccess(int32_t kind, int32_t reserved) = 0;
  virtual HRESULT GetCurrentPage(int32_t* index) = 0;
  virtual HRESULT SetDrawState(uint32_t flags) = 0;
  virtual HRESULT GetDrawState(uint32_t* flags) = 0;
  virtual HRESULT SetDrawStateBitsCtrlFilter(uint32_t mask) = 0;
  virtual HRESULT GetDrawStateBitsCtrlFilter(uint32_t* mask) = 0;
  virtual HRESULT SetDeviceType(const int32_t* type) = 0;
  virtual HRESULT GetDeviceType(int32_t* type) = 0;
  virtual HRESULT UpdateArea(const CScrMapper* mapper, const tagFCRECT* area, HRGN region, int32_t visible_only,
                             const void* start) = 0;
  virtual HRESULT UpdateSelection(int32_t selection, int32_t update, int32_t erase, int32_t redraw_all) = 0;
  virtual HRESULT InvalidateArea(const CScrMapper* mapper, const tagFCRECT* area, int32_t update, int32_t erase,
                                 int32_t redraw_all) = 0;
  virtual HRESULT ZoomCommand(int32_t command, const tagORVZOOMDATA* data) = 0;
  virtual HRESULT SetDrawListener(IDrawListener* listener, int32_t* out) = 0;
  virtual HRESULT RemoveDrawListener(int32_t kind) = 0;
  virtual HRESULT MapPoint(POINT* pixels, tagFCPOINT* user, const CScrMapper* mapper, int32_t to_user) = 0;
  virtual HRESULT MapRect(RECT* pixels, tagFCRECT* user, const CScrMapper* mapper, int32_t to_user) = 0;
  virtual HRESULT MapSize(SIZE* pixels, tagFCSIZE* user, const CScrMapper* mapper, int32_t to_user) = 0;
  virtual HRESULT SetMargins(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t apply) = 0;
  virtual HRESULT EnableScroll(HWND horizontal, int32_t horizontal_bar, HWND vertical, int32_t vertical_bar) = 0;
  virtual HRESULT ProcessMessage(MSG* message) = 0;
};

// The procedure of a view's worker thread: `cell` is a heap cell holding the painter (a
// CDrawPosition*), which the thread takes over. It runs the painter's loop until the exit
// command, frees the cell and ends with 0; without a cell it ends at once with -1.
DWORD RenderThreadStart(LPVOID cell);

class CPaint : public CObjBase, public IViewMapperSource {
 public:
  explicit CPaint(HWND window);
  ~CPaint() override;

  // Binds the view (see the steps in paint.cpp); 1, or 0 when a step fails.
  int32_t Setup(intptr_t host_value, const RECT* client, CKWDoc* document, int32_t with_notifications,
                CScrMapper* mapper, int32_t unit_type, CDestDevice* device, int32_t with_worker);

  int32_t SetPage(CNode* page);
  // The window is invalidated for a render; nothing for a page neither shown nor the master.
  void InvalidatePage(CNode* page, const tagBOUNDRECT* area);
  void RepaintNow();
  int32_t Update(const tagBOUNDRECT* area, HRGN region, int32_t render_from, CNode* start, int32_t reserved,
                 int32_t visible_only);
  void SetDrawState(uint32_t flags);
  void SetGridOverPicture(int32_t on);
  void SetGridOnPaper(int32_t on);
  void SetFirstGuides(int32_t on);
  void SetSecondGuides(int32_t on);
  void PauseDrawing(int32_t kind) { painter_->SendCommand(kind); }
  void StopForChange(int32_t drop_list) { painter_->Stop(drop_list); }
  void ResumeAfterChange(CStdServer* page_lock, CStdServer* layers_a, CStdServer* layers_b);
  void ResumeAfterChange();
  // The painter takes the document back after a change (the view's document when none is given)
  // with the page pair: the given page and master page, or with both null the view's page (none
  // when it shows the master page) and the master page.
  void RestoreDB(CKWDoc* document, CNode* page, CNode* master);
  // Once a zoom command has kept the zoom before it: the mapper's zoom and the kept one change
  // places, the mapper fitting itself to the one it takes; 1, else 0 with nothing changed. The
  // painter's worker reads the mapper, so it is stopped around the call (as the zoom commands do).
  int32_t SwapPageRecord();
  void RebuildDisplayList();
  void AddScrollRegion(HRGN region);
  // The view's own mapper (not counted); 0.
  int32_t GetMapper(CScrMapper** out) override {
    *out = mapper_;
    return 0;
  }

  // Scrolling, size and zoom.
  int32_t SetClient(const RECT* client);
  int32_t ScrollBy(int32_t dx, int32_t dy);
  void ScrollEnd();
  void FillScrollData(tagSCROLLDATA* data);
  void UpdateScrollBars();
  HRESULT ZoomCommand(int32_t command, const tagORVZOOMDATA* data);
  HRESULT ProcessMessage(MSG* message);

  // The list the view is in (not counted): the view leaves it when it is destroyed.
  void SetServer(CPaintServer* server) { server_ = server; }
  // The document goes while a host may still hold the view: the worker ends, the notifications
  // are detached and the view and its marks forget the document and its page, so that letting
  // go of the view later touches none of them.
  void LeaveDocument();
  IOrvaneView2* Face();
  // The face with a reference added.
  IOrvaneView2* GetViewInterface();
  // The output device's quality (its output mode), as the list of views passes it.
  void SetDeviceQuality(int32_t quality);
  CKWDoc* Document() const { return document_; }
  CNode* CurrentPage() const { return current_page_; }
  CDrawPosition* Painter() const { return painter_; }
  CDestDevice* Device() const { return device_; }
  CViewMarks* Marks() const { return marks_; }
  HWND Window() const { return window_; }
  // The painter's worker thread; null for a view without one.
  HANDLE WorkerThread() const { return worker_; }
  uint32_t DrawState() const { return draw_state_; }
  bool RedrawAllPending() const { return redraw_all_ != 0; }
  void SetRedrawAll() { redraw_all_ = 1; }
  bool IsScrolling() const { return scrolling_ != 0; }

  // The view's face: shares the view's count.
  class XOrvaneView;

 private:
  friend class XOrvaneView;
  int32_t StartWorker();
  CStdServer* PageLayers(CNode* page) const;
  CStdServer* MasterLayers() const;
  void InvalidateWindow(const RECT* pixels, BOOL erase);
  void ApplyMarkSettings();
  void Switch(uint32_t bit, int32_t on);
  // The zoom command's change of the mapper; false when it has nothing to do.
  HRESULT ChangeZoom(int32_t command, const tagORVZOOMDATA* data);
  void AttachNotifications();
  void DetachNotifications();
  // Ends the painter's worker, when it runs.
  void EndWorker();

  CKWDoc* document_ = nullptr;
  HANDLE worker_ = nullptr;
  DWORD worker_id_ = 0;
  HWND window_;
  CScrMapper* mapper_ = nullptr;
  int32_t redraw_all_ = 1;
  tagUNIT* unit_ = nullptr;
  uint32_t draw_state_ = kStateInitial;
  int32_t scrolling_ = 0;
  int32_t scroll_dx_ = 0;
  int32_t scroll_dy_ = 0;
  HRGN scroll_region_ = nullptr;
  CNode* current_page_ = nullptr;
  CPaintLayNotify* layer_notify_ = nullptr;
  CPaintPageNotify* page_notify_ = nullptr;
  CDestDevice* device_ = nullptr;
  CDrawPosition* painter_ = nullptr;
  CViewMarks* marks_ = nullptr;
  int32_t zoom_stored_ = 0;
  int32_t client_resized_ = 0;
  XOrvaneView* face_ = nullptr;
  CPaintServer* server_ = nullptr;
  tagZOOMSTATE previous_zoom_{};
  intptr_t host_value_ = 0;
  int32_t initialised_ = 0;
};

class CPaint::XOrvaneView final : public IOrvaneView2 {
 public:
  explicit XOrvaneView(CPaint* owner);
  ~XOrvaneView();

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return static_cast<ULONG>(owner_->AddRef()); }
  ULONG Release() override { return static_cast<ULONG>(owner_->Release()); }
  HRESULT SetCurrentPage(int32_t index) override;
  HRESULT SetClient(RECT* client) override;
  HRESULT ScrollBy(SIZE* delta, int32_t document_units) override;
  HRESULT ScrollEnd() override;
  HRESULT GetScrollData(tagSCROLLDATA* data) override;
  HRESULT Zoom(int32_t command, const tagORVZOOMDATA* data) override;
  HRESULT Update(const RECT* pixels, HRGN region) override;
  HRESULT DrawDocument(const RECT* pixels, HRGN region) override;
  HRESULT SetDrawOptions(const tagVIEWDRAWOPTIONS* options) override;
  HRESULT GetDrawOptions(tagVIEWDRAWOPTIONS* options) override;
  HRESULT SetDocumentAccess(int32_t kind, int32_t reserved) override;
  HRESULT GetCurrentPage(int32_t* index) override;
  HRESULT SetDrawState(uint32_t flags) override;
  HRESULT GetDrawState(uint32_t* flags) override;
  HRESULT SetDrawStateBitsCtrlFilter(uint32_t mask) override;
  HRESULT GetDrawStateBitsCtrlFilter(uint32_t* mask) override;
  HRESULT SetDeviceType(const int32_t* type) override;
  HRESULT GetDeviceType(int32_t* type) override;
  HRESULT UpdateArea(const CScrMapper* mapper, const tagFCRECT* area, HRGN region, int32_t visible_only,
                     const void* start) override;
  HRESULT UpdateSelection(int32_t selection, int32_t update, int32_t erase, int32_t redraw_all) override;
  HRESULT InvalidateArea(const CScrMapper* mapper, const tagFCRECT* area, int32_t update, int32_t erase,
                         int32_t redraw_all) override;
  HRESULT ZoomCommand(int32_t command, const tagORVZOOMDATA* data) override;
  HRESULT SetDrawListener(IDrawListener* listener, int32_t* out) override;
  HRESULT RemoveDrawListener(int32_t kind) override;
  HRESULT MapPoint(POINT* pixels, tagFCPOINT* user, const CScrMapper* mapper, int32_t to_user) override;
  HRESULT MapRect(RECT* pixels, tagFCRECT* user, const CScrMapper* mapper, int32_t to_user) override;
  HRESULT MapSize(SIZE* pixels, tagFCSIZE* user, const CScrMapper* mapper, int32_t to_user) override;
  HRESULT SetMargins(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t apply) override;
  HRESULT EnableScroll(HWND horizontal, int32_t horizontal_bar, HWND vertical, int32_t vertical_bar) override;
  HRESULT ProcessMessage(MSG* message) override;

  // The client rectangle of the window less the margins.
  RECT ClientLessMargins() const;
  HWND HorizontalBar() const { return h_bar_window_; }
  HWND VerticalBar() const { return v_bar_window_; }
  int32_t HorizontalBarId() const { return h_bar_; }
  int32_t VerticalBarId() const { return v_bar_; }
  tagSCROLLDATA& ScrollData() { return scroll_; }

 private:
  CPaint* owner_;
  uint32_t filter_ = 0xFFFFFFFFu;
  IDrawListener* listener_ = nullptr;
  RECT margins_{0, 0, 0, 0};
  tagSCROLLDATA scroll_{};
  HWND v_bar_window_ = nullptr;
  HWND h_bar_window_ = nullptr;
  int32_t v_bar_ = 0;
  int32_t h_bar_ = 0;
};

}  // namespace vexport::view
