// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/thumbs/mouse_tools.h"

#include <algorithm>
#include <functional>
#include <new>

#include "klu/browser/browser_frame.h"
#include "klu/browser/thumbs/thumb_ctrl.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/ui/keys.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// The tool follows one drag from press to release. A press stores the anchor, each move marks the
// cells the band meets and repaints, and the release turns the band into a selection. Points are
// kept in content space, so the anchor stays on the same cell when the view scrolls, and Draw
// converts back to view space. Rectangles are inclusive on all four edges throughout.
constexpr BYTE kBandAlpha = 64;

// Touching edges count: a cell ending at x = 100 meets a band starting at x = 100.
bool Meets(const SThumbLayoutEntry& cell, const RECT& band) {
  return cell.left <= band.right && cell.right >= band.left && cell.top <= band.bottom && cell.bottom >= band.top;
}

// The overlap of two inclusive rectangles; false when they do not meet.
bool Clip(const RECT& a, const RECT& b, RECT* out) {
  *out = RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
  // The temporary is complete before it is assigned, so `out` may be one of the inputs, as Draw
  // does with its outline.
  return out->left <= out->right && out->top <= out->bottom;
}

// The high bit tells that the key is down; the low bit is the toggle state.
bool KeyHeld(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

}  // namespace

CKluBrowserTool_MouseSelect* CKluBrowserTool_MouseSelect::Create(CKluBrowser* browser, CKluBrowserThumbCtrl* control) {
  return new (std::nothrow) CKluBrowserTool_MouseSelect(browser, control);
}

CKluBrowserTool_MouseSelect::CKluBrowserTool_MouseSelect(CKluBrowser* browser, CKluBrowserThumbCtrl* control)
    : CKluBrowserTool(browser, control), dc_(::CreateCompatibleDC(nullptr)) {
  // An early return leaves the later members at their null defaults, which the destructor and Draw
  // test for.
  if (!dc_) return;
  pixel_ = KIMCreateImage(1, 1, 24);
  if (!pixel_) return;
  oldBitmap_ = ::SelectObject(dc_, KIMGetBitmap(pixel_));
  ::SetPixel(dc_, 0, 0, ::GetSysColor(COLOR_HIGHLIGHT));
}

CKluBrowserTool_MouseSelect::~CKluBrowserTool_MouseSelect() {
  // The old bitmap goes back first, because GDI cannot delete a bitmap that is still selected into
  // a DC.
  if (dc_ && oldBitmap_) ::SelectObject(dc_, oldBitmap_);
  if (dc_) ::DeleteDC(dc_);
  if (pixel_) KIMDeleteImage(pixel_);
}

POINT CKluBrowserTool_MouseSelect::ToContent(POINT view) const {
  control_->ConvertPoint(&view, kThumbSpaceView, kThumbSpaceContent, nullptr);
  return view;
}

RECT CKluBrowserTool_MouseSelect::Band() const {
  // Dragging from (50,40) to (10,90) gives {10,40,50,90}.
  return RECT{std::min(start_.x, current_.x), std::min(start_.y, current_.y), std::max(start_.x, current_.x),
              std::max(start_.y, current_.y)};
}

void CKluBrowserTool_MouseSelect::Refresh() const {
  ::InvalidateRect(control_->m_hWnd, nullptr, FALSE);
  ::UpdateWindow(control_->m_hWnd);
}

int CKluBrowserTool_MouseSelect::OnLButtonDown(POINT point) {
  start_ = current_ = ToContent(point);
  active_ = FALSE;
  ClearMarks();
  // With Shift or Ctrl held the selection stays and the band adds to it.
  if (!KeyHeld(VK_SHIFT) && !KeyHeld(VK_CONTROL)) browser_->ClearSelection();
  return 1;
}

int CKluBrowserTool_MouseSelect::OnMouseMove(POINT point) {
  current_ = ToContent(point);
  // Set here and not at the press, so a click without movement neither draws a band nor selects.
  active_ = TRUE;
  MarkItemsInRect(Band());
  Refresh();
  return 1;
}

int CKluBrowserTool_MouseSelect::OnLButtonUp(POINT /*point*/) {
  if (!active_) return 1;
  // Cleared before the repaint, so Draw leaves the band out. The band ends at the last move, not
  // at the release point.
  active_ = FALSE;
  SelectMarkedItems(Band());
  Refresh();
  return 1;
}

void CKluBrowserTool_MouseSelect::Cancel() {
  if (!active_) return;
  active_ = FALSE;
  ClearMarks();
  Refresh();
}

void CKluBrowserTool_MouseSelect::SetMarks(int32_t list, const std::function<bool(const SThumbLayoutEntry&)>& marked) {
  IKdaFolder* folder = control_->GetFolder();
  if (!folder) return;
  folder->LockChangeNotify(TRUE, FALSE);
  KDAITEM item = nullptr;
  KDAPOSITION position = nullptr;
  while (folder->GetNextItem(&item, &position, list) == S_OK && item) {
    SThumbLayoutEntry entry;
    if (!control_->GetItemEntry(item, &entry)) continue;
    // Skips items already in the wanted state, so the XOR below always flips the mark the right
    // way and keeps the other flags.
    if (marked(entry) == ((entry.flags & kThumbEntryBanded) != 0)) continue;
    control_->SetEntryFlags(item, entry.flags ^ kThumbEntryBanded);
    folder->MarkSelectionChanged(item);
  }
  folder->LockChangeNotify(FALSE, TRUE);
}

void CKluBrowserTool_MouseSelect::MarkItemsInRect(const RECT& band) {
  SetMarks(KDA_LIST_ITEM_DATA, [&](const SThumbLayoutEntry& entry) { return Meets(entry, band); });
}

void CKluBrowserTool_MouseSelect::ClearMarks() {
  // Walks the full item list, unlike the marking, so items that left the view lose their marks
  // too.
  SetMarks(KDA_LIST_ITEMS, [](const SThumbLayoutEntry&) { return false; });
}

void CKluBrowserTool_MouseSelect::SelectMarkedItems(const RECT& band) {
  IKdaFolder* folder = control_->GetFolder();
  if (!folder) return;
  folder->LockChangeNotify(TRUE, FALSE);
  folder->UpdateNesting(TRUE);
  ClearMarks();
  KDAITEM item = nullptr;
  KDAPOSITION position = nullptr;
  while (folder->GetNextItem(&item, &position, KDA_LIST_ITEMS) == S_OK && item) {
    SThumbLayoutEntry entry;
    // Selects by geometry, not by mark, so items outside the view are included.
    if (control_->GetItemEntry(item, &entry) && Meets(entry, band)) browser_->AddToSelection(item);
  }
  folder->LockChangeNotify(FALSE, TRUE);
  folder->UpdateNesting(FALSE);
}

void CKluBrowserTool_MouseSelect::Draw(HDC dc, int x, int y, int width, int height) {
  if (!active_) return;
  RECT band = Band();
  control_->ConvertRect(&band, kThumbSpaceContent, kThumbSpaceView, nullptr);
  const RECT view = control_->GetViewRect();
  const RECT area{0, 0, view.right - view.left - 1, view.bottom - view.top - 1};
  const RECT target{x, y, x + width - 1, y + height - 1};
  RECT fill{}, outline{}, content = control_->GetContentExtent();
  // Ends early when the band lies outside the view; `fill` is computed anew for the target.
  if (!Clip(band, area, &fill)) return;
  control_->ConvertRect(&content, kThumbSpaceContent, kThumbSpaceView, nullptr);
  if (dc_ && pixel_ && Clip(band, target, &fill)) {
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, kBandAlpha, 0};
    ::AlphaBlend(dc, fill.left, fill.top, fill.right - fill.left + 1, fill.bottom - fill.top + 1, dc_, 0, 0, 1, 1,
                 blend);
  }
  if (Clip(band, content, &outline) && Clip(outline, target, &outline))
    DrawFrameRectInclusive(dc, outline, PS_SOLID, 1, ::GetSysColor(COLOR_HIGHLIGHT));
}
