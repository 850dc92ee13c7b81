// SPDX-License-Identifier: GPL-3.0-or-later
// The common base of the interactive tools: a counted tool object that decodes each tool event
// and calls one overridable handler for it, and keeps the tool's document, host and active view.
// A handler that answers answers 0 for taken and 1 for not taken; the others answer nothing
// and the event answers 1.
#pragma once

#include <atomic>
#include <cstdint>

#include "kba/orv_document.h"
#include "kba/orv_object.h"
#include "kba/orv_tool_host.h"
#include "kba/orv_view.h"
#include "kba/styles.h"
#include "platform/win/types.h"

struct IOrvSelection;
struct IOrvTransportCore;

// The record of event 310: is there a guide line under this view point?
#pragma pack(push, 4)
struct GuideLineQuery {
  uint32_t size;
  uint32_t version;
  IOrvView* view;
  POINT at;
};
#pragma pack(pop)

class CBaseTool : public IOrvTool {
 public:
  // The flags of a tool.
  static constexpr uint32_t kSuspended = 0x1;
  static constexpr uint32_t kTransient = 0x2;
  static constexpr uint32_t kWantsDoubleClicks = 0x4;
  static constexpr uint32_t kLeftDoublePending = 0x8;
  static constexpr uint32_t kRightDoublePending = 0x10;
  static constexpr uint32_t kMiddleDoublePending = 0x20;
  static constexpr uint32_t kDeactivating = 0x40;

  CBaseTool();
  CBaseTool(const CBaseTool&) = delete;
  CBaseTool& operator=(const CBaseTool&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT OnEvent(IOrvTool* context, uint32_t code, void* record) override;

 protected:
  virtual ~CBaseTool();

  virtual HRESULT OnAttach(HWND mainframe);
  virtual void OnFinalRelease() {}
  virtual HRESULT OnSetCursor(IOrvView*) { return S_FALSE; }
  virtual HRESULT OnMouseMove(IOrvView*, POINT) { return S_FALSE; }
  virtual HRESULT OnLButtonDown(IOrvView*, POINT) { return S_FALSE; }
  virtual HRESULT OnRButtonDown(IOrvView*, POINT) { return S_FALSE; }
  virtual HRESULT OnMButtonDown(IOrvView*, POINT) { return S_FALSE; }
  virtual HRESULT OnLButtonUp(IOrvView*, POINT) { return S_FALSE; }
  virtual HRESULT OnRButtonUp(IOrvView*, POINT) { return S_FALSE; }
  virtual HRESULT OnMButtonUp(IOrvView*, POINT) { return S_FALSE; }
  virtual HRESULT OnLButtonDblClk(IOrvView*, POINT) { return S_FALSE; }
  virtual HRESULT OnRButtonDblClk(IOrvView*, POINT) { return S_FALSE; }
  virtual HRESULT OnMButtonDblClk(IOrvView*, POINT) { return S_FALSE; }
  virtual HRESULT OnMouseWheel(IOrvView*, POINT, int32_t) { return S_FALSE; }
  virtual void OnViewActivate(IOrvView*) {}
  virtual void OnViewDeactivate(IOrvView*) {}
  virtual void OnViewAdded(IOrvView*) {}
  virtual void OnViewRemoved(IOrvView*) {}
  virtual void OnViewCreated(IOrvView*) {}
  virtual void OnViewDestroyed(IOrvView*) {}
  virtual void OnUserInitData(void*) {}
  virtual void OnShowMarks() {}
  virtual void OnHideMarks() {}
  virtual void OnPaintMarks(IOrvView*, IOrvMapper*, HDC) {}
  virtual void DrawMarksInView(IOrvView*, IOrvMapper*, HDC) {}
  virtual HRESULT OnTimer(IOrvView*, uint64_t) { return S_FALSE; }
  virtual HRESULT OnModifierDown(uint32_t) { return S_FALSE; }
  virtual HRESULT OnModifierUp(uint32_t) { return S_FALSE; }
  virtual HRESULT OnKeyDown(uint32_t) { return S_FALSE; }
  virtual HRESULT OnChar(uint32_t) { return S_FALSE; }
  virtual HRESULT OnDeadChar(uint32_t) { return S_FALSE; }
  virtual void OnSelectionChanging(int32_t) {}
  virtual void OnSelectionChanged(int32_t) {}
  virtual HRESULT OnUICommand(void*, IOrvView*, IOrvUIManager*, uint32_t, uint32_t) { return S_FALSE; }
  virtual void OnSuspend() {}
  virtual void OnResume() {}
  virtual void OnDocumentActivate() {}
  virtual void OnDocumentDeactivate() {}
  // A transient tool asks the host to remove it.
  virtual void OnCancelTransient();
  virtual void OnEvent303() {}
  virtual void OnEvent14() {}
  virtual void OnRangeEvent(IOrvTool*, uint32_t, void*) {}
  virtual HRESULT OnOtherEvent(IOrvTool*, uint32_t, void*) { return S_FALSE; }
  virtual void OnAnyEvent(IOrvTool*, uint32_t, void*) {}

  // Draws the marks of every view that shows them, each unclipped into its device context.
  void RedrawMarksInAllViews();

  // Feedback in the status fields of the document's command group, through the UI manager of
  // `source` (the document's without one). Failures of the UI manager show nothing.
  void ShowStatusPosition(IUnknown* source, int32_t x, int32_t y);
  void ShowStatusSize(IUnknown* source, int32_t cx, int32_t cy);
  void ClearStatusSize(IUnknown* source);
  void ShowStatusAngle(IUnknown* source, float degrees);
  void ShowStatusValue(IUnknown* source, int32_t value);
  void ShowStatusMode113(IUnknown* source);
  // The rulers of the active view: where a drag starts and where it is now.
  void ShowRulerStart(int32_t x, int32_t y);
  void ShowRulerEnd(int32_t x, int32_t y);
  void ClearRulerEnd();
  // 1 when a guide line lies under the view point (the guide-line tool answers the query).
  int IsGuideLineAt(IOrvView* view, POINT at);
  // Asks the other tools for the current style of each of `count` kinds and writes the answers
  // (0xFFFFFFFF where nobody knows one) with the roles into the record's first style slots.
  HRESULT QueryCurrentStyles(IOrvTransportCore* core, void* channel, tagORVTRANSPORTHEADER_RT* record,
                             const uint32_t* kinds, const uint32_t* roles, uint32_t count);
  // The current style of a kind as the other tools answer it over the channel, or 0xFFFFFFFF.
  uint32_t AskCurrentStyle(IOrvTransportCore* core, void* channel, uint32_t kind);
  // The current style of a kind with one use added for the caller, or 0xFFFFFFFF.
  uint32_t GetCurrentStyleId(uint32_t kind);
  // The data of the document's style with that id; null for 0xFFFFFFFF or an unknown id.
  void* GetStyleData(uint32_t id);

  IOrvDocument* document_ = nullptr;  // not counted: the document outlives its tools
  IOrvToolHost* host_ = nullptr;      // not counted
  IOrvView* active_view_ = nullptr;   // counted
  GUID tool_id_{};
  uint32_t flags_ = 0;
  HRESULT pending_result_ = S_FALSE;  // the last double-click handler's, for the button-up after it

 private:
  HRESULT DispatchInput(uint32_t code, void* record, bool* dispatched);
  HRESULT DispatchButton(uint32_t code, IOrvView* view, POINT at);
  HRESULT DispatchOther(IOrvTool* context, uint32_t code, void* record);
  HRESULT Attach(const tagORVTOOLSTART* start);
  HRESULT ActivateView(IOrvView* view);
  HRESULT DeactivateView(IOrvView* view);
  void ViewGoing(IOrvView* view);
  void PassToDocumentCommand(IUnknown* source, uint32_t command, intptr_t value);
  void PassToRuler(uint32_t command, intptr_t value);

  std::atomic<int32_t> references_{0};
};

// Adds a new tool to the host, which then holds its one reference (a null tool, as `new` gives
// when memory runs out, answers E_OUTOFMEMORY); the null context without one.
HRESULT KvdAddNewTool(IOrvToolHost* host, IOrvTool* tool, const GUID* context, tagEVUSERINITTOOLDATA* start,
                      tagORVTOOLPOSITION* where, int32_t after, tagORVTOOLPOSITION** out = nullptr);
// The host's place for tools started from the tool panel: what the tool plug-ins left there.
tagORVTOOLPOSITION* KvdPanelToolPosition(IOrvToolHost* host);

// The greatest width and the greatest height over all monitors (not the size of any one).
SIZE KvdGetMaxMonitorSize();
// The centre mark, with the current pen and brush: a circle of 17 pixels and a cross.
void DrawCenterMark(HDC dc, int32_t x, int32_t y);
