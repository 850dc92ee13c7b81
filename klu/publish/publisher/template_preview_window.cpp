// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/template_preview_window.h"

#include <algorithm>

#include "kba/orv_view.h"
#include "klu/publish/publisher/publish_document.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "klu/utils/language_cursor.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/cursor.h"
#include "platform/ui/messages.h"
#include "platform/ui/mouse_input.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// Routes window messages either to the attached view or to mouse handling that turns a point into
// a frame index. WindowProc offers each message to ToView first, and what the view does not take
// reaches the click and drag handlers. Clicks test corners asked from the model on the spot, while
// a drag tests the copies that BeginDrag stores until EndDrag or OnDrop clears them. Attach has to
// supply both a view and a model before a click or drag can find a frame.
constexpr wchar_t kClassName[] = L"Preview";
constexpr UINT kDropAllowedCursor = 21996, kDropRefusedCursor = 21997;
constexpr size_t kDragPathLength = 260;
// Frames are redrawn with room for the highlight's pen on each side.
constexpr int kFrameMargin = 2;

// The casts to short keep the sign: with the mouse captured, a point left of the window has a
// negative x, so a low word of 0xFFFB gives -5 and not 65531.
POINT PointOf(LPARAM lParam) { return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

// The messages the attached view draws and handles for the window.
bool IsViewMessage(UINT message) {
  return message == WM_SIZE || message == WM_ACTIVATE || message == WM_PAINT ||
         (message >= WM_KEYDOWN && message <= WM_SYSDEADCHAR) || message == WM_TIMER || message == WM_HSCROLL ||
         message == WM_VSCROLL;
}

}  // namespace

CTemplatePreviewWnd::CTemplatePreviewWnd()
    : dropAllowed_(LoadLanguageCursor(kDropAllowedCursor, IDC_ARROW)),
      dropRefused_(LoadLanguageCursor(kDropRefusedCursor, IDC_NO)) {}

// Destroys the window while this class's WindowProc still exists, so that WM_DESTROY can end a
// running drag.
CTemplatePreviewWnd::~CTemplatePreviewWnd() { DestroyWindow(); }

BOOL CTemplatePreviewWnd::Create(CWnd* parent, const RECT& rect, UINT id) {
  if (!RegisterControlClass(kClassName, CS_HREDRAW | CS_VREDRAW)) return FALSE;
  return CreateEx(WS_EX_CLIENTEDGE, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_BORDER, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

void CTemplatePreviewWnd::Attach(IOrvView* view, CPublishDocument* model) {
  // The stored corners belong to the old view, so a running drag cannot continue on the new one.
  EndDrag();
  view_ = view;
  model_ = model;
}

void CTemplatePreviewWnd::BeginDrag(int listIndex, const std::wstring& path) {
  EndDrag();
  int first = 0, last = -1;
  if (!view_ || !model_ || !model_->GetFrameRange(view_, &first, &last)) return;
  dragPath_ = path.substr(0, kDragPathLength);
  dropFirst_ = first;
  dropCorners_.clear();
  // Stops at the first frame without corners instead of skipping it, because DropFrameAt derives
  // the frame number from the position in the vector.
  for (int frame = first; frame <= last; ++frame) {
    Corners corners{};
    if (!model_->GetFrameCorners(view_, frame, corners.data())) break;
    dropCorners_.push_back(corners);
  }
  dragging_ = TRUE;
  dragIndex_ = listIndex;
  ::SetCapture(m_hWnd);
  ::SetCursor(dropAllowed_);
}

void CTemplatePreviewWnd::EndDrag() {
  if (!dragging_) return;
  // Cleared before the capture is released, so messages sent by the release already find no drag.
  dragging_ = FALSE;
  ::ReleaseCapture();
  dropCorners_.clear();
}

void CTemplatePreviewWnd::SelectFrame(int frame) {
  if (model_) {
    // The old highlight is invalidated before the model forgets which frame had it; otherwise its
    // outline would stay on screen.
    InvalidateFrame(model_->GetHighlightedFrame());
    model_->SetHighlightedFrame(frame);
  }
  selected_ = frame;
  InvalidateFrame(frame);
  if (m_hWnd) ::UpdateWindow(m_hWnd);
}

void CTemplatePreviewWnd::SetPlacement(int fitMode, int orientation) {
  fitMode_ = fitMode;
  orientation_ = orientation;
}

void CTemplatePreviewWnd::NotifyButtons() const {
  if (listener_) listener_->UpdateButtons();
}

void CTemplatePreviewWnd::InvalidateFrame(int frame) {
  RECT bounds{};
  // Negative frames are accepted and ignored, so callers can pass -1 for no highlight.
  if (frame < 0 || !m_hWnd || !view_ || !model_ || !model_->GetFrameBounds(view_, frame, &bounds)) return;
  InflateRect(&bounds, kFrameMargin, kFrameMargin);
  ::InvalidateRect(m_hWnd, &bounds, FALSE);
}

int CTemplatePreviewWnd::FrameAt(POINT point) const {
  int first = 0, last = -1;
  if (!view_ || !model_ || !model_->GetFrameRange(view_, &first, &last)) return -1;
  for (int frame = first; frame <= last; ++frame) {
    POINT corners[4];
    if (!model_->GetFrameCorners(view_, frame, corners)) return -1;
    // Tests the four corners as a polygon, so a frame that is not an upright rectangle is hit only
    // inside its real outline.
    if (PointInPolygon(corners, 4, point)) return frame;
  }
  return -1;
}

int CTemplatePreviewWnd::DropFrameAt(POINT point) const {
  for (size_t i = 0; i < dropCorners_.size(); ++i) {
    // With dropFirst_ 4, a hit on the third stored outline (i = 2) gives frame 6.
    if (PointInPolygon(dropCorners_[i].data(), 4, point)) return dropFirst_ + static_cast<int>(i);
  }
  return -1;
}

// A click on a frame selects it; on the selected frame or beside every frame it clears the
// selection. A frame's photo shows how it was placed.
void CTemplatePreviewWnd::OnButtonDown(POINT point) {
  const int found = FrameAt(point);
  if (found < 0 || found == selected_) {
    selected_ = -1;
    if (model_) model_->SetHighlightedFrame(-1);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    NotifyButtons();
    return;
  }
  SelectFrame(found);
  int fitMode = 0, orientation = 0;
  // A frame without a photo leaves the current fit mode and orientation as they are for the next
  // drop.
  if (model_->GetPlacedImage(found, &fitMode, &orientation, nullptr)) {
    SetPlacement(fitMode, orientation);
    if (listener_) listener_->ShowPlacement(fitMode, orientation);
  }
  NotifyButtons();
}

// The dragged photo goes into the frame under the point, which becomes the selection; a drop
// beside every frame places nothing.
void CTemplatePreviewWnd::OnDrop(POINT point) {
  const WaitCursor wait;
  // The hit test has to come before the stored corners are cleared below.
  const int frame = DropFrameAt(point);
  dragging_ = FALSE;
  ::ReleaseCapture();
  dropCorners_.clear();
  if (frame >= 0 && model_->PlaceImage(frame, dragPath_.c_str(), fitMode_, orientation_, dragIndex_)) {
    SelectFrame(frame);
    view_->DrawDocument(nullptr);
  }
  NotifyButtons();
}

bool CTemplatePreviewWnd::ToView(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (!view_ || !IsViewMessage(message)) return false;
  MSG msg{m_hWnd, message, wParam, lParam, 0, {}};
  const bool handled = view_->ProcessMessage(&msg) == S_OK;
  *result = 0;
  // WM_PAINT counts as done whatever the view returns, so the base class does not paint over it;
  // other messages go on to the window's own handling unless the view answers exactly S_OK.
  return handled || message == WM_PAINT;
}

LRESULT CTemplatePreviewWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (ToView(message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_LBUTTONDOWN:
      OnButtonDown(PointOf(lParam));
      break;
    case WM_MOUSEMOVE:
      if (dragging_) ::SetCursor(DropFrameAt(PointOf(lParam)) >= 0 ? dropAllowed_ : dropRefused_);
      break;
    case WM_LBUTTONUP:
      if (dragging_) OnDrop(PointOf(lParam));
      break;
    case WM_DESTROY:
      EndDrag();
      break;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
