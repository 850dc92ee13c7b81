// SPDX-License-Identifier: GPL-3.0-or-later
// The column header of the thumbnail control: where it stands, and what the control does
// when its columns change or a column is fitted to its cells.
#include <algorithm>

#include "klu/browser/items/details_view.h"
#include "klu/browser/thumbs/thumb_ctrl.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/com/unknown.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/scroll.h"

// Keeps the column header in step with the control's client area, horizontal scroll position and
// item class. LayoutHeader places or hides the header window and leaves the height it takes in
// headerHeight_; OnColumnsChanged runs it before the cells are laid out again. Details view is
// recognised by the dynamic type of itemClass_, so a null item class counts as no details view.
BOOL CKluBrowserThumbCtrl::IsDetailsView() const {
  return dynamic_cast<const klu::browser::CKluBrowserItem_Details*>(itemClass_) != nullptr;
}

void CKluBrowserThumbCtrl::LayoutHeader() {
  // Reset first, so each early return leaves no room reserved for a header.
  headerHeight_ = 0;
  if (!m_hWnd || !columns_.m_hWnd) return;
  if (!headerFlag_ && !IsDetailsView()) {
    columns_.ShowWindow(SW_HIDE);
    return;
  }
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  WINDOWPOS place{};
  HDLAYOUT layout{&client, &place};
  columns_.Layout(&layout);
  // The header scrolls sideways with the rows.
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
  const int scroll = hBar_ && ::GetScrollInfo(m_hWnd, SB_HORZ, &info) ? info.nPos : 0;
  // Moved left and widened by the same amount, so the right edge stays put: scrolled by 40, a
  // header of 0 to 300 spans -40 to 300.
  columns_.SetWindowPos(nullptr, place.x - scroll, place.y, place.cx + scroll, place.cy,
                        SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  headerHeight_ = place.cy;
}

void CKluBrowserThumbCtrl::OnColumnsChanged() {
  if (columnsQuiet_) return;
  if (itemClass_) itemClass_->OnColumnsChanged();
  LayoutHeader();
  // Skipped while a layout runs, which would otherwise be entered again from inside itself.
  if (!layoutRunning_) RecalcLayout(6);
}

int CKluBrowserThumbCtrl::MeasureColumnWidth(int position) {
  const auto* details = dynamic_cast<const klu::browser::CKluBrowserItem_Details*>(itemClass_);
  if (!details || !folder_) return -1;
  const HDC dc = ::CreateCompatibleDC(nullptr);
  if (!dc) return -1;
  const HGDIOBJ oldFont = ::SelectObject(dc, theThemeManager.GetMessageFont());
  const UINT oldAlign = ::SetTextAlign(dc, TA_LEFT);
  int widest = -1;
  KDAITEM entry = nullptr;
  KDAPOSITION cursor = nullptr;
  while (folder_->GetNextItem(&entry, &cursor, KDA_LIST_ITEMS) == S_OK && entry) {
    kp::ComPtr<IKdaItem> object;
    if (FAILED(folder_->GetItem(entry, object.Put(), 5)) || !object) continue;
    widest = std::max(widest, details->MeasureCellText(dc, position, object.Get()));
  }
  ::SetTextAlign(dc, oldAlign);
  ::SelectObject(dc, oldFont);
  ::DeleteDC(dc);
  // No items, or only empty cells, also answer -1.
  return widest > 0 ? widest : -1;
}
