// SPDX-License-Identifier: GPL-3.0-or-later
// A page document's views: the view interface a window showing the document implements, the
// document's view server that reaches all its views at once, and its zoom storage, the named
// zoom states a user keeps with the document.
#pragma once

#include <cstdint>

#include "kba/orv_document.h"
#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/gdi/bitmap.h"
#include "platform/win/types.h"

struct IOrvDrawContext;
struct IOrvUIManager;
struct tagDEVICETYPE;
struct tagORVZOOMSTATE;
struct tagORVZOOMDATA;
struct tagSCROLLDATA;
struct tagFCPOINT;
struct tagFCRECT;
struct tagFCSIZE;

DEFINE_GUID(IID_IOrvView, 0x99CB2616, 0x0709, 0x11D0, 0x94, 0x6A, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);

// View commands: 1 and 2 pause and resume a view's background drawing, 8 and 9 (kViewHandsOff,
// kViewRestore) keep it off the document while its lists change.
constexpr uint32_t kViewPause = 1;
constexpr uint32_t kViewResume = 2;
// Draw-state bits of a view.
constexpr uint32_t kDrawPage = 0x10;
// The grid's type times the unit: 0x200 lines, 0x400 and 0x600 the other two kinds.
constexpr uint32_t kDrawGridUnit = 0x200;
constexpr uint32_t kDrawGridMask = 0x600;
constexpr uint32_t kDrawGuideLines = 0x800;
constexpr uint32_t kDrawMasterGuideLines = 0x1000;
constexpr uint32_t kDrawMasterPage = 0x10000;
constexpr uint32_t kDrawToolFeedback = 0x20000;
// The draw state a document's first view starts with.
constexpr uint32_t kDrawStateInitial = 0x30811;
// The marks around a page, the two grid kinds and the colour bars as single draw-state bits.
constexpr uint32_t kDrawRegistrationMarks = 0x20;
constexpr uint32_t kDrawCropMarks = 0x40;
constexpr uint32_t kDrawPageInfo = 0x80;
constexpr uint32_t kDrawDate = 0x100;
constexpr uint32_t kDrawDotGrid = 0x200;
constexpr uint32_t kDrawLineGrid = 0x400;
constexpr uint32_t kDrawColourBars = 0x2000;
// A view's zoom modes: its default zoom, and a stored zoom state restored.
constexpr uint32_t kZoomDefault = 1;
constexpr uint32_t kZoomRestore = 16;
// The current page of a view that shows none.
constexpr uint32_t kViewNoPage = 0xFFFFFFFFu;

// One window showing a document, in its operation order.
struct IOrvView : IUnknown {
  // The document's identity object, with a reference.
  virtual HRESULT GetDocument(IUnknown** out) = 0;
  virtual HRESULT GetViewUIManager(IOrvUIManager** out, int32_t create) = 0;
  virtual HRESULT ProcessMessage(MSG* message) = 0;
  virtual HRESULT Command(uint32_t command, void* data) = 0;
  virtual HRESULT GetHWND(HWND* out) = 0;
  virtual HRESULT GetDeviceDC(HDC* out) = 0;
  virtual HRESULT ReleaseDeviceDC(HDC dc) = 0;
  virtual HRESULT SetDrawState(uint32_t state) = 0;
  virtual HRESULT GetDrawState(uint32_t* out) = 0;
  virtual HRESULT SetDrawStateBitsCtrlFilter(uint32_t filter) = 0;
  virtual HRESULT GetDrawStateBitsCtrlFilter(uint32_t* out) = 0;
  virtual HRESULT SetRedrawQuality(uint32_t quality) = 0;
  virtual HRESULT SetDeviceType(tagDEVICETYPE* type) = 0;
  virtual HRESULT GetDeviceType(tagDEVICETYPE* out) = 0;
  virtual HRESULT SetCurrentPage(uint32_t index) = 0;
  // kViewNoPage when the view shows no page.
  virtual HRESULT GetCurrentPage(uint32_t* out) = 0;
  virtual HRESULT SetClient(RECT* client) = 0;
  virtual HRESULT GetClient(RECT* out) = 0;
  virtual HRESULT GetDefaultMapper(IOrvMapper** out) = 0;
  virtual HRESULT CreateViewMapper(IOrvMapper** out, int32_t track) = 0;
  virtual HRESULT Zoom(uint32_t mode, tagORVZOOMDATA* data) = 0;
  virtual HRESULT GetZoomState(tagORVZOOMSTATE* out) = 0;
  virtual HRESULT EnableScroll(HWND horizontal, int32_t horizontal_kind, HWND vertical, int32_t vertical_kind) = 0;
  virtual HRESULT ScrollBy(SIZE* delta, int32_t document_units) = 0;
  virtual HRESULT ScrollEnd() = 0;
  virtual HRESULT GetScrollData(tagSCROLLDATA* data) = 0;
  virtual HRESULT MapPoint(POINT* pixels, tagFCPOINT* user, void* mapper, int32_t direction) = 0;
  virtual HRESULT MapRect(RECT* pixels, tagFCRECT* user, void* mapper, int32_t direction) = 0;
  virtual HRESULT MapSize(SIZE* pixels, tagFCSIZE* user, void* mapper, int32_t direction) = 0;
  virtual HRESULT Update(RECT* pixels, HRGN region) = 0;
  // Redraws an area in document units; null: all of it.
  virtual HRESULT DrawDocument(RECT* area) = 0;
  virtual HRESULT Synchronize() = 0;
  virtual HRESULT GetDrawContext(IOrvDrawContext** out, int32_t raster_operation, HDC clip_from) = 0;
  virtual HRESULT ReleaseDrawContext(IOrvDrawContext* context) = 0;
  // The view's share of a document's tool events.
  virtual HRESULT OnCoreNotify(uint32_t code, void* data) = 0;
};

// The views of one document. Operations that reach the views answer E_UNEXPECTED while the
// document has no data. A position is the node of a view in the document's list of views.
struct IOrvViewServer : IUnknown {
  // The first view with a reference; S_FALSE and nulls when there is none.
  virtual HRESULT GetFirstView(CStdNode** position, IOrvView** view) = 0;
  // The view after the position, which moves on; S_FALSE and nulls at the end.
  virtual HRESULT GetNextView(CStdNode** position, IOrvView** view) = 0;
  // Sends a command to every view but the sender. Commands 1 and 8 open, 2 and 9 close a
  // bracket: only the outermost pair goes out.
  virtual HRESULT CommandAll(IOrvView* sender, uint32_t command, void* data) = 0;
  // A view on the window, with the engine's redraw quality and the server's draw state.
  virtual HRESULT CreateView(IOrvView** out, HWND window, uint32_t flags) = 0;
  virtual HRESULT SetDrawStateBits(uint32_t bits) = 0;
  virtual HRESULT ClearDrawStateBits(uint32_t bits) = 0;
  // Every view takes the quality and redraws.
  virtual HRESULT SetRedrawQuality(uint32_t quality) = 0;
  // The view on the window with a reference; S_FALSE when there is none.
  virtual HRESULT FindView(HWND window, IOrvView** out) = 0;
  // The views showing the page (every view for -1) redraw the area (null: everything).
  virtual HRESULT InvalidatePage(int32_t page, const RECT* area) = 0;
  virtual HRESULT InvalidateAll() = 0;
  // Hands a tool event to every view.
  virtual HRESULT CoreNotifyAll(uint32_t code, void* data) = 0;
};

// The named zoom states of a document, in the user's order. An index names the n-th entry
// from the first; a missing index, or a view that answers no IOrvView, is E_INVALIDARG.
struct IOrvZoomStorage : IUnknown {
  // Keeps the view's page and zoom under a copy of the name: first (after -1 or a missing
  // index) or after the entry `after`; `index` receives its place (-1 on failure).
  virtual HRESULT Add(IUnknown* view, BSTR name, int32_t after, int32_t* index) = 0;
  // Takes the view's present page and zoom.
  virtual HRESULT Update(int32_t index, IUnknown* view) = 0;
  // To the front (after -1 or a missing index) or after the entry `after`.
  virtual HRESULT Move(int32_t index, int32_t after) = 0;
  virtual HRESULT Delete(int32_t index) = 0;
  virtual HRESULT DeleteAll() = 0;
  // Shows the entry's page and zoom on the view, between the view's commands 1 and 2.
  virtual HRESULT Apply(int32_t index, IUnknown* view) = 0;
  virtual HRESULT GetCount(int32_t* count) = 0;
  // A copy of the name (null when the entry has none).
  virtual HRESULT GetName(int32_t index, BSTR* out) = 0;
  // Stores a copy (null clears it).
  virtual HRESULT SetName(int32_t index, BSTR name) = 0;
  // Appends the zoom state of the channel's current record.
  virtual HRESULT Load(IUnknown* source, void* channel) = 0;
  // Sends one zoom-state record per entry, first to last; the first failure ends the walk.
  virtual HRESULT Save(IUnknown* target, void* channel, uint32_t flags) = 0;
};
