// SPDX-License-Identifier: GPL-3.0-or-later
// The tool host of a page document, held by the document's aggregate. It keeps its tools in a
// list in order of priority; removals during a dispatch blind the tool's element and release the
// tool when the outermost dispatch ends, so that running walks stay valid. The host takes no
// locks: every event reaches it on the document's owner thread.
#pragma once

#include <cstdint>

#include "kba/orv_tool_host.h"
#include "kba/vector/util/double_list.h"

class CToolHost final : public IOrvToolHost {
 public:
  // `outer` is the aggregate's identity, which counts for the host (no reference kept).
  explicit CToolHost(IUnknown* outer);
  ~CToolHost();
  CToolHost(const CToolHost&) = delete;
  CToolHost& operator=(const CToolHost&) = delete;

  // Completes the pending removals, then sends every tool its stop events and releases it.
  void Shutdown();
  // The value the tool plug-ins left when they attached: the place in the list after which the
  // tools started from the tool panel go.
  void SetProviderData(void* data) { provider_data_ = data; }

  HRESULT QueryInterface(REFIID iid, void** out) override { return outer_->QueryInterface(iid, out); }
  ULONG AddRef() override { return outer_->AddRef(); }
  ULONG Release() override { return outer_->Release(); }

  HRESULT OnEvent(IOrvTool* sender, uint32_t code, void* data) override;
  HRESULT Start() override;
  HRESULT Dispatch(IOrvTool* sender, uint32_t code, void* data) override;
  HRESULT AddTool(IOrvTool* tool, const GUID* context, tagEVUSERINITTOOLDATA* start, tagORVTOOLPOSITION* where,
                  int32_t after, tagORVTOOLPOSITION** out) override;
  HRESULT FindTool(IOrvTool* tool, tagORVTOOLPOSITION** out) override;
  HRESULT RemoveTool(IOrvTool* tool) override;
  HRESULT RemoveToolAt(tagORVTOOLPOSITION* position) override;
  HRESULT GetProviderData(void** out) override;
  HRESULT CaptureMouse(IOrvView* view) override;
  HRESULT ReleaseMouse(IOrvView* view) override;
  HRESULT StartTimer(IOrvView* view, uint32_t milliseconds, uint32_t* id) override;
  HRESULT StopTimer(IOrvView* view, uint32_t id) override;
  HRESULT GetInputState(uint32_t* out) override;
  HRESULT EraseFeedback(IOrvView* view, IOrvTool* tool) override;
  HRESULT DrawFeedback(IOrvView* view, IOrvTool* tool) override;
  HRESULT LockFeedback(int32_t lock) override;

 private:
  // A dispatch in progress: removals wait for the outermost one to end.
  class Walk {
   public:
    explicit Walk(CToolHost& host);
    ~Walk();
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

   private:
    CToolHost& host_;
  };

  // The pre-handling of an event: true when it goes on to the tools, else `*result` answers.
  bool Prepare(uint32_t code, void* data, HRESULT* result);
  bool SetActiveView(void* data, HRESULT* result);
  bool ClearActiveView(void* data, HRESULT* result);
  // Sends a joining tool its start events: the answer to event 13 when it refused, else S_OK.
  HRESULT SendStartEvents(IOrvTool* tool, const GUID* context, tagEVUSERINITTOOLDATA* start);
  // Takes a tool out of the list: released at once outside a dispatch; inside one blinded,
  // sent its stop events when `stop` is set, and released when the dispatch ends.
  HRESULT Unlink(dsDListItem* item, bool stop);
  void FinishRemovals();
  bool Holds(const dsDListItem* item) const;

  // Event 12 without a context gets the view's for the dispatch, clipped to the block's region.
  bool LendViewContext(tagORVTOOLFEEDBACK* block);
  void TakeViewContextBack(tagORVTOOLFEEDBACK* block);
  // Serves the view, or every view of the document without one, when it shows tool feedback.
  template <typename Serve>
  void ForFeedbackViews(IOrvView* view, Serve serve);
  void DrawFeedbackIn(IOrvView* view, IOrvTool* tool);

  // Event `code` with a view block for each of the document's views, in the view server's order.
  void SendViewEvents(IOrvTool* tool, uint32_t code);
  // Event 18 for each view, then event 33.
  void SendStopEvents(IOrvTool* tool);

  IUnknown* const outer_;
  dsDList* tools_;
  dsDList* removed_;
  IUnknown* active_view_ = nullptr;  // one reference
  IOrvView* capture_view_ = nullptr; // one reference while it holds the mouse capture
  int32_t capture_count_ = 0;
  int32_t suspend_count_ = 1;        // suspended until Start
  uint32_t buttons_ = 0;
  uint32_t pending_ = 0;             // bit 0: removed tools wait for the end of a dispatch
  int32_t dispatch_depth_ = 0;
  void* provider_data_ = nullptr;
  int32_t feedback_lock_ = 0;
};
