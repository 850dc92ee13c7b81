// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/thumbs/thumb_ctrl.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "kba/cache_manager.h"
#include "kba/media_context.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/items/browser_item.h"
#include "klu/browser/items/view_modes.h"
#include "klu/browser/thumbs/mouse_tools.h"
#include "klu/browser/thumbs/thumb_drop_target.h"
#include "klu/browser/thumbs/view_modes.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_messages.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/keys.h"
#include "platform/ui/scroll.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/win/registry.h"

namespace {

// Shows a folder's items as scrolling cells, drawn into an off-screen image that WM_PAINT copies
// to the window. RecalcLayout is the centre: it plans the scroll bars, places the cells in
// layout_, gives the items in view their item data and calls Render, which walks just those items
// and lets the item class draw them. The folder's data slot links an item to its cell as index
// plus one, so that null can mean no cell. The links have to be cleared while folder_ and slot_
// are still set, which is why DetachFolder resets the view first.
void* SlotValue(size_t index) { return reinterpret_cast<void*>(static_cast<uintptr_t>(index + 1)); }

// The edges count as part of both rectangles, so a cell that only touches the area meets it: with
// an area from 0 to 800, a cell whose left is 800 still counts.
bool Meets(const SThumbLayoutEntry& entry, const RECT& r) {
  return entry.right >= r.left && entry.left <= r.right && entry.bottom >= r.top && entry.top <= r.bottom;
}

}  // namespace

// The header starts with the default columns, so that a control made to copy from gives them.
CKluBrowserThumbCtrl::CKluBrowserThumbCtrl() {
  columns_.ResetColumns();
  columns_.SetClient(this);
}

CKluBrowserThumbCtrl::~CKluBrowserThumbCtrl() {
  delete tool_;
  // Detaching calls into the item class, so this has to come before itemClass_ is deleted.
  if (folder_) DetachFolder(TRUE);
  if (backBuffer_) KIMDeleteImage(backBuffer_);
  delete itemClass_;
  if (dropTarget_) {
    dropTarget_->Revoke();
    dropTarget_->Detach();
    // Gives back the reference that AttachBrowser took with AddRef.
    dropTarget_->Release();
  }
}

BOOL CKluBrowserThumbCtrl::PreCreateWindow(CREATESTRUCTW& cs) {
  // WS_CLIPCHILDREN keeps the copy in OnPaint from painting over child windows such as the column
  // header.
  cs.style |= WS_CLIPCHILDREN | WS_VSCROLL;
  return CWnd::PreCreateWindow(cs);
}

// May be called again: the context and browser are replaced, while a drop target made earlier is
// kept. Without a window no drop target is made, as registering needs the handle. The view goes
// back to thumbnails each time.
BOOL CKluBrowserThumbCtrl::AttachBrowser(tagKdaContext* context, CKluBrowser* browser) {
  context_ = context;
  browser_ = browser;
  if (!dropTarget_ && m_hWnd) {
    dropTarget_ = new CThumbCtrlDropTarget(this);
    dropTarget_->AddRef();
    dropTarget_->EnableKeywordDrops();
    dropTarget_->Register(m_hWnd);
  }
  return SetViewMode(kViewThumbnails, 0);
}

// Builds and initializes the new item class completely before the old one is given up, so on FALSE
// the current view stays as it was. Type 0 is a valid type, hence the test for less than zero.
BOOL CKluBrowserThumbCtrl::SetViewMode(int mode, int size) {
  const int type = ItemTypeForViewMode(mode);
  if (type < 0) return FALSE;
  std::unique_ptr<klu::browser::CKluBrowserItem> itemClass =
      klu::browser::CreateBrowserItemForViewMode(type, size, &columns_.GetColumnArray());
  if (!itemClass) return FALSE;
  itemClass->control = this;
  itemClass->coordinator = GetCoordinator();
  itemClass->use_theme_colors = useThemeColors;
  // The flag covers Initialize alone and is cleared before the result is tested, so a failed start
  // can't leave it set.
  columnsQuiet_ = true;
  const HRESULT initialized = itemClass->Initialize();
  columnsQuiet_ = false;
  if (FAILED(initialized)) return FALSE;
  SetItemClass(itemClass.release());
  return TRUE;
}

// Takes ownership of itemClass and deletes the previous one. The folder is detached around the
// exchange because the cells in layout_ point to the old class and that class must hear of the
// detaching; attaching again tells the new class and lays everything out.
void CKluBrowserThumbCtrl::SetItemClass(klu::browser::CKluBrowserItem* itemClass) {
  // DetachFolder clears folder_, so the pointer is kept here for attaching again.
  IKdaFolder* const folder = folder_;
  if (folder) DetachFolder(TRUE);
  delete itemClass_;
  itemClass_ = itemClass;
  if (itemClass_) {
    itemClass_->control = this;
    itemClass_->use_theme_colors = useThemeColors;
  }
  if (folder) {
    AttachFolder(folder);
  } else if (!layoutRunning_) {
    // With no folder this places the header and updates the tool's area, then returns before any
    // cell work.
    RecalcLayout(6);
  }
}

void CKluBrowserThumbCtrl::NotifyOptionsChanged(uint32_t mask) {
  if (!itemClass_ || mask == 0) return;
  itemClass_->OnOptionsChanged(mask);
  if (!layoutRunning_) RecalcLayout(6);
  // RecalcLayout returns without drawing when there is no folder, and it is skipped while a layout
  // runs, so the view is drawn here in either case.
  Render(FALSE);
}

// The previous folder is detached even if the new one is null or gives no slot; the control then
// has no folder and returns FALSE. folder_ is set only once the slot exists, so the two are valid
// together. No reference is added here, so the folder must live until DetachFolder.
BOOL CKluBrowserThumbCtrl::AttachFolder(IKdaFolder* folder) {
  DetachFolder(TRUE);
  if (!folder || FAILED(folder->AllocDataSlot(&slot_))) return FALSE;
  folder_ = folder;
  if (itemClass_) itemClass_->AttachFolder(folder_);
  RecalcLayout(6);
  return TRUE;
}

void CKluBrowserThumbCtrl::DetachFolder(BOOL keepDisplay) {
  // Comes first because clearing the items' slot values and item data needs the folder and the
  // slot, both of which are given up below.
  ResetView();
  if (folder_) {
    folder_->FreeDataSlot(slot_);
    slot_ = nullptr;
    if (itemClass_) itemClass_->DetachFolder(folder_);
    folder_ = nullptr;
  }
  // Callers that lay out again at once, or are being destroyed, pass TRUE to skip this drawing.
  if (!keepDisplay) Render(TRUE);
}

void CKluBrowserThumbCtrl::ResetView() {
  HideInsertMark(FALSE);
  // Done while the layout table still exists: SetHotItem looks up the old item's cell there to
  // tell its class that the mouse has left.
  SetHotItem(nullptr);
  if (m_hWnd) {
    for (const int bar : {SB_HORZ, SB_VERT}) {
      SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
      ::SetScrollInfo(m_hWnd, bar, &info, FALSE);
    }
  }
  ClearInViewList();
  FreeLayoutTable();
}

// The items in view are exactly those to which RecalcLayout gave item data. They are collected
// first and changed afterwards, because removing the data takes an item off the list being walked.
void CKluBrowserThumbCtrl::ClearInViewList() {
  if (!folder_) return;
  std::vector<KDAITEM> inView;
  KDAITEM item = nullptr;
  KDAPOSITION position = nullptr;
  while (folder_->GetNextItem(&item, &position, KDA_LIST_ITEM_DATA) == S_OK && item) inView.push_back(item);
  for (KDAITEM entry : inView) folder_->RemoveItemData(entry, nullptr);
}

// Clears the slot value of each laid-out item along with the table, so that no item keeps an index
// into cells that are gone. Cells whose item was removed hold null and are passed over.
void CKluBrowserThumbCtrl::FreeLayoutTable() {
  if (folder_ && slot_) {
    for (const SThumbLayoutEntry& entry : layout_) {
      if (entry.item) folder_->SetSlotData(entry.item, slot_, nullptr, nullptr);
    }
  }
  layout_.clear();
  extent_ = RECT{};
  // The saved near span refers to the old cells; without it the next layout goes through every
  // cell.
  nearKnown_ = false;
}

// Turns the slot value back into an index, so 5 leads to layout_[4]. The index must lie within the
// table and the cell must still name the same item; otherwise the item counts as having no cell.
// Pass a null entry to ask only whether there is one.
BOOL CKluBrowserThumbCtrl::GetItemEntry(KDAITEM item, SThumbLayoutEntry* entry) const {
  void* value = nullptr;
  if (!folder_ || !slot_ || !item || FAILED(folder_->GetSlotData(item, slot_, &value)) || !value) return FALSE;
  const size_t index = reinterpret_cast<uintptr_t>(value) - 1;
  if (index >= layout_.size() || layout_[index].item != item) return FALSE;
  if (entry) *entry = layout_[index];
  return TRUE;
}

RECT CKluBrowserThumbCtrl::GetViewRect() const {
  RECT client{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  // Keeps the height from going negative when the header is taller than the window: a client
  // height of 20 with a header of 24 gives top 20 and an empty view.
  client.top = std::min(client.top + headerHeight_, client.bottom);
  return client;
}

// Needs an item class; RecalcLayout checks for one before it gets here.
ThumbLayoutMetrics CKluBrowserThumbCtrl::Metrics() const {
  ThumbLayoutMetrics metrics;
  metrics.kind = itemClass_->GetLayoutKind();
  metrics.spacingX = itemClass_->GetSpacingX();
  metrics.spacingY = itemClass_->GetSpacingY();
  metrics.itemWidth = itemClass_->GetItemWidth();
  metrics.itemHeight = itemClass_->GetItemHeight();
  metrics.columnWidth = itemClass_->GetColumnWidth();
  metrics.rowHeight = itemClass_->GetRowHeight();
  return metrics;
}

// A bar that isn't shown counts as position 0, whatever Windows still stores for it.
POINT CKluBrowserThumbCtrl::ScrollPositions() const {
  POINT scroll{};
  if (!m_hWnd) return scroll;
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
  if (hBar_ && ::GetScrollInfo(m_hWnd, SB_HORZ, &info)) scroll.x = info.nPos;
  info.nPos = 0;
  if (vBar_ && ::GetScrollInfo(m_hWnd, SB_VERT, &info)) scroll.y = info.nPos;
  return scroll;
}

// Places cells for the counted items, then pairs them with the folder's items in list order. The
// pairing ends with whichever runs out first, so 10 cells and 9 listed items leave 9 cells.
void CKluBrowserThumbCtrl::BuildLayoutTable(const RECT& view) {
  FreeLayoutTable();
  if (itemCount_ <= 0 || !slot_) return;
  std::vector<SThumbLayoutEntry> cells;
  PlaceThumbCells(Metrics(), view.right - view.left, view.bottom - view.top, itemCount_, &cells, &extent_);
  KDAITEM item = nullptr;
  KDAPOSITION position = nullptr;
  size_t used = 0;
  while (used < cells.size() && folder_->GetNextItem(&item, &position, KDA_LIST_ITEMS) == S_OK && item) {
    SThumbLayoutEntry& entry = cells[used];
    entry.item = item;
    entry.itemClass = itemClass_;
    entry.flags = 0;
    // Lookups through GetItemEntry fail until the finished cells move into layout_ below, since
    // the table was emptied above.
    folder_->SetSlotData(item, slot_, SlotValue(used), nullptr);
    ++used;
  }
  cells.resize(used);
  layout_ = std::move(cells);
}

// Besides setting the bar, this records whether it is shown and its page step, which
// ScrollPositions, OnScroll and the next RecalcLayout rely on. The previous position goes in so
// that a new layout can keep the user's place.
void CKluBrowserThumbCtrl::SetUpBar(int bar, BOOL needed, int viewSize, int extentSize, int previous) {
  const ThumbBarSetup setup = SetUpThumbBar(needed, viewSize, extentSize, previous);
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, setup.maximum, static_cast<UINT>(setup.page),
                  setup.position, 0};
  ::SetScrollInfo(m_hWnd, bar, &info, TRUE);
  (bar == SB_HORZ ? hBar_ : vBar_) = setup.shown;
  (bar == SB_HORZ ? hPage_ : vPage_) = setup.pageStep;
}

// Bit 4 counts the items and places the cells anew; bit 1 resets the visibility of near items too.
// Callers here pass 6 for a new layout and 0 after scrolling. With 6, bit 1 is not set, but
// freeing the table forgets the near span, so all cells are visited anyway.
void CKluBrowserThumbCtrl::RecalcLayout(uint32_t flags) {
  // Read before anything changes, because the positions depend on which bars are shown and are
  // handed back to SetUpBar below.
  const POINT previous = ScrollPositions();
  ClearInViewList();
  if (flags & 4) FreeLayoutTable();
  LayoutHeader();
  UpdateToolRect();
  if (!folder_ || !slot_ || !itemClass_ || !m_hWnd) return;
  // The count is read when the cells are placed anew; scrolling keeps the laid-out count.
  if (flags & 4) {
    int32_t count = 0;
    folder_->GetItemCount(&count, KDA_LIST_ITEMS);
    itemCount_ = count;
  }
  // Showing or hiding a bar changes the client area and sends WM_SIZE during the call; the flag
  // keeps that handler from starting a second layout inside this one.
  layoutRunning_ = TRUE;
  RECT view = GetViewRect();
  const int barWidth = ::GetSystemMetrics(SM_CXVSCROLL), barHeight = ::GetSystemMetrics(SM_CYHSCROLL);
  // The plan starts from the size the view has without bars, so the bars shown now don't influence
  // it: 783 pixels beside a 17 pixel bar count as 800.
  const int width = view.right - view.left + (vBar_ ? barWidth : 0);
  const int height = view.bottom - view.top + (hBar_ ? barHeight : 0);
  const ThumbBarPlan plan = PlanThumbScrollBars(Metrics(), width, height, itemCount_, barWidth, barHeight);
  steps_ = plan.steps;
  ::ShowScrollBar(m_hWnd, SB_HORZ, plan.horizontal);
  ::ShowScrollBar(m_hWnd, SB_VERT, plan.vertical);
  // Read again, as the bars just shown or hidden have changed the client area.
  view = GetViewRect();
  itemClass_->SetViewSize(view.right - view.left, view.bottom - view.top);
  if (flags & 4) BuildLayoutTable(view);
  SetUpBar(SB_HORZ, plan.horizontal, view.right - view.left, extent_.right - extent_.left, previous.x);
  SetUpBar(SB_VERT, plan.vertical, view.bottom - view.top, extent_.bottom - extent_.top, previous.y);
  layoutRunning_ = FALSE;

  RECT shown{}, nearby{};
  ViewAreas(&shown, &nearby);
  // Item data puts an item on the list that drawing and hit tests walk. Items beyond the near area
  // become invisible, while near ones out of view keep their state unless bit 1 is set.
  const auto place = [&](size_t i) {
    const SThumbLayoutEntry& entry = layout_[i];
    const bool inView = Meets(entry, shown);
    const bool near = inView || Meets(entry, nearby);
    if (inView) folder_->SetItemData(entry.item, SlotValue(i));
    if (!near || (flags & 1)) folder_->SetItemVisible(entry.item, FALSE, FALSE);
  };
  const ThumbCellSpan span = ThumbCellsAcross(itemClass_->GetLayoutKind(), layout_, nearby);
  if ((flags & 1) || !nearKnown_) {
    for (size_t i = 0; i < layout_.size(); ++i) place(i);
  } else {
    // Every item outside the last near span is invisible already: only those leaving that
    // span and those now near change.
    for (size_t i = near_.first; i < near_.end; ++i) {
      if (!span.Holds(i)) place(i);
    }
    for (size_t i = span.first; i < span.end; ++i) place(i);
  }
  // Kept for the next scroll and for RequestThumbnailsAhead.
  near_ = span;
  nearKnown_ = true;
  Render(TRUE);
  // A view drawn later asks for them after that drawing.
  if (!stale_) RequestThumbnailsAhead();
}

// Both areas are in content coordinates. The nearby one is larger by a full view on each side: an
// 800 by 600 view scrolled down to 1000 shows 1000 to 1600, and its nearby area runs from 400 to
// 2200.
void CKluBrowserThumbCtrl::ViewAreas(RECT* shown, RECT* nearby) const {
  const POINT scroll = ScrollPositions();
  const RECT view = GetViewRect();
  const int width = view.right - view.left, height = view.bottom - view.top;
  *shown = RECT{scroll.x, scroll.y, scroll.x + width, scroll.y + height};
  *nearby = *shown;
  ::InflateRect(nearby, width, height);
}

// The items within a page of the view keep their thumbnails in memory, and those not drawn yet
// are asked for on the worker, so that scrolling a page either way never waits on the disk.
// They are asked for once the view is drawn: the worker reading them from the cache would
// otherwise hold it while the cells in view check it, which a jump far away pays in full. The
// cells are those of the layout after the drawing, which may have laid the view out anew.
void CKluBrowserThumbCtrl::RequestThumbnailsAhead() {
  if (!folder_ || !nearKnown_) return;
  RECT shown{}, nearby{};
  ViewAreas(&shown, &nearby);
  for (size_t i = near_.first; i < std::min(near_.end, layout_.size()); ++i) {
    const SThumbLayoutEntry& entry = layout_[i];
    // A null item marks a cell whose item was removed. Cells in view are left out, as the drawing
    // has already dealt with them.
    if (entry.item && Meets(entry, nearby) && !Meets(entry, shown)) folder_->SetItemVisibleAhead(entry.item);
  }
}

// ---- Scrolling ----

void CKluBrowserThumbCtrl::ScrollTo(int x, int y, BOOL final) {
  if (x == -1 && y == -1) {
    if (!final) return;
    fastScroll_ = FALSE;
    RecalcLayout(0);
    return;
  }
  // DrawEntry hands this to the item class, so cells are marked for fast drawing until a final
  // request arrives.
  fastScroll_ = !final;
  const POINT current = ScrollPositions();
  bool changed = false;
  for (const auto& [bar, target, now] : {std::tuple{SB_HORZ, x, current.x}, std::tuple{SB_VERT, y, current.y}}) {
    if (target == -1 || target == now) continue;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, target, 0};
    ::SetScrollInfo(m_hWnd, bar, &info, TRUE);
    changed = true;
  }
  // A final request lays out even at an unchanged position, because the cells there may last have
  // been drawn in fast mode.
  if (final || changed) RecalcLayout(0);
  LayoutHeader();
}

// Returns TRUE only if it asked for scrolling; an item without a cell, a view without bars and a
// cell already fully inside give FALSE.
BOOL CKluBrowserThumbCtrl::EnsureVisible(KDAITEM item) {
  SThumbLayoutEntry entry;
  if (!folder_ || !GetItemEntry(item, &entry) || (!hBar_ && !vBar_)) return FALSE;
  const POINT scroll = ScrollPositions();
  const RECT view = GetViewRect();
  const int width = view.right - view.left, height = view.bottom - view.top;
  // A cell's right and bottom are its last pixels, hence the strict comparison: at scroll 0 and
  // height 600, a bottom of 599 is inside and 600 is not.
  const bool inside = entry.left >= scroll.x && entry.right < scroll.x + width && entry.top >= scroll.y &&
                      entry.bottom < scroll.y + height;
  if (inside) return FALSE;
  const int x = ThumbScrollTarget(entry.left, entry.right, scroll.x, width, itemClass_->GetSpacingX());
  const int y = ThumbScrollTarget(entry.top, entry.bottom, scroll.y, height, itemClass_->GetSpacingY());
  ScrollTo(x, y, TRUE);
  return TRUE;
}

void CKluBrowserThumbCtrl::OnScroll(int bar, int code) {
  // The edit stands over a cell that is about to move, so the rename ends first.
  EndRename();
  if (!(bar == SB_HORZ ? hBar_ : vBar_)) return;
  // SIF_ALL also brings the thumb's track position in 32 bits; the scroll message itself carries
  // only 16 bits of it.
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  if (!::GetScrollInfo(m_hWnd, bar, &info)) return;
  BOOL final = FALSE;
  const int position = ThumbScrollRequest(code, info, kThumbLineStep, bar == SB_HORZ ? hPage_ : vPage_, &final);
  if (bar == SB_HORZ)
    ScrollTo(position, -1, final);
  else
    ScrollTo(-1, position, final);
}

// ---- Column header setting ----

namespace {
constexpr const wchar_t* kHeaderValue = L"ColumnHeaderVisible";
}  // namespace

void CKluBrowserThumbCtrl::ToggleColumnHeader() {
  headerFlag_ = !headerFlag_;
  if (!layoutRunning_) RecalcLayout(6);
}

// The columns are reset even if the header was already hidden; only the layout depends on the
// flag.
void CKluBrowserThumbCtrl::HideColumnHeader() {
  if (headerFlag_) {
    headerFlag_ = FALSE;
    RecalcLayout(6);
  }
  columns_.ResetColumns();
}

// Only stores the values; a changed header flag takes effect with the next layout.
void CKluBrowserThumbCtrl::CopySettingsFrom(const CKluBrowserThumbCtrl& other) {
  headerFlag_ = other.headerFlag_;
  columns_.CopyColumns(other.columns_);
}

void CKluBrowserThumbCtrl::LoadSettings(HKEY key, const wchar_t* columnsKey) {
  LoadHeaderFlag(key);
  if (columnsKey) columns_.LoadColumns(columnsKey);
}

// A missing value, another type or data larger than a DWORD counts as hidden. An unchanged flag
// returns early and spares a full layout.
void CKluBrowserThumbCtrl::LoadHeaderFlag(HKEY key) {
  DWORD value = 0, type = 0, size = sizeof(value);
  const bool stored = ::RegQueryValueExW(key, kHeaderValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                          ERROR_SUCCESS &&
                      type == REG_DWORD;
  const BOOL shown = stored && value != 0;
  if (shown == headerFlag_) return;
  headerFlag_ = shown;
  RecalcLayout(6);
}

void CKluBrowserThumbCtrl::SaveSettings(HKEY key, const wchar_t* columnsKey) const {
  const DWORD value = headerFlag_ ? 1 : 0;
  ::RegSetValueExW(key, kHeaderValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  if (columnsKey) columns_.SaveColumns(columnsKey);
}

// ---- Rendering ----

namespace {

// The context's disk cache, kept open and locked for the checks of one paint's cells.
class PaintCacheBatch {
 public:
  explicit PaintCacheBatch(tagKdaContext* context) : manager_(ManagerOf(context)), batch_(manager_.Get()) {}

 private:
  // Without a context the result is a null manager, and the batch is built from that.
  static kp::ComPtr<IKluCacheManager> ManagerOf(tagKdaContext* context) {
    kp::ComPtr<IKluCacheManager> manager;
    if (context) KdaContextGetCacheManager(context, manager.Put());
    return manager;
  }
  // Must stay declared before batch_: members are built in this order and destroyed in reverse, so
  // the manager outlives the batch made from it.
  const kp::ComPtr<IKluCacheManager> manager_;
  const KluCacheBatch batch_;
};

}  // namespace

// Redraws the whole buffer and has it copied to the window, before returning if updateNow is set
// and otherwise with the next WM_PAINT.
void CKluBrowserThumbCtrl::Render(BOOL updateNow) {
  if (!m_hWnd) return;
  // The frame places and sizes its children before it shows: what is drawn before then is
  // never seen, and the buffer would be made again at the final size.
  if (!::IsWindowVisible(m_hWnd)) {
    // OnPaint sees this mark and fills the buffer once the window is shown.
    stale_ = true;
    return;
  }
  FillBackBuffer();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  if (updateNow) ::UpdateWindow(m_hWnd);
}

void CKluBrowserThumbCtrl::FillBackBuffer() {
  stale_ = false;
  const RECT view = GetViewRect();
  const int width = view.right - view.left, height = view.bottom - view.top;
  if (width <= 0 || height <= 0) return;
  // The buffer is reused while its size fits. A bitmap header may give a negative height for rows
  // stored from the top, so the absolute value is compared.
  if (!backBuffer_ || KIMGetBitmapInfoHeader(backBuffer_)->biWidth != width ||
      std::abs(KIMGetBitmapInfoHeader(backBuffer_)->biHeight) != height) {
    if (backBuffer_) KIMDeleteImage(backBuffer_);
    backBuffer_ = KIMCreateImageFast(width, height, 24, 0, nullptr);
  }
  if (!backBuffer_) return;
  // While this is set OnPaint neither refills nor copies the buffer, so a half-drawn image stays
  // off the screen.
  rendering_ = TRUE;
  {
    // The inner scope ends the cache batch and the bitmap's DC before rendering_ is cleared.
    const PaintCacheBatch cache(context_);
    const kp::gdi::BitmapDC dc(KIMGetBitmap(backBuffer_));
    if (dc.Get()) RenderAll(dc.Get());
  }
  rendering_ = FALSE;
}

void CKluBrowserThumbCtrl::RenderAll(HDC dc) {
  const BITMAPINFOHEADER* header = KIMGetBitmapInfoHeader(backBuffer_);
  // This rectangle names the last column and row, while the one below ends one past them as
  // FillRect expects: an 800 by 600 buffer gives 799, 599 and 800, 600.
  const RECT whole{0, 0, header->biWidth - 1, std::abs(header->biHeight) - 1};
  // Every pixel of the buffer, the last row and column too: the buffer is created uncleared.
  const RECT pixels{0, 0, whole.right + 1, whole.bottom + 1};
  const HBRUSH brush =
      ::CreateSolidBrush(theThemeManager.GetSysColor(COLOR_WINDOW, theThemeManager.GetScheme(useThemeColors)));
  ::FillRect(dc, &pixels, brush);
  ::DeleteObject(brush);
  if (!folder_) return;
  if (layout_.empty()) {
    RenderEmptyText(dc, whole);
    return;
  }
  const bool focusWithin = IsFocusWithin();
  const RECT& view = pixels;
  if (itemClass_) itemClass_->DrawBackground(dc, backBuffer_, view, view, focusWithin);
  const POINT scroll = ScrollPositions();
  KDAITEM item = nullptr;
  KDAPOSITION position = nullptr;
  // Walks only the items in view. The class's background is drawn before them and its foreground
  // after them, so the order decides what covers what.
  while (folder_->GetNextItem(&item, &position, KDA_LIST_ITEM_DATA) == S_OK && item) {
    SThumbLayoutEntry entry;
    if (GetItemEntry(item, &entry)) DrawEntry(dc, entry, scroll);
  }
  if (itemClass_) itemClass_->DrawForeground(dc, backBuffer_, view, view, focusWithin);
}

void CKluBrowserThumbCtrl::RenderEmptyText(HDC dc, const RECT& whole) {
  const UINT id = EmptyFolderTextId(emptyState_);
  CString text;
  if (!id || !text.LoadStringW(AfxGetResourceHandle(), id)) return;
  const HGDIOBJ font = ::SelectObject(dc, theThemeManager.GetMessageFont());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, theThemeManager.GetSysColor(COLOR_WINDOWTEXT, theThemeManager.GetScheme(useThemeColors)));
  // With TA_CENTER the x given to TextOutW is the middle of the line: a last column of 799 gives
  // 400. The old alignment and font are put back, and the font stays with the theme manager.
  const UINT align = ::SetTextAlign(dc, TA_CENTER | TA_TOP);
  ::TextOutW(dc, (whole.right + 1) / 2, 10, text, text.GetLength());
  ::SetTextAlign(dc, align);
  ::SelectObject(dc, font);
}

// The item object is held only for the drawing and released right after it. Nothing is drawn if
// the folder can't supply it.
void CKluBrowserThumbCtrl::DrawEntry(HDC dc, const SThumbLayoutEntry& entry, const POINT& scroll) {
  IKdaItem* object = nullptr;
  if (!itemClass_ || FAILED(folder_->GetItem(entry.item, &object, 5)) || !object) return;
  uint32_t state = 0;
  // The rename edit stands over the focused item, which is drawn without its focus meanwhile.
  if (browser_ && entry.item == browser_->Folder().GetFocusItem() && !IsRenaming()) state |= kThumbDrawFocused;
  if (folder_->IsItemSelected(entry.item) == S_OK) state |= kThumbDrawSelected;
  // Items caught by the selection band look the same as the one under the mouse.
  if (entry.item == hot_ || (entry.flags & kThumbEntryBanded)) state |= kThumbDrawHot;
  klu::browser::BrowserCellDrawing cell;
  cell.dc = dc;
  cell.back_buffer = backBuffer_;
  // Turns content coordinates into buffer coordinates: a cell top at 1500 with the view scrolled
  // to 1400 is drawn at 100.
  cell.cell_x = entry.left - scroll.x;
  cell.cell_y = entry.top - scroll.y;
  cell.entry = entry.item;
  cell.item = object;
  // The upper 16 bits of the cell's flags go through unchanged; the lower 16 are replaced by the
  // state worked out above.
  cell.state = (entry.flags & 0xFFFF0000u) | state;
  cell.control_focused = IsFocusWithin();
  cell.fast = fastScroll_;
  const HRESULT hr = itemClass_->DrawItem(cell);
  object->Release();
  // The class couldn't finish the cell yet. One timer serves the whole view however many cells are
  // pending, since its tick draws them all again.
  if (hr == E_PENDING && !retryTimer_) {
    SetTimer(kThumbTimerRetry, kThumbRetryDelay, nullptr);
    retryTimer_ = TRUE;
  }
}

void CKluBrowserThumbCtrl::RedrawChanged() {
  // Drawing single cells needs a buffer whose other cells are right, so a missing or stale one is
  // redrawn whole.
  if (!m_hWnd || !backBuffer_ || !folder_ || stale_) return Render(TRUE);
  rendering_ = TRUE;
  RECT drawn{};
  {
    const PaintCacheBatch cache(context_);
    const kp::gdi::BitmapDC dc(KIMGetBitmap(backBuffer_));
    if (dc.Get()) drawn = RenderChanged(dc.Get());
  }
  rendering_ = FALSE;
  if (::IsRectEmpty(&drawn)) return;
  // The drawn area is in buffer coordinates, which start below the header: with a 24 pixel header,
  // a cell at y 0 is invalidated from y 24.
  const RECT view = GetViewRect();
  ::OffsetRect(&drawn, view.left, view.top);
  ::InvalidateRect(m_hWnd, &drawn, FALSE);
}

RECT CKluBrowserThumbCtrl::RenderChanged(HDC dc) {
  RECT drawn{};
  if (!itemClass_) return drawn;
  const POINT scroll = ScrollPositions();
  const RECT view = GetViewRect();
  const bool focusWithin = IsFocusWithin();
  const HBRUSH brush =
      ::CreateSolidBrush(theThemeManager.GetSysColor(COLOR_WINDOW, theThemeManager.GetScheme(useThemeColors)));
  KDAITEM item = nullptr;
  KDAPOSITION position = nullptr;
  while (folder_->GetNextItem(&item, &position, KDA_LIST_SELECTION_CHANGED) == S_OK && item) {
    void* inView = nullptr;
    SThumbLayoutEntry entry;
    // Changed items out of view have no item data and no place in the buffer, so they are skipped.
    if (FAILED(folder_->GetItemData(item, &inView)) || !inView || !GetItemEntry(item, &entry)) continue;
    // The cell in view coordinates, one pixel more to the right and below.
    const RECT cell{entry.left - scroll.x, entry.top - scroll.y, entry.right - scroll.x + 2,
                    entry.bottom - scroll.y + 2};
    ::FillRect(dc, &cell, brush);
    itemClass_->DrawBackground(dc, backBuffer_, view, cell, focusWithin);
    DrawEntry(dc, entry, scroll);
    itemClass_->DrawForeground(dc, backBuffer_, view, cell, focusWithin);
    ::UnionRect(&drawn, &drawn, &cell);
  }
  ::DeleteObject(brush);
  return drawn;
}

void CKluBrowserThumbCtrl::RedrawItem(KDAITEM item, BOOL updateNow) {
  if (!folder_ || !item) return;
  // The mark puts the item on the list that RenderChanged walks.
  folder_->MarkSelectionChanged(item);
  folder_->FireChanged();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  if (updateNow) ::UpdateWindow(m_hWnd);
}

// ---- Folder events and hover ----

// An item that arrives after the folder was laid out (a file made by another program) needs a
// cell: one layout follows a burst of additions, once they have stopped for a moment.
void CKluBrowserThumbCtrl::OnItemAdded(KDAITEM item) {
  if (!folder_ || !itemClass_) return;
  itemClass_->OnItemAdded(folder_, item);
  // Setting a running timer again restarts its 50 ms, so additions at 0, 30 and 60 ms lead to one
  // layout at about 110 ms.
  if (m_hWnd) SetTimer(kThumbTimerAdded, 50, nullptr);
}

void CKluBrowserThumbCtrl::OnItemRemoved(KDAITEM item) {
  if (!folder_) return;
  // Comes before the cell is emptied, so that its class still hears of the mouse leaving.
  if (item == hot_) SetHotItem(nullptr);
  void* value = nullptr;
  if (!slot_ || FAILED(folder_->GetSlotData(item, slot_, &value)) || !value) return;
  SThumbLayoutEntry& entry = layout_[reinterpret_cast<uintptr_t>(value) - 1];
  if (entry.itemClass) entry.itemClass->OnItemRemoved(folder_, item);
  // The cell stays in the table as a gap. Taking it out would shift the later cells and break the
  // indexes stored in their items' slots; the next full layout closes the gap.
  entry.item = nullptr;
  entry.itemClass = nullptr;
  folder_->SetSlotData(item, slot_, nullptr, nullptr);
  folder_->RemoveItemData(item, nullptr);
}

void CKluBrowserThumbCtrl::OnItemChanged(KDAITEM item) {
  if (!folder_) return;
  // Change notices are held so that the hover change and the mark go out together at the end.
  // SetHotItem takes the same lock again inside this one.
  folder_->LockChangeNotify(TRUE, FALSE);
  if (item == hot_) {
    // SetHotItem ignores the item that is already hot, so the hover has to pass through null to
    // start afresh.
    SetHotItem(nullptr);
    SetHotItem(item);
  }
  if (itemClass_) itemClass_->OnItemChanged(folder_, item);
  folder_->MarkSelectionChanged(item);
  folder_->LockChangeNotify(FALSE, TRUE);
}

void CKluBrowserThumbCtrl::OnItemPreviewReady(KDAITEM item) {
  HIMAGE thumbnail = 0;
  // Without a finished thumbnail there is nothing new to draw, so the cell is left alone.
  if (!folder_ || folder_->GetItemThumbnail(item, &thumbnail) != S_OK || !thumbnail) return;
  folder_->MarkSelectionChanged(item);
  folder_->FireChanged();
}

// Marks both the old and the new item as changed, since each looks different afterwards. Without a
// folder the hot item becomes null whatever was asked for.
void CKluBrowserThumbCtrl::SetHotItem(KDAITEM item) {
  if (item == hot_) return;
  if (!folder_) {
    hot_ = nullptr;
    return;
  }
  folder_->LockChangeNotify(TRUE, FALSE);
  if (hot_) {
    folder_->MarkSelectionChanged(hot_);
    SThumbLayoutEntry entry;
    if (GetItemEntry(hot_, &entry) && entry.itemClass) entry.itemClass->OnMouseLeave(hot_);
  }
  hot_ = item;
  if (hot_) folder_->MarkSelectionChanged(hot_);
  folder_->LockChangeNotify(FALSE, TRUE);
}

// ---- Coordinate spaces and hit tests ----

ThumbSpaceOrigins CKluBrowserThumbCtrl::Origins() const {
  ThumbSpaceOrigins origins;
  if (m_hWnd) ::ClientToScreen(m_hWnd, &origins.clientOnScreen);
  const RECT view = GetViewRect();
  origins.viewInClient = POINT{view.left, view.top};
  origins.scroll = ScrollPositions();
  return origins;
}

// The item matters only for its cell; if it is null or has no cell, the conversion gets a null
// entry.
BOOL CKluBrowserThumbCtrl::ConvertPoint(POINT* point, int from, int to, KDAITEM item) const {
  SThumbLayoutEntry entry;
  const bool found = item && GetItemEntry(item, &entry);
  return ConvertThumbPoint(Origins(), point, from, to, found ? &entry : nullptr);
}

BOOL CKluBrowserThumbCtrl::ConvertRect(RECT* rect, int from, int to, KDAITEM item) const {
  SThumbLayoutEntry entry;
  const bool found = item && GetItemEntry(item, &entry);
  return ConvertThumbRect(Origins(), rect, from, to, found ? &entry : nullptr);
}

// Searches the items in view only, so a point elsewhere in the content finds nothing. Item space
// is refused, as it is relative to the very item being looked for. Each cell is converted to the
// point's space, its edges count as inside, and the first match wins.
BOOL CKluBrowserThumbCtrl::HitTest(POINT point, int space, SThumbLayoutEntry* found) const {
  if (!folder_ || space == kThumbSpaceItem) return FALSE;
  const ThumbSpaceOrigins origins = Origins();
  KDAITEM item = nullptr;
  KDAPOSITION position = nullptr;
  while (folder_->GetNextItem(&item, &position, KDA_LIST_ITEM_DATA) == S_OK && item) {
    SThumbLayoutEntry entry;
    if (!GetItemEntry(item, &entry)) continue;
    RECT cell{entry.left, entry.top, entry.right, entry.bottom};
    if (!ConvertThumbRect(origins, &cell, kThumbSpaceContent, space, nullptr)) continue;
    if (point.x < cell.left || point.x > cell.right || point.y < cell.top || point.y > cell.bottom) continue;
    if (found) *found = entry;
    return TRUE;
  }
  return FALSE;
}

void CKluBrowserThumbCtrl::OnPaint() {
  PAINTSTRUCT ps{};
  const HDC paintDc = ::BeginPaint(m_hWnd, &ps);
  // True for the first paint after a Render that was put off while the window was hidden.
  const bool drawNow = stale_ && !rendering_;
  if (drawNow) FillBackBuffer();
  if (backBuffer_ && !rendering_) {
    const RECT view = GetViewRect();
    const kp::gdi::BitmapDC source(KIMGetBitmap(backBuffer_));
    if (source.Get())
      ::BitBlt(paintDc, view.left, view.top, view.right - view.left, view.bottom - view.top, source.Get(), 0, 0,
               SRCCOPY);
  }
  // The insert mark and the tool are drawn straight onto the window after the copy, so they never
  // get into the buffer and the next copy removes them.
  DrawInsertMark(paintDc, kThumbSpaceClient);
  if (tool_) {
    const RECT view = GetViewRect();
    tool_->Draw(paintDc, view.left, view.top, view.right - view.left, view.bottom - view.top);
  }
  ::EndPaint(m_hWnd, &ps);
  // RecalcLayout left this request out while the view was stale.
  if (drawNow) RequestThumbnailsAhead();
}

void CKluBrowserThumbCtrl::OnTimer(UINT_PTR id) {
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
  // ms. Until the wheel has rested long enough, the timer keeps running.
  if (id == kThumbTimerWheel && static_cast<DWORD>(::GetMessageTime()) - lastWheel_ > kThumbWheelSettle) {
    KillTimer(kThumbTimerWheel);
    wheelTimer_ = FALSE;
    ScrollTo(-1, -1, TRUE);
  }
  if (id == kThumbTimerAutoScroll) OnAutoScrollTimer();
  if (id == kThumbTimerAdded) {
    KillTimer(kThumbTimerAdded);
    if (!layoutRunning_) RecalcLayout(6);
  }
  if (id == kThumbTimerRetry) {
    KillTimer(kThumbTimerRetry);
    // Cleared before drawing, because a cell that is still pending sets the timer again from
    // DrawEntry.
    retryTimer_ = FALSE;
    Render(TRUE);
  }
}

void CKluBrowserThumbCtrl::OnColorsChanged() {
  if (itemClass_) itemClass_->OnColorsChanged();
  Render(FALSE);
}

// Focus in a child window, such as the rename edit, counts as well.
BOOL CKluBrowserThumbCtrl::IsFocusWithin() const {
  const HWND focus = ::GetFocus();
  return m_hWnd && focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
}

// Cells are drawn differently with and without the focus, so both directions redraw; gaining it
// paints at once. The browser hears of both, its folder only of the gain.
void CKluBrowserThumbCtrl::OnFocusMoved(BOOL gained) {
  Render(gained);
  if (CWnd* parent = GetParent()) parent->Invalidate(FALSE);
  if (gained && browser_) browser_->Folder().OnActivated();
  if (browser_) browser_->OnThumbCtrlFocus();
}

void CKluBrowserThumbCtrl::OnButtonDown() {
  // A press anywhere in the view ends an open rename edit.
  EndRename();
  if (browser_) browser_->CancelPendingOpen();
}

void CKluBrowserThumbCtrl::OnRedrawMessage() {
  MSG queued{};
  // Takes a waiting redraw request out of the queue first, as the drawing below covers it too.
  TakeQueuedMessage(m_hWnd, kThumbMsgRedraw, kThumbMsgRedraw, &queued);
  Render(TRUE);
}

// Cases that return have dealt with the message themselves; those that break also pass it to the
// base class at the end.
LRESULT CKluBrowserThumbCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      // Skipped when the size change comes from the scroll bars that RecalcLayout itself is
      // showing or hiding.
      if (!layoutRunning_) RecalcLayout(6);
      return result;
    }
    case WM_CREATE:
      if (CWnd::WindowProc(message, wParam, lParam) == -1) return -1;
      ::ShowScrollBar(m_hWnd, SB_BOTH, FALSE);
      // Inside a browser only; elsewhere the columns live without a window.
      columns_.Create(WS_CHILD, RECT{}, this, kThumbHeaderId);
      CreateToolTip();
      return 0;
    // The tooltip, the mouse tool, the drop registration and the timers are ended here, while the
    // window handle is still valid.
    case WM_DESTROY:
      CloseToolTip();
      CancelMouseTool();
      if (dropTarget_) dropTarget_->Revoke();
      KillTimer(kThumbTimerWheel);
      wheelTimer_ = FALSE;
      if (retryTimer_) KillTimer(kThumbTimerRetry);
      retryTimer_ = FALSE;
      KillTimer(kThumbTimerAdded);
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      OnScroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
      break;
    case WM_TIMER:
      OnTimer(wParam);
      break;
    case kThumbMsgRedraw:
      OnRedrawMessage();
      return 0;
    case kThumbMsgActivation:
      return 0;
    case kThumbMsgColorsChanged:
      OnColorsChanged();
      return 0;
    case WM_SYSCOLORCHANGE:
      CWnd::WindowProc(message, wParam, lParam);
      OnColorsChanged();
      return 0;
    // ---- Mouse input (thumb_mouse.cpp).
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
    case WM_SETCURSOR:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // A message the mouse code doesn't take falls through to the base class.
      if (LRESULT result = 0; OnMouseMessage(message, wParam, lParam, &result)) return result;
      break;
    // ---- End of mouse input.
    case WM_NOTIFY:
      if (LRESULT result = 0; OnTooltipNotify(reinterpret_cast<const NMHDR*>(lParam), &result)) return result;
      break;
    // ---- The keyboard, the context menu and the rename edit (thumb_keys.cpp, thumb_rename.cpp).
    case WM_KEYDOWN:
      OnKeyDown(static_cast<UINT>(wParam));
      break;
    case WM_CHAR:
      OnTypedChar(static_cast<wchar_t>(wParam));
      break;
    case WM_CONTEXTMENU:
      OnContextMenu(lParam);
      return 0;
    case WM_COMMAND:
      if (OnRenameCommand(wParam, lParam)) return 0;
      break;
    case CItemRenameSession::kEndMessage:
      EndRename();
      return 0;
    // ---- End of the keyboard and the rename edit.
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      // A drag or band in progress can't go on without the focus, so it is cancelled before the
      // base class and the browser learn of the loss.
      if (message == WM_KILLFOCUS) CancelMouseTool();
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      OnFocusMoved(message == WM_SETFOCUS);
      return result;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
