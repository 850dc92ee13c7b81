// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/auto_scroll_tool.h"

#include "kba/engine_services.h"
#include "kba/tool_events.h"
#include "platform/ui/cursor.h"
#include "platform/ui/user.h"

namespace {

constexpr uint32_t kTimerMilliseconds = 100;
// Scrolling starts at the fifth tick in a row with the pointer in the edge zone.
constexpr int32_t kTicksBeforeScrolling = 4;
// Events to the other tools: hide and show their marks.
constexpr uint32_t kHideMarks = 10;
constexpr uint32_t kShowMarks = 11;
constexpr uint32_t kCaptureReleased = 300;
constexpr uint32_t kCaptureTaken = 301;

}  // namespace

void CAutoScrollTool::Announce(uint32_t code, void* record) {
  if (host_) KvdToolSendEvent(host_, this, code, record);
}

// A press alone starts nothing. The timer and the mouse capture wait for the first move, so a
// plain click causes neither.
HRESULT CAutoScrollTool::OnLButtonDown(IOrvView*, POINT) {
  button_down_ = 1;
  return S_FALSE;
}

HRESULT CAutoScrollTool::OnMouseMove(IOrvView* view, POINT) {
  if (button_down_ && !timer_running_ && view == active_view_) StartTimer(view);
  return S_FALSE;
}

HRESULT CAutoScrollTool::OnLButtonUp(IOrvView* view, POINT) {
  StopTimer(view);
  button_down_ = 0;
  return S_FALSE;
}

// The button state is dropped whichever view is deactivated, so a new press is needed before
// scrolling can start again.
void CAutoScrollTool::OnViewDeactivate(IOrvView* view) {
  if (view == active_view_) StopTimer(view);
  button_down_ = 0;
}

void CAutoScrollTool::StartTimer(IOrvView* view) {
  if (timer_running_ || disable_count_ || !host_) return;
  edge_ticks_ = 0;
  // Capture comes before the timer and is undone if the timer fails. The running flag is set only
  // once both are held.
  if (FAILED(host_->CaptureMouse(view))) return;
  if (FAILED(host_->StartTimer(view, kTimerMilliseconds, &timer_id_))) {
    timer_id_ = 0;
    host_->ReleaseMouse(view);
    return;
  }
  timer_running_ = 1;
}

void CAutoScrollTool::StopTimer(IOrvView* view) {
  if (!timer_running_) return;
  // Cleared first, so a nested call made during the announcements or the mouse release returns at
  // once.
  timer_running_ = 0;
  if (scrolled_) {
    scrolled_ = 0;
    Announce(kHideMarks);
    view->ScrollEnd();
    Announce(kShowMarks);
  }
  if (timer_id_ && host_) {
    host_->StopTimer(view, timer_id_);
    timer_id_ = 0;
    host_->ReleaseMouse(view);
  }
}

HRESULT CAutoScrollTool::OnTimer(IOrvView* view, uint64_t id) {
  if (!timer_running_ || id != timer_id_ || !view) return S_FALSE;
  HWND window = nullptr;
  RECT client{};
  view->GetHWND(&window);
  view->GetClient(&client);
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(window, &cursor);
  SIZE step{};
  if (!KvdDetectAutoScrollingDirect(&client, &cursor, &step)) {
    edge_ticks_ = 0;
    return S_OK;
  }
  // Ticks 1 to 4 only count and tick 5 scrolls, about half a second in at 100 ms each. Leaving the
  // zone resets the count.
  if (++edge_ticks_ <= kTicksBeforeScrolling) return S_OK;
  // Marks stay hidden until the view has scrolled and the other tools have handled the move, so
  // they reappear for the new state.
  Announce(kHideMarks);
  view->ScrollBy(&step, 0);
  // Tells StopTimer that a ScrollEnd is due.
  scrolled_ = 1;
  // The other tools track as if the pointer had moved.
  tagTOOLEVENT_MOUSE moved{24, 1, view, cursor.x, cursor.y};
  Announce(kToolMouseMove, &moved);
  Announce(kShowMarks);
  return S_OK;
}

HRESULT CAutoScrollTool::OnOtherEvent(IOrvTool*, uint32_t code, void*) {
  if (code == kCaptureReleased) {
    // Takes nest: after 301, 301, 300 the count is 1 and StartTimer still refuses. Reaching 0
    // restarts nothing by itself; the next move with the button held does.
    --disable_count_;
    return S_OK;
  }
  if (code == kCaptureTaken) {
    if (timer_running_ && active_view_) StopTimer(active_view_);
    ++disable_count_;
    return S_OK;
  }
  return S_FALSE;
}
